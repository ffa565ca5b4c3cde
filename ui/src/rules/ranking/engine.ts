/**
 * The ranking engine: what makes a recompute fast. The rule it follows is in
 * ./countback.ts and ./rankRows.ts; nothing here decides an order of its own.
 * A screen ranks the same loaded lists again and again (another sex, day,
 * division or section), so what a list of cards yields is worked out once
 * and kept beside it (the card index); the rows of one recompute sit in
 * typed-array columns lent from a pool; each row's group, score and
 * count-back place are packed into one exact number so that the sort compares
 * numbers natively; and a sparse table answers where two count-back places
 * are decided without reading their vectors.
 *
 * Every order it gives is the order of `rankRows` (./rankRows.ts) under the
 * count-back rule of ./countback.ts; the seeded test in engine.test.ts holds
 * the two together. Every figure of a card index is worked out under the one
 * gate count the index was made for, which the ranking hands in.
 */
import type { Course, GateScore } from '../types';
import { compareThai, completeCount, type CardLike } from './cards';
import {
  ALL_GATES_EQUAL,
  countbackOrder,
  countbackVectorFor,
  countbackVectorInto,
  decidedAtNote,
  firstDifference,
  type CountbackVector,
} from './countback';
import type { CumulativeFigures } from './cumulative';
import { rankRowsUnder, type RankedRow } from './rankRows';

// ---- The card index ----

/**
 * What the rankings read of one list of cards, worked out when first asked for
 * and kept while the list holds the same cards with the same number of gates
 * and the gate count stays: the lists a screen loads are ranked again and
 * again (another sex, day, division or section). It holds the first card per
 * key for one kind of lookup and one day, each athlete's complete cards and
 * cumulative figures, each card's completeness and count-back vectors, the
 * count-back order of the cards of each lookup, and what each kept list of
 * entrants finds in them.
 */
export interface CardIndex {
  /**
   * Whether the list, its cards and their gate lists are frozen, so that none
   * can change in place and the list need not be looked through again.
   */
  frozen: boolean;
  /** The cards and how many gates each had, to notice a list changed in place. */
  cards: unknown[];
  entries: Uint32Array;
  gateCount: number;
  firstBy: Map<string, Map<string, unknown>>;
  /** The complete cards of each athlete asked for, in list order. */
  completeOf: Map<string, unknown[]>;
  cumulative: Record<Course, Map<string, CumulativeFigures>>;
  complete: Map<object, number>;
  vectors: Record<Course, Map<object, CountbackVector>>;
  /** Each card's place in the count-back order of its lookup, by lookup and start course. */
  orders: Map<string, CardOrder>;
  /** What a list of entrants finds in the cards, by lookup and start course, then by list. */
  entrants: Map<string, WeakMap<object, unknown>>;
}

const cardIndexes = new WeakMap<readonly object[], CardIndex>();

/**
 * The lists `freezeCards` froze, with every card and gate list in them: asking
 * each card whether it is frozen costs as much as freezing it again, and a
 * first ranking after a load would do that for every card more than once.
 */
const frozenCardLists = new WeakSet<readonly object[]>();

function stillFits(
  index: CardIndex,
  cards: readonly { gates: readonly GateScore[] }[],
  gateCount: number,
): boolean {
  if (index.gateCount !== gateCount) return false;
  if (index.frozen) return true;
  if (index.cards.length !== cards.length) return false;
  for (let i = 0; i < cards.length; i++) {
    const card = cards[i]!;
    if (index.cards[i] !== card || index.entries[i] !== card.gates.length) return false;
  }
  return true;
}

/**
 * The index of a list of cards under `gateCount` gates a course, the one
 * gate count every figure of it is worked out under: a ranking reads the
 * configured count once and hands it in.
 */
export function indexOf(
  cards: readonly { gates: readonly GateScore[] }[],
  gateCount: number,
): CardIndex {
  const known = cardIndexes.get(cards);
  if (known && stillFits(known, cards, gateCount)) return known;
  const frozen =
    frozenCardLists.has(cards) ||
    (Object.isFrozen(cards) &&
      cards.every((card) => Object.isFrozen(card) && Object.isFrozen(card.gates)));
  const index: CardIndex = {
    frozen,
    cards: frozen ? [] : [...cards],
    entries: frozen ? new Uint32Array(0) : Uint32Array.from(cards, (card) => card.gates.length),
    gateCount,
    firstBy: new Map(),
    completeOf: new Map(),
    cumulative: { A: new Map(), B: new Map() },
    complete: new Map(),
    vectors: { A: new Map(), B: new Map() },
    orders: new Map(),
    entrants: new Map(),
  };
  cardIndexes.set(cards, index);
  return index;
}

