import { describe, expect, it } from 'vitest';
import { compareCountback, countbackLabels, countbackVector, meanVector } from './index';
import { card, strokes } from './testData';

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
