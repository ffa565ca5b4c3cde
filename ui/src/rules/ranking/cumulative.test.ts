import { describe, expect, it } from 'vitest';
import { cumulativeRanking } from './index';
import { athlete, card, strokes } from './testData';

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
