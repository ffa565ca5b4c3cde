import { afterEach, describe, expect, it } from 'vitest';
import { applyConfig, restoreBuiltInRules, type Athlete } from '../../rules';
import {
  averageText,
  buildPracticeMap,
  cellText,
  handicapRows,
  practiceChange,
  storedGameCount,
  withPracticeScore,
} from './handicapModel';
import { PracticeSaver } from './practiceSaver';

afterEach(() => restoreBuiltInRules());

function athlete(id: string, sex: string): Athlete {
  return {
    id,
    tournamentId: 't',
    name: 'นักกีฬา ' + id,
    age: 30,
    sex,
    address: null,
    province: '',
    phone: null,
    idCard: null,
    matchType: 'บุคคล',
    medicalCondition: '',
  };
}

const round = (athleteId: string, roundNumber: number, score: number) => ({
  athleteId,
  roundNumber,
  score,
});

describe('practice map and game columns', () => {
  it('needs at least one column, else as many as the highest stored game', () => {
    expect(storedGameCount(new Map())).toBe(1);
    const map = buildPracticeMap([round('a', 1, 50), round('b', 4, 60)]);
    expect(storedGameCount(map)).toBe(4);
    expect(storedGameCount(withPracticeScore(map, 'b', 4, null))).toBe(1);
    expect(withPracticeScore(map, 'a', 2, 49).get('a')).toEqual(
      new Map([
        [1, 50],
        [2, 49],
      ]),
    );
    expect(map.get('a')!.has(2)).toBe(false);
  });
});

describe('handicapRows', () => {
  it('orders one sex by average, those without games last in loaded order', () => {
    const athletes = [
      athlete('none1', 'male'),
      athlete('slow', 'male'),
      athlete('w', 'female'),
      athlete('fast', 'male'),
      athlete('none2', 'male'),
      athlete('tie', 'male'),
    ];
    const map = buildPracticeMap([
      round('slow', 1, 60),
      round('slow', 2, 62),
      round('fast', 2, 50),
      round('tie', 1, 50),
      round('w', 1, 40),
    ]);
    const rows = handicapRows(athletes, 'male', map, 2);
    expect(rows.map((r) => [r.athlete.id, r.scores, r.games, r.average, r.handicap])).toEqual([
      ['fast', [undefined, 50], 1, 50, 0],
      ['tie', [50, undefined], 1, 50, 0],
      ['slow', [60, 62], 2, 61, 6],
      ['none1', [undefined, undefined], 0, null, null],
      ['none2', [undefined, undefined], 0, null, null],
    ]);
  });
});

describe('texts of stroke and vs-par mode', () => {
  it.each([
    [51, 'stroke', '51'],
    [51, 'vsPar', '3'],
    [45, 'vsPar', '-3'],
    [undefined, 'vsPar', ''],
  ] as const)('a score of %s shows as %j in %s mode', (score, mode, text) => {
    expect(cellText(score, mode)).toBe(text);
  });

  it.each([
    [null, 'stroke', '-'],
    [50.5, 'stroke', '50.5'],
    [51, 'vsPar', '+3'],
    [48, 'vsPar', 'E'],
    [46.75, 'vsPar', '-1.25'],
  ] as const)('an average of %s shows as %j in %s mode', (average, mode, text) => {
    expect(averageText(average, mode)).toBe(text);
  });

  it('follows the configured course par', () => {
    applyConfig({ gates: 9, gatePar: 3 });
    expect(cellText(30, 'vsPar')).toBe('3');
    expect(practiceChange('3', 'vsPar', undefined)).toEqual({ score: 30 });
  });
});

describe('leaving a game cell', () => {
  it.each([
    ['', 'stroke', undefined, null],
    ['', 'stroke', 50, { score: null }],
    ['50', 'stroke', 50, null],
    ['51', 'stroke', 50, { score: 51 }],
    ['3', 'vsPar', undefined, { score: 51 }],
    ['3', 'vsPar', 51, null],
    ['-2', 'vsPar', 51, { score: 46 }],
    ['abc', 'stroke', undefined, null],
    ['50.5', 'stroke', undefined, { score: 50.5 }], // the core refuses it and says so
  ] as const)('%j in %s mode over %s stores %j', (text, mode, stored, change) => {
    expect(practiceChange(text, mode, stored)).toEqual(change);
  });

  it('sends saves of one cell in order and compares with what is on its way', async () => {
    const calls: [string, Record<string, unknown>][] = [];
    const releases: (() => void)[] = [];
    const stored = new Map<string, number>();
    const saver = new PracticeSaver(
      (command, args) =>
        new Promise((resolve) => {
          calls.push([command, args]);
          releases.push(() => resolve(null));
        }),
      {
        storedOf: (c) => stored.get(c.athleteId),
        onStored: (c, score) => {
          if (score === null) stored.delete(c.athleteId);
          else stored.set(c.athleteId, score);
        },
        onSaved: () => {},
        onError: () => {},
      },
    );
    const cell = { tournamentId: 't', athleteId: 'a', game: 2 };
    expect(saver.leave(cell, '3', 'vsPar')).toBe(true);
    expect(saver.leave(cell, '3', 'vsPar')).toBe(false); // 51 is already on its way
    expect(saver.leave(cell, '', 'vsPar')).toBe(true);
    await Promise.resolve();
    expect(calls).toHaveLength(1);
    releases[0]!();
    await new Promise((r) => setTimeout(r, 0));
    releases[1]!();
    await saver.idle();
    expect(calls).toEqual([
      ['set_practice_score', { tournamentId: 't', athleteId: 'a', roundNumber: 2, score: 51 }],
      ['delete_practice_score', { tournamentId: 't', athleteId: 'a', roundNumber: 2 }],
    ]);
    expect(stored.has('a')).toBe(false);
  });
});
