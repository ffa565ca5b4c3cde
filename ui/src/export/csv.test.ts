import { describe, expect, it } from 'vitest';
import { buildCsv, csvField } from './csv';

describe('csvField', () => {
  it.each([
    [null, ''],
    [1250, '1250'],
    [12.5, '12.5'],
    [-0.25, '-0.25'],
    ['สมชาย', 'สมชาย'],
    ['', ''],
    ['1,250', '"1,250"'],
    ['ทีม "ก"', '"ทีม ""ก"""'],
    ['บรรทัด\nสอง', '"บรรทัด\nสอง"'],
    ['a\rb', '"a\rb"'],
  ])('%j → %j', (value, expected) => {
    expect(csvField(value)).toBe(expected);
  });
});

describe('buildCsv', () => {
  it('writes one sheet as header and rows, CR LF, ending with CR LF', () => {
    const csv = buildCsv([
      {
        name: 'นักกีฬา',
        headers: ['ลำดับ', 'ชื่อ'],
        rows: [
          [1, 'ก, ข'],
          [2, null],
        ],
      },
    ]);
    expect(csv).toBe('ลำดับ,ชื่อ\r\n1,"ก, ข"\r\n2,\r\n');
  });

  it('starts each block with the sheet name when there are several, blocks apart by an empty line', () => {
    const csv = buildCsv([
      { name: 'กลุ่มชาย', headers: ['กลุ่ม'], rows: [['1']] },
      { name: 'กลุ่ม "หญิง"', headers: ['กลุ่ม'], rows: [['2']] },
    ]);
    expect(csv).toBe('กลุ่มชาย\r\nกลุ่ม\r\n1\r\n\r\n"กลุ่ม ""หญิง"""\r\nกลุ่ม\r\n2\r\n');
  });
});
