import { describe, expect, it } from 'vitest';
import { rankRows } from './index';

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
