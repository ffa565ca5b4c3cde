import { afterEach, describe, expect, it } from 'vitest';
import { applyConfig, builtInConfig } from './constants';
import { applyFormula, builtinFormulas, type FormulaGroup } from './formulas';
import type { FormulaPrize, PrizeFormula } from './types';

afterEach(() => applyConfig(builtInConfig()));

const men: FormulaGroup = { key: 'male', label: 'ชาย', bonusPot: 3610 };
const women: FormulaGroup = { key: 'female', label: 'หญิง', bonusPot: 2000 };
const all: FormulaGroup = { key: 'all', label: 'รวม', bonusPot: 5000 };

function line(over: Partial<FormulaPrize>): FormulaPrize {
  return {
    name: 'รางวัล',
    rank: 1,
    sex: 'each',
    percent: null,
    amount: null,
    source: 'budget',
    ...over,
  };
}
function formula(...prizes: FormulaPrize[]): PrizeFormula {
  return { name: 'f', prizes };
}

describe('builtinFormulas', () => {
  it('gives Top 5 and Top 10 per group of a gender-split category', () => {
    const list = builtinFormulas([men, women]);
    expect(list.map((f) => f.name)).toEqual(['Top 5 ชาย', 'Top 5 หญิง', 'Top 10 ชาย', 'Top 10 หญิง']);
    expect(list[1]?.prizes[0]).toEqual({
      name: 'อันดับ 1',
      rank: 1,
      sex: 'female',
      percent: 35,
      amount: null,
      source: 'budget',
    });
    expect(list[2]?.prizes.map((p) => p.percent)).toEqual([25, 18, 13, 10, 8, 7, 6, 5, 4, 4]);
  });

  it('names one-group formulas without a label and gives them to everyone', () => {
    const list = builtinFormulas([all]);
    expect(list.map((f) => f.name)).toEqual(['Top 5', 'Top 10']);
    expect(list[0]?.prizes.every((p) => p.sex === 'each')).toBe(true);
  });

  it('follows the configured percents', () => {
    applyConfig({ ...builtInConfig(), awardsTop5Percents: [60, 40] });
    expect(builtinFormulas([all])[0]).toMatchObject({
      name: 'Top 2',
      prizes: [{ percent: 60 }, { percent: 40 }],
    });
  });
});

describe('applyFormula', () => {
  it('cuts each percent of the group budget down to the cash step', () => {
    const top5men = builtinFormulas([men, women])[0] ?? formula();
    const rows = applyFormula(top5men, [men, women], 5610, 0, null);
    expect(rows.map((r) => r.amount)).toEqual(['1260', '920', '600', '420', '360']);
    expect(rows.map((r) => r.name)).toEqual([1, 2, 3, 4, 5].map((i) => `อันดับ ${i} ชาย`));
    expect(rows.map((r) => r.link)).toEqual([1, 2, 3, 4, 5].map((i) => `male:${i}`));
  });

  const cases: {
    what: string;
    prize: Partial<FormulaPrize>;
    groups: FormulaGroup[];
    perCategory?: number;
    rows: { name: string; amount: string; source?: string; link: string }[];
  }[] = [
    {
      what: 'a place for each group gives one row per group',
      prize: { name: 'ชนะเลิศ', percent: 10 },
      groups: [men, women],
      rows: [
        { name: 'ชนะเลิศ ชาย', amount: '360', link: 'male:1' },
        { name: 'ชนะเลิศ หญิง', amount: '200', link: 'female:1' },
      ],
    },
    {
      what: 'a place for women only',
      prize: { name: 'ชนะเลิศ', rank: 2, sex: 'female', amount: 500 },
      groups: [men, women],
      rows: [{ name: 'ชนะเลิศ หญิง', amount: '500', link: 'female:2' }],
    },
    {
      what: 'a sex the category has no group for goes to every group',
      prize: { name: 'ชนะเลิศ', sex: 'male', percent: 10 },
      groups: [all],
      rows: [{ name: 'ชนะเลิศ', amount: '500', link: 'all:1' }],
    },
    {
      what: 'a fixed 0 stays 0',
      prize: { amount: 0, percent: 50 },
      groups: [all],
      rows: [{ name: 'รางวัล', amount: '0', link: 'all:1' }],
    },
    {
      what: 'a missing percent counts 0',
      prize: {},
      groups: [all],
      rows: [{ name: 'รางวัล', amount: '0', link: 'all:1' }],
    },
    {
      what: 'the per-category budget replaces the group budget',
      prize: { percent: 10 },
      groups: [men, women],
      perCategory: 1000,
      rows: [
        { name: 'รางวัล ชาย', amount: '100', link: 'male:1' },
        { name: 'รางวัล หญิง', amount: '100', link: 'female:1' },
      ],
    },
    {
      what: 'a reserve prize takes its share of the reserve',
      prize: { rank: null, sex: null, name: 'น้ำใจ', percent: 50, source: 'reserve' },
      groups: [men, women],
      perCategory: 1000,
      rows: [{ name: 'น้ำใจ', amount: '400', source: 'reserve', link: '' }],
    },
    {
      what: 'a prize without a place takes the prize budget',
      prize: { rank: null, sex: null, name: 'พิเศษ', percent: 10 },
      groups: [men, women],
      rows: [{ name: 'พิเศษ', amount: '560', link: '' }],
    },
    {
      what: 'Gate in One lines without a place are left out',
      prize: { rank: null, sex: null, name: 'GATE  IN one', amount: 200 },
      groups: [all],
      rows: [],
    },
    {
      what: 'a placed line named Gate in One is an ordinary prize',
      prize: { name: 'Gate in One', amount: 200 },
      groups: [all],
      rows: [{ name: 'Gate in One', amount: '200', link: 'all:1' }],
    },
  ];
  it.each(cases)('$what', ({ prize, groups, perCategory, rows }) => {
    // P 5610, R 800
    const got = applyFormula(formula(line(prize)), groups, 5610, 800, perCategory ?? null);
    expect(got).toEqual(rows.map((r) => ({ source: 'budget', recipient: '', ...r })));
  });

  it('with no cash step pays the exact share', () => {
    applyConfig({ ...builtInConfig(), cashRoundingStep: 0 });
    expect(applyFormula(formula(line({ percent: 35 })), [all], 0, 0, null)[0]?.amount).toBe('1750');
  });
});
