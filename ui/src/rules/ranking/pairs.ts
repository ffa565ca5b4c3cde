/** The pairs ranking: one day's shared cards of the pairs of an event. */
import { rules } from '../constants';
import type { Course, MatchResult, Team } from '../types';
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

export interface PairRow<P = Team, C = MatchResult> {
  pair: P;
  result: C;
}

const pairKey = keyJoiner();

/** One day's ranking of pairs on their shared cards. */
export function pairRanking<P extends Pick<Team, 'id'>, C extends CardLike>(
  pairs: readonly P[],
  cards: readonly C[],
  event: string,
  date: string,
  start: Course,
): RankedRow<PairRow<P, C>>[] {
  const index = indexOf(cards, rules.gates);
  const lookup = pairKey('pair', event, date);
  const byPair = firstCardBy(index, cards, lookup, (card) =>
    card.event === event && card.matchDate === date && card.teamId ? card.teamId : null,
  );
  const found = entrantCardsOf(index, lookup, byPair, start, pairs);

  const n = pairs.length;
  const columns = borrowColumns(n);
  try {
    const rows: PairRow<P, C>[] = [];
    for (let i = 0; i < n; i++) {
      const result = found.cards[i];
      if (!result) continue;
      putCardRow(columns, rows.length, found, i, result.total);
      let row = found.rows[i] as PairRow<P, C> | null;
      if (row === null) {
        row = { pair: pairs[i]!, result };
        found.rows[i] = row;
      }
      rows.push(row);
    }
    return rankCardRows(rows, (r) => r.result.total, columns, found, index, start);
  } finally {
    returnColumns(columns);
  }
}
