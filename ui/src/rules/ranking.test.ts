import { afterEach, describe, expect, it } from 'vitest';
import { applyConfig, restoreBuiltInRules } from './constants';
import { divisionByKey } from './helpers';
import {
  ALL_GATES_EQUAL,
  compareCountback,
  compareThai,
  completeCourses,
  countbackLabels,
  countbackVector,
  courseTotalIfComplete,
  cumulativeRanking,
  dailyRanking,
  freezeCards,
  freezeEntrants,
  gateInOneNote,
  isCardComplete,
  meanVector,
  pairRanking,
  rankRows,
  startCourseOf,
  TEAMS_TIED,
  teamInDivision,
  teamStandings,
  waitingCoursesNote,
  type CardLike,
} from './ranking';
import type { Course, GateScore } from './types';

afterEach(() => restoreBuiltInRules());

// ---- Small fixtures ----

/** Twelve gates of 4 strokes, with some gates changed: { 12: 3 } makes gate 12 a three. */
function strokes(changes: Record<number, number> = {}, gates = 12): number[] {
  return Array.from({ length: gates }, (_, i) => changes[i + 1] ?? 4);
}

interface CardSpec {
  athleteId?: string;
  date?: string;
  event?: string;
  teamId?: string | null;
  /** Strokes of gates 1..n; null leaves the course out. */
  A?: number[] | null;
  B?: number[] | null;
}

function card(spec: CardSpec = {}): CardLike & { gates: GateScore[] } {
  const gates: GateScore[] = [];
  const add = (course: Course, list: number[] | null | undefined) =>
    list?.forEach((s, i) =>
      gates.push({ course, gateNumber: i + 1, strokes: s, gateInOne: s === 1 }),
    );
  const a = spec.A === undefined ? strokes() : spec.A;
  const b = spec.B === undefined ? strokes() : spec.B;
  add('A', a);
  add('B', b);
  const sum = (l: number[] | null | undefined) => (l ?? []).reduce((x, y) => x + y, 0);
  return {
    athleteId: spec.athleteId ?? 'x',
    matchDate: spec.date ?? '2024-06-01',
    event: spec.event ?? '',
    teamId: spec.teamId ?? null,
    courseATotal: sum(a),
    courseBTotal: sum(b),
    total: sum(a) + sum(b),
    gates,
  };
}

function athlete(id: string, sex = 'male', name = id, age = 40) {
  return { id, name, sex, age };
}

const DAY = '2024-06-01';

// ---- Cards ----

describe('completeness and notes', () => {
  it.each([
    ['a full card', {}, ['A', 'B'], null, 48, 48],
    ['only course A', { B: strokes().slice(0, 5) }, ['A'], 'รอคอร์ส B', 48, null],
    ['nothing yet', { A: null, B: null }, [], 'รอคอร์ส A, B', null, null],
    ['course B only', { A: [4, 4] }, ['B'], 'รอคอร์ส A', null, 48],
  ])('%s', (_name, spec, courses, note, aTotal, bTotal) => {
    const c = card(spec);
    expect(completeCourses(c)).toEqual(courses);
    expect(isCardComplete(c)).toBe(courses.length === 2);
    expect(waitingCoursesNote(c)).toBe(note);
    expect(courseTotalIfComplete(c, 'A')).toBe(aTotal);
    expect(courseTotalIfComplete(c, 'B')).toBe(bTotal);
  });

  it('counts entries, not distinct gates, and follows the configured gate count', () => {
    const c = card({ A: [4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4], B: strokes() });
    c.gates.push({ course: 'A', gateNumber: 1, strokes: 5, gateInOne: false });
    expect(isCardComplete(c)).toBe(true);
    applyConfig({ gates: 9 });
    expect(isCardComplete(card({ A: strokes({}, 9), B: strokes({}, 9) }))).toBe(true);
  });

  it.each([
    [{}, null],
    [{ A: strokes({ 3: 1 }) }, '⛳ Gate in One A3'],
    [{ A: strokes({ 3: 1 }), B: strokes({ 7: 1 }) }, '⛳ Gate in One ×2 (A3, B7)'],
    [{ A: strokes({ 11: 1, 2: 1 }), B: strokes({ 1: 1 }) }, '⛳ Gate in One ×3 (A2, A11, B1)'],
  ])('Gate in One badge of %j', (spec, expected) => {
    const c = card(spec);
    c.gates.reverse(); // the order of entries does not matter
    expect(gateInOneNote(c)).toBe(expected);
  });

  it.each([
    [{ startCourseMale: 'B', startCourseFemale: 'A' }, 'male', 'B'],
    [{ startCourseMale: 'B', startCourseFemale: 'A' }, 'female', 'A'],
    [{ startCourseMale: 'A', startCourseFemale: 'B' }, 'female', 'B'],
    [{}, 'male', 'A'],
    [null, 'female', 'A'],
  ])('start course of %j for %s is %s', (tournament, sex, expected) => {
    expect(startCourseOf(tournament, sex)).toBe(expected);
  });
});

// ---- Count-back ----

