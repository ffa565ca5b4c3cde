import { describe, expect, it } from 'vitest';
import { freezeCards, freezeEntrants, type Athlete, type MatchResult } from '../../rules';
import { athlete, card, DAY } from '../../rules/ranking/testData';
import { divisionAthletesOf, keptDailyRanking, soloCardsOf } from './useRankings';

const athletes = freezeEntrants(
  [athlete('a'), athlete('b'), athlete('c', 'female')].map((a) => ({
    ...a,
    matchType: 'บุคคล',
    province: null,
  })),
) as unknown as readonly Athlete[];

const cardsOf = (aB: number) =>
  freezeCards([
    { ...card({ athleteId: 'a', B: Array(12).fill(aB) }), id: 'ca' },
    { ...card({ athleteId: 'b' }), id: 'cb' },
    { ...card({ athleteId: 'a', event: 'คู่' }), id: 'cp' },
  ] as unknown as MatchResult[]);

const order = (cards: readonly MatchResult[], start: 'A' | 'B' = 'A') =>
  keptDailyRanking(
    divisionAthletesOf(athletes, null),
    soloCardsOf(cards),
    null,
    'male',
    DAY,
    start,
  ).map((r) => r.row.athlete.id);

describe('rankings kept beside the store lists', () => {
  it('gives the same ranking for the same lists, a new one for changed cards', () => {
    const before = cardsOf(3);
    const first = keptDailyRanking(
      divisionAthletesOf(athletes, null),
      soloCardsOf(before),
      null,
      'male',
      DAY,
      'A',
    );
    expect(
      keptDailyRanking(
        divisionAthletesOf(athletes, null),
        soloCardsOf(before),
        null,
        'male',
        DAY,
        'A',
      ),
    ).toBe(first);
    expect(order(before)).toEqual(['a', 'b']);
    // The store hands a changed card in a new list: a worse score for a.
    expect(order(cardsOf(5))).toEqual(['b', 'a']);
    expect(order(before)).toEqual(['a', 'b']);
  });

  it('keeps each selection apart', () => {
    const cards = cardsOf(3);
    const handicaps = new Map([['a', 30]]);
    const solo = soloCardsOf(cards);
    const all = divisionAthletesOf(athletes, null);
    expect(keptDailyRanking(all, solo, handicaps, 'male', DAY, 'A')[0]!.row.net).toBe(
      cards[0]!.total - 30,
    );
    expect(keptDailyRanking(all, solo, null, 'male', DAY, 'A')[0]!.row.net).toBe(cards[0]!.total);
    expect(keptDailyRanking(all, solo, null, 'female', DAY, 'A')).toEqual([]);
    expect(keptDailyRanking(all, solo, null, 'male', '2024-06-02', 'A')).toEqual([]);
    expect(soloCardsOf(cards).map((c) => c.id)).toEqual(['ca', 'cb']);
  });
});
