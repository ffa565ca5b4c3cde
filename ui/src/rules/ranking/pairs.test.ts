import { describe, expect, it } from 'vitest';
import { pairRanking } from './index';
import { card, DAY, strokes } from './testData';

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