describe('count-back', () => {
  it('starts with the later course total, then its gates 12 → 1, then the start course', () => {
    const c = card({ A: strokes({ 1: 2, 12: 5 }), B: strokes({ 12: 3, 1: 6 }) });
    const v = countbackVector(c.gates, 'A');
    expect(v).toHaveLength(25);
    expect(v.slice(0, 3)).toEqual([49, 3, 4]);
    expect(v[12]).toBe(6); // B1
    expect(v[13]).toBe(5); // A12
    expect(v[24]).toBe(2); // A1
    const w = countbackVector(c.gates, 'B');
    expect(w.slice(0, 2)).toEqual([47, 5]); // course A total, then A12
    expect(w[13]).toBe(3); // B12
  });

  it('counts a missing gate as +infinity and takes only the first entry of a gate', () => {
    const c = card({ A: strokes(), B: strokes().slice(0, 11) });
    c.gates.push({ course: 'A', gateNumber: 12, strokes: 9, gateInOne: false });
    const v = countbackVector(c.gates);
    expect(v[0]).toBe(Infinity);
    expect(v[1]).toBe(Infinity); // B12
    expect(v[2]).toBe(4);
    expect(v[13]).toBe(4); // A12: the first entry, not the 9
  });

  it('names every position', () => {
    const a = countbackLabels('A');
    expect(a).toHaveLength(25);
    expect([a[0], a[1], a[12], a[13], a[24]]).toEqual([
      'คะแนนคอร์ส B',
      'คอร์ส B เกท 12',
      'คอร์ส B เกท 1',
      'คอร์ส A เกท 12',
      'คอร์ส A เกท 1',
    ]);
    expect(countbackLabels('B').slice(0, 2)).toEqual(['คะแนนคอร์ส A', 'คอร์ส A เกท 12']);
  });

  it.each([
    [[1, 2, 3], [1, 2, 3], 0, null],
    [[1, 2, 3], [1, 3, 0], -1, 1],
    [[5], [4, 0], 1, 0],
    [[1, 2], [1, 2, 3], 1, 2], // a missing value counts as +infinity
    [[], [], 0, null],
    [[Infinity], [Infinity], 0, null],
  ])('compareCountback(%j, %j)', (a, b, order, position) => {
    const c = compareCountback(a, b);
    expect(Math.sign(c.order)).toBe(order);
    expect(c.position).toBe(position);
  });

  it('averages vectors position by position', () => {
    expect(meanVector([])).toEqual([]);
    expect(
      meanVector([
        [96, 4],
        [101, 5],
      ]),
    ).toEqual([98.5, 4.5]);
  });
});

// ---- rankRows ----

describe('rankRows', () => {
  type Row = { id: string; score: number | null; group?: number; cb?: number[] };
  const rank = (rows: Row[]) =>
    rankRows(
      rows,
      (r) => r.score,
      (r) => r.cb ?? [],
      () => 'A',
      (r) => r.group ?? 0,
    );

  it('puts scoreless rows last in their order, larger groups first, then lower scores', () => {
    const ranked = rank([
      { id: 'none1', score: null },
      { id: 'g1-90', score: 90, group: 1 },
      { id: 'g2-100', score: 100, group: 2 },
      { id: 'none2', score: null, group: 2 },
      { id: 'g2-95', score: 95, group: 2 },
    ]);
    expect(ranked.map((r) => r.row.id)).toEqual(['g2-95', 'g2-100', 'g1-90', 'none1', 'none2']);
    expect(ranked.every((r) => r.tieNote === null)).toBe(true);
  });

  it('notes ties only within the same score and group', () => {
    const ranked = rank([
      { id: 'a', score: 90, group: 1, cb: [1] },
      { id: 'b', score: 90, group: 2, cb: [1] },
      { id: 'c', score: 90, group: 2, cb: [0] },
      { id: 'd', score: null, cb: [0] },
      { id: 'e', score: null, cb: [0] },
    ]);
    expect(ranked.map((r) => [r.row.id, r.tieNote])).toEqual([
      ['c', 'ตัดสินที่คะแนนคอร์ส B'],
      ['b', 'ตัดสินที่คะแนนคอร์ส B'],
      ['a', null],
      ['d', null],
      ['e', null],
    ]);
  });
});

// ---- Daily ranking ----

