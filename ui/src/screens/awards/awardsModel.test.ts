import { afterEach, describe, expect, it } from 'vitest';
import {
  restoreBuiltInRules,
  rules,
  type Athlete,
  type GateScore,
  type MatchResult,
  type Prize,
  type PrizeConfig,
} from '../../rules';
import {
  categoryAwards,
  changedCategories,
  divisionPlaceCell,
  gateInOneSummary,
  gateInOneTotalLine,
  moneySheet,
  noEdits,
  payoutPrizeText,
  printedPayoutText,
  printedPrizeSections,
  refundLine,
  saveInputsFor,
  type AwardsData,
  type AwardsEdits,
} from './awardsModel';
import type { GateInOnePayout } from './gateInOne';
import type { GroupBudget } from './money';
import type { PrizeRow } from './prizeList';

afterEach(() => restoreBuiltInRules());

function stored(fields: Partial<Prize>): Prize {
  return {
    id: 'id',
    category: 'บุคคล',
    name: 'รางวัล',
    amount: 0,
    source: 'budget',
    rankGroup: null,
    rank: null,
    recipient: null,
    gates: null,
    sheet: null,
    ...fields,
  };
}

function row(fields: Partial<PrizeRow>): PrizeRow {
  return { name: 'ร', amount: '', source: 'budget', link: '', recipient: '', sheet: '', ...fields };
}

function athlete(id: string, sex: string, age: number, province = 'น่าน'): Athlete {
  return {
    id,
    tournamentId: 't',
    name: id,
    age,
    sex,
    address: null,
    province,
    phone: null,
    idCard: null,
    matchType: 'บุคคล',
    medicalCondition: '',
  };
}

function card(athleteId: string, total: number, ones: [string, number][] = []): MatchResult {
  const gates: GateScore[] = [];
  for (const course of ['A', 'B']) {
    for (let g = 1; g <= 12; g++) {
      const one = ones.some(([c, n]) => c === course && n === g);
      gates.push({ course, gateNumber: g, strokes: one ? 1 : 4, gateInOne: one });
    }
  }
  return {
    id: athleteId,
    tournamentId: 't',
    athleteId,
    matchDate: 'd',
    event: '',
    teamId: null,
    courseATotal: total / 2,
    courseBTotal: total / 2,
    total,
    gates,
  };
}

const group = (key: string, label: string, refundPerPerson: number): GroupBudget => ({
  key,
  label,
  count: 1,
  pot: 0,
  bonusPot: 0,
  refundPot: 0,
  refundPerPerson,
});

describe('unsaved changes', () => {
  const prizes = [
    stored({ name: 'ชนะเลิศ', amount: 500, rankGroup: 'male', rank: 1 }),
    stored({ rankGroup: 'gate-in-one-none', name: 'ไม่มีรางวัล Gate in One' }),
  ];

  it('counts a category as changed only while its edits differ from what is stored', () => {
    const same: AwardsEdits = {
      ...noEdits(),
      rows: { บุคคล: [row({ name: 'ชนะเลิศ', amount: '500', link: 'male:1' })] },
      sheets: { บุคคล: [''] },
      gio: { บุคคล: [] },
    };
    expect(changedCategories(same, prizes, ['บุคคล', 'ทีม'])).toEqual([]);
    const edited: AwardsEdits = {
      ...same,
      rows: { บุคคล: [row({ name: 'ชนะเลิศ', amount: '600', link: 'male:1' })] },
      gio: { ทีม: [] },
    };
    // "ทีม" had the default prize; an empty list is a change.
    expect(changedCategories(edited, prizes, ['บุคคล', 'ทีม'])).toEqual(['บุคคล', 'ทีม']);
    const renamed: AwardsEdits = { ...noEdits(), sheets: { บุคคล: ['แผ่น 1'] } };
    expect(changedCategories(renamed, prizes, ['บุคคล'])).toEqual(['บุคคล']);
    // The active sheet alone is no change.
    expect(changedCategories({ ...noEdits(), active: { บุคคล: 'x' } }, prizes, ['บุคคล'])).toEqual(
      [],
    );
  });

  it('sends an unchanged Gate in One list back as stored, its "none" marker included', () => {
    const edits: AwardsEdits = {
      ...noEdits(),
      rows: { บุคคล: [row({ name: 'ชนะเลิศ', amount: '700', link: 'male:1' })] },
    };
    expect(saveInputsFor(prizes, edits, 'บุคคล').map((p) => [p.rankGroup, p.amount])).toEqual([
      ['male', 700],
      ['gate-in-one-none', 0],
    ]);
    // A category that never stored one keeps the default prize by sending none.
    expect(saveInputsFor([], edits, 'บุคคล').map((p) => p.rankGroup)).toEqual(['male']);
  });

  it('encodes an edited Gate in One list', () => {
    const edits: AwardsEdits = {
      ...noEdits(),
      gio: {
        บุคคล: [{ gates: ['A3'], kind: 'cash', amount: '300', source: 'budget', detail: '' }],
      },
    };
    const sent = saveInputsFor(prizes, edits, 'บุคคล');
    expect(sent.map((p) => [p.rankGroup, p.gates, p.amount])).toEqual([
      ['male', null, 500],
      ['gate-in-one', 'A3', 300],
    ]);
  });
});

