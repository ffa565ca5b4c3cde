/** The daily ranking: one day's cards of the athletes of one sex, net of handicap. */
import { rules } from '../constants';
import type { Athlete, Course, MatchResult } from '../types';
import type { CardLike } from './cards';
import {
  borrowColumns,
  entrantCardsOf,
  firstCardBy,
  indexOf,
  keyJoiner,
  putCardRow,
  rankCardRows,
  returnColumns,
} from './engine';
import type { RankedRow } from './rankRows';

export interface DailyRow<A = Athlete, C = MatchResult> {
  athlete: A;
  result: C;
  /** The handicap subtracted, or null when the athlete has none. */
  handicap: number | null;
  net: number;
}

const dayKey = keyJoiner();

/**
 * One day's ranking of the athletes of one sex: complete cards first, then
 * lower net (total minus handicap), then count-back.
 */
export function dailyRanking<A extends Pick<Athlete, 'id' | 'sex'>, C extends CardLike>(
  athletes: readonly A[],
  cards: readonly C[],
  sex: string,
  date: string,
  start: Course,
  handicapOf: (athleteId: string) => number | null | undefined = () => null,
): RankedRow<DailyRow<A, C>>[] {
  const index = indexOf(cards, rules.gates);
  const lookup = dayKey('day', date);
  const byAthlete = firstCardBy(index, cards, lookup, (card) =>
    card.matchDate === date ? card.athleteId : null,
  );
  const found = entrantCardsOf(index, lookup, byAthlete, start, athletes);

  // The rows of the selection, as columns: which athlete, net, the card's
  // group and count-back place; the handicaps beside them.
  const n = athletes.length;
  const columns = borrowColumns(n);
  try {
    const rows: DailyRow<A, C>[] = [];
    for (let i = 0; i < n; i++) {
      const athlete = athletes[i]!;
      if (athlete.sex !== sex) continue;
      const result = found.cards[i];
      if (!result) continue;
      const handicap = handicapOf(athlete.id) ?? null;
      const net = result.total - (handicap ?? 0);
      putCardRow(columns, rows.length, found, i, net);
      let row = found.rows[i] as DailyRow<A, C> | null;
      if (row === null || row.handicap !== handicap || row.net !== net) {
        row = { athlete, result, handicap, net };
        found.rows[i] = row;
      }
      rows.push(row);
    }
    return rankCardRows(rows, (r) => r.net, columns, found, index, start);
  } finally {
    returnColumns(columns);
  }
}