/**
 * Freezes a loaded list of cards, each card and each card's gates, and gives
 * the list back. A screen that keeps its cards between recomputes hands them
 * in frozen: nothing in them can then change in place, so a recompute need not
 * look through every card for changes before it uses what it worked out.
 */
export function freezeCards<C extends { gates: readonly GateScore[] }>(cards: C[]): readonly C[] {
  if (frozenCardLists.has(cards)) return cards;
  for (const card of cards) {
    Object.freeze(card.gates);
    Object.freeze(card);
  }
  frozenCardLists.add(cards);
  return Object.freeze(cards);
}

/**
 * Freezes a new list made of cards taken from frozen lists (a day's or an
 * event's cards, the cards after a change set) and gives it back: when every
 * source is a list `freezeCards` froze, only the new list itself is frozen,
 * else each card too. Every card of `cards` must come from one of `sources`
 * or be frozen already by `freezeCards`.
 */
export function freezeCardsFrom<C extends { gates: readonly GateScore[] }>(
  sources: readonly (readonly C[])[],
  cards: C[],
): readonly C[] {
  if (!sources.every((source) => frozenCardLists.has(source))) return freezeCards(cards);
  frozenCardLists.add(cards);
  return Object.freeze(cards);
}

/** How many complete courses a card of the list has. */
export function completeIn(index: CardIndex, card: { gates: readonly GateScore[] }): number {
  let complete = index.complete.get(card);
  if (complete === undefined) {
    complete = completeCount(card, index.gateCount);
    index.complete.set(card, complete);
  }
  return complete;
}

/** A card's count-back vector, shared by every ranking of the list: never change it. */
export function countbackIn(
  index: CardIndex,
  card: { gates: readonly GateScore[] },
  start: Course,
): CountbackVector {
  const vectors = index.vectors[start === 'A' ? 'A' : 'B'];
  let vector = vectors.get(card);
  if (!vector) {
    vector = countbackVectorFor(index.gateCount, card.gates, start);
    vectors.set(card, vector);
  }
  return vector;
}

/**
 * The first card per key, in the order the cards were given. `lookup` names
 * the kind of key and the day, so that one list keeps one map per lookup.
 */
export function firstCardBy<C extends { gates: readonly GateScore[] }>(
  index: CardIndex,
  cards: readonly C[],
  lookup: string,
  keyOf: (card: C) => string | null,
): Map<string, C> {
  const known = index.firstBy.get(lookup);
  if (known) return known as Map<string, C>;
  const map = new Map<string, C>();
  for (const card of cards) {
    const key = keyOf(card);
    if (key !== null && !map.has(key)) map.set(key, card);
  }
  index.firstBy.set(lookup, map);
  return map;
}

/**
 * The complete cards of each athlete named, in list order, from one pass over
 * the list that reads the gates of those athletes' cards only; kept per
 * athlete, so an athlete asked for again is not looked for again.
 */
export function completeCardsOf<C extends CardLike>(
  index: CardIndex,
  cards: readonly C[],
  athleteIds: readonly string[],
): Map<string, readonly C[]> {
  const kept = index.completeOf as Map<string, C[]>;
  const found = new Map<string, C[]>();
  for (const id of athleteIds) found.set(id, kept.get(id) ?? []);
  const missing = new Map<string, C[]>();
  for (const [id, list] of found) if (!kept.has(id)) missing.set(id, list);
  if (missing.size > 0) {
    for (const card of cards) {
      const list = missing.get(card.athleteId);
      if (list !== undefined && completeCount(card, index.gateCount) === 2) list.push(card);
    }
    for (const [id, list] of missing) kept.set(id, list);
  }
  return found;
}

let meanScratch = new Float64Array(0);

/**
 * `meanVector` of the cards' count-back vectors (./cumulative.ts), summed in
 * the same order so that every figure is the same, without keeping a vector
 * per card: vectors the list already holds are read, the others written into
 * one scratch row.
 */
