import { describe, expect, it } from 'vitest';
import type { PrizeFormula } from '../rules';
import {
  FORMULA_TEXT,
  builtinHint,
  fileNameOf,
  replaceQuestion,
  replaceSheetRows,
  storedHint,
  withXlsxExtension,
} from './formulaMenu';

const top3: PrizeFormula = {
  name: 'Top 3',
  prizes: [35, 26, 17].map((percent, i) => ({
    name: `อันดับ ${i + 1}`,
    rank: i + 1,
    sex: 'each',
    percent,
    amount: null,
    source: 'budget',
  })),
};

describe('formula menu texts', () => {
  it.each([
    [null, 'อันดับ 1-3 แบ่งงบรางวัล 35 / 26 / 17% — ล้างรายการเดิมก่อน'],
    [1234.9, 'อันดับ 1-3 แบ่งงบประเภทละ 1234 35 / 26 / 17% — ล้างรายการเดิมก่อน'],
  ])('built-in hint with per-category budget %j', (budget, hint) => {
    expect(builtinHint(top3, budget)).toBe(hint);
  });

  it('names stored formulas by their number of lines', () => {
    expect(storedHint(top3)).toBe('3 รายการ — นำเข้าจาก Excel');
  });

  it.each([
    ['/home/a/สูตร', '/home/a/สูตร.xlsx'],
    ['/home/a/สูตร.XLSX', '/home/a/สูตร.XLSX'],
    ['C:\\a\\b.xls', 'C:\\a\\b.xls.xlsx'],
  ])('save path %j', (path, expected) => {
    expect(withXlsxExtension(path)).toBe(expected);
  });

  it.each([
    ['/home/a/แม่แบบ.xlsx', 'แม่แบบ.xlsx'],
    ['C:\\Users\\a\\t.xlsx', 't.xlsx'],
    ['t.xlsx', 't.xlsx'],
  ])('file name of %j', (path, name) => {
    expect(fileNameOf(path)).toBe(name);
  });

  it('asks before replacing, naming the sheet only when there are several', () => {
    expect(replaceQuestion(null, 'Top 5')).toBe('ล้างรายการรางวัลเดิมทั้งหมด แล้วสร้างใหม่จากสูตร "Top 5"?');
    expect(replaceQuestion('รุ่นอายุ 55', 'Top 5')).toBe(
      'ล้างรายการรางวัลเดิมในแผ่น "รุ่นอายุ 55"ทั้งหมด แล้วสร้างใหม่จากสูตร "Top 5"?',
    );
  });

  it('keeps the other sheets in order and puts the new rows after them', () => {
    const rows = [
      { name: 'a', sheet: '' },
      { name: 'b', sheet: 'x' },
      { name: 'c', sheet: '' },
      { name: 'd', sheet: 'y' },
    ];
    expect(replaceSheetRows(rows, '', [{ name: 'n', sheet: '' }]).map((r) => r.name)).toEqual([
      'b',
      'd',
      'n',
    ]);
  });

  it('words the import message with the name and count', () => {
    expect(FORMULA_TEXT.imported('สูตรชมรม', 6)).toBe(
      'นำเข้าสูตร "สูตรชมรม" แล้ว (6 รายการ) — เลือกได้จากเมนู "สร้างจากสูตร"',
    );
  });
});
