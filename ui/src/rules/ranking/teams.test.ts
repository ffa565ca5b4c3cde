import { describe, expect, it } from 'vitest';
import { divisionByKey } from '../helpers';
import type { Course } from '../types';
import { TEAMS_TIED, teamInDivision, teamStandings } from './index';
import { athlete, card, DAY, strokes, type CardSpec } from './testData';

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