describe('dailyRanking', () => {
  const men = [athlete('x'), athlete('y')];

  it.each([
    [
      'course B total',
      { A: strokes({ 1: 6 }), B: strokes({ 1: 2 }) }, // 50 + 46
      { A: strokes(), B: strokes() },
      'ตัดสินที่คะแนนคอร์ส B',
    ],
    ['B12', { B: strokes({ 12: 3, 11: 5 }) }, { B: strokes() }, 'ตัดสินที่คอร์ส B เกท 12'],
    [
      'B3 after equal B12 … B4',
      { B: strokes({ 3: 3, 1: 5 }) },
      { B: strokes() },
      'ตัดสินที่คอร์ส B เกท 3',
    ],
    [
      'an A gate when course B is equal gate by gate',
      { A: strokes({ 12: 5, 5: 3 }), B: strokes() },
      { A: strokes({ 12: 5, 5: 4, 1: 3 }), B: strokes() },
      'ตัดสินที่คอร์ส A เกท 5',
    ],
  ])('equal nets decided at %s', (_name, winner, loser, note) => {
    // The loser is listed first so that the order comes from the count-back alone.
    const cards = [card({ athleteId: 'y', ...loser }), card({ athleteId: 'x', ...winner })];
    const ranked = dailyRanking(men, cards, 'male', DAY, 'A');
    expect(ranked.map((r) => r.row.athlete.id)).toEqual(['x', 'y']);
    expect(ranked[0]!.row.net).toBe(ranked[1]!.row.net);
    expect(ranked.map((r) => r.tieNote)).toEqual([note, note]);
  });

  it('marks cards equal at every gate on both rows and keeps them in entry order', () => {
    const three = [athlete('x'), athlete('y'), athlete('z')];
    const cards = [
      card({ athleteId: 'y' }),
      card({ athleteId: 'x' }),
      card({ athleteId: 'z', A: strokes({ 1: 3 }) }),
    ];
    const ranked = dailyRanking(three, cards, 'male', DAY, 'A');
    expect(ranked.map((r) => [r.row.athlete.id, r.tieNote])).toEqual([
      ['z', null],
      ['x', ALL_GATES_EQUAL],
      ['y', ALL_GATES_EQUAL],
    ]);
  });

  it('looks at course A first when the start course is B', () => {
    const cards = [
      card({ athleteId: 'x', A: strokes({ 1: 5 }), B: strokes({ 1: 3 }) }),
      card({ athleteId: 'y', A: strokes({ 1: 3 }), B: strokes({ 1: 5 }) }),
    ];
    const fromA = dailyRanking(men, cards, 'male', DAY, 'A');
    const fromB = dailyRanking(men, cards, 'male', DAY, 'B');
    expect(fromA.map((r) => r.row.athlete.id)).toEqual(['x', 'y']);
    expect(fromB.map((r) => r.row.athlete.id)).toEqual(['y', 'x']);
    expect(fromB[0]!.tieNote).toBe('ตัดสินที่คะแนนคอร์ส A');
  });

  it('ranks complete cards above incomplete ones whatever the score', () => {
    const people = [athlete('full'), athlete('half'), athlete('none')];
    const cards = [
      card({ athleteId: 'none', A: strokes().slice(0, 3), B: null }),
      card({ athleteId: 'half', A: strokes({ 1: 1 }), B: strokes().slice(0, 2) }),
      card({ athleteId: 'full', A: strokes({ 1: 9 }), B: strokes({ 1: 9 }) }),
    ];
    const ranked = dailyRanking(people, cards, 'male', DAY, 'A');
    expect(ranked.map((r) => r.row.athlete.id)).toEqual(['full', 'half', 'none']);
  });

  it('subtracts the handicap, keeps only the sex and the day, and takes the first card', () => {
    const people = [athlete('m1'), athlete('m2'), athlete('f1', 'female'), athlete('gone')];
    const cards = [
      card({ athleteId: 'm1', A: strokes({ 1: 8 }) }), // 100
      card({ athleteId: 'm1', A: strokes({ 1: 1 }) }), // a second card of the day is ignored
      card({ athleteId: 'm2' }), // 96
      card({ athleteId: 'f1' }),
      card({ athleteId: 'gone', date: '2024-06-02' }),
    ];
    const hcp: Record<string, number> = { m1: 6 };
    const ranked = dailyRanking(people, cards, 'male', DAY, 'A', (id) => hcp[id] ?? null);
    expect(
      ranked.map((r) => [r.row.athlete.id, r.row.result.total, r.row.handicap, r.row.net]),
    ).toEqual([
      ['m1', 100, 6, 94],
      ['m2', 96, null, 96],
    ]);
  });
});

// ---- Cumulative ranking ----

