import { afterEach, describe, expect, it } from 'vitest';
import {
  applyConfig,
  restoreBuiltInRules,
  type Athlete,
  type GateScore,
  type MatchResult,
  type Prize,
  type Team,
} from '../../rules';
import {
  allGateCodes,
  decodeGateInOne,
  defaultGateInOnePrize,
  describeGates,
  encodeGateInOne,
  gateInOneClaims,
  gateInOneCounts,
  gateInOneHits,
  gateInOnePayouts,
  sameGateInOne,
  storedGateInOneRows,
  toggleGateCode,
  type GateInOneHit,
  type GateInOnePrize,
} from './gateInOne';
import { categoryTraits } from './money';

afterEach(() => restoreBuiltInRules());

function cash(gates: string[] | null, amount: string, source: 'budget' | 'reserve' = 'budget') {
  return { gates, kind: 'cash', amount, source, detail: '' } satisfies GateInOnePrize;
}
function item(gates: string[] | null, detail: string) {
  return { gates, kind: 'item', amount: '', source: 'reserve', detail } satisfies GateInOnePrize;
}

function athlete(id: string, name: string, sex: string, matchType: string, province = ''): Athlete {
  return {
    id,
    tournamentId: 't',
    name,
    age: 40,
    sex,
    address: null,
    province,
    phone: null,
    idCard: null,
    matchType,
    medicalCondition: '',
  };
}

function card(
  athleteId: string,
  ones: [string, number][],
  fields: Partial<MatchResult> = {},
): MatchResult {
  const gates: GateScore[] = [
    { course: 'A', gateNumber: 5, strokes: 3, gateInOne: false },
    ...ones.map(([course, gateNumber]) => ({ course, gateNumber, strokes: 1, gateInOne: true })),
  ];
  return {
    id: athleteId + (fields.event ?? ''),
    tournamentId: 't',
    athleteId,
    matchDate: '2025-03-01',
    event: '',
    teamId: null,
    courseATotal: 0,
    courseBTotal: 0,
    total: 0,
    gates,
    ...fields,
  };
}

function hit(id: string, course: string, gate: number): GateInOneHit {
  return {
    entrant: { id, name: id, sex: 'male', province: '', matchType: 'บุคคล' },
    course,
    gate,
  };
}

describe('gate codes', () => {
  it('toggles codes in code order and turns a complete list into every gate', () => {
    expect(toggleGateCode([], 'B7')).toEqual(['B7']);
    expect(toggleGateCode(['B7'], 'A3')).toEqual(['A3', 'B7']);
    expect(toggleGateCode(['A3', 'B7'], 'A10')).toEqual(['A3', 'A10', 'B7']);
    expect(toggleGateCode(['A3', 'B7'], 'B7')).toEqual(['A3']);
    // Every gate counts as every code: pressing one takes it out.
    expect(toggleGateCode(null, 'A1')).toEqual(allGateCodes().filter((c) => c !== 'A1'));
    const allButOne = allGateCodes().filter((c) => c !== 'B12');
    expect(toggleGateCode(allButOne, 'B12')).toBeNull();
    expect(describeGates(toggleGateCode(allButOne, 'B12'))).toBe('ทุกเกท');
  });

  it.each([
    [null, 'ทุกเกท'],
    [[], 'ยังไม่ได้เลือกเกท'],
    [['A3', 'B7'], 'A3, B7'],
    [
      ['A1', 'A2', 'A3', 'A4', 'A5', 'A6', 'A7', 'A8', 'A9', 'A10', 'A11', 'A12', 'B2'],
      'คอร์ส A ทุกเกท, B2',
    ],
    [['B1', 'B2', 'B3', 'B4', 'B5', 'B6', 'B7', 'B8', 'B9', 'B10', 'B11', 'B12'], 'คอร์ส B ทุกเกท'],
  ])('describeGates(%j)', (gates, text) => {
    expect(describeGates(gates)).toBe(text);
  });

  it('follows the configured number of gates', () => {
    applyConfig({ gates: 3 });
    expect(allGateCodes()).toEqual(['A1', 'A2', 'A3', 'B1', 'B2', 'B3']);
    expect(describeGates(['A1', 'A2', 'A3'])).toBe('คอร์ส A ทุกเกท');
  });
});

