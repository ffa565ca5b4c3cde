import { describe, expect, it } from 'vitest';
import { movedHighlight, pickerMatches, sexLabel } from './athletePicker';

const people = [
  { id: '1', name: 'สมชาย ใจดี', province: 'ลำปาง', matchType: 'บุคคล' },
  { id: '2', name: 'John Smith', province: 'ภูเก็ต', matchType: 'บุคคล, ทีม' },
  { id: '3', name: 'มานี มีนา', province: 'น่าน', matchType: 'คู่ผสม' },
];

describe('pickerMatches', () => {
  it.each([
    ['', ['1', '2', '3']],
    ['  ', ['1', '2', '3']],
    ['smith', ['2']],
    [' JOHN ', ['2']],
    ['น่าน', ['3']],
    ['ทีม', ['2']],
    ['บุคคล', ['1', '2']],
    ['ไม่มีใคร', []],
  ])('%j finds %j', (query, ids) => {
    expect(pickerMatches(people, query).map((p) => p.id)).toEqual(ids);
  });
});

describe('movedHighlight', () => {
  it('stays inside the list', () => {
    expect(movedHighlight(0, -1, 3)).toBe(0);
    expect(movedHighlight(0, 1, 3)).toBe(1);
    expect(movedHighlight(2, 1, 3)).toBe(2);
    expect(movedHighlight(0, 1, 0)).toBe(0);
  });
});

describe('sexLabel', () => {
  it('shows the Thai word, nothing for a missing value', () => {
    expect([sexLabel('male'), sexLabel('female'), sexLabel('')]).toEqual(['ชาย', 'หญิง', '']);
  });
});
