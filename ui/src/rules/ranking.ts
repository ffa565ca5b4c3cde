/**
 * The ranking operations. The ranking screen, the display window and the
 * awards all order entrants through these functions, so an entrant gets the
 * same place everywhere. Lower scores are better; ties on the score are broken
 * by count-back: the course played last first, then its gates from the highest
 * number down, then the start course's gates the same way.
 */
import { rules } from './constants';
import { fitsDivision, roundedMean } from './helpers';
import type { AgeDivision, Athlete, Course, GateScore, MatchResult, Team } from './types';

/** What the operations read of a card. */
export type CardLike = Pick<
  MatchResult,
  'athleteId' | 'matchDate' | 'event' | 'teamId' | 'courseATotal' | 'courseBTotal' | 'total'
> & { gates: readonly GateScore[] };

// ---- Thai names ----

const thaiCollator = new Intl.Collator('th');

/** Orders names the way a Thai reader expects. */
export function compareThai(a: string, b: string): number {
  return thaiCollator.compare(a, b);
}

// ---- Course completeness and the notes under a name ----

const COURSES: readonly Course[] = ['A', 'B'];

function entriesOn(card: { gates: readonly GateScore[] }, course: Course): number {
  let count = 0;
  for (const gate of card.gates) if (gate.course === course) count++;
  return count;
}

/** How many complete courses a card has (0, 1 or 2): one pass over its gates. */
function completeCount(card: { gates: readonly GateScore[] }): number {
  let a = 0;
  let b = 0;
  for (const gate of card.gates) {
    if (gate.course === 'A') a++;
    else if (gate.course === 'B') b++;
  }
  return (a >= rules.gates ? 1 : 0) + (b >= rules.gates ? 1 : 0);
}

/** The courses ("A" then "B") of which the card has all gates (entries are counted). */
export function completeCourses(card: { gates: readonly GateScore[] }): Course[] {
  return COURSES.filter((course) => entriesOn(card, course) >= rules.gates);
}

export function isCardComplete(card: { gates: readonly GateScore[] }): boolean {
  return completeCount(card) === 2;
}

/** A course's total, or null while the course still misses gates (shown as "-"). */
export function courseTotalIfComplete(
  card: Pick<CardLike, 'gates' | 'courseATotal' | 'courseBTotal'>,
  course: Course,
): number | null {
  if (entriesOn(card, course) < rules.gates) return null;
  return course === 'A' ? card.courseATotal : card.courseBTotal;
}

/** "รอคอร์ส A, B" for the courses still missing gates; null when the card is complete. */
export function waitingCoursesNote(card: { gates: readonly GateScore[] }): string | null {
  const complete = completeCourses(card);
  const waiting = COURSES.filter((course) => !complete.includes(course));
  return waiting.length === 0 ? null : `รอคอร์ส ${waiting.join(', ')}`;
}

/** The Gate in One badge: "⛳ Gate in One A3" or "⛳ Gate in One ×2 (A3, B7)"; null without one. */
export function gateInOneNote(card: { gates: readonly GateScore[] }): string | null {
  const ones = card.gates
    .filter((gate) => gate.strokes === 1)
    .sort((a, b) => a.course.localeCompare(b.course) || a.gateNumber - b.gateNumber)
    .map((gate) => `${gate.course}${gate.gateNumber}`);
  if (ones.length === 0) return null;
  if (ones.length === 1) return `⛳ Gate in One ${ones[0]}`;
  return `⛳ Gate in One ×${ones.length} (${ones.join(', ')})`;
}

// ---- Start course and count-back ----

/** A sex's start course in a tournament; "A" when not set. */
export function startCourseOf(
  tournament: { startCourseMale?: string | null; startCourseFemale?: string | null } | null,
  sex: string,
): Course {
  const course = sex === 'male' ? tournament?.startCourseMale : tournament?.startCourseFemale;
  return course === 'B' ? 'B' : 'A';
}

/** The course played last, then the start course. */
export function laterCourseFirst(start: Course): [Course, Course] {
  return start === 'A' ? ['B', 'A'] : ['A', 'B'];
}

/** A count-back vector: compared position by position, lower wins. */
export type CountbackVector = readonly number[];

/**
 * The count-back vector of a card's gates: the later course's total, then its
 * gates from the highest number down, then the start course's gates the same
 * way. A missing gate counts as +infinity (and so does the total it spoils).
 */