describe('cumulativeRanking', () => {
  it('averages the complete days only and lists athletes without one last by name', () => {
    const people = [
      athlete('p', 'male', 'สมชาย'),
      athlete('q', 'male', 'กิตติ'),
      athlete('r', 'male', 'ขวัญ'),
      athlete('s', 'male', 'ก้อง'),
      athlete('f', 'female', 'มาลี'),
    ];
    const cards = [
      card({ athleteId: 'p', date: '2024-06-01', A: strokes({ 1: 4 }), B: strokes() }), // 96
      card({ athleteId: 'p', date: '2024-06-02', A: strokes({ 1: 9 }), B: strokes() }), // 101
      card({ athleteId: 'p', date: '2024-06-03', A: strokes(), B: strokes().slice(0, 6) }),
      card({ athleteId: 'q', date: '2024-06-01', A: strokes({ 1: 7 }) }), // 99
      card({ athleteId: 'r', date: '2024-06-01', B: null }),
      card({ athleteId: 'f', date: '2024-06-01' }),
    ];
    const ranked = cumulativeRanking(people, cards, 'male', 'A');
    const p = ranked[0]!.row;
    expect(p.athlete.name).toBe('สมชาย');
    expect(p.byDate).toEqual({ '2024-06-01': 96, '2024-06-02': 101 });
    expect([p.gamesPlayed, p.average, p.best]).toEqual([2, 98.5, 96]);
    expect(p.tieKey[0]).toBe(48);
    // No complete card: no average, after everyone else, in Thai name order.
    expect(ranked.map((r) => [r.row.athlete.name, r.row.average])).toEqual([
      ['สมชาย', 98.5],
      ['กิตติ', 99],
      ['ก้อง', null],
      ['ขวัญ', null],
    ]);
  });

  it('breaks an equal average with the mean count-back', () => {
    const people = [athlete('a', 'female', 'ก'), athlete('b', 'female', 'ข')];
    const cards = [
      card({ athleteId: 'a', date: '2024-06-01', B: strokes({ 12: 5 }) }),
      card({ athleteId: 'a', date: '2024-06-02', B: strokes({ 1: 3 }) }),
      card({ athleteId: 'b', date: '2024-06-01', B: strokes({ 12: 3, 1: 5 }) }),
    ];
    const ranked = cumulativeRanking(people, cards, 'female', 'A');
    expect(ranked.map((r) => [r.row.athlete.id, r.row.average, r.tieNote])).toEqual([
      ['b', 96, 'ตัดสินที่คอร์ส B เกท 12'],
      ['a', 96, 'ตัดสินที่คอร์ส B เกท 12'],
    ]);
  });
});

// ---- Pairs ----

describe('pairRanking', () => {
  it('ranks the shared cards of the event and day, complete ones first', () => {
    const pairs = [{ id: 'p1' }, { id: 'p2' }, { id: 'p3' }, { id: 'p4' }];
    const cards = [
      card({ event: 'คู่ผสม', teamId: 'p1', B: strokes({ 12: 5, 1: 3 }) }),
      card({ event: 'คู่ผสม', teamId: 'p2' }),
      card({ event: 'คู่ผสม', teamId: 'p3', B: strokes().slice(0, 4) }),
      card({ event: 'ทีม', teamId: 'p4' }),
      card({ event: 'คู่ผสม', teamId: 'p4', date: '2024-06-02' }),
    ];
    const ranked = pairRanking(pairs, cards, 'คู่ผสม', DAY, 'A');
    expect(ranked.map((r) => [r.row.pair.id, r.tieNote])).toEqual([
      ['p2', 'ตัดสินที่คอร์ส B เกท 12'],
      ['p1', 'ตัดสินที่คอร์ส B เกท 12'],
      ['p3', null],
    ]);
  });
});

// ---- Teams ----