describe('texts', () => {
  it('writes one refund, or each group with its own', () => {
    expect(refundLine([group('male', 'ชาย', 60), group('female', 'หญิง', 60)])).toBe(
      'เงินคืนต่อคน 60 บาท',
    );
    expect(refundLine([group('male', 'ชาย', 60), group('female', 'หญิง', 40)])).toBe(
      'เงินคืนต่อคน ชาย 60 · หญิง 40 บาท',
    );
    expect(refundLine([group('all', 'รวม', 1234.5)])).toBe('เงินคืนต่อคน 1,234.5 บาท');
  });

  it.each([
    [0, { budget: 0, reserve: 0 }, null],
    [200, { budget: 0, reserve: 200 }, 'เงินสด Gate in One วันนี้รวม 200 บาท จากเงินสำรอง'],
    [200, { budget: 200, reserve: 0 }, 'เงินสด Gate in One วันนี้รวม 200 บาท จากงบรางวัล'],
    [
      1600,
      { budget: 1000, reserve: 600 },
      'เงินสด Gate in One วันนี้รวม 1,600 บาท (งบรางวัล 1,000 + เงินสำรอง 600)',
    ],
  ])('gateInOneTotalLine(%d)', (cash, funding, text) => {
    expect(gateInOneTotalLine(cash, funding)).toBe(text);
  });

  it('describes the Gate in One prizes and what each hit earns', () => {
    expect(gateInOneSummary([])).toBe('ไม่มีรางวัล Gate in One');
    expect(
      gateInOneSummary([
        { gates: null, kind: 'cash', amount: '200', source: 'reserve', detail: '' },
        { gates: ['B7'], kind: 'item', amount: '50', source: 'reserve', detail: '  ' },
      ]),
    ).toBe('ทุกเกท: เงินสด 200 บาท/ครั้ง จ่ายจากเงินสำรอง · B7: (ยังไม่ใส่รายละเอียด)');
    const hit = {
      entrant: { id: 'a', name: 'a', sex: 'male', province: '', matchType: 'บุคคล' },
      course: 'A',
      gate: 3,
    };
    const payout = (cash: number, items: string[]): GateInOnePayout => ({ hit, cash, items });
    expect(
      [payout(200, []), payout(200, ['ถ้วย']), payout(0, [])].map((p) => [
        payoutPrizeText(p),
        printedPayoutText(p),
      ]),
    ).toEqual([
      ['เงินสด', '200 บาท'],
      ['ถ้วย', '200 บาท + ถ้วย'],
      ['ไม่มีรางวัลที่เกทนี้', 'ไม่มีรางวัลที่เกทนี้'],
    ]);
  });

  it('writes a division place short on screen and whole in the export', () => {
    expect(divisionPlaceCell('o55', 1)).toEqual({
      text: '55 ปีขึ้นไป',
      exported: 'รุ่นอายุ 55 ปีขึ้นไป อันดับ 1',
    });
    expect(divisionPlaceCell('u54', 3).text).toBe('54 ปีลงมา อันดับ 3');
  });
});