export function meanCountbackIn(
  index: CardIndex,
  cards: readonly { gates: readonly GateScore[] }[],
  start: Course,
): number[] {
  if (cards.length === 0) return [];
  const length = 1 + 2 * Math.max(0, index.gateCount);
  if (meanScratch.length < length) meanScratch = new Float64Array(length);
  const kept = index.vectors[start === 'A' ? 'A' : 'B'];
  const sums = new Array<number>(length).fill(0);
  for (const card of cards) {
    const vector =
      kept.get(card) ?? countbackVectorInto(index.gateCount, card.gates, start, meanScratch);
    for (let p = 0; p < length; p++) sums[p]! += vector[p]!;
  }
  return sums.map((sum) => sum / cards.length);
}

// ---- Orders by one number ----

/**
 * Joins the parts of a lookup's name, giving the very same string again while
 * the parts stay: a string built anew must be hashed anew on every lookup.
 * Each call site keeps its own.
 */
export function keyJoiner(): (a: string, b: string, c?: string, d?: string) => string {
  let last: (string | undefined)[] = [];
  let joined = '';
  return (a, b, c, d) => {
    if (last[0] === a && last[1] === b && last[2] === c && last[3] === d) return joined;
    last = [a, b, c, d];
    joined = [a, b, c, d].filter((part) => part !== undefined).join('\u0000');
    return joined;
  };
}

/**
 * Whether a list and its entries (and a team's members) are frozen, so that
 * nothing in them can change in place: what was worked out for it then
 * holds as long as the list is kept.
 */
export function deeplyFrozen(list: readonly object[]): boolean {
  if (!Object.isFrozen(list)) return false;
  for (const entry of list) {
    if (!Object.isFrozen(entry)) return false;
    const members = (entry as { members?: readonly object[] }).members;
    if (members !== undefined && !(Object.isFrozen(members) && members.every(Object.isFrozen)))
      return false;
  }
  return true;
}

/**
 * Freezes a loaded list of athletes, teams or pairs: the list, each entry, and
 * a team's member list and members. A screen that keeps its lists between
 * recomputes hands them in frozen, so that a recompute need not check them
 * entry by entry before it uses what it worked out for them.
 */
export function freezeEntrants<T extends object>(list: T[]): readonly T[] {
  for (const entry of list) {
    const members = (entry as { members?: object[] }).members;
    if (Array.isArray(members)) {
      for (const member of members) Object.freeze(member);
      Object.freeze(members);
    }
    Object.freeze(entry);
  }
  return Object.freeze(list);
}

/**
 * Dense places of some cards in an order: 0 for the best, equal cards share
 * one. A ranking then compares two cards by their places alone.
 */
export interface CardOrder {
  place: Map<object, number>;
  /** How many distinct places there are. */
  count: number;
}

export function cardOrder<T>(items: T[], compare: (a: T, b: T) => number): CardOrder {
  items.sort(compare);
  const place = new Map<object, number>();
  let count = 0;
  for (let i = 0; i < items.length; i++) {
    if (i > 0 && compare(items[i - 1]!, items[i]!) !== 0) count++;
    place.set(items[i] as object, count);
  }
  return { place, count: items.length === 0 ? 0 : count + 1 };
}

/**
 * Where two places of a count-back order are decided, answered without
 * reading their vectors: in a sorted list of vectors, the first position at
 * which two of them differ is the smallest such position between any two
 * neighbours from one to the other. `table` holds, level by level, the
 * smallest of each run of 2^level neighbour positions (a sparse table).
 */
interface DecidingPositions {
  table: Int32Array;
  places: number;
}

function decidingPositions(vectors: readonly CountbackVector[]): DecidingPositions {
  const places = vectors.length;
  const levels = places > 1 ? 32 - Math.clz32(places - 1) : 1;
  const table = new Int32Array(levels * places);
  // Level 0, entry q: where places q - 1 and q differ.
  for (let q = 1; q < places; q++) table[q] = firstDifference(vectors[q - 1]!, vectors[q]!);
  for (let level = 1; level < levels; level++) {
    const half = 1 << (level - 1);
    const row = level * places;
    const below = row - places;
    for (let q = 1; q + 2 * half - 1 < places; q++) {
      table[row + q] = Math.min(table[below + q]!, table[below + q + half]!);
    }
  }
  return { table, places };
}

