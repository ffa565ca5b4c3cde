/**
 * The cumulative ranking: every match day of the athletes of one sex, by the
 * mean of their complete days, ties broken by the mean count-back vector.
 */
import { rules } from '../constants';
import { roundedMean } from '../helpers';
import type { Athlete, Course } from '../types';
import type { CardLike } from './cards';
import {
  ALL_GATES_EQUAL,
  countbackOrder,
  decidedAtNote,
  firstDifference,
  type CountbackVector,
} from './countback';
import {
  borrowColumns,
  cardOrder,
  completeCardsOf,
  deeplyFrozen,
  indexOf,
  keyJoiner,
  meanCountbackIn,
  NARROW,
  returnColumns,
  sameNamedEntrants,
  thaiNameOrderOf,
  type CardIndex,
} from './engine';
import type { RankedRow } from './rankRows';

/** The position-by-position mean of several vectors; empty for none. */
export function meanVector(vectors: readonly CountbackVector[]): number[] {
  if (vectors.length === 0) return [];
  const length = Math.max(...vectors.map((v) => v.length));
  const sums = new Array<number>(length).fill(0);
  for (const vector of vectors) {
    for (let p = 0; p < length; p++) sums[p]! += p < vector.length ? vector[p]! : Infinity;
  }
  return sums.map((sum) => sum / vectors.length);
}

export interface CumulativeRow<A = Athlete> {
  athlete: A;
  /** Match date → that day's total, complete cards only. */
  byDate: Record<string, number>;
  gamesPlayed: number;
  average: number | null;
  best: number | null;
  tieKey: number[];
}

export type CumulativeFigures = Omit<CumulativeRow, 'athlete'>;

/**
 * The cumulative figures of the athletes of one sex of a kept list, in Thai
 * name order, and each one's place in the order of the figures (mean, then
 * mean count-back; -1 without a complete card). The list, ids, names and
 * sexes it was worked out for are kept to notice a list changed in place.
 */
interface CumulativeSlots {
  frozen: boolean;
  list: unknown[];
  ids: string[];
  names: string[];
  sexes: string[];
  /** The athletes of the sex in name order. */
  inOrder: unknown[];
  /** Each athlete's row: it holds nothing but the athlete and its figures. */
  rows: CumulativeRow<unknown>[];
  places: Int32Array;
  placeCount: number;
}

/**
 * The ranking over all match days of the athletes of one sex: by the mean of
 * the totals of their complete cards, then by the mean count-back vector.
 * Athletes without a complete card come last, in name order.
 */
export function cumulativeRanking<
  A extends Pick<Athlete, 'id' | 'sex' | 'name'>,
  C extends CardLike,
>(
  athletes: readonly A[],
  cards: readonly C[],
  sex: string,
  start: Course,
): RankedRow<CumulativeRow<A>>[] {
  const index = indexOf(cards, rules.gates);
  const slots = cumulativeSlotsOf(index, cards, start, sex, athletes);
  const inOrder = slots.inOrder as A[];
  const n = inOrder.length;

  // Rows are built in name order, so the row number breaks the last ties by name.
  const rows: CumulativeRow<A>[] = [];
  const columns = borrowColumns(n);
  try {
    const keys = columns.keys;
    const nullPlace = slots.placeCount;
    const wide = (nullPlace + 1) * n > NARROW;
    for (let k = 0; k < n; k++) {
      const athlete = inOrder[k]!;
      if (athlete.sex !== sex) continue;
      const place = slots.places[k]!;
      const key = (place < 0 ? nullPlace : place) * n + rows.length;
      if (wide) columns.wideKeys[rows.length] = key;
      else keys[rows.length] = key;
      rows.push(slots.rows[k] as CumulativeRow<A>);
    }
    const count = rows.length;
    // The row numbers are the lowest digits, in base n rather than count.
    const order = columns.order;
    if (wide) {
      const sorted = columns.wideKeys.subarray(0, count).sort();
      for (let j = 0; j < count; j++) order[j] = sorted[j]! % n;
    } else {
      const sorted = keys.subarray(0, count).sort();
      for (let j = 0; j < count; j++) order[j] = sorted[j]! % n;
    }

    const ranked = new Array<RankedRow<CumulativeRow<A>>>(count);
    for (let j = 0; j < count; j++) {
      const row = rows[order[j]!]!;
      let neighbour: CumulativeRow<A> | null = null;
      if (row.average !== null) {
        if (j > 0 && rows[order[j - 1]!]!.average === row.average) neighbour = rows[order[j - 1]!]!;
        else if (j + 1 < count && rows[order[j + 1]!]!.average === row.average)
          neighbour = rows[order[j + 1]!]!;
      }
      let tieNote: string | null = null;
      if (neighbour) {
        const p = firstDifference(row.tieKey, neighbour.tieKey);
        tieNote = p < 0 ? ALL_GATES_EQUAL : decidedAtNote(index.gateCount, start, p);
      }
      ranked[j] = { row, tieNote };
    }
    return ranked;
  } finally {
    returnColumns(columns);
  }
}