describe('one category worked out', () => {
  const config: PrizeConfig = {
    id: 'c',
    tournamentId: 't',
    category: 'บุคคล',
    sponsorAmount: 5000,
    feePerPerson: 200,
    registrationFeeTotal: 0,
    athleteCount: 0,
    buckets: rules.defaultBuckets.map((b) => ({ ...b, id: '', editable: true, removable: false })),
  };
  const athletes = [
    athlete('ชาย ก', 'male', 60, 'แพร่'),
    athlete('ชาย ข', 'male', 40),
    athlete('หญิง ก', 'female', 30),
  ];
  const data: AwardsData = {
    athletes,
    teams: [],
    cards: [card('ชาย ก', 90, [['A', 3]]), card('ชาย ข', 92), card('หญิง ก', 95)],
    configs: [config],
    prizes: [
      stored({ name: 'ที่ 1', amount: 3000, rankGroup: 'male', rank: 1, sheet: 'แผ่น 1' }),
      stored({ name: 'ที่ 2', amount: 2000, rankGroup: 'male', rank: 2, sheet: 'แผ่น 1' }),
      stored({ name: 'รุ่น', amount: 100, rankGroup: 'male@o55', rank: 1, sheet: 'แผ่น 2' }),
      stored({ name: 'พิเศษ', amount: 50, source: 'reserve', recipient: 'คุณเอ', sheet: 'แผ่น 2' }),
    ],
    handicaps: new Map(),
  };
  const a = categoryAwards({
    category: 'บุคคล',
    tournament: { format: 'open', startCourseMale: 'A', startCourseFemale: 'A' },
    data,
    edits: noEdits(),
    date: 'd',
    competingText: '',
  });

  it('pays the rows in order from the budget, then the Gate in One from the reserve', () => {
    // Pot 5600, budget 2240: 3000 takes it all, the rest comes from the reserve (560).
    expect(a.money.prizeBudget).toBeCloseTo(2240);
    expect(a.rowFunding.map((f) => [f.budget, f.reserve])).toEqual([
      [2240, 760],
      [0, 2000],
      [0, 100],
      [0, 50],
    ]);
    expect(a.gioFunding).toEqual({ budget: 0, reserve: 200 });
    expect(a.funding.topUp).toBe(2860);
    expect(a.funding.reserveDirect).toBe(250);
  });

  it('prints the active sheet by ranking list, then the prizes for named people', () => {
    expect(a.active).toBe('แผ่น 1');
    expect(printedPrizeSections(a)).toEqual([
      {
        title: 'รางวัลชาย',
        lines: [
          { order: 1, name: 'ที่ 1', recipient: 'ชาย ก', province: 'แพร่', amount: 3000 },
          { order: 2, name: 'ที่ 2', recipient: 'ชาย ข', province: 'น่าน', amount: 2000 },
        ],
      },
    ]);
    const second = { ...a, active: 'แผ่น 2' };
    expect(
      printedPrizeSections(second).map((s) => [s.title, s.lines.map((l) => l.recipient)]),
    ).toEqual([
      ['รางวัลชาย รุ่นอายุ 55 ปีขึ้นไป', ['ชาย ก']],
      ['รางวัลพิเศษ', ['คุณเอ']],
    ]);
  });

  it('accounts for every baht in the money sheet', () => {
    const sheet = moneySheet(a);
    expect(sheet.name).toBe('การแบ่งเงิน บุคคล');
    expect(sheet.rows).toEqual([
      ['ทุนสนับสนุน', null, 5000],
      ['ค่าสมัคร 200 × 3 คน', null, 600],
      ['เงินรวม', null, 5600],
      ['Gate in One 1 ครั้ง (เงินสด)', null, 200],
      ['คืนเงินทุก ๆ คน', 20, 1120],
      ['รางวัล', 40, 2240],
      ['ปลายปี', 10, 560],
      ['อาหาร', 20, 1120],
      ['สำรองไว้', 10, 560],
      ['งบรางวัล — ใช้ไป', null, 2240],
      ['งบรางวัล — คงเหลือ', null, 0],
      ['เงินสำรอง — สมทบงบรางวัล', null, 2860],
      ['เงินสำรอง — จ่ายรางวัลโดยตรง', null, 250],
      ['เงินสำรอง — คงเหลือ', null, -2550],
      // Men's pot 2 × (200 + 5000 ÷ 3) × 20 % ÷ 2 = 373.33, rounded down to 360.
      ['เงินคืนต่อคน ชาย', null, 360],
      ['เงินคืนต่อคน หญิง', null, 360],
    ]);
  });
});