/** The position at which places `a` and `b` (different) of the order are decided. */
function decidingPosition(positions: DecidingPositions, a: number, b: number): number {
  const from = Math.min(a, b) + 1;
  const to = Math.max(a, b);
  const level = 31 - Math.clz32(to - from + 1);
  const row = level * positions.places;
  return Math.min(positions.table[row + from]!, positions.table[row + to - (1 << level) + 1]!);
}

/** The count-back order of the cards found by one lookup, for one start course. */
interface CountbackOrder extends CardOrder {
  deciding: DecidingPositions;
}

const lookupStartKey = keyJoiner();

function countbackOrderOf(
  index: CardIndex,
  lookup: string,
  byKey: Map<string, { gates: readonly GateScore[] }>,
  start: Course,
): CountbackOrder {
  const key = lookupStartKey(lookup, start);
  let order = index.orders.get(key) as CountbackOrder | undefined;
  if (!order) {
    // Each card beside its vector, so that the sort compares vectors without
    // looking them up; the order and places are those of the cards by vector.
    const pairs: { card: object; vector: CountbackVector }[] = [];
    for (const card of byKey.values())
      pairs.push({ card, vector: countbackIn(index, card, start) });
    pairs.sort((a, b) => countbackOrder(a.vector, b.vector));
    const place = new Map<object, number>();
    // One vector per place, in order.
    const vectors: CountbackVector[] = [];
    for (let i = 0; i < pairs.length; i++) {
      const { card, vector } = pairs[i]!;
      if (i === 0 || firstDifference(pairs[i - 1]!.vector, vector) >= 0) vectors.push(vector);
      place.set(card, vectors.length - 1);
    }
    order = { place, count: vectors.length, deciding: decidingPositions(vectors) };
    index.orders.set(key, order);
  }
  return order;
}

/**
 * The working columns of one recompute: each row's score, group and
 * count-back place, the packed keys and the order found. Typed
 * arrays are slow to allocate next to the few hundred rows a recompute
 * orders, so one set is kept and lent out; a recompute that starts while it
 * is lent (from inside a callback) gets a set of its own.
 */
export interface Columns {
  size: number;
  lent: boolean;
  scores: Float64Array;
  groups: Uint8Array;
  places: Uint32Array;
  keys: Uint32Array;
  wideKeys: Float64Array;
  order: Int32Array;
}

function newColumns(size: number): Columns {
  return {
    size,
    lent: false,
    scores: new Float64Array(size),
    groups: new Uint8Array(size),
    places: new Uint32Array(size),
    keys: new Uint32Array(size),
    wideKeys: new Float64Array(size),
    order: new Int32Array(size),
  };
}

let keptColumns = newColumns(512);

export function borrowColumns(size: number): Columns {
  if (keptColumns.lent) return newColumns(size);
  if (keptColumns.size < size) keptColumns = newColumns(Math.max(size, 2 * keptColumns.size));
  keptColumns.lent = true;
  return keptColumns;
}

export function returnColumns(columns: Columns): void {
  columns.lent = false;
}

/** The largest key a Uint32Array holds; keys up to it sort natively fastest. */
export const NARROW = 0xffffffff;

/**
 * Sorts the packed keys of `count` rows, whose lowest digits (base `count`)
 * are the row numbers, and writes the row numbers in key order to
 * `columns.order`: from `columns.wideKeys` when they need more than 32 bits.
 */
function sortPackedKeys(columns: Columns, count: number, wide: boolean): void {
  const order = columns.order;
  if (wide) {
    const keys = columns.wideKeys.subarray(0, count).sort();
    for (let j = 0; j < count; j++) order[j] = keys[j]! % count;
  } else {
    const keys = columns.keys.subarray(0, count).sort();
    for (let j = 0; j < count; j++) order[j] = keys[j]! % count;
  }
}

/**
 * Puts rows in ranking order (`columns.order`): a larger group first, then a
 * lower score, then a lower count-back place, then the row order. Each row's
 * four figures are packed into one exact number so that the sort compares
 * numbers natively, with the row number in the lowest digits to find the row
 * again. False when they do not fit (a score that is not a whole number, or
 * ranges too wide for a double to hold exactly): the caller then sorts by
 * comparison.
 */
