/**
 * The reference order of ranked rows: every ranking orders its entrants as
 * this plain comparison would, row against row, with the count-back rule of
 * ./countback.ts. The engine gets the same order faster; where it cannot, it
 * hands the rows to this.
 */
import { rules } from '../constants';
import type { Course } from '../types';
import {
  ALL_GATES_EQUAL,
  compareCountback,
  countbackOrder,
  decidedAtNote,
  type CountbackVector,
} from './countback';

export interface RankedRow<T> {
  row: T;
  /** How a tie on the score was decided ("ตัดสินที่…", "เสมอทุกเกท"), or null. */
  tieNote: string | null;
}

/**
 * Orders rows: rows with a score before rows without, a larger group first,
 * a lower score first, then count-back; the sort is stable. Each row tied on
 * the score with a neighbour gets a note naming what decided it.
 */
export function rankRows<T>(
  rows: readonly T[],
  scoreOf: (row: T) => number | null,
  countbackOf: (row: T) => CountbackVector,
  startOf: (row: T) => Course = () => 'A',
  groupOf: (row: T) => number = () => 0,
): RankedRow<T>[] {
  return rankRowsUnder(rules.gates, rows, scoreOf, countbackOf, startOf, groupOf);
}

/** `rankRows` with the tie notes named under `gateCount` gates a course. */
export function rankRowsUnder<T>(
  gateCount: number,
  rows: readonly T[],
  scoreOf: (row: T) => number | null,
  countbackOf: (row: T) => CountbackVector,
  startOf: (row: T) => Course,
  groupOf: (row: T) => number,
): RankedRow<T>[] {
  // Scores and groups are worked out once; a count-back vector only when a
  // tie needs it, and then once.
  interface Keyed {
    row: T;
    index: number;
    score: number | null;
    group: number;
    countback: CountbackVector | null;
  }
  const keyed: Keyed[] = rows.map((row, index) => ({
    row,
    index,
    score: scoreOf(row),
    group: groupOf(row),
    countback: null,
  }));
  const countback = (k: Keyed) => (k.countback ??= countbackOf(k.row));
  keyed.sort((x, y) => {
    if (x.score === null || y.score === null) {
      if (x.score === null && y.score === null) return x.index - y.index;
      return x.score === null ? 1 : -1;
    }
    if (x.group !== y.group) return y.group - x.group;
    if (x.score !== y.score) return x.score - y.score;
    return countbackOrder(countback(x), countback(y)) || x.index - y.index;
  });

  const tiedWith = (a: Keyed | undefined, b: Keyed) =>
    a !== undefined && a.score !== null && a.score === b.score && a.group === b.group;

  return keyed.map((entry, i) => {
    const neighbour = tiedWith(keyed[i - 1], entry)
      ? keyed[i - 1]!
      : tiedWith(keyed[i + 1], entry)
        ? keyed[i + 1]!
        : null;
    if (neighbour === null) return { row: entry.row, tieNote: null };
    const { position } = compareCountback(countback(entry), countback(neighbour));
    const tieNote =
      position === null ? ALL_GATES_EQUAL : decidedAtNote(gateCount, startOf(entry.row), position);
    return { row: entry.row, tieNote };
  });
}
