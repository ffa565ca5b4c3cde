import { afterEach, describe, expect, it } from 'vitest';
import { applyConfig, restoreBuiltInRules, rules, type Athlete } from '../../rules';
import {
  awardGroupsFor,
  categoryMoney,
  categoryTraits,
  computeCategoryBudget,
  groupLabelFor,
  linkTargetsFor,
  parseLink,
  perCategoryBudget,
  placeLabel,
  roundDownToCashStep,
  splitFunding,
  targetOptionLabel,
  type Claim,
} from './money';

afterEach(() => restoreBuiltInRules());

function athletes(spec: readonly [sex: string, matchType: string, n: number][]) {
  const out: Pick<Athlete, 'sex' | 'matchType'>[] = [];
  for (const [sex, matchType, n] of spec) for (let i = 0; i < n; i++) out.push({ sex, matchType });
  return out;
}

describe('categoryTraits', () => {
  it.each([
    ['บุคคล', true, 'individual', '', true, true],
    ['ทีม', false, 'team', 'ทีม', true, true],
    ['คู่ผสม', false, 'pair', 'คู่ผสม', true, false],
    ['ไม่รู้จัก', false, 'individual', '', false, false],
  ])('%s', (category, genderSplit, kind, event, grouped, hasDivisions) => {
    const t = categoryTraits(category);
    expect([t.genderSplit, t.kind.kind, t.event, t.grouped, t.hasDivisions]).toEqual([
      genderSplit,
      kind,
      event,
      grouped,
      hasDivisions,
    ]);
  });
});

describe('awardGroupsFor', () => {
  const people = athletes([
    ['male', 'บุคคล', 3],
    ['female', 'บุคคล, ทีม', 2],
    ['', 'บุคคล', 1],
    ['male', 'ทีม', 4],
  ]);

  it('splits a gender-split category by sex, leaving out athletes of neither sex', () => {
    expect(awardGroupsFor('บุคคล', people)).toEqual([
      { key: 'male', label: 'ชาย', count: 3 },
      { key: 'female', label: 'หญิง', count: 2 },
    ]);
  });

  it('keeps one group counting everybody entered otherwise', () => {
    expect(awardGroupsFor('ทีม', people)).toEqual([{ key: 'all', label: 'รวม', count: 6 }]);
    expect(awardGroupsFor('คู่ผสม', people)).toEqual([{ key: 'all', label: 'รวม', count: 0 }]);
  });
});

describe('roundDownToCashStep', () => {
  it.each([
    [20, 60, 60],
    [20, 1000 / 30, 20],
    [20, 19.99, 0],
    [20, 0, 0],
    [0, 1000 / 30, 1000 / 30],
    [-5, 33.5, 33.5],
    [50, 149, 100],
    // A quotient a hair under a whole step still counts as that step.
    [20, 59.99999999999, 60],
  ])('step %d: %d → %d', (step, x, expected) => {
    applyConfig({ cashRoundingStep: step });
    expect(roundDownToCashStep(x)).toBe(expected);
  });
});

describe('computeCategoryBudget', () => {
  const buckets = rules.defaultBuckets;

  it('shares the sponsorship per head: 30 men and 20 women, fee 200, sponsorship 5000', () => {
    const groups = awardGroupsFor(
      'บุคคล',
      athletes([
        ['male', 'บุคคล', 30],
        ['female', 'บุคคล', 20],
      ]),
    );
    const b = computeCategoryBudget(5000, 200, buckets, groups);
    expect(b.totalCount).toBe(50);
    expect(b.totalPot).toBe(15000);
    expect(b.bonusPercent).toBe(40);
    expect(b.refundPercent).toBe(20);
    expect(b.bucketAmounts.map((x) => x.amount)).toEqual([3000, 6000, 1500, 3000, 1500]);
    const [men, women] = b.groups;
    expect([men!.pot, men!.bonusPot, men!.refundPot, men!.refundPerPerson]).toEqual([
      9000, 3600, 1800, 60,
    ]);
    expect([women!.pot, women!.bonusPot, women!.refundPot, women!.refundPerPerson]).toEqual([
      6000, 2400, 1200, 60,
    ]);
    const money = categoryMoney(b, buckets);
    expect(money).toEqual({ prizeBudget: 6000, reserve: 1500, reservePercent: 10 });
    expect(men!.bonusPot + women!.bonusPot).toBe(money.prizeBudget);
  });

  it('rounds each refund down to the cash step, or not at all with step 0', () => {
    // A refund pot of 1000 over 30 athletes: fee 1000/6 makes pot × 20% = 1000.
    const groups = [{ key: 'all', label: 'รวม', count: 30 }];
    const refundOnly = [{ label: 'คืนเงิน', percentage: 100 }];
    expect(computeCategoryBudget(1000, 0, refundOnly, groups).groups[0]!.refundPerPerson).toBe(20);
    applyConfig({ cashRoundingStep: 0 });
    expect(
      computeCategoryBudget(1000, 0, refundOnly, groups).groups[0]!.refundPerPerson,
    ).toBeCloseTo(33.333, 3);
  });

  it('gives an empty group nothing and a category without athletes only its sponsorship', () => {
    const groups = [
      { key: 'male', label: 'ชาย', count: 0 },
      { key: 'female', label: 'หญิง', count: 0 },
    ];
    const b = computeCategoryBudget(3000, 200, buckets, groups);
    expect(b.totalPot).toBe(3000);
    expect(b.groups.map((g) => [g.pot, g.refundPerPerson])).toEqual([
      [0, 0],
      [0, 0],
    ]);
    expect(categoryMoney(b, buckets).prizeBudget).toBe(1200);
  });

  it('finds no reserve without a reserve bucket, and zero everything without buckets', () => {
    const groups = [{ key: 'all', label: 'รวม', count: 10 }];
    const noReserve = [
      { label: 'รางวัลพิเศษ', percentage: 30 },
      { label: 'รางวัล', percentage: 40 },
    ];
    const b = computeCategoryBudget(0, 100, noReserve, groups);
    expect(categoryMoney(b, noReserve)).toEqual({
      prizeBudget: 300,
      reserve: 0,
      reservePercent: null,
    });
    const none = computeCategoryBudget(0, 0, [], groups);
    expect(categoryMoney(none, [])).toEqual({ prizeBudget: 0, reserve: 0, reservePercent: null });
    expect(none.bucketAmounts).toEqual([]);
  });
});