describe('teamStandings', () => {
  const EVENT = 'ทีม';
  /** A team of the given member ids; each member's card comes from `specs` (none when missing). */
  function team(id: string, name: string, memberIds: string[]) {
    return { id, name, members: memberIds.map((m) => athlete(m)) };
  }
  const memberCard = (athleteId: string, spec: CardSpec = {}) =>
    card({ athleteId, event: EVENT, ...spec });

  it('counts the best four and needs four complete cards for a total', () => {
    const full = team('t1', 'ทีมเต็ม', ['a1', 'a2', 'a3', 'a4', 'a5', 'a6']);
    const short = team('t2', 'ทีมขาด', ['b1', 'b2', 'b3', 'b4', 'b5', 'b6']);
    const cards = [
      memberCard('a1', { A: strokes({ 1: 10 }) }), // 102, not counted
      memberCard('a2'),
      memberCard('a3', { A: strokes({ 1: 2 }) }), // 94
      memberCard('a4'),
      memberCard('a5'),
      memberCard('a6', { B: strokes().slice(0, 3) }), // incomplete
      memberCard('b1'),
      memberCard('b2'),
      memberCard('b3'),
      memberCard('b4', { B: null }),
      card({ athleteId: 'b5' }), // an individual card does not count for the team
    ];
    const [first, second] = teamStandings([short, full], cards, EVENT, DAY, 4);
    expect(first!.team.id).toBe('t1');
    expect(first!.total).toBe(94 + 96 * 3);
    expect(first!.rank).toBe(1);
    expect(first!.members.map((m) => [m.athlete.id, m.total, m.counted])).toEqual([
      ['a1', 102, false],
      ['a2', 96, true],
      ['a3', 94, true],
      ['a4', 96, true],
      ['a5', 96, true],
      ['a6', null, false],
    ]);
    expect(second!.team.id).toBe('t2');
    expect([second!.total, second!.rank, second!.tieNote]).toEqual([null, null, null]);
    expect(second!.members.filter((m) => m.result !== null)).toHaveLength(4);
  });

  it('lists teams without a total after the others, by name', () => {
    const teams = [
      team('t1', 'ข', ['a']),
      team('t2', 'ก', ['b']),
      team('t3', 'ค', ['c']),
      team('t4', 'ง', []),
    ];
    const cards = [memberCard('c')];
    const standings = teamStandings(teams, cards, EVENT, DAY, 1);
    expect(standings.map((s) => [s.team.name, s.rank])).toEqual([
      ['ค', 1],
      ['ก', null],
      ['ข', null],
      ['ง', null],
    ]);
  });

  it('decides equal totals at player 1 B12', () => {
    const teams = [team('t2', 'ทีมสอง', ['b1', 'b2']), team('t1', 'ทีมหนึ่ง', ['a1', 'a2'])];
    const cards = [
      memberCard('a1'),
      memberCard('a2', { B: strokes({ 12: 3, 1: 5 }) }), // the better of t1: its player 1
      memberCard('b1'),
      memberCard('b2'),
    ];
    const standings = teamStandings(teams, cards, EVENT, DAY, 2);
    const note = 'ตัดสินที่ผู้เล่นคนที่ 1 (คอร์ส B เกท 12)';
    expect(standings.map((s) => [s.team.id, s.total, s.rank, s.tied, s.tieNote])).toEqual([
      ['t1', 192, 1, false, note],
      ['t2', 192, 2, false, note],
    ]);
  });

  it.each([
    [
      'player 1 total',
      // 94 + 98 against 96 + 96: equal sums, the winner's best player is better.
      [{ A: strokes({ 1: 2 }) }, { A: strokes({ 1: 6 }) }],
      [{}, {}],
      'A',
      'ตัดสินที่ผู้เล่นคนที่ 1 (คะแนนรวม A + B)',
    ],
    [
      'player 2 at A2 with start course B',
      [{}, {}],
      [{}, { A: strokes({ 1: 3, 2: 5 }) }],
      'B',
      'ตัดสินที่ผู้เล่นคนที่ 2 (คอร์ส A เกท 2)',
    ],
  ] as [string, CardSpec[], CardSpec[], Course, string][])(
    'the note names the player and the step: %s',
    (_name, winnerSpecs, loserSpecs, start, note) => {
      const teams = [team('lose', 'ก', ['l1', 'l2']), team('win', 'ข', ['w1', 'w2'])];
      const cards = [
        memberCard('l1', loserSpecs[0]),
        memberCard('l2', loserSpecs[1]),
        memberCard('w1', winnerSpecs[0]),
        memberCard('w2', winnerSpecs[1]),
      ];
      const standings = teamStandings(teams, cards, EVENT, DAY, 2, () => start);
      expect(standings.map((s) => [s.team.id, s.rank, s.tieNote])).toEqual([
        ['win', 1, note],
        ['lose', 2, note],
      ]);
    },
  );

  it('lets teams equal in every counted member share a place, listed by name', () => {
    const teams = [
      team('t1', 'ทีมเสือ', ['a1', 'a2', 'a3']),
      team('t2', 'ทีมช้าง', ['b1', 'b2']),
      team('t3', 'ทีมม้า', ['c1', 'c2']),
    ];
    const cards = [
      memberCard('a1'),
      memberCard('a2'),
      memberCard('a3', { A: strokes({ 1: 9 }) }), // not counted
      memberCard('b1'),
      memberCard('b2'),
      memberCard('c1', { A: strokes({ 1: 3 }) }),
      memberCard('c2'),
    ];
    const standings = teamStandings(teams, cards, EVENT, DAY, 2);
    expect(standings.map((s) => [s.team.name, s.total, s.rank, s.tied, s.tieNote])).toEqual([
      ['ทีมม้า', 191, 1, false, null],
      ['ทีมช้าง', 192, 2, true, TEAMS_TIED],
      ['ทีมเสือ', 192, 2, true, TEAMS_TIED],
    ]);
  });

  it.each<[string, (t: { id: string }) => Course]>([
    ['one start course', () => 'A'],
    // A team of another start course makes the standings compare team by team.
    ['several start courses', (t) => (t.id === 'other' ? 'B' : 'A')],
  ])('gives both teams of a shared place the shared note (%s)', (_name, startOf) => {
    const teams = [
      team('z', 'ทีมม้า', ['z1', 'z2']),
      team('y', 'ทีมช้าง', ['y1', 'y2']),
      team('x', 'ทีมเสือ', ['x1', 'x2']),
      team('w', 'ทีมวัว', ['w1', 'w2']),
      team('other', 'ทีมอื่น', []),
    ];
    const worseAtB12 = { B: strokes({ 12: 5, 1: 3 }) };
    const cards = [
      memberCard('w1', { A: strokes({ 1: 3 }) }), // 191: place 1
      memberCard('w2'),
      memberCard('x1'), // 192, better than y and z at their second player's B12
      memberCard('x2'),
      memberCard('y1', worseAtB12),
      memberCard('y2'),
      memberCard('z1', worseAtB12),
      memberCard('z2'),
    ];
    const standings = teamStandings(teams, cards, EVENT, DAY, 2, startOf);
    const decided = 'ตัดสินที่ผู้เล่นคนที่ 2 (คอร์ส B เกท 12)';
    expect(standings.map((s) => [s.team.id, s.total, s.rank, s.tied, s.tieNote])).toEqual([
      ['w', 191, 1, false, null],
      ['x', 192, 2, false, decided],
      ['y', 192, 3, true, TEAMS_TIED],
      ['z', 192, 3, true, TEAMS_TIED],
      ['other', null, null, false, null],
    ]);
  });

  it('gives the next place after a shared one by position', () => {
    const teams = [team('t1', 'ก', ['a']), team('t2', 'ข', ['b']), team('t3', 'ค', ['c'])];
    const cards = [memberCard('a'), memberCard('b'), memberCard('c', { A: strokes({ 1: 5 }) })];
    const standings = teamStandings(teams, cards, EVENT, DAY, 1);
    expect(standings.map((s) => s.rank)).toEqual([1, 1, 3]);
  });
});