export function countbackVector(gates: readonly GateScore[], start: Course = 'A'): number[] {
  const n = Math.max(0, rules.gates);
  const [later, first] = laterCourseFirst(start);
  // Position 1 + (n − g) holds the later course's gate g, 1 + n + (n − g) the
  // start course's. A gate still at +infinity has not been seen yet, so only
  // its first entry is taken (strokes are always finite).
  const vector = new Array<number>(1 + 2 * n).fill(Infinity);
  for (const gate of gates) {
    const g = gate.gateNumber;
    if (!(g >= 1 && g <= n && Number.isInteger(g))) continue;
    const at = gate.course === later ? 1 + n - g : gate.course === first ? 1 + 2 * n - g : -1;
    if (at > 0 && vector[at] === Infinity) vector[at] = gate.strokes;
  }
  let laterTotal = 0;
  for (let p = 1; p <= n; p++) laterTotal += vector[p]!;
  vector[0] = laterTotal;
  return vector;
}

/** The name of one position of a count-back vector, for the tie notes. */
export function countbackLabel(start: Course, position: number): string {
  const n = Math.max(0, rules.gates);
  const [later, first] = laterCourseFirst(start);
  if (position <= 0) return `คะแนนคอร์ส ${later}`;
  const course = position <= n ? later : first;
  const gate = n - ((position - 1) % n);
  return position > 2 * n ? '' : `คอร์ส ${course} เกท ${gate}`;
}

/** The names of every position of a count-back vector. */
export function countbackLabels(start: Course): string[] {
  const n = Math.max(0, rules.gates);
  return Array.from({ length: 1 + 2 * n }, (_, p) => countbackLabel(start, p));
}

export interface CountbackComparison {
  /** Negative when a wins, positive when b wins, 0 when equal everywhere. */
  order: number;
  /** The position that decided, or null when the two are equal. */
  position: number | null;
}

const EQUAL: CountbackComparison = { order: 0, position: null };

/** Compares two count-back vectors; a missing position counts as +infinity. */
export function compareCountback(a: CountbackVector, b: CountbackVector): CountbackComparison {
  const length = Math.max(a.length, b.length);
  for (let p = 0; p < length; p++) {
    const x = p < a.length ? a[p]! : Infinity;
    const y = p < b.length ? b[p]! : Infinity;
    if (x !== y) return { order: x < y ? -1 : 1, position: p };
  }
  return EQUAL;
}

/** Which of two count-back vectors wins (negative: a), without saying where. */
function countbackOrder(a: CountbackVector, b: CountbackVector): number {
  const length = Math.max(a.length, b.length);
  for (let p = 0; p < length; p++) {
    const x = p < a.length ? a[p]! : Infinity;
    const y = p < b.length ? b[p]! : Infinity;
    if (x !== y) return x < y ? -1 : 1;
  }
  return 0;
}

/**
 * The first position at which two count-back vectors differ (a missing
 * position counts as +infinity), or -1 when they are equal everywhere.
 */
function firstDifference(a: CountbackVector, b: CountbackVector): number {
  const length = Math.max(a.length, b.length);
  for (let p = 0; p < length; p++) {
    const x = p < a.length ? a[p]! : Infinity;
    const y = p < b.length ? b[p]! : Infinity;
    if (x !== y) return p;
  }
  return -1;
}

/**
 * The tie notes of each start course by deciding position, built once for
 * the gate count they were built under: a recompute notes many ties, and
 * building or looking up a text key for each would cost more than the sort.
 */
let notesGates = -1;
let notesAfterA: string[] = [];
let notesAfterB: string[] = [];

function decidedAtNote(start: Course, position: number): string {
  if (notesGates !== rules.gates) {
    notesGates = rules.gates;
    notesAfterA = [];
    notesAfterB = [];
  }
  // Any start other than "A" counts as "B", as in laterCourseFirst.
  const notes = start === 'A' ? notesAfterA : notesAfterB;
  return (notes[position] ??= `ตัดสินที่${countbackLabel(start, position)}`);
}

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

// ---- Ranking rows ----

export interface RankedRow<T> {
  row: T;
  /** How a tie on the score was decided ("ตัดสินที่…", "เสมอทุกเกท"), or null. */
  tieNote: string | null;
}

export const ALL_GATES_EQUAL = 'เสมอทุกเกท';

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
      position === null ? ALL_GATES_EQUAL : decidedAtNote(startOf(entry.row), position);
    return { row: entry.row, tieNote };
  });
}

// ---- Card lookup ----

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
interface CardIndex {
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
  completeOf: Map<string, unknown[]> | null;
  cumulative: Record<Course, Map<string, CumulativeFigures>>;
  complete: Map<object, number>;
  vectors: Record<Course, Map<object, CountbackVector>>;
  /** Each card's place in the count-back order of its lookup, by lookup and start course. */
  orders: Map<string, CardOrder>;
  /** What a list of entrants finds in the cards, by lookup and start course, then by list. */
  entrants: Map<string, WeakMap<object, unknown>>;
}

