import { describe, expect, it } from 'vitest';
import { thaiLongDate, utcDateText } from './dates';

describe('thaiLongDate', () => {
  it.each([
    ['2024-06-01', '1 มิถุนายน 2567'],
    ['2025-01-31', '31 มกราคม 2568'],
    ['2024-02-29', '29 กุมภาพันธ์ 2567'],
    ['2023-12-25', '25 ธันวาคม 2566'],
  ])('%s → %s', (text, expected) => {
    expect(thaiLongDate(text)).toBe(expected);
  });

  it.each([
    '',
    'พรุ่งนี้',
    '2023-02-29',
    '2024-13-01',
    '2024-00-10',
    '2024-6-1',
    '2024-06-01T00:00',
    ' 2024-06-01',
  ])('returns %j unchanged', (text) => {
    expect(thaiLongDate(text)).toBe(text);
  });
});

describe('utcDateText', () => {
  it.each([
    ['2024-06-01T16:59:59.000Z', '2024-06-01'],
    // 6 a.m. in Thailand is still the previous day in UTC.
    ['2024-05-31T23:00:00.000Z', '2024-05-31'],
  ])('%s → %s', (iso, expected) => {
    expect(utcDateText(new Date(iso))).toBe(expected);
  });
});
