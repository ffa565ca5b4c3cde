import { afterEach, describe, expect, it } from 'vitest';
import {
  applyConfig,
  formatVsPar,
  fromVsPar,
  handicapFor,
  handicapLines,
  handicapTable,
  restoreBuiltInRules,
  strokesBehind,
  vsPar,
  type PracticeRound,
} from './index';

afterEach(() => restoreBuiltInRules());

const man = (id: string) => ({ id, sex: 'male' });
const woman = (id: string) => ({ id, sex: 'female' });

/** Practice rounds from athlete id → scores, game numbers 1, 2, ... */
function rounds(scores: Record<string, number[]>): PracticeRound[] {
  return Object.entries(scores).flatMap(([athleteId, list]) =>
    list.map((score, i) => ({ athleteId, tournamentId: 't', roundNumber: i + 1, score })),
  );
}

describe('handicapFor with the built-in ranges', () => {
  it.each([
    [0, 0], // no range starts at 0
    [1, 0],
    [3, 0],
    [4, 2],
    [5, 2],
    [10, 4],
    [13, 6],
    [16, 8],
    [19, 10],
    [21, 10], // above the last range: its handicap
    [25, 10],
  ])('a difference of %d gives %d', (d, handicap) => {
    expect(handicapFor(d)).toBe(handicap);
  });

  it('gives 0 in a gap between ranges and the last handicap only above the last max', () => {
    applyConfig({
      handicapRanges: [
        { min: 5, max: 8, handicap: 3 },
        { min: 12, max: 15, handicap: 7 },
      ],
    });
    expect([0, 4, 5, 8, 9, 11, 12, 15, 16].map(handicapFor)).toEqual([0, 0, 3, 3, 0, 0, 7, 7, 7]);
  });

  it('gives 0 for everybody when no range is configured', () => {
    applyConfig({ handicapRanges: [] });
    expect([0, 3, 50].map(handicapFor)).toEqual([0, 0, 0]);
    expect(handicapTable([man('a'), man('b')], rounds({ a: [48], b: [90] }))).toEqual(
      new Map([
        ['a', 0],
        ['b', 0],
      ]),
    );
  });
});

describe('strokesBehind', () => {
  it.each([
    [50.5, 50.5, 0],
    [55.25, 50.5, 5], // 4.75 up to 5
    [71, 50.5, 21], // 20.5 up to 21
    [52.35, 50.1, 2], // 2.25, held exactly despite binary fractions
    [50.6, 50.1, 1], // a half goes up
    [50.59, 50.1, 0],
  ])('%d against %d is %d', (average, reference, d) => {
    expect(strokesBehind(average, reference)).toBe(d);
  });
});

describe('handicaps of many averages', () => {
  // The averages are compared in whole hundredths; the reference is measured
  // once a sex. Seeded practice scores (some with many games, so that means
  // have long fractions) must give what the text rounding of both averages
  // gives, athlete by athlete.
  const hundredthsAsText = (x: number) => Math.round(Number((x * 100).toPrecision(15)));
  const behindAsText = (average: number, reference: number) =>
    Math.max(0, Math.floor((hundredthsAsText(average) - hundredthsAsText(reference) + 50) / 100));
  let state = 7;
  const next = (n: number) => {
    state = (Math.imul(state, 48271) >>> 0) % 2147483647;
    return state % n;
  };
  it.each([0, 1, 2, 3])('gives what rounding through text gives, field %i', () => {
    const athletes = Array.from({ length: 60 }, (_, i) => (i % 2 ? man(`m${i}`) : woman(`w${i}`)));
    const scores = new Map(
      athletes.map((a) => [
        a.id,
        Array.from({ length: next(9) }, () => 40 + next(60) + next(3) / 4),
      ]),
    );
    for (const sex of ['male', 'female']) {
      const lines = handicapLines(athletes, sex, (id) => scores.get(id) ?? []);
      const averages = lines.map((l) => l.average).filter((a): a is number => a !== null);
      const reference = Math.min(...averages);
      for (const line of lines) {
        expect(line.handicap).toBe(
          line.average === null ? null : handicapFor(behindAsText(line.average, reference)),
        );
        if (line.average !== null)
          expect(strokesBehind(line.average, reference)).toBe(
            behindAsText(line.average, reference),
          );
      }
    }
  });
});

describe('handicapTable', () => {
  it('works the example: averages 50.5, 55.25 and 71 give 0, 2 and 10', () => {
    const table = handicapTable(
      [man('a'), man('b'), man('c')],
      rounds({ a: [50, 51], b: [55, 55, 55, 56], c: [71] }),
    );
    expect(table).toEqual(
      new Map([
        ['a', 0],
        ['b', 2],
        ['c', 10],
      ]),
    );
  });

  it('measures each sex against its own best average and leaves out who never played', () => {
    const athletes = [man('m1'), woman('w1'), man('m2'), woman('w2'), man('idle'), woman('idle2')];
    const table = handicapTable(athletes, rounds({ m1: [40], m2: [45], w1: [60], w2: [66] }));
    expect(table).toEqual(
      new Map([
        ['m1', 0],
        ['m2', 2],
        ['w1', 0],
        ['w2', 2],
      ]),
    );
    // A record with no sex, and scores of someone not in the list, change nothing.
    const more = handicapTable(
      [...athletes, { id: 'x', sex: '' }],
      rounds({ m1: [40], m2: [45], x: [10], ghost: [1] }),
    );
    expect(more.get('m2')).toBe(2);
    expect(more.has('x')).toBe(false);
  });

  it('is empty without practice games', () => {
    expect(handicapTable([man('a'), woman('b')], [])).toEqual(new Map());
  });
});

describe('handicapLines', () => {
  it('gives games, average and handicap per athlete of one sex, in the given order', () => {
    const scores: Record<string, number[]> = { a: [60, 61], b: [50] };
    const lines = handicapLines(
      [man('a'), woman('w'), man('b'), man('c')],
      'male',
      (id) => scores[id] ?? [],
    );
    expect(lines.map((l) => [l.athlete.id, l.games, l.average, l.handicap])).toEqual([
      ['a', 2, 60.5, 6], // 10.5 up to 11
      ['b', 1, 50, 0],
      ['c', 0, null, null],
    ]);
  });
});

describe('vs par', () => {
  it('converts both ways around course par', () => {
    expect(vsPar(51)).toBe(3);
    expect(fromVsPar(3)).toBe(51);
    expect(fromVsPar(-5)).toBe(43);
    applyConfig({ gates: 9, gatePar: 3 });
    expect(vsPar(30)).toBe(3);
    expect(fromVsPar(0)).toBe(27);
  });

  it.each([
    [48, 'E'],
    [51, '+3'],
    [45, '-3'],
    [50.5, '+2.5'],
    [151 / 3, '+2.33'],
    [47.996, 'E'],
    [47.75, '-0.25'],
  ])('formatVsPar(%d) is %s', (x, text) => {
    expect(formatVsPar(x)).toBe(text);
  });
});
