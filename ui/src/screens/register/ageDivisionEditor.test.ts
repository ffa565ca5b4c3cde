import { describe, expect, it } from 'vitest';
import { builtInConfig, divisionsFromBoundaries } from '../../rules';
import {
  boundaryProblem,
  boundarySummary,
  currentLine,
  divisionsOf,
  initialBoundaryTexts,
  saveConfirmation,
  withDivisionCount,
} from './ageDivisionEditor';

describe('initialBoundaryTexts', () => {
  it('uses the installed boundaries, none for no limit, 55 for the built-in list', () => {
    expect(initialBoundaryTexts(divisionsFromBoundaries([55, 70]))).toEqual(['55', '70']);
    expect(initialBoundaryTexts([])).toEqual([]);
    expect(initialBoundaryTexts(builtInConfig().ageDivisions)).toEqual(['55']);
  });
});

describe('boundaryProblem', () => {
  it.each<[string[], string | null]>([
    [['55', '70'], null],
    [[], null],
    [['2', '120'], null],
    [['55', ''], 'ใส่อายุที่แบ่งให้ครบ (2-120 ปี)'],
    [['1'], 'ใส่อายุที่แบ่งให้ครบ (2-120 ปี)'],
    [['121'], 'ใส่อายุที่แบ่งให้ครบ (2-120 ปี)'],
    [['70', '55'], 'อายุที่แบ่งต้องเรียงจากน้อยไปมาก'],
    [['55', '55'], 'อายุที่แบ่งต้องเรียงจากน้อยไปมาก'],
    // A blank is reported before an order fault.
    [['70', '55', ''], 'ใส่อายุที่แบ่งให้ครบ (2-120 ปี)'],
  ])('%j → %j', (texts, problem) => expect(boundaryProblem(texts)).toBe(problem));
});

describe('the resulting list', () => {
  it('makes contiguous divisions, or none while a boundary is wrong', () => {
    expect(divisionsOf(['55', '70']).map((d) => [d.key, d.minAge, d.maxAge])).toEqual([
      ['div-1', null, 54],
      ['div-2', 55, 69],
      ['div-3', 70, null],
    ]);
    expect(divisionsOf(['70', '55'])).toEqual([]);
    expect(divisionsOf([])).toEqual([]);
  });

  it('summarises the labels', () => {
    expect(boundarySummary(['55', '70'])).toBe('รุ่นอายุ 54 ปีลงมา / รุ่นอายุ 55-69 ปี / รุ่นอายุ 70 ปีขึ้นไป');
    expect(boundarySummary([])).toBe('ไม่จำกัดอายุ (ไม่แบ่งรุ่น)');
  });
});

describe('withDivisionCount', () => {
  it.each<[string[], number, string[]]>([
    [['55'], 4, ['55', '65', '75']],
    [['55', '65', '75'], 2, ['55']],
    [['55'], 1, []],
    [[], 2, ['55']],
    [[], 3, ['55', '65']],
    [[''], 3, ['', '55']],
    [['0'], 2, ['0']],
    [['0'], 3, ['0', '55']],
  ])('%j to %i divisions → %j', (texts, count, result) => {
    expect(withDivisionCount(texts, count)).toEqual(result);
  });
});

describe('texts', () => {
  it('asks before saving, with the number of divisions when there are several', () => {
    expect(saveConfirmation(['55', '70'])).toBe(
      'บันทึกรุ่นอายุ: 3 รุ่น — รุ่นอายุ 54 ปีลงมา / รุ่นอายุ 55-69 ปี / รุ่นอายุ 70 ปีขึ้นไป\n\n' +
        'ค่านี้ใช้ทั้งระบบ ทุกทัวร์นาเมนต์และทุกหน้า (ลงทะเบียน จัดกลุ่ม อันดับ รางวัล จอแสดงอันดับ)\n' +
        'กลุ่มและรางวัลที่ผูกรุ่นอายุไว้แล้วอาจต้องเลือกรุ่นใหม่ — ยืนยัน?',
    );
    expect(saveConfirmation([]).startsWith('บันทึกรุ่นอายุ: ไม่จำกัดอายุ (ไม่แบ่งรุ่น)\n\n')).toBe(true);
  });

  it('says what is in use, and when it is the built-in list', () => {
    expect(currentLine(builtInConfig().ageDivisions)).toBe(
      'ตอนนี้ใช้: รุ่นอายุ 54 ปีลงมา / รุ่นอายุ 55 ปีขึ้นไป / รุ่นอายุ 69 ปีลงมา / รุ่นอายุ 70 ปีขึ้นไป (รุ่นตั้งต้น — กด แก้ไข เพื่อตั้งใหม่)',
    );
    expect(currentLine([])).toBe('ตอนนี้ใช้: ไม่จำกัดอายุ (ไม่แบ่งรุ่น)');
    expect(currentLine(divisionsFromBoundaries([60]))).toBe(
      'ตอนนี้ใช้: รุ่นอายุ 59 ปีลงมา / รุ่นอายุ 60 ปีขึ้นไป',
    );
  });
});
