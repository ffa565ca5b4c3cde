import { afterEach, describe, expect, it } from 'vitest';
import {
  applyConfig,
  restoreBuiltInRules,
  type Athlete,
  type GateScore,
  type MatchResult,
  type Team,
} from '../../rules';
import { awardGroupsFor, categoryTraits, computeCategoryBudget, type GroupBudget } from './money';
import type { PrizeRow } from './prizeList';
import {
  announcementSections,
  largestLinkedPlace,
  prizeTotalFor,
  proxyEntrant,
  winnerRows,
  winnersFor,
  winnersLookup,
  type WinnerContext,
  type WinnerEntry,
} from './winners';

afterEach(() => restoreBuiltInRules());

const DAY = '2025-03-01';

function athlete(id: string, sex: string, age: number, matchType = 'บุคคล', province = ''): Athlete {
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
    matchType,
    medicalCondition: '',
  };
}

/** A complete card: every gate 4 strokes except the ones given. */
function card(
  athleteId: string,
  total: number,
  fields: Partial<MatchResult> = {},
  ones: [string, number][] = [],
): MatchResult {
  const gates: GateScore[] = [];
  for (const course of ['A', 'B']) {
    for (let g = 1; g <= 12; g++) {
      const one = ones.some(([c, n]) => c === course && n === g);
      gates.push({ course, gateNumber: g, strokes: one ? 1 : 4, gateInOne: one });
    }
  }
  return {
    id: athleteId + (fields.event ?? '') + (fields.matchDate ?? ''),
    tournamentId: 't',
    athleteId,
    matchDate: DAY,
    event: '',
    teamId: null,
    courseATotal: total / 2,
    courseBTotal: total / 2,
    total,
    gates,
    ...fields,
  };
}

function row(link: string, amount: string, sheet = ''): PrizeRow {
  return { name: 'ร', amount, source: 'budget', link, recipient: '', sheet };
}

const men = [athlete('m1', 'male', 40), athlete('m2', 'male', 60), athlete('m3', 'male', 58)];
const women = [athlete('f1', 'female', 30), athlete('f2', 'female', 35, 'ทีม')];
const athletes = [...men, ...women];
const cards = [
  card('m1', 90),
  card('m2', 86),
  card('m3', 88),
  card('f1', 95),
  card('f2', 80),
  card('m1', 70, { matchDate: '2025-03-02' }),
];

function ctx(fields: Partial<WinnerContext> = {}): WinnerContext {
  return {
    traits: categoryTraits('บุคคล'),
    tournament: { format: 'open', startCourseMale: 'A', startCourseFemale: 'A' },
    athletes,
    teams: [],
    cards,
    date: DAY,
    handicaps: new Map(),
    ...fields,
  };
}

const names = (list: WinnerEntry[] | null) => list?.map((e) => e.entrant.id) ?? null;

describe('winnersFor: individual play split by sex', () => {
  it('ranks the athletes of the sex entered in the category on the day', () => {
    expect(names(winnersFor('male', ctx()))).toEqual(['m2', 'm3', 'm1']);
    // f2 plays only "ทีม".
    expect(names(winnersFor('female', ctx()))).toEqual(['f1']);
    expect(names(winnersFor('male', ctx({ date: '' })))).toEqual([]);
  });

  it('keeps to the division of the key, and a division no longer configured has nobody', () => {
    expect(names(winnersFor('male@o55', ctx()))).toEqual(['m2', 'm3']);
    expect(names(winnersFor('male@u54', ctx()))).toEqual(['m1']);
    expect(names(winnersFor('male@gone', ctx()))).toEqual([]);
  });

  it('subtracts the handicap in hat tournaments only', () => {
    const handicaps = new Map([['m1', 10]]);
    const hat = winnersFor(
      'male',
      ctx({
        handicaps,
        tournament: { format: 'hat', startCourseMale: 'A', startCourseFemale: 'A' },
      }),
    )!;
    expect(hat.map((e) => [e.entrant.id, e.total, e.handicap, e.netScore])).toEqual([
      ['m1', 90, 10, 80],
      ['m2', 86, 0, 86],
      ['m3', 88, 0, 88],
    ]);
    expect(winnersFor('male', ctx({ handicaps }))![0]!.handicap).toBe(0);
  });

  it('keeps no list for individual play that is not split by sex', () => {
    applyConfig({ awardsGenderSplitMatchTypes: [] });
    expect(winnersFor('all', ctx({ traits: categoryTraits('บุคคล') }))).toBeNull();
  });
});