const cardIndexes = new WeakMap<readonly object[], CardIndex>();

function stillFits(index: CardIndex, cards: readonly { gates: readonly GateScore[] }[]): boolean {
  if (index.gateCount !== rules.gates) return false;
  if (index.frozen) return true;
  if (index.cards.length !== cards.length) return false;
  for (let i = 0; i < cards.length; i++) {
    const card = cards[i]!;
    if (index.cards[i] !== card || index.entries[i] !== card.gates.length) return false;
  }
  return true;
}

function indexOf(cards: readonly { gates: readonly GateScore[] }[]): CardIndex {
  const known = cardIndexes.get(cards);
  if (known && stillFits(known, cards)) return known;
  const frozen =
    Object.isFrozen(cards) &&
    cards.every((card) => Object.isFrozen(card) && Object.isFrozen(card.gates));
  const index: CardIndex = {
    frozen,
    cards: frozen ? [] : [...cards],
    entries: frozen ? new Uint32Array(0) : Uint32Array.from(cards, (card) => card.gates.length),
    gateCount: rules.gates,
    firstBy: new Map(),
    completeOf: null,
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
  for (const card of cards) {
    Object.freeze(card.gates);
    Object.freeze(card);
  }
  return Object.freeze(cards);
}

/** How many complete courses a card of the list has. */
function completeIn(index: CardIndex, card: { gates: readonly GateScore[] }): number {
  let complete = index.complete.get(card);
  if (complete === undefined) {
    complete = completeCount(card);
    index.complete.set(card, complete);
  }
  return complete;
}

/** A card's count-back vector, shared by every ranking of the list: never change it. */
function countbackIn(
  index: CardIndex,
  card: { gates: readonly GateScore[] },
  start: Course,
): CountbackVector {
  const vectors = index.vectors[start === 'A' ? 'A' : 'B'];
  let vector = vectors.get(card);
  if (!vector) {
    vector = countbackVector(card.gates, start);
    vectors.set(card, vector);
  }
  return vector;
}

/**
 * The first card per key, in the order the cards were given. `lookup` names
 * the kind of key and the day, so that one list keeps one map per lookup.
 */
function firstCardBy<C extends { gates: readonly GateScore[] }>(
  cards: readonly C[],
  lookup: string,
  keyOf: (card: C) => string | null,
): Map<string, C> {
  const index = indexOf(cards);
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

// ---- Orders by one number ----

/**
 * Joins the parts of a lookup's name, giving the very same string again while
 * the parts stay: a string built anew must be hashed anew on every lookup.
 * Each call site keeps its own.
 */
function keyJoiner(): (a: string, b: string, c?: string, d?: string) => string {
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
function deeplyFrozen(list: readonly object[]): boolean {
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
interface CardOrder {
  place: Map<object, number>;
  /** How many distinct places there are. */
  count: number;
}

function cardOrder<T>(items: T[], compare: (a: T, b: T) => number): CardOrder {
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
    const vectorOf = (card: { gates: readonly GateScore[] }) => countbackIn(index, card, start);
    const cards = [...byKey.values()];
    const found = cardOrder(cards, (a, b) => countbackOrder(vectorOf(a), vectorOf(b)));
    // One vector per place, in order (the cards are sorted now).
    const vectors: CountbackVector[] = [];
    for (const card of cards) {
      if (found.place.get(card) === vectors.length) vectors.push(vectorOf(card));
    }
    order = { ...found, deciding: decidingPositions(vectors) };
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
interface Columns {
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

function borrowColumns(size: number): Columns {
  if (keptColumns.lent) return newColumns(size);
  if (keptColumns.size < size) keptColumns = newColumns(Math.max(size, 2 * keptColumns.size));
  keptColumns.lent = true;
  return keptColumns;
}

function returnColumns(columns: Columns): void {
  columns.lent = false;
}

/** The largest key a Uint32Array holds; keys up to it sort natively fastest. */
const NARROW = 0xffffffff;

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
interface EntrantCards<C> {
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

function entrantCardsOf<C extends { gates: readonly GateScore[] }>(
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

/** Whether a list still holds the same entries with the same ids. */
function sameEntrants(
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
  return decidedAtNote(start, decidingPosition(deciding, places[r]!, places[neighbour]!));
}

/**
 * Ranks rows of one card each whose score, group and count-back place are in
 * `columns`: by the packed keys, or by the full comparison where those cannot
 * hold the order.
 */
function rankCardRows<R extends { result: C }, C extends CardLike>(
  rows: R[],
  scoreOf: (row: R) => number,
  columns: Columns,
  found: EntrantCards<C>,
  index: CardIndex,
  start: Course,
): RankedRow<R>[] {
  const count = rows.length;
  if (!orderByPackedKey(columns, count, found.placeCount)) {
    return rankRows(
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
      tieNote: cardTieNote(columns, count, j, found.deciding, start),
    };
  }
  return ranked;
}

// ---- Daily ranking ----

export interface DailyRow<A = Athlete, C = MatchResult> {
  athlete: A;
  result: C;
  /** The handicap subtracted, or null when the athlete has none. */
  handicap: number | null;
  net: number;
}

/**
 * One day's ranking of the athletes of one sex: complete cards first, then
 * lower net (total minus handicap), then count-back.
 */
const dayKey = keyJoiner();

export function dailyRanking<A extends Pick<Athlete, 'id' | 'sex'>, C extends CardLike>(
  athletes: readonly A[],
  cards: readonly C[],
  sex: string,
  date: string,
  start: Course,
  handicapOf: (athleteId: string) => number | null | undefined = () => null,
): RankedRow<DailyRow<A, C>>[] {
  const index = indexOf(cards);
  const lookup = dayKey('day', date);
  const byAthlete = firstCardBy(cards, lookup, (card) =>
    card.matchDate === date ? card.athleteId : null,
  );
  const found = entrantCardsOf(index, lookup, byAthlete, start, athletes);

  // The rows of the selection, as columns: which athlete, net, the card's
  // group and count-back place; the handicaps beside them.
  const n = athletes.length;
  const columns = borrowColumns(n);
  try {
    const { scores, groups, places } = columns;
    const rows: DailyRow<A, C>[] = [];
    for (let i = 0; i < n; i++) {
      const athlete = athletes[i]!;
      if (athlete.sex !== sex) continue;
      const result = found.cards[i];
      if (!result) continue;
      const handicap = handicapOf(athlete.id) ?? null;
      const net = result.total - (handicap ?? 0);
      const r = rows.length;
      scores[r] = net;
      groups[r] = found.groups[i]!;
      places[r] = found.places[i]!;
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

// ---- Cumulative ranking ----

export interface CumulativeRow<A = Athlete> {
  athlete: A;
  /** Match date → that day's total, complete cards only. */
  byDate: Record<string, number>;
  gamesPlayed: number;
  average: number | null;
  best: number | null;
  tieKey: number[];
}

type CumulativeFigures = Omit<CumulativeRow, 'athlete'>;

interface ThaiNameOrder {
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
function thaiNameOrderOf<T extends { name: string }>(list: readonly T[]): ThaiNameOrder {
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

function sameNames(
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
function thaiNameRank<T extends { name: string }>(list: readonly T[]): Map<T, number> {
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

/**
 * The cumulative figures of a kept list of athletes in Thai name order, and
 * each one's place in the order of the figures (mean, then mean count-back;
 * -1 without a complete card). The list, ids and names it was worked out for
 * are kept to notice a list changed in place.
 */
interface CumulativeSlots {
  frozen: boolean;
  list: unknown[];
  ids: string[];
  names: string[];
  /** The athletes in name order, and their list positions. */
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
  const index = indexOf(cards);
  const slots = cumulativeSlotsOf(index, cards, start, athletes);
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
        tieNote = p < 0 ? ALL_GATES_EQUAL : decidedAtNote(start, p);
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
 * athletes keeps each athlete's row in its name order, with its place, and
 * every recompute shares them (rows are read, never changed).
 */
const cumulativeKey = keyJoiner();

function cumulativeSlotsOf<C extends CardLike>(
  index: CardIndex,
  cards: readonly C[],
  start: Course,
  athletes: readonly { id: string; name: string }[],
): CumulativeSlots {
  const key = cumulativeKey('cumulative', start);
  let lists = index.entrants.get(key);
  if (!lists) {
    lists = new WeakMap();
    index.entrants.set(key, lists);
  }
  const known = lists.get(athletes) as CumulativeSlots | undefined;
  if (known && (known.frozen || sameNamedEntrants(known, athletes))) return known;

  let cardsOf = index.completeOf as Map<string, C[]> | null;
  if (!cardsOf) {
    cardsOf = new Map<string, C[]>();
    for (const card of cards) {
      if (!isCardComplete(card)) continue;
      const list = cardsOf.get(card.athleteId);
      if (list) list.push(card);
      else cardsOf.set(card.athleteId, [card]);
    }
    index.completeOf = cardsOf;
  }
  const figuresByAthlete = index.cumulative[start === 'A' ? 'A' : 'B'];
  const figuresOf = (athleteId: string): CumulativeFigures => {
    const known = figuresByAthlete.get(athleteId);
    if (known) return known;
    const complete = cardsOf.get(athleteId) ?? [];
    const byDate: Record<string, number> = {};
    for (const card of complete) byDate[card.matchDate] = card.total;
    const totals = Object.values(byDate);
    const figures: CumulativeFigures = {
      byDate,
      gamesPlayed: totals.length,
      average: totals.length === 0 ? null : roundedMean(totals),
      best: totals.length === 0 ? null : Math.min(...totals),
      tieKey: meanVector(complete.map((card) => countbackIn(index, card, start))),
    };
    figuresByAthlete.set(athleteId, figures);
    return figures;
  };

  const inOrder = thaiNameOrderOf(athletes).order as { id: string }[];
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

/** Whether a list still holds the same entries with the same ids and names. */
function sameNamedEntrants(
  known: { list: readonly unknown[]; ids: readonly string[]; names: readonly string[] },
  list: readonly { id: string; name: string }[],
): boolean {
  return sameEntrants(known.list, known.ids, list) && sameNames(known, list);
}

// ---- Pairs ----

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
  const index = indexOf(cards);
  const lookup = pairKey('pair', event, date);
  const byPair = firstCardBy(cards, lookup, (card) =>
    card.event === event && card.matchDate === date && card.teamId ? card.teamId : null,
  );
  const found = entrantCardsOf(index, lookup, byPair, start, pairs);

  const n = pairs.length;
  const columns = borrowColumns(n);
  try {
    const { scores, groups, places } = columns;
    const rows: PairRow<P, C>[] = [];
    for (let i = 0; i < n; i++) {
      const result = found.cards[i];
      if (!result) continue;
      const r = rows.length;
      scores[r] = result.total;
      groups[r] = found.groups[i]!;
      places[r] = found.places[i]!;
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

// ---- Teams ----

export interface MemberScore<A = Athlete, C = MatchResult> {
  athlete: A;
  /** The member's own card for the team's event that day, or null. */
  result: C | null;
  /** The card's total when the card is complete, else null. */
  total: number | null;
  /** Whether the total is one of the team's best N. */
  counted: boolean;
}

export interface TeamStanding<T = Team, A = Athlete, C = MatchResult> {
  team: T;
  members: MemberScore<A, C>[];
  /** The sum of the best N members' totals; null while fewer than N have complete cards. */
  total: number | null;
  /** Shared by teams equal in every counted member; null without a total. */
  rank: number | null;
  tied: boolean;
  tieNote: string | null;
}

export const TEAMS_TIED = 'เสมอ — ผู้เล่นที่นับคะแนนเท่ากันทุกคนทุกเกท';

interface MemberComparison {
  order: number;
  /** The member (0 = the best counted one) and the position that decided. */
  member: number;
  position: number | null;
}

/** A member's key: the card total, then the card's count-back vector, worked out when first needed. */
interface MemberKey {
  total: number;
  vector: () => CountbackVector;
}

function memberKey(total: number, vector: () => CountbackVector): MemberKey {
  let known: CountbackVector | null = null;
  return { total, vector: () => (known ??= vector()) };
}

/**
 * Compares two member keys as the vectors [total, ...count-back]; a missing
 * key counts as empty, so as +infinity everywhere.
 */
function compareMemberKeys(
  a: MemberKey | undefined,
  b: MemberKey | undefined,
): CountbackComparison {
  const x = a?.total ?? Infinity;
  const y = b?.total ?? Infinity;
  if (x !== y) return { order: x < y ? -1 : 1, position: 0 };
  if (!a || !b) return EQUAL;
  const c = compareCountback(a.vector(), b.vector());
  return c.position === null ? EQUAL : { order: c.order, position: c.position + 1 };
}

/** Compares two teams' counted members, best against best, then the next, and so on. */
function compareMembers(a: readonly MemberKey[], b: readonly MemberKey[]): MemberComparison {
  const count = Math.max(a.length, b.length);
  for (let k = 0; k < count; k++) {
    const c = compareMemberKeys(a[k], b[k]);
    if (c.order !== 0) return { order: c.order, member: k, position: c.position };
  }
  return { order: 0, member: -1, position: null };
}

/** A team's members with their cards, its total and its counted members' cards, best first. */
interface TeamFigures<A, C> {
  members: MemberScore<A, C>[];
  total: number | null;
  counted: C[];
}

function teamFigures<A extends { id: string }, C extends CardLike>(
  members: readonly A[],
  index: CardIndex,
  byAthlete: Map<string, C>,
  countBest: number,
  start: Course,
): TeamFigures<A, C> {
  const scores: MemberScore<A, C>[] = members.map((athlete) => {
    const result = byAthlete.get(athlete.id) ?? null;
    const total = result && completeIn(index, result) === 2 ? result.total : null;
    return { athlete, result, total, counted: false };
  });
  const scored = scores
    .filter((m) => m.total !== null)
    .map((m) => ({
      member: m,
      key: memberKey(m.total!, () => countbackIn(index, m.result!, start)),
    }))
    .sort((x, y) => compareMemberKeys(x.key, y.key).order);
  const counted = scored.slice(0, Math.max(0, countBest));
  for (const c of counted) c.member.counted = true;
  const total =
    counted.length === Math.max(0, countBest)
      ? counted.reduce((sum, c) => sum + c.member.total!, 0)
      : null;
  return { members: scores, total, counted: counted.map((c) => c.member.result!) };
}

const teamTieNote = (member: number, step: string) => `ตัดสินที่ผู้เล่นคนที่ ${member + 1} (${step})`;
const TOTALS_STEP = 'คะแนนรวม A + B';

/**
 * What a kept list of teams finds in the cards of one event and day, with one
 * count of best members and one start course: each team's figures, its
 * counted members' places in the order of the member cards (total, then
 * count-back), and the team's place among the list's teams by those members
 * compared best against best. The members' scores are shared by every
 * recompute (they are read, never changed).
 */
interface TeamSlots<A, C> {
  teams: unknown[];
  memberLists: unknown[];
  members: unknown[];
  memberIds: string[];
  /** Whether the list, its teams and their members were all frozen: then nothing is checked again. */
  frozen: boolean;
  figures: TeamFigures<A, C>[];
  /** The counted members' places, `countBest` per team. */
  places: Uint32Array;
  /** Each team's place by its counted members (teams with a total only); equal teams share one. */
  membersPlace: Uint32Array;
  membersPlaces: number;
  /** The lowest total and one more than the span of the totals. */
  lowTotal: number;
  totalSpan: number;
  /** Whether every key fits in a double exactly; when not, teams are compared instead. */
  fits: boolean;
}

const teamKey = keyJoiner();
const teamLookupKey = keyJoiner();

function teamSlotsOf<
  T extends { members: readonly { id: string }[] },
  A extends { id: string },
  C extends CardLike,
>(
  index: CardIndex,
  lookup: string,
  byAthlete: Map<string, C>,
  countBest: number,
  start: Course,
  teams: readonly T[],
): TeamSlots<A, C> {
  const key = teamKey('team', lookup, String(countBest), start);
  let lists = index.entrants.get(key);
  if (!lists) {
    lists = new WeakMap();
    index.entrants.set(key, lists);
  }
  const known = lists.get(teams) as TeamSlots<A, C> | undefined;
  if (known && (known.frozen || sameTeams(known, teams))) return known;

  // The member cards in order: total, then count-back.
  let order = index.orders.get(key);
  if (!order) {
    const complete = [...byAthlete.values()].filter((card) => completeIn(index, card) === 2);
    order = cardOrder(
      complete,
      (a, b) =>
        (a.total === b.total ? 0 : a.total < b.total ? -1 : 1) ||
        countbackOrder(countbackIn(index, a, start), countbackIn(index, b, start)),
    );
    index.orders.set(key, order);
  }

  const n = teams.length;
  const figures = teams.map((team) =>
    teamFigures(team.members as readonly A[], index, byAthlete, countBest, start),
  );
  const places = new Uint32Array(n * countBest);
  let low = Infinity;
  let high = -Infinity;
  let wholeTotals = true;
  const scored: number[] = [];
  figures.forEach((f, i) => {
    if (f.total === null) return;
    scored.push(i);
    if (!Number.isSafeInteger(f.total)) wholeTotals = false;
    low = Math.min(low, f.total);
    high = Math.max(high, f.total);
    f.counted.forEach((card, k) => (places[i * countBest + k] = order.place.get(card)!));
  });
  // Teams by their counted members, best against best: the places compared in turn.
  const byMembers = (x: number, y: number) => {
    for (let k = 0; k < countBest; k++) {
      const d = places[x * countBest + k]! - places[y * countBest + k]!;
      if (d !== 0) return d;
    }
    return 0;
  };
  scored.sort(byMembers);
  const membersPlace = new Uint32Array(n);
  let membersPlaces = 0;
  scored.forEach((i, j) => {
    if (j > 0 && byMembers(scored[j - 1]!, i) !== 0) membersPlaces++;
    membersPlace[i] = membersPlaces;
  });
  if (scored.length > 0) membersPlaces++;
  const totalSpan = high >= low ? high - low + 1 : 1;
  const slots: TeamSlots<A, C> = {
    teams: [...teams],
    memberLists: teams.map((t) => t.members),
    members: teams.flatMap((t) => t.members),
    memberIds: teams.flatMap((t) => t.members.map((m) => m.id)),
    frozen: deeplyFrozen(teams),
    figures,
    places,
    membersPlace,
    membersPlaces,
    lowTotal: low,
    totalSpan,
    fits:
      wholeTotals &&
      totalSpan * Math.max(1, membersPlaces) * Math.max(1, n) <= Number.MAX_SAFE_INTEGER,
  };
  lists.set(teams, slots);
  return slots;
}

/** Whether a list still holds the same teams with the same members, ids included. */
function sameTeams(
  known: TeamSlots<unknown, unknown>,
  teams: readonly { members: readonly { id: string }[] }[],
): boolean {
  if (known.teams.length !== teams.length) return false;
  let m = 0;
  for (let i = 0; i < teams.length; i++) {
    const team = teams[i]!;
    if (known.teams[i] !== team || known.memberLists[i] !== team.members) return false;
    const members = team.members;
    for (let k = 0; k < members.length; k++, m++) {
      if (known.members[m] !== members[k] || known.memberIds[m] !== members[k]!.id) return false;
    }
  }
  return m === known.members.length;
}

/**
 * One day's team standings: each member's own card, the best N complete cards
 * counting. Teams with a total come first by total, ties broken member by
 * member with count-back; teams equal in every counted member share a place.
 * Teams without a total have no place and follow in name order.
 */
export function teamStandings<
  T extends Pick<Team, 'id' | 'name'> & { members: readonly Pick<Athlete, 'id'>[] },
  C extends CardLike,
  A extends T['members'][number] = T['members'][number],
>(
  teams: readonly T[],
  cards: readonly C[],
  event: string,
  date: string,
  countBest: number,
  startOf: (team: T) => Course = () => 'A',
): TeamStanding<T, A, C>[] {
  const index = indexOf(cards);
  const lookup = teamLookupKey('member', event, date);
  const byAthlete = firstCardBy(cards, lookup, (card) =>
    card.event === event && card.matchDate === date && !card.teamId ? card.athleteId : null,
  );
  const n = teams.length;
  if (n === 0) return [];

  // Teams compare by one packed number only when they share a start course
  // (their members' count-back is read from it) and the count is a whole number.
  const start = startOf(teams[0]!);
  let oneStart = Number.isSafeInteger(countBest) && countBest >= 0;
  for (let i = 1; i < n && oneStart; i++) oneStart = startOf(teams[i]!) === start;
  const slots = oneStart
    ? teamSlotsOf<T, A, C>(index, lookup, byAthlete, countBest, start, teams)
    : null;
  if (!slots || !slots.fits) return teamsByComparison(teams, index, byAthlete, countBest, startOf);

  const names = thaiNameOrderOf(teams);
  const standings = new Array<TeamStanding<T, A, C>>(n);
  const columns = borrowColumns(n);
  try {
    const wide = slots.totalSpan * Math.max(1, slots.membersPlaces) * n > NARROW;
    let scored = 0;
    for (let i = 0; i < n; i++) {
      const f = slots.figures[i]!;
      standings[i] = {
        team: teams[i]!,
        members: f.members,
        total: f.total,
        rank: null,
        tied: false,
        tieNote: null,
      };
      if (f.total === null) continue;
      const head = (f.total - slots.lowTotal) * slots.membersPlaces + slots.membersPlace[i]!;
      if (wide) columns.wideKeys[scored++] = head * n + names.place[i]!;
      else columns.keys[scored++] = head * n + names.place[i]!;
    }
    // Teams with a total by their keys, then the others by name.
    const teamAt = columns.order;
    if (wide) {
      const sorted = columns.wideKeys.subarray(0, scored).sort();
      for (let j = 0; j < scored; j++) teamAt[j] = names.listIndex[sorted[j]! % n]!;
    } else {
      const sorted = columns.keys.subarray(0, scored).sort();
      for (let j = 0; j < scored; j++) teamAt[j] = names.listIndex[sorted[j]! % n]!;
    }
    for (let p = 0, j = scored; p < n; p++) {
      const i = names.listIndex[p]!;
      if (slots.figures[i]!.total === null) teamAt[j++] = i;
    }

    const ranked = new Array<TeamStanding<T, A, C>>(n);
    for (let j = 0; j < n; j++) {
      const i = teamAt[j]!;
      const standing = standings[i]!;
      ranked[j] = standing;
      if (j >= scored) continue;
      const previous = j > 0 ? teamAt[j - 1]! : -1;
      const tiesPrevious = previous >= 0 && standings[previous]!.total === standing.total;
      standing.rank =
        tiesPrevious && slots.membersPlace[i] === slots.membersPlace[previous]
          ? standings[previous]!.rank
          : j + 1;
      const next = j + 1 < scored ? teamAt[j + 1]! : -1;
      const tiesNext = next >= 0 && standings[next]!.total === standing.total;
      // Teams that share a place both say so, whatever decided against the team before them.
      const sharesPlace =
        (tiesPrevious && slots.membersPlace[i] === slots.membersPlace[previous]) ||
        (tiesNext && slots.membersPlace[i] === slots.membersPlace[next]);
      if (sharesPlace) {
        standing.tied = true;
        standing.tieNote = TEAMS_TIED;
        continue;
      }
      const neighbour = tiesPrevious ? previous : tiesNext ? next : -1;
      if (neighbour < 0) continue;
      let k = 0;
      while (slots.places[i * countBest + k] === slots.places[neighbour * countBest + k]) k++;
      const mine = slots.figures[i]!.counted[k]!;
      const theirs = slots.figures[neighbour]!.counted[k]!;
      const step =
        mine.total !== theirs.total
          ? TOTALS_STEP
          : countbackLabel(
              start,
              firstDifference(countbackIn(index, mine, start), countbackIn(index, theirs, start)),
            );
      standing.tieNote = teamTieNote(k, step);
    }
    return ranked;
  } finally {
    returnColumns(columns);
  }
}

/** The standings by comparing teams member by member: for teams of several start courses. */
function teamsByComparison<
  T extends Pick<Team, 'id' | 'name'> & { members: readonly Pick<Athlete, 'id'>[] },
  C extends CardLike,
  A extends T['members'][number],
>(
  teams: readonly T[],
  index: CardIndex,
  byAthlete: Map<string, C>,
  countBest: number,
  startOf: (team: T) => Course,
): TeamStanding<T, A, C>[] {
  const built = teams.map((team) => {
    const start = startOf(team);
    const f = teamFigures(team.members as readonly A[], index, byAthlete, countBest, start);
    const standing: TeamStanding<T, A, C> = {
      team,
      members: f.members,
      total: f.total,
      rank: null,
      tied: false,
      tieNote: null,
    };
    return {
      standing,
      keys: f.counted.map((card) => memberKey(card.total, () => countbackIn(index, card, start))),
      start,
    };
  });

  const nameRank = thaiNameRank(teams);
  const byName = (x: (typeof built)[number], y: (typeof built)[number]) =>
    nameRank.get(x.standing.team)! - nameRank.get(y.standing.team)!;
  built.sort((x, y) => {
    const a = x.standing.total;
    const b = y.standing.total;
    if (a === null || b === null) {
      if (a === null && b === null) return byName(x, y);
      return a === null ? 1 : -1;
    }
    if (a !== b) return a - b;
    return compareMembers(x.keys, y.keys).order || byName(x, y);
  });

  const sameTotal = (i: number, j: number) =>
    j >= 0 &&
    j < built.length &&
    built[i]!.standing.total !== null &&
    built[i]!.standing.total === built[j]!.standing.total;

  built.forEach((entry, i) => {
    const standing = entry.standing;
    if (standing.total === null) return;
    const previous = built[i - 1];
    standing.rank =
      previous && sameTotal(i, i - 1) && compareMembers(entry.keys, previous.keys).order === 0
        ? previous.standing.rank
        : i + 1;

    const equalTo = (j: number) =>
      sameTotal(i, j) && compareMembers(entry.keys, built[j]!.keys).order === 0;
    // Teams that share a place both say so, whatever decided against the team before them.
    if (equalTo(i - 1) || equalTo(i + 1)) {
      standing.tied = true;
      standing.tieNote = TEAMS_TIED;
      return;
    }
    const neighbour = sameTotal(i, i - 1)
      ? built[i - 1]
      : sameTotal(i, i + 1)
        ? built[i + 1]
        : null;
    if (!neighbour) return;
    const c = compareMembers(entry.keys, neighbour.keys);
    const step =
      c.position === 0 ? TOTALS_STEP : countbackLabel(entry.start, (c.position ?? 1) - 1);
    standing.tieNote = teamTieNote(c.member, step);
  });

  return built.map((entry) => entry.standing);
}

/**
 * Whether a team belongs in an age division: it has members and every one of
 * them fits. Without a division every team with members does.
 */
export function teamInDivision(
  team: { members: readonly { age: number }[] },
  division: AgeDivision | null | undefined,
): boolean {
  return team.members.length > 0 && team.members.every((m) => fitsDivision(m, division));
}