describe('perCategoryBudget', () => {
  it.each([
    ['2', 6000, 3000],
    ['3', 1000, 1000 / 3],
    ['0', 6000, null],
    ['', 6000, null],
    ['-', 6000, null],
  ])('n = %j of %d', (n, budget, expected) => {
    expect(perCategoryBudget(budget, n)).toBe(expected);
  });
});

describe('splitFunding', () => {
  const claims = (...list: [number, 'budget' | 'reserve'][]): Claim[] =>
    list.map(([amount, source]) => ({ amount, source }));

  it('pays budget claims first-come and tops up the rest from the reserve', () => {
    const s = splitFunding(claims([3000, 'budget'], [2000, 'budget']), 4000);
    expect(s.claims).toEqual([
      { budget: 3000, reserve: 0 },
      { budget: 1000, reserve: 1000 },
    ]);
    expect([s.budgetSpent, s.topUp, s.reserveDirect, s.reserveSpent]).toEqual([
      4000, 1000, 0, 1000,
    ]);
  });

  it('pays reserve claims from the reserve without touching the budget', () => {
    const s = splitFunding(claims([500, 'reserve'], [300, 'budget'], [200, 'reserve']), 1000);
    expect(s.claims).toEqual([
      { budget: 0, reserve: 500 },
      { budget: 300, reserve: 0 },
      { budget: 0, reserve: 200 },
    ]);
    expect([s.budgetSpent, s.topUp, s.reserveDirect, s.reserveSpent]).toEqual([300, 0, 700, 700]);
  });

  it('pays everything from the reserve without a budget (no configuration saved)', () => {
    const s = splitFunding(claims([100, 'budget'], [0, 'budget']), 0);
    expect([s.budgetSpent, s.topUp, s.reserveSpent]).toEqual([0, 100, 100]);
    expect(splitFunding(claims([100, 'budget']), -50).topUp).toBe(100);
  });
});

describe('links and labels', () => {
  it.each([
    ['male:3', { key: 'male', place: 3 }],
    ['female@o55:12', { key: 'female@o55', place: 12 }],
    ['all:1', { key: 'all', place: 1 }],
    [':3', null],
    ['male:0', null],
    ['male:', null],
    ['male:x', null],
    ['male:2.5', null],
    ['male', null],
    ['', null],
  ])('parseLink(%j)', (link, expected) => {
    expect(parseLink(link)).toEqual(expected);
  });

  const split = awardGroupsFor('บุคคล', []);
  const single = awardGroupsFor('ทีม', []);

  it('offers the groups, then every group inside every division in division order', () => {
    expect(linkTargetsFor(categoryTraits('บุคคล'), split)).toEqual([
      'male',
      'female',
      'male@u54',
      'female@u54',
      'male@o55',
      'female@o55',
      'male@u69',
      'female@u69',
      'male@o70',
      'female@o70',
    ]);
    expect(linkTargetsFor(categoryTraits('คู่ผสม'), single)).toEqual(['all']);
    expect(linkTargetsFor(categoryTraits('ทีม'), single)).toHaveLength(5);
  });

  it.each([
    ['male', 'ชาย'],
    ['female@o55', 'หญิง รุ่นอายุ 55 ปีขึ้นไป'],
    ['other', 'other'],
    ['male@gone', 'ชาย gone'],
  ])('groupLabelFor(%j)', (key, expected) => {
    expect(groupLabelFor(key, split)).toBe(expected);
  });

  it('labels places and selector entries with the group only when there are several', () => {
    expect(placeLabel('male@u54', 2, split)).toBe('อันดับ 2 ชาย รุ่นอายุ 54 ปีลงมา');
    expect(placeLabel('all', 2, single)).toBe('อันดับ 2');
    expect(targetOptionLabel('female', split)).toBe('อันดับ หญิง');
    expect(targetOptionLabel('all', single)).toBe('อันดับ');
    // With one group a division must still be told apart from the overall list.
    expect(targetOptionLabel('all@o70', single)).toBe('อันดับ รุ่นอายุ 70 ปีขึ้นไป');
  });
});