describe('winnersFor: pairs and teams', () => {
  const a = athlete('a', 'male', 50, 'คู่ผสม, ทีม', 'เลย');
  const b = athlete('b', 'female', 52, 'คู่ผสม, ทีม', 'เลย');
  const c = athlete('c', 'male', 70, 'ทีม', 'ขอนแก่น');
  const d = athlete('d', 'female', 71, 'ทีม', ' ');
  const pair = (id: string, members: Athlete[]): Team => ({
    id,
    tournamentId: 't',
    name: 'คู่ ' + id,
    matchType: 'คู่ผสม',
    members,
  });

  it('ranks pairs on their shared card with the pair standing in as one entrant', () => {
    const teams = [pair('p1', [a, b]), pair('p2', [c, d])];
    const pairCards = [
      card('a', 100, { event: 'คู่ผสม', teamId: 'p1' }),
      card('c', 96, { event: 'คู่ผสม', teamId: 'p2' }),
    ];
    const list = winnersFor(
      'all',
      ctx({ traits: categoryTraits('คู่ผสม'), teams, cards: pairCards }),
    )!;
    expect(list.map((e) => [e.entrant.name, e.total, e.netScore, e.handicap])).toEqual([
      ['คู่ p2', 96, 96, 0],
      ['คู่ p1', 100, 100, 0],
    ]);
    expect(list[1]!.entrant).toMatchObject({ id: 'p1', age: 50, sex: 'male', province: 'เลย' });
    expect(proxyEntrant(pair('p3', [a, c, d])).province).toBe('เลย / ขอนแก่น');
    // Pairs have no division lists.
    expect(
      winnersFor('all@o70', ctx({ traits: categoryTraits('คู่ผสม'), teams, cards: pairCards })),
    ).toEqual([]);
  });

  it('ranks teams of the division on their best members, leaving out teams without a total', () => {
    applyConfig({
      registrationModes: [
        { matchType: 'ทีม', label: 'ทีม', minMembers: 2, maxMembers: 4, countBest: 2 },
      ],
    });
    const team = (id: string, members: Athlete[]): Team => ({
      id,
      tournamentId: 't',
      name: 'ทีม ' + id,
      matchType: 'ทีม',
      members,
    });
    const teams = [team('old', [c, d]), team('mixed', [a, b, c]), team('short', [a])];
    const teamCards = [
      card('a', 90, { event: 'ทีม' }),
      card('b', 92, { event: 'ทีม' }),
      card('c', 80, { event: 'ทีม' }),
      card('d', 99, { event: 'ทีม' }),
    ];
    const c2 = ctx({ traits: categoryTraits('ทีม'), teams, cards: teamCards });
    const all = winnersFor('all', c2)!;
    expect(all.map((e) => [e.entrant.name, e.total, e.gates])).toEqual([
      ['ทีม mixed', 170, null],
      ['ทีม old', 179, null],
    ]);
    expect(names(winnersFor('all@o70', c2))).toEqual(['old']);
    expect(names(winnersFor('all@u54', c2))).toEqual([]);
  });
});

describe('prize money per place', () => {
  const rows = [
    row('male:1', '3000', 'แผ่น 1'),
    row('male:1', '500', 'พิเศษ'),
    row('male:2', 'abc'),
    row('female:12', '100'),
    row('', '700'),
  ];

  it('adds up every row linked to the place, on every sheet', () => {
    expect(prizeTotalFor(rows, 'male', 1)).toBe(3500);
    expect(prizeTotalFor(rows, 'male', 2)).toBe(0);
    expect(prizeTotalFor(rows, 'female', 1)).toBe(0);
    expect(largestLinkedPlace(rows)).toBe(12);
    expect(largestLinkedPlace(rows, 'male')).toBe(2);
    expect(largestLinkedPlace(rows, 'female@o55')).toBe(0);
  });
});