function orderByPackedKey(columns: Columns, count: number, placeCount: number): boolean {
  if (count === 0) return true;
  const { scores, groups, places } = columns;
  let low = Infinity;
  let high = -Infinity;
  let topGroup = 0;
  for (let r = 0; r < count; r++) {
    const s = scores[r]!;
    if (!Number.isSafeInteger(s)) return false;
    if (s < low) low = s;
    if (s > high) high = s;
    if (groups[r]! > topGroup) topGroup = groups[r]!;
  }
  const rowSpan = Math.max(1, placeCount) * count;
  const scoreSpan = high - low + 1;
  const limit = (topGroup + 1) * scoreSpan * rowSpan;
  if (limit > Number.MAX_SAFE_INTEGER) return false;
  const keys = limit <= NARROW ? columns.keys : columns.wideKeys;
  for (let r = 0; r < count; r++) {
    const head = (topGroup - groups[r]!) * scoreSpan + (scores[r]! - low);
    keys[r] = head * rowSpan + places[r]! * count + r;
  }
  sortPackedKeys(columns, count, limit > NARROW);
  return true;
}

/**
 * What one kept list of entrants (athletes or pairs) finds in the cards of
 * one lookup under one start course, entry by entry: its card, the card's
 * complete courses and place in the count-back order.
 */
export interface EntrantCards<C> {
  /** Whether the list and its entries were frozen: then they are not checked again. */
  frozen: boolean;
  entrants: unknown[];
  ids: string[];
  cards: (C | null)[];
  groups: Uint8Array;
  places: Uint32Array;
  deciding: DecidingPositions;
  placeCount: number;
  /**
   * The row each entry got last time: a row holds only the entry, its card and
   * figures from them, so a recompute that finds the same figures shares it.
   */
  rows: unknown[];
}

export function entrantCardsOf<C extends { gates: readonly GateScore[] }>(
  index: CardIndex,
  lookup: string,
  byKey: Map<string, C>,
  start: Course,
  entrants: readonly { id: string }[],
): EntrantCards<C> {
  const key = lookupStartKey(lookup, start);
  let lists = index.entrants.get(key);
  if (!lists) {
    lists = new WeakMap();
    index.entrants.set(key, lists);
  }
  const known = lists.get(entrants) as EntrantCards<C> | undefined;
  if (known && (known.frozen || sameEntrants(known.entrants, known.ids, entrants))) return known;
  const order = countbackOrderOf(index, lookup, byKey, start);
  const n = entrants.length;
  const found: EntrantCards<C> = {
    frozen: deeplyFrozen(entrants),
    entrants: [...entrants],
    ids: entrants.map((e) => e.id),
    cards: new Array<C | null>(n).fill(null),
    groups: new Uint8Array(n),
    places: new Uint32Array(n),
    deciding: order.deciding,
    placeCount: order.count,
    rows: new Array<unknown>(n).fill(null),
  };
  for (let i = 0; i < n; i++) {
    const card = byKey.get(entrants[i]!.id);
    if (!card) continue;
    found.cards[i] = card;
    found.groups[i] = completeIn(index, card);
    found.places[i] = order.place.get(card)!;
  }
  lists.set(entrants, found);
  return found;
}

/**
 * Puts a row's score in row `r` of the columns, with the group and the
 * count-back place of the card that entry `i` of the kept list found.
 */
export function putCardRow(
  columns: Columns,
  r: number,
  found: EntrantCards<unknown>,
  i: number,
  score: number,
): void {
  columns.scores[r] = score;
  columns.groups[r] = found.groups[i]!;
  columns.places[r] = found.places[i]!;
}

/** Whether a list still holds the same entries with the same ids. */
export function sameEntrants(
  known: readonly unknown[],
  ids: readonly string[],
  list: readonly { id: string }[],
): boolean {
  if (known.length !== list.length) return false;
  for (let i = 0; i < list.length; i++) {
    const entry = list[i]!;
    if (known[i] !== entry || ids[i] !== entry.id) return false;
  }
  return true;
}

/**
 * The tie note of the row at `j` of an order of card rows: rows tie when
 * they share the group and the score; a row is compared with the one before
 * it when they tie, else with the one after.
 */
