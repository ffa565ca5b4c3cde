import { describe, expect, it } from 'vitest';
import {
  PROVINCE_ALIASES,
  provinceKey,
  provinceSuggestions,
  resolveProvince,
  THAI_PROVINCES,
} from './provinces';

describe('province list', () => {
  it('has the 77 provinces once each, and every alias names one of them', () => {
    expect(THAI_PROVINCES).toHaveLength(77);
    expect(new Set(THAI_PROVINCES).size).toBe(77);
    for (const name of Object.keys(PROVINCE_ALIASES)) expect(THAI_PROVINCES).toContain(name);
  });
});

describe('provinceKey', () => {
  it.each([
    [' จ. เชียงใหม่ ', 'เชียงใหม่'],
    ['จังหวัด  น่าน', 'น่าน'],
    ['จ.ตาก', 'ตาก'],
    ['กทม.', 'กทม'],
    ['B K K', 'bkk'],
    ['เชียง\u00a0ใหม่', 'เชียงใหม่'],
    ['   ', ''],
  ])('%j → %j', (text, key) => expect(provinceKey(text)).toBe(key));
});

describe('resolveProvince', () => {
  it.each([
    ['จ. เชียงใหม่', 'เชียงใหม่'],
    ['เชียงใหม่ ', 'เชียงใหม่'],
    ['bkk', 'กรุงเทพมหานคร'],
    ['Bangkok', 'กรุงเทพมหานคร'],
    ['กทม.', 'กรุงเทพมหานคร'],
    ['โคราช', 'นครราชสีมา'],
    ['จังหวัดอยุธยา', 'พระนครศรีอยุธยา'],
    ['เชียง', null],
    ['', null],
    ['Atlantis', null],
  ])('%j → %j', (text, province) => expect(resolveProvince(text)).toBe(province));
});

describe('provinceSuggestions', () => {
  it('gives the whole list for a blank text', () => {
    expect(provinceSuggestions(' ')).toEqual(THAI_PROVINCES);
  });

  it('puts names that start with the text before names that contain it', () => {
    expect(provinceSuggestions('เชียง')).toEqual(['เชียงราย', 'เชียงใหม่']);
    // "บุรี" starts บุรีรัมย์ and ends many others, which follow in list order.
    const buri = provinceSuggestions('บุรี');
    expect(buri[0]).toBe('บุรีรัมย์');
    expect(buri.slice(1, 4)).toEqual(['กาญจนบุรี', 'จันทบุรี', 'ชลบุรี']);
  });

  it('finds provinces through their aliases', () => {
    expect(provinceSuggestions('bk')).toEqual(['กรุงเทพมหานคร']);
    expect(provinceSuggestions('อยุธ')).toEqual(['พระนครศรีอยุธยา']);
    expect(provinceSuggestions('ราช')).toEqual(['ราชบุรี', 'นครราชสีมา', 'นครศรีธรรมราช', 'อุบลราชธานี']);
    expect(provinceSuggestions('zzz')).toEqual([]);
  });
});