describe('teamInDivision', () => {
  const team = (ages: number[]) => ({ members: ages.map((age) => ({ age })) });
  it.each([
    [[], null, false],
    [[30, 60], null, true],
    [[30, 50], 'u54', true],
    [[30, 60], 'u54', false],
    [[], 'u54', false],
  ])('members aged %j in %s: %s', (ages, key, expected) => {
    expect(teamInDivision(team(ages), key === null ? null : divisionByKey(key))).toBe(expected);
  });
});

// ---- Lists ranked again ----

describe('ranking the same lists again', () => {
  // What a card list's lookups are kept for must never change a result: a
  // list ranked again after it grew in place, after a card's gates grew, or
  // after the gate count changed ranks exactly as a fresh copy of it.
  const rankAll = (cards: readonly (CardLike & { gates: GateScore[] })[], start: Course) => {
    const people = [
      athlete('p', 'male', 'ก'),
      athlete('q', 'male', 'ข'),
      athlete('r', 'male', 'ค'),
    ];
    const pairs = [{ id: 'pair1' }, { id: 'pair2' }];
    const team = { id: 't', name: 'ทีม', members: people };
    return {
      daily: dailyRanking(people, cards, 'male', DAY, start),
      cumulative: cumulativeRanking(people, cards, 'male', start),
      pairs: pairRanking(pairs, cards, 'คู่', DAY, start),
      teams: teamStandings([team], cards, 'ทีม', DAY, 2, () => start),
    };
  };
  const fresh = (cards: readonly (CardLike & { gates: GateScore[] })[]) =>
    cards.map((c) => ({ ...c, gates: c.gates.map((g) => ({ ...g })) }));

  it('gives what a fresh copy gives after every kind of change', () => {
    const cards = [
      card({ athleteId: 'p', A: strokes({ 12: 3 }) }),
      card({ athleteId: 'q', B: strokes({ 12: 3 }) }),
      card({ athleteId: 'p', date: '2024-06-02', A: strokes({ 1: 5 }) }),
      card({ athleteId: 'p', event: 'ทีม', A: strokes({ 12: 3 }) }),
      card({ athleteId: 'q', event: 'ทีม', B: strokes().slice(0, 11) }),
      card({ athleteId: 'p', event: 'คู่', teamId: 'pair1', A: strokes({ 4: 3 }) }),
      card({ athleteId: 'q', event: 'คู่', teamId: 'pair2', B: strokes({ 4: 3 }) }),
    ];
    for (const start of ['A', 'B'] as const) {
      expect(rankAll(cards, start)).toEqual(rankAll(fresh(cards), start));
      expect(rankAll(cards, start)).toEqual(rankAll(fresh(cards), start));
    }

    // A card added to the list in place: r now plays and ranks first.
    cards.push(card({ athleteId: 'r', A: strokes({ 12: 1 }) }));
    cards.push(card({ athleteId: 'r', event: 'ทีม', A: strokes({ 12: 1 }) }));
    const grown = rankAll(cards, 'A');
    expect(grown.daily[0]!.row.athlete.id).toBe('r');
    expect(grown.teams[0]!.total).not.toBeNull();
    expect(grown).toEqual(rankAll(fresh(cards), 'A'));

    // The team card missing B12 gets it: the team now counts q's card.
    cards[4]!.gates.push({ course: 'B', gateNumber: 12, strokes: 2, gateInOne: false });
    expect(rankAll(cards, 'A')).toEqual(rankAll(fresh(cards), 'A'));
    expect(rankAll(cards, 'A').teams[0]!.members.find((m) => m.athlete.id === 'q')!.total).toBe(
      cards[4]!.total,
    );

    // Nine gates a course: no card above is complete any more.
    applyConfig({ gates: 9 });
    expect(rankAll(cards, 'B')).toEqual(rankAll(fresh(cards), 'B'));
    restoreBuiltInRules();
    expect(rankAll(cards, 'A')).toEqual(rankAll(fresh(cards), 'A'));
  });

  it('ranks a frozen list as a fresh copy, under any gate count', () => {
    const cards = freezeCards([
      card({ athleteId: 'p', A: strokes({ 12: 3 }) }),
      card({ athleteId: 'q', A: strokes().slice(0, 9), B: strokes().slice(0, 9) }),
      card({ athleteId: 'p', event: 'ทีม', A: strokes({ 12: 3 }) }),
      card({ athleteId: 'q', event: 'ทีม', B: strokes({ 2: 3 }) }),
      card({ athleteId: 'p', event: 'คู่', teamId: 'pair1', A: strokes({ 4: 3 }) }),
    ]);
    expect(Object.isFrozen(cards[0]!.gates)).toBe(true);
    for (const start of ['A', 'B'] as const) {
      expect(rankAll(cards, start)).toEqual(rankAll(fresh(cards), start));
    }
    // With nine gates q's short card is complete too, and its lower total wins.
    applyConfig({ gates: 9 });
    const nine = rankAll(cards, 'A');
    expect(nine.daily.map((r) => [r.row.athlete.id, r.row.result.total])).toEqual([
      ['q', 72],
      ['p', 95],
    ]);
    expect(nine).toEqual(rankAll(fresh(cards), 'A'));
    restoreBuiltInRules();
    expect(rankAll(cards, 'A').daily.map((r) => r.row.athlete.id)).toEqual(['p', 'q']);
    expect(rankAll(cards, 'A')).toEqual(rankAll(fresh(cards), 'A'));
  });
});