describe('winnerRows', () => {
  const groups: GroupBudget[] = computeCategoryBudget(
    5000,
    200,
    [{ label: 'คืนเงิน', percentage: 20 }],
    awardGroupsFor('บุคคล', athletes),
  ).groups;

  it('pays the refund once to an athlete who is third overall and first in a division', () => {
    // Men: m2 86, m3 88, m1 90. In o55: m2, m3. m1 (u54) is third overall and first in u54.
    const rows = [row('male:3', '300'), row('male@u54:1', '1000')];
    const result = winnerRows(groups, rows, winnersLookup(ctx()), '');
    const refund = groups[0]!.refundPerPerson;
    expect(refund).toBeGreaterThan(0);
    const m1 = result.filter((r) => r.entry?.entrant.id === 'm1');
    expect(m1.map((r) => [r.place, r.division, r.prize, r.refund, r.received])).toEqual([
      [3, null, 300, refund, 300 + refund],
      [1, 'u54', 1000, 0, 1000],
    ]);
    // Main rows go place by place, men then women; the women's list has one entrant.
    expect(
      result.filter((r) => r.division === null).map((r) => `${r.group.key}${r.place}`),
    ).toEqual(['male1', 'female1', 'male2', 'male3']);
  });

  it('lists division places only when they carry a prize and no division is chosen', () => {
    const rows = [row('male@o55:2', '200'), row('male@o55:1', '0')];
    const lookup = winnersLookup(ctx());
    const divisionRows = winnerRows(groups, rows, lookup, '').filter((r) => r.division !== null);
    expect(divisionRows.map((r) => [r.key, r.place, r.entry!.entrant.id])).toEqual([
      ['male@o55', 2, 'm3'],
    ]);
    // With a division chosen the main rows are that division's lists.
    const chosen = winnerRows(groups, rows, lookup, 'o55');
    expect(chosen.map((r) => [r.key, r.place, r.prize])).toEqual([
      ['male@o55', 1, 0],
      ['male@o55', 2, 200],
    ]);
  });

  it('shows places and money without names when the category keeps no list', () => {
    applyConfig({ awardsGenderSplitMatchTypes: [], awardsTopN: 3 });
    const single = computeCategoryBudget(
      0,
      100,
      [{ label: 'คืนเงิน', percentage: 20 }],
      awardGroupsFor('บุคคล', athletes),
    ).groups;
    const c = ctx({ traits: categoryTraits('บุคคล') });
    const result = winnerRows(single, [row('all:2', '500')], winnersLookup(c), '');
    expect(result.map((r) => [r.place, r.entry, r.prize, r.refund])).toEqual([
      [1, null, 0, single[0]!.refundPerPerson],
      [2, null, 500, single[0]!.refundPerPerson],
      [3, null, 0, single[0]!.refundPerPerson],
    ]);
  });

  it('extends every group to a place linked beyond the configured number', () => {
    applyConfig({ awardsTopN: 2 });
    const many = Array.from({ length: 14 }, (_, i) => athlete(`x${i}`, 'male', 40));
    const c = ctx({
      athletes: many,
      cards: many.map((a, i) => card(a.id, 80 + i)),
    });
    const lookup = winnersLookup(c);
    expect(winnerRows(groups, [], lookup, '').length).toBe(2);
    const extended = winnerRows(groups, [row('female:12', '100')], lookup, '');
    expect(extended.map((r) => r.place)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
  });
});

describe('announcementSections', () => {
  const traits = categoryTraits('บุคคล');
  const groups = awardGroupsFor('บุคคล', athletes);
  const lookup = winnersLookup(ctx());

  it('prints "all" first, then the ticked divisions in division order, skipping empty lists', () => {
    const sections = announcementSections(traits, groups, [], lookup, ['o70', 'o55', 'all']);
    expect(sections.map((s) => [s.key, s.entries.length])).toEqual([
      ['male', 3],
      ['female', 1],
      ['male@o55', 2],
    ]);
  });

  it('cuts each list to the configured number or its largest linked place', () => {
    applyConfig({ awardsTopN: 1 });
    const sections = announcementSections(traits, groups, [row('male:2', '5')], lookup, ['all']);
    expect(sections.map((s) => [s.key, s.entries.length])).toEqual([
      ['male', 2],
      ['female', 1],
    ]);
  });

  it('prints only the overall lists for a category without divisions', () => {
    applyConfig({ awardsGenderSplitMatchTypes: [] });
    const pairTraits = categoryTraits('คู่ผสม');
    const sections = announcementSections(
      pairTraits,
      [{ key: 'all', label: 'รวม', count: 0 }],
      [],
      () => [],
      ['o55'],
    );
    expect(sections).toEqual([]);
  });
});
