import { describe, expect, it } from 'vitest';
import { ALL_GATES_EQUAL, dailyRanking } from './index';
import { athlete, card, DAY, strokes } from './testData';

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
