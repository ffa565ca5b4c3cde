import { afterEach, describe, expect, it } from 'vitest';
import { applyConfig, builtInConfig, restoreBuiltInRules, rules } from '../../rules';
import {
  boldPieces,
  cashStepText,
  courseParText,
  defaultBucketsText,
  gateRangeText,
  groupSizeText,
  handicapTableText,
  helpPanels,
  percentsText,
  registrationModesText,
} from './helpTexts';

afterEach(() => restoreBuiltInRules());

const allText = () =>
  helpPanels(rules)
    .flatMap((panel) => [
      panel.heading,
      ...panel.blocks.flatMap((b) => (b.kind === 'p' ? [b.text] : b.items)),
    ])
    .join('\n');

describe('sentences with the built-in configuration', () => {
  const d = builtInConfig();
  it.each([
    [
      registrationModesText(d.registrationModes),
      'แบบเดี่ยว (บุคคล), แบบทีม (ทีม 4-6 คน), แบบคู่ (คู่ผสม 2 คน)',
    ],
    [
      groupSizeText(d.groupMinSize, d.groupMaxSize),
      'จัดนักกีฬาเป็นกลุ่มที่ลงไปเล่นด้วยกัน กลุ่มละ 3-5 คน — ผู้จัดเลือกเองทั้งหมด',
    ],
    [courseParText(d.gates, d.gatePar), '(พาร์สนาม 48 = 12 ประตู × พาร์ 4)'],
    [gateRangeText(d.gates), 'ประตู 1-12'],
    [
      handicapTableText(d.handicapRanges),
      'ส่วนต่างจากมือ 1 (แยกชาย/หญิง) → แต้มต่อ: 1-3 → 0, 4-6 → 2, 7-10 → 4, 11-13 → 6, 14-16 → 8, 17-19 → 10, เกิน 19 → 10',
    ],
    [
      defaultBucketsText(d.defaultBuckets),
      'ค่าเริ่มต้น: คืนเงินทุก ๆ คน 20% · รางวัล 40% · ปลายปี 10% · อาหาร 20% · สำรองไว้ 10% (แก้เปอร์เซ็นต์ได้ ระบบเตือนถ้ารวมไม่ครบ 100%)',
    ],
    [percentsText(d.awardsTop5Percents), '35 / 26 / 17 / 12 / 10'],
    [percentsText(d.awardsRankPercents), '25 / 18 / 13 / 10 / 8 / 7 / 6 / 5 / 4 / 4'],
    [
      cashStepText(d.cashRoundingStep),
      'ยอดที่ได้จากสูตรปัดลงให้หารด้วย 20 ลงตัว (จ่ายเป็นเงินสดได้พอดี) แล้วแก้ต่อได้',
    ],
  ])('%s', (actual, expected) => {
    expect(actual).toBe(expected);
  });
});

describe('sentences with other configurations', () => {
  it.each([
    [
      'equal group sizes',
      groupSizeText(4, 4),
      'จัดนักกีฬาเป็นกลุ่มที่ลงไปเล่นด้วยกัน กลุ่มละ 4 คน — ผู้จัดเลือกเองทั้งหมด',
    ],
    [
      'a one-member mode shows only label and match type',
      registrationModesText([
        { matchType: 'เดี่ยวพิเศษ', label: 'แบบพิเศษ', minMembers: 1, maxMembers: 1 },
        { matchType: 'สาม', label: 'แบบสาม', minMembers: 3, maxMembers: 3 },
      ]),
      'แบบพิเศษ (เดี่ยวพิเศษ), แบบสาม (สาม 3 คน)',
    ],
    [
      'one handicap range',
      handicapTableText([{ min: 0, max: 5, handicap: 1 }]),
      'ส่วนต่างจากมือ 1 (แยกชาย/หญิง) → แต้มต่อ: 0-5 → 1, เกิน 5 → 1',
    ],
    ['no handicap ranges', handicapTableText([]), 'ส่วนต่างจากมือ 1 (แยกชาย/หญิง) → แต้มต่อ: -'],
    [
      'fractional percentages',
      defaultBucketsText([{ label: 'ก', percentage: 12.5 }]),
      'ค่าเริ่มต้น: ก 12.5% (แก้เปอร์เซ็นต์ได้ ระบบเตือนถ้ารวมไม่ครบ 100%)',
    ],
  ])('%s', (_name, actual, expected) => {
    expect(actual).toBe(expected);
  });
});

describe('helpPanels', () => {
  it('has the twelve panels in order', () => {
    expect(helpPanels(rules).map((p) => p.heading)).toEqual([
      '🔄 อัปเดตโปรแกรม',
      '🏟️ ทัวร์นาเมนต์',
      '📋 ลงทะเบียนนักกีฬา',
      '👥 จัดกลุ่ม',
      '📊 แฮนดิแคป (รอบซ้อม)',
      '⛳ บันทึกผลการแข่งขัน',
      '🏆 ผลการแข่งขัน/อันดับ',
      '📱 อันดับสดบนมือถือ',
      '📶 สถานีบันทึกคะแนน',
      '💰 งบประมาณ',
      '🥇 รางวัล',
      '💾 สำรองข้อมูล',
    ]);
  });

  it('follows a configuration of 9 gates with par 3 and other values', () => {
    applyConfig({
      ...builtInConfig(),
      gates: 9,
      gatePar: 3,
      groupMinSize: 4,
      groupMaxSize: 4,
      cashRoundingStep: 100,
    });
    const text = allText();
    expect(text).toContain('(พาร์สนาม 27 = 9 ประตู × พาร์ 3)');
    expect(text).toContain('ประตู 1-9');
    expect(text).not.toContain('ประตู 1-12');
    expect(text).toContain('กลุ่มละ 4 คน');
    expect(text).toContain('หารด้วย 100 ลงตัว');
  });

  it('shows the built-in values before any configuration', () => {
    const text = allText();
    expect(text).toContain('(พาร์สนาม 48 = 12 ประตู × พาร์ 4)');
    expect(text).toContain('ประตู 1-12');
    expect(text).toContain('แบบเดี่ยว (บุคคล), แบบทีม (ทีม 4-6 คน), แบบคู่ (คู่ผสม 2 คน)');
  });
});

describe('boldPieces', () => {
  it.each([
    ['ไม่มีตัวหนา', [{ text: 'ไม่มีตัวหนา', bold: false }]],
    [
      'ก **ข** ค',
      [
        { text: 'ก ', bold: false },
        { text: 'ข', bold: true },
        { text: ' ค', bold: false },
      ],
    ],
    ['**ทั้งหมด**', [{ text: 'ทั้งหมด', bold: true }]],
  ])('%j', (text, expected) => {
    expect(boldPieces(text)).toEqual(expected);
  });
});