// ---- Orders by one number against the comparison they replace ----

describe('rankings ordered by packed keys', () => {
  /** A small seeded generator, so that a failing case can be run again. */
  function seeded(seed: number) {
    let a = seed >>> 0;
    return (n: number) => {
      a = (a + 0x6d2b79f5) >>> 0;
      let t = Math.imul(a ^ (a >>> 15), a | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return Math.floor((((t ^ (t >>> 14)) >>> 0) / 4294967296) * n);
    };
  }

  /**
   * Cards that tie a lot: strokes of 3 to 5, about one card in six missing
   * gates, some athletes with a second card the same day (the first counts),
   * some without a card.
   */
  function field(seed: number) {
    const pick = seeded(seed);
    const people = Array.from({ length: 30 }, (_, i) =>
      athlete(`a${i}`, i % 3 === 0 ? 'female' : 'male', ['ก', 'ข', 'ค', 'ง'][pick(4)]),
    );
    const teams = Array.from({ length: 8 }, (_, t) => ({
      id: `t${t}`,
      name: ['ทีมก', 'ทีมข', 'ทีมค'][pick(3)]!,
      members: people.slice(t * 3, t * 3 + 2 + pick(3)),
    }));
    const pairs = Array.from({ length: 10 }, (_, i) => ({ id: `p${i}` }));
    const course = () =>
      pick(6) === 0
        ? strokes()
            .slice(0, 12 - 1 - pick(3))
            .map(() => 3 + pick(3))
        : strokes().map(() => 3 + pick(3));
    const cards: (CardLike & { gates: GateScore[] })[] = [];
    for (const date of [DAY, '2024-06-02']) {
      for (const p of people) {
        for (let copies = pick(5) === 0 ? 2 : pick(6) === 0 ? 0 : 1; copies > 0; copies--) {
          cards.push(card({ athleteId: p.id, date, A: course(), B: course() }));
          cards.push(card({ athleteId: p.id, date, event: EVENT, A: course(), B: course() }));
        }
      }
      for (const pair of pairs) {
        if (pick(5) > 0)
          cards.push(card({ teamId: pair.id, date, event: 'คู่', A: course(), B: course() }));
      }
    }
    const handicaps = new Map(people.map((p) => [p.id, pick(4) === 0 ? null : pick(3)]));
    return { people, teams, pairs, cards, handicaps };
  }
  const EVENT = 'ทีม';

  it.each(Array.from({ length: 12 }, (_, seed) => seed))(
    'ranks field %i as comparing rows one by one does',
    (seed) => {
      const { people, teams, pairs, cards, handicaps } = field(seed);
      const hcp = (id: string) => handicaps.get(id);
      for (const start of ['A', 'B'] as const) {
        for (const sex of ['male', 'female']) {
          // Daily: the rows of the sex with a card that day, in athlete order.
          const daily = dailyRanking(people, cards, sex, DAY, start, hcp);
          const firstCard = (id: string) =>
            cards.find((c) => c.athleteId === id && c.matchDate === DAY && c.event === '');
          const dailyRows = people
            .filter((p) => p.sex === sex && firstCard(p.id))
            .map((p) => {
              const result = firstCard(p.id)!;
              const handicap = handicaps.get(p.id) ?? null;
              return { athlete: p, result, handicap, net: result.total - (handicap ?? 0) };
            });
          expect(daily).toEqual(
            rankRows(
              dailyRows,
              (r) => r.net,
              (r) => countbackVector(r.result.gates, start),
              () => start,
              (r) => completeCourses(r.result).length,
            ),
          );

          // Cumulative: the rows in name order, ordered by their figures.
          const cumulative = cumulativeRanking(people, cards, sex, start);
          const byName = cumulative
            .map((r) => r.row)
            .sort(
              (x, y) =>
                compareThai(x.athlete.name, y.athlete.name) ||
                people.indexOf(x.athlete) - people.indexOf(y.athlete),
            );
          expect(cumulative).toEqual(
            rankRows(
              byName,
              (r) => r.average,
              (r) => r.tieKey,
              () => start,
            ),
          );
        }

        // Pairs: the pairs with a card that day, in pair order.
        const pairCard = (id: string) =>
          cards.find((c) => c.teamId === id && c.matchDate === DAY && c.event === 'คู่');
        expect(pairRanking(pairs, cards, 'คู่', DAY, start)).toEqual(
          rankRows(
            pairs
              .filter((p) => pairCard(p.id))
              .map((pair) => ({ pair, result: pairCard(pair.id)! })),
            (r) => r.result.total,
            (r) => countbackVector(r.result.gates, start),
            () => start,
            (r) => completeCourses(r.result).length,
          ),
        );

        // Teams: a team of another start course makes the standings compare
        // teams member by member; without its row they must be the same.
        for (const best of [0, 1, 2, 3]) {
          const outsider = { id: 'x', name: 'ฮฮ', members: [] as typeof people };
          const compared = teamStandings([...teams, outsider], cards, EVENT, DAY, best, (t) =>
            t === outsider ? (start === 'A' ? 'B' : 'A') : start,
          ).filter((s) => s.team !== outsider);
          expect(compared.at(-1)?.team).not.toBe(outsider);
          expect(teamStandings(teams, cards, EVENT, DAY, best, () => start)).toEqual(compared);
        }
      }
    },
  );

  it('keeps equal count-back tied and tells a later difference apart', () => {
    // All four total 97 and are equal on course B; course A decides, from gate 12 down.
    const men = [athlete('c'), athlete('b'), athlete('a'), athlete('d')];
    const cards = [
      card({ athleteId: 'c', A: strokes({ 3: 5, 2: 3 }) }), // loses at A3
      card({ athleteId: 'b', A: strokes({ 2: 5, 1: 3 }) }), // equal to d everywhere
      card({ athleteId: 'a', A: strokes({ 2: 3, 1: 5 }) }), // wins at A2
      card({ athleteId: 'd', A: strokes({ 2: 5, 1: 3 }) }),
    ];
    const ranked = dailyRanking(men, cards, 'male', DAY, 'A');
    expect(ranked.map((r) => [r.row.athlete.id, r.row.net, r.tieNote])).toEqual([
      ['a', 96, 'ตัดสินที่คอร์ส A เกท 2'],
      ['b', 96, 'ตัดสินที่คอร์ส A เกท 2'],
      ['d', 96, ALL_GATES_EQUAL],
      ['c', 96, 'ตัดสินที่คอร์ส A เกท 3'],
    ]);
  });

  it('falls back to comparing rows when a net is not a whole number', () => {
    const men = [athlete('a'), athlete('b'), athlete('c')];
    const cards = [
      card({ athleteId: 'a' }),
      card({ athleteId: 'b', B: strokes({ 12: 3 }) }),
      card({ athleteId: 'c', B: strokes({ 12: 5 }) }),
    ];
    const half = new Map([
      ['a', 0.5],
      ['b', 0],
      ['c', 1.5],
    ]);
    const ranked = dailyRanking(men, cards, 'male', DAY, 'A', (id) => half.get(id));
    expect(ranked.map((r) => [r.row.athlete.id, r.row.net, r.tieNote])).toEqual([
      ['b', 95, null],
      ['a', 95.5, 'ตัดสินที่คะแนนคอร์ส B'],
      ['c', 95.5, 'ตัดสินที่คะแนนคอร์ส B'],
    ]);
  });

  it('ranks kept lists of entrants changed in place, or frozen, as fresh copies', () => {
    const { people, teams, pairs, cards } = field(99);
    const rankAll = (
      p: readonly (typeof people)[number][],
      t: readonly (typeof teams)[number][],
      q: readonly { id: string }[],
    ) => ({
      daily: dailyRanking(p, cards, 'male', DAY, 'A'),
      cumulative: cumulativeRanking(p, cards, 'male', 'A'),
      pairs: pairRanking(q, cards, 'คู่', DAY, 'A'),
      teams: teamStandings(t, cards, EVENT, DAY, 2),
    });
    const copies = () =>
      rankAll(
        people.map((p) => ({ ...p })),
        teams.map((t) => ({ ...t, members: t.members.map((m) => ({ ...m })) })),
        pairs.map((p) => ({ ...p })),
      );
    expect(rankAll(people, teams, pairs)).toEqual(copies());

    // An athlete renamed, one replaced, one added; a team's member replaced
    // and another member added; pairs reversed.
    people[3] = { ...people[3]!, name: 'ฮ' };
    people[0]!.name = 'ฮฮ';
    people.push(athlete('a30', 'male', 'ก'));
    cards.push(card({ athleteId: 'a30', A: strokes({ 1: 1 }) }));
    teams[1]!.members[0] = people[29]!;
    teams[2]!.members.push(people[28]!);
    pairs.reverse();
    expect(rankAll(people, teams, pairs)).toEqual(copies());

    // Frozen lists rank as their copies too.
    const frozen = rankAll(freezeEntrants(people), freezeEntrants(teams), freezeEntrants(pairs));
    expect(frozen).toEqual(copies());
    expect(rankAll(people, teams, pairs)).toEqual(frozen);
  });
});