/**
 * An athlete's figures depend only on the athlete's complete cards and the
 * start course, so they are worked out once per list of cards; a kept list of
 * athletes keeps the rows of each sex in name order, with their places, and
 * every recompute shares them (rows are read, never changed). Only the sex
 * asked for is worked out: a first ranking after a load shows one.
 */
const cumulativeKey = keyJoiner();

function cumulativeSlotsOf<C extends CardLike>(
  index: CardIndex,
  cards: readonly C[],
  start: Course,
  sex: string,
  athletes: readonly { id: string; name: string; sex: string }[],
): CumulativeSlots {
  const key = cumulativeKey('cumulative', start, sex);
  let lists = index.entrants.get(key);
  if (!lists) {
    lists = new WeakMap();
    index.entrants.set(key, lists);
  }
  const known = lists.get(athletes) as CumulativeSlots | undefined;
  if (known && (known.frozen || (sameNamedEntrants(known, athletes) && sameSexes(known, athletes))))
    return known;

  const figuresByAthlete = index.cumulative[start === 'A' ? 'A' : 'B'];
  const inOrder = (thaiNameOrderOf(athletes).order as { id: string; sex: string }[]).filter(
    (a) => a.sex === sex,
  );
  // The complete cards of those not worked out yet, found in one pass.
  const completeOf = completeCardsOf(
    index,
    cards,
    inOrder.filter((a) => !figuresByAthlete.has(a.id)).map((a) => a.id),
  );
  const figuresOf = (athleteId: string): CumulativeFigures => {
    const known = figuresByAthlete.get(athleteId);
    if (known) return known;
    const complete = completeOf.get(athleteId) ?? [];
    const byDate: Record<string, number> = {};
    for (const card of complete) byDate[card.matchDate] = card.total;
    const totals = Object.values(byDate);
    const figures: CumulativeFigures = {
      byDate,
      gamesPlayed: totals.length,
      average: totals.length === 0 ? null : roundedMean(totals),
      best: totals.length === 0 ? null : Math.min(...totals),
      tieKey: meanCountbackIn(index, complete, start),
    };
    figuresByAthlete.set(athleteId, figures);
    return figures;
  };

  const figures = inOrder.map((a) => figuresOf(a.id));
  const scored = figures.filter((f) => f.average !== null);
  const order = cardOrder(
    scored,
    (a, b) => a.average! - b.average! || countbackOrder(a.tieKey, b.tieKey),
  );
  const slots: CumulativeSlots = {
    frozen: deeplyFrozen(athletes),
    list: [...athletes],
    ids: athletes.map((a) => a.id),
    names: athletes.map((a) => a.name),
    sexes: athletes.map((a) => a.sex),
    inOrder,
    rows: inOrder.map((athlete, k) => {
      const f = figures[k]!;
      return {
        athlete,
        byDate: f.byDate,
        gamesPlayed: f.gamesPlayed,
        average: f.average,
        best: f.best,
        tieKey: f.tieKey,
      };
    }),
    places: Int32Array.from(figures, (f) => (f.average === null ? -1 : order.place.get(f)!)),
    placeCount: order.count,
  };
  lists.set(athletes, slots);
  return slots;
}

function sameSexes(known: { sexes: readonly string[] }, list: readonly { sex: string }[]): boolean {
  for (let i = 0; i < list.length; i++) if (known.sexes[i] !== list[i]!.sex) return false;
  return true;
}
