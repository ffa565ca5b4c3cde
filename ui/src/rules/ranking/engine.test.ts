/**
 * The wall between the rule and the engine. The rankings order by packed keys,
 * kept indexes and lent columns (./engine.ts); the seeded fields below must
 * rank exactly as `rankRows` ranks the same rows by the plain count-back
 * comparison (./countback.ts), and lists ranked again must rank as fresh
 * copies. A change to either side that breaks the agreement fails here.
 */
import { afterEach, describe, expect, it } from 'vitest';
import { applyConfig, restoreBuiltInRules } from '../constants';
import { roundedMean } from '../helpers';
import type { Course, GateScore } from '../types';
import {
  ALL_GATES_EQUAL,
  compareThai,
  completeCourses,
  countbackVector,
  cumulativeRanking,
  dailyRanking,
  freezeCards,
  freezeCardsFrom,
  freezeEntrants,
  isCardComplete,
  meanVector,
  pairRanking,
  rankRows,
  teamStandings,
  type CardLike,
} from './index';
import { athlete, card, DAY, strokes } from './testData';

afterEach(() => restoreBuiltInRules());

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

  it('freezes a list taken from frozen cards, and every card of a list that is not', () => {
    const loaded = freezeCards([card({ athleteId: 'p' }), card({ athleteId: 'q', event: 'ทีม' })]);
    const solo = freezeCardsFrom(
      [loaded],
      loaded.filter((c) => c.event === ''),
    );
    expect(Object.isFrozen(solo)).toBe(true);
    expect(dailyRanking([athlete('p')], solo, 'male', DAY, 'A')[0]!.row.result).toBe(loaded[0]);

    const plain = [card({ athleteId: 'p' })];
    const taken = freezeCardsFrom([plain], [...plain]);
    expect([
      Object.isFrozen(taken),
      Object.isFrozen(taken[0]),
      Object.isFrozen(taken[0]!.gates),
    ]).toEqual([true, true, true]);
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

  it.each(Array.from({ length: 8 }, (_, seed) => seed))(
    'works out the cumulative figures of field %i as reading each card plainly does',
    (seed) => {
      // Each sex is worked out only when asked for, and its athletes' cards are
      // read once: both sexes, in either order, under either start course, on
      // a list frozen as the ranking screen freezes it, must give the figures
      // of every complete card read one by one.
      const { people, cards } = field(seed);
      const plain = (id: string, start: Course) => {
        const complete = cards.filter((c) => c.athleteId === id && isCardComplete(c));
        const byDate: Record<string, number> = {};
        for (const c of complete) byDate[c.matchDate] = c.total;
        const totals = Object.values(byDate);
        return {
          byDate,
          gamesPlayed: totals.length,
          average: totals.length === 0 ? null : roundedMean(totals),
          best: totals.length === 0 ? null : Math.min(...totals),
          tieKey: meanVector(complete.map((c) => countbackVector(c.gates, start))),
        };
      };
      const loaded = freezeCards(cards.map((c) => ({ ...c, gates: [...c.gates] })));
      const lists = [cards, loaded, freezeCardsFrom([loaded], [...loaded])];
      const sexes = seed % 2 === 0 ? ['male', 'female'] : ['female', 'male'];
      for (const list of lists) {
        for (const start of ['A', 'B'] as const) {
          // A daily ranking first keeps some count-back vectors the means then read.
          if (seed % 3 === 0) dailyRanking(people, list, sexes[0]!, DAY, start);
          for (const sex of sexes) {
            const rows = cumulativeRanking(people, list, sex, start).map((r) => r.row);
            expect(rows.map((r) => r.athlete.id).sort()).toEqual(
              people
                .filter((p) => p.sex === sex)
                .map((p) => p.id)
                .sort(),
            );
            for (const { athlete: a, ...figures } of rows)
              expect(figures).toEqual(plain(a.id, start));
          }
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