describe('stored rows', () => {
  const row = (fields: Partial<Prize>): Prize => ({
    id: 'x',
    category: 'บุคคล',
    name: 'Gate in One',
    amount: 0,
    source: 'budget',
    rankGroup: 'gate-in-one',
    rank: null,
    recipient: null,
    gates: null,
    sheet: null,
    ...fields,
  });

  it('gives a category with no Gate in One row the default: 200 per hit from the reserve', () => {
    expect(decodeGateInOne([row({ rankGroup: 'male', rank: 1 })])).toEqual([
      { gates: null, kind: 'cash', amount: '200', source: 'reserve', detail: '' },
    ]);
    applyConfig({ gateInOnePrize: 500 });
    expect(defaultGateInOnePrize().amount).toBe('500');
  });

  it('reads the "none" marker as no prize at all, and sends it back for an empty list', () => {
    const marker = row({ rankGroup: 'gate-in-one-none', name: 'ไม่มีรางวัล Gate in One' });
    expect(decodeGateInOne([marker])).toEqual([]);
    expect(storedGateInOneRows([row({ rankGroup: 'male', rank: 1 }), marker])).toEqual([marker]);
    expect(encodeGateInOne([])).toEqual([
      {
        name: 'ไม่มีรางวัล Gate in One',
        amount: 0,
        source: 'budget',
        rankGroup: 'gate-in-one-none',
        rank: null,
        recipient: null,
        gates: null,
        sheet: null,
      },
    ]);
  });

  it('decodes cash and item prizes and encodes them back to the same rows', () => {
    const rows = [
      row({ amount: 300, source: 'reserve', gates: ' A3, ,B7 ' }),
      row({ name: 'ถ้วย', source: 'item', gates: 'B1' }),
      row({ amount: 100 }),
    ];
    const prizes = decodeGateInOne(rows);
    expect(prizes).toEqual([
      cash(['A3', 'B7'], '300', 'reserve'),
      item(['B1'], 'ถ้วย'),
      cash(null, '100'),
    ]);
    expect(encodeGateInOne(prizes).map((p) => [p.name, p.amount, p.source, p.gates])).toEqual([
      ['Gate in One', 300, 'reserve', 'A3,B7'],
      ['ถ้วย', 0, 'item', 'B1'],
      ['Gate in One', 100, 'budget', null],
    ]);
  });

  it('compares lists field by field', () => {
    expect(sameGateInOne([cash(null, '200')], [cash(null, '200')])).toBe(true);
    expect(sameGateInOne([cash(null, '200')], [cash([], '200')])).toBe(false);
    expect(sameGateInOne([cash(['A1'], '200')], [cash(['A2'], '200')])).toBe(false);
    expect(sameGateInOne([cash(null, '200')], [])).toBe(false);
  });
});

describe('payouts and claims', () => {
  // Two hits on A3 and one on B5.
  const hits = [hit('ก', 'A', 3), hit('ข', 'A', 3), hit('ก', 'B', 5)];

  it('pays a prize on A3 and B7 twice, and an every-gate prize all three hits', () => {
    const prizes = [cash(['A3', 'B7'], '300'), cash(null, '200', 'reserve')];
    expect(gateInOneClaims(hits, prizes)).toEqual([
      { amount: 600, source: 'budget' },
      { amount: 600, source: 'reserve' },
    ]);
    expect(gateInOnePayouts(hits, prizes).map((p) => p.cash)).toEqual([500, 500, 200]);
    expect(gateInOneCounts(gateInOnePayouts(hits, prizes))).toEqual({
      hits: 3,
      athletes: 2,
      items: 0,
      cash: 1200,
    });
  });

  it('gives items their details, and nothing on a gate no prize covers', () => {
    const prizes = [item(['A3'], ' ถ้วย '), item(['A3'], '')];
    const payouts = gateInOnePayouts(hits, prizes);
    expect(payouts.map((p) => p.items)).toEqual([['ถ้วย', ''], ['ถ้วย', ''], []]);
    expect(payouts[2]!.cash).toBe(0);
    expect(gateInOneCounts(payouts).items).toBe(4);
    // An item owes no cash, whatever amount text it kept from being cash.
    expect(gateInOneClaims(hits, [{ ...item(null, 'ถ้วย'), amount: '500' }])).toEqual([]);
  });
});

describe('gateInOneHits', () => {
  const date = '2025-03-01';
  const athletes = [
    athlete('m1', 'สมชาย', 'male', 'บุคคล, ทีม', 'ขอนแก่น'),
    athlete('f1', 'กมลา', 'female', 'บุคคล, คู่ผสม', 'เลย'),
    athlete('m2', 'ไม่ได้ลง', 'male', 'ทีม'),
  ];
  const pair: Team = {
    id: 'p1',
    tournamentId: 't',
    name: 'คู่ที่ 1',
    matchType: 'คู่ผสม',
    members: [athletes[1]!, athletes[0]!],
  };
  const cards = [
    card('m1', [
      ['B', 7],
      ['A', 3],
    ]),
    card('f1', [['A', 1]]),
    card('m2', [['A', 2]]),
    card('f1', [['A', 4]], { matchDate: '2025-03-02' }),
    card('m1', [['B', 2]], { event: 'ทีม' }),
    card('m2', [['B', 3]], { event: 'ทีม' }),
    card('f1', [['A', 9]], { event: 'คู่ผสม', teamId: 'p1' }),
    card('f1', [['A', 10]], { event: 'คู่ผสม', teamId: 'gone' }),
  ];
  const hitsOf = (category: string, day = date) =>
    gateInOneHits(categoryTraits(category), day, cards, athletes, [pair]).map(
      (h) => `${h.entrant.name} ${h.course}${h.gate}`,
    );

  it('finds the individual cards of athletes entered in the category, sorted by name', () => {
    // m2 is not entered in "บุคคล"; the card of another day does not count.
    expect(hitsOf('บุคคล')).toEqual(['กมลา A1', 'สมชาย A3', 'สมชาย B7']);
  });

  it('finds team members by their own event cards, and pairs by their shared card', () => {
    expect(hitsOf('ทีม')).toEqual(['ไม่ได้ลง B3', 'สมชาย B2']);
    const pairHits = gateInOneHits(categoryTraits('คู่ผสม'), date, cards, athletes, [pair]);
    expect(pairHits).toHaveLength(1);
    expect(pairHits[0]!.entrant).toEqual({
      id: 'p1',
      name: 'คู่ที่ 1',
      sex: 'female',
      province: 'เลย',
      matchType: 'คู่ผสม',
    });
  });

  it('finds nothing without a day or for a category without groups', () => {
    expect(hitsOf('บุคคล', '')).toEqual([]);
    applyConfig({ awardsGenderSplitMatchTypes: [] });
    expect(hitsOf('บุคคล')).toEqual([]);
  });
});
