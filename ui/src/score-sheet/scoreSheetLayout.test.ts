import { describe, expect, it } from 'vitest';
import {
  digitSize,
  gateColumnWidth,
  lineCount,
  lineHeight,
  LINES_HEIGHT,
  sheetsOf,
  signatureGap,
  signaturePlaces,
  squareSize,
  startsTallyRow,
  type ScoreSheetGroup,
} from './scoreSheetLayout';

const player = (...names: string[]) => ({ names, note: '' });

describe('sheets', () => {
  it('two per group, start course first, the second with both courses', () => {
    const groups: ScoreSheetGroup[] = [
      { label: 'ก', startCourse: 'B', players: [] },
      { label: 'ข', startCourse: 'A', players: [] },
    ];
    expect(sheetsOf(groups).map((s) => [s.group.label, s.course, s.number, s.bothCourses])).toEqual(
      [
        ['ก', 'B', 1, false],
        ['ก', 'A', 2, true],
        ['ข', 'A', 1, false],
        ['ข', 'B', 2, true],
      ],
    );
  });
});

describe('sizes', () => {
  it.each([
    // lines, line height, square, digit text
    [1, 32.5, 6.5, 4.03],
    [4, 32.5, 6.5, 4.03],
    [5, 30.6, 6.5, 4.03],
    [6, 25.5, 6.12, 3.7944],
    [20, 7.65, 1.836, 1.13832],
  ])('%i lines', (lines, h, b, digit) => {
    expect(lineHeight(lines)).toBeCloseTo(h, 6);
    expect(squareSize(lineHeight(lines))).toBeCloseTo(b, 6);
    expect(digitSize(squareSize(lineHeight(lines)))).toBeCloseTo(digit, 6);
  });

  it('the page adds up', () => {
    expect(LINES_HEIGHT).toBe(153);
    // The 285 mm sheet less the two outer 0.35 mm rules.
    expect(gateColumnWidth(12, false) * 12).toBeCloseTo(284.3 - 7 - 32 - 13, 6);
    expect(gateColumnWidth(12, true) * 12).toBeCloseTo(284.3 - 7 - 32 - 26, 6);
  });

  it('lines: the larger of minRows and the players', () => {
    const g = (n: number): ScoreSheetGroup => ({
      label: '',
      startCourse: 'A',
      players: Array.from({ length: n }, () => player('x')),
    });
    expect(lineCount(g(3), 5)).toBe(5);
    expect(lineCount(g(7), 5)).toBe(7);
  });

  it('tally rows of four start at 1, 5 and 9', () => {
    expect([1, 2, 4, 5, 8, 9, 10].map(startsTallyRow)).toEqual([
      true,
      false,
      false,
      true,
      false,
      true,
      false,
    ]);
  });
});

describe('signatures', () => {
  it('empty lines of individual sheets are numbered players', () => {
    const group: ScoreSheetGroup = {
      label: '',
      startCourse: 'A',
      players: [player('ก'), player('ข'), player('ค')],
    };
    const places = signaturePlaces(group, 5, 1);
    expect(places).toEqual([
      'ก',
      'ข',
      'ค',
      'ผู้เล่นคนที่ 4',
      'ผู้เล่นคนที่ 5',
      'ผู้บันทึกคะแนน',
      'ผู้ตัดสิน / กรรมการ',
    ]);
    expect(signatureGap(places)).toBe(4);
  });

  it('pair lines give two places each, empty ones numbered as pairs', () => {
    const group: ScoreSheetGroup = {
      label: '',
      startCourse: 'A',
      players: [player('ก', 'ข'), player('ค', 'ง')],
    };
    const places = signaturePlaces(group, 4, 2);
    expect(places).toEqual([
      'ก',
      'ข',
      'ค',
      'ง',
      'ผู้เล่นคู่ที่ 3',
      'ผู้เล่นคู่ที่ 3',
      'ผู้เล่นคู่ที่ 4',
      'ผู้เล่นคู่ที่ 4',
      'ผู้บันทึกคะแนน',
      'ผู้ตัดสิน / กรรมการ',
    ]);
    expect(signatureGap(places)).toBe(2);
  });
});