function cardTieNote(
  columns: Columns,
  count: number,
  j: number,
  deciding: DecidingPositions,
  start: Course,
  gateCount: number,
): string | null {
  const { order, scores, groups, places } = columns;
  const r = order[j]!;
  let neighbour = -1;
  if (j > 0 && scores[order[j - 1]!] === scores[r] && groups[order[j - 1]!] === groups[r])
    neighbour = order[j - 1]!;
  else if (
    j + 1 < count &&
    scores[order[j + 1]!] === scores[r] &&
    groups[order[j + 1]!] === groups[r]
  )
    neighbour = order[j + 1]!;
  if (neighbour < 0) return null;
  if (places[neighbour] === places[r]) return ALL_GATES_EQUAL;
  return decidedAtNote(
    gateCount,
    start,
    decidingPosition(deciding, places[r]!, places[neighbour]!),
  );
}

/**
 * Ranks rows of one card each whose score, group and count-back place are in
 * `columns`: by the packed keys, or by the full comparison where those cannot
 * hold the order.
 */
export function rankCardRows<R extends { result: C }, C extends CardLike>(
  rows: R[],
  scoreOf: (row: R) => number,
  columns: Columns,
  found: EntrantCards<C>,
  index: CardIndex,
  start: Course,
): RankedRow<R>[] {
  const count = rows.length;
  if (!orderByPackedKey(columns, count, found.placeCount)) {
    return rankRowsUnder(
      index.gateCount,
      rows,
      scoreOf,
      (r) => countbackIn(index, r.result, start),
      () => start,
      (r) => completeIn(index, r.result),
    );
  }
  const ranked = new Array<RankedRow<R>>(count);
  for (let j = 0; j < count; j++) {
    ranked[j] = {
      row: rows[columns.order[j]!]!,
      tieNote: cardTieNote(columns, count, j, found.deciding, start, index.gateCount),
    };
  }
  return ranked;
}

// ---- Thai name order ----

export interface ThaiNameOrder {
  frozen: boolean;
  list: readonly unknown[];
  names: string[];
  order: unknown[];
  /** The list position of each entry of `order`. */
  listIndex: Int32Array;
  /** The place in `order` of each list position. */
  place: Int32Array;
  rank: Map<unknown, number> | null;
}

const thaiNameOrders = new WeakMap<readonly unknown[], ThaiNameOrder>();

/** A list's Thai name order, kept while the list holds the same entries and names. */
export function thaiNameOrderOf<T extends { name: string }>(list: readonly T[]): ThaiNameOrder {
  const known = thaiNameOrders.get(list);
  if (known && (known.frozen || sameNames(known, list))) return known;
  const names = list.map((e) => e.name);
  // Sorting positions keeps entries of equal names in list order.
  const positions = names.map((_, i) => i).sort((x, y) => compareThai(names[x]!, names[y]!));
  const place = new Int32Array(list.length);
  positions.forEach((i, p) => (place[i] = p));
  const order: ThaiNameOrder = {
    frozen: deeplyFrozen(list),
    list: [...list],
    names,
    order: positions.map((i) => list[i]),
    listIndex: Int32Array.from(positions),
    place,
    rank: null,
  };
  thaiNameOrders.set(list, order);
  return order;
}

export function sameNames(
  known: { list: readonly unknown[]; names: readonly string[] },
  list: readonly { name: string }[],
): boolean {
  if (known.list.length !== list.length) return false;
  for (let i = 0; i < list.length; i++) {
    if (known.list[i] !== list[i] || known.names[i] !== list[i]!.name) return false;
  }
  return true;
}

/**
 * Each entry's place in Thai name order (equal names share one): collating is
 * far slower than comparing two numbers.
 */
export function thaiNameRank<T extends { name: string }>(list: readonly T[]): Map<T, number> {
  const known = thaiNameOrderOf(list);
  if (known.rank) return known.rank as Map<T, number>;
  const rank = new Map<T, number>();
  let previous: T | null = null;
  for (const [i, entry] of (known.order as T[]).entries()) {
    const same = previous !== null && compareThai(previous.name, entry.name) === 0;
    rank.set(entry, same ? rank.get(previous!)! : i);
    previous = entry;
  }
  known.rank = rank;
  return rank;
}

/** Whether a list still holds the same entries with the same ids and names. */
export function sameNamedEntrants(
  known: { list: readonly unknown[]; ids: readonly string[]; names: readonly string[] },
  list: readonly { id: string; name: string }[],
): boolean {
  return sameEntrants(known.list, known.ids, list) && sameNames(known, list);
}
