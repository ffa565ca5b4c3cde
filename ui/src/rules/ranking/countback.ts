/**
 * Count-back: how two entrants with the same score are told apart.
 *
 * Lower is better. Two equal scores are decided on the course played last
 * (the one that is not the sex's start course): first its total, then its
 * gates one at a time from the highest number down to gate 1; if all of
 * those are equal, the start course's gates the same way, from the highest
 * number down. The first gate at which the two differ decides, and the tie
 * note under the name says which ("ตัดสินที่คอร์ส B เกท 12"); two cards equal
 * at every gate stay tied ("เสมอทุกเกท").
 *
 * A card becomes one count-back vector of 1 + 2n numbers for n gates a
 * course: [later course total, later gate n … 1, start gate n … 1]. A gate
 * not yet scored counts as +infinity, and so does the total it spoils, so a
 * card still being scored never wins on that gate. Comparing two cards is
 * comparing their vectors position by position, and every comparison of two
 * vectors goes through `firstDifference`. A position's name for the tie notes
 * comes from `countbackLabel`: change the two together.
 *
 * The rankings order by this rule through a faster engine (./engine.ts); the
 * seeded test in engine.test.ts checks that they agree with `rankRows`, which
 * compares rows plainly with the functions here.
 */
import { rules } from '../constants';
import type { Course, GateScore } from '../types';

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

// ---- The vector ----

/** A count-back vector: compared position by position, lower wins. */
export type CountbackVector = readonly number[];

/**
 * The count-back vector of a card's gates: the later course's total, then its
 * gates from the highest number down, then the start course's gates the same
 * way. A missing gate counts as +infinity (and so does the total it spoils).
 */
export function countbackVector(gates: readonly GateScore[], start: Course = 'A'): number[] {
  return countbackVectorFor(rules.gates, gates, start);
}

/** The count-back vector under `gateCount` gates a course. */
export function countbackVectorFor(
  gateCount: number,
  gates: readonly GateScore[],
  start: Course,
): number[] {
  return countbackVectorInto(
    gateCount,
    gates,
    start,
    new Array<number>(1 + 2 * Math.max(0, gateCount)),
  );
}

/**
 * Writes the count-back vector under `gateCount` gates a course into the
 * first 1 + 2n places of `vector` and gives it back: a mean of many cards'
 * vectors then needs no array per card.
 */
export function countbackVectorInto<V extends { [position: number]: number }>(
  gateCount: number,
  gates: readonly GateScore[],
  start: Course,
  vector: V,
): V {
  const n = Math.max(0, gateCount);
  const [later, first] = laterCourseFirst(start);
  // Position 1 + (n − g) holds the later course's gate g, 1 + n + (n − g) the
  // start course's. A gate still at +infinity has not been seen yet, so only
  // its first entry is taken (strokes are always finite).
  for (let p = 0; p <= 2 * n; p++) vector[p] = Infinity;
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

// ---- Comparing two vectors ----

export interface CountbackComparison {
  /** Negative when a wins, positive when b wins, 0 when equal everywhere. */
  order: number;
  /** The position that decided, or null when the two are equal. */
  position: number | null;
}

/** Two vectors equal at every position. */
export const EQUAL: CountbackComparison = { order: 0, position: null };

/** A vector's value at a position; a missing position counts as +infinity. */
function valueAt(vector: CountbackVector, position: number): number {
  return position < vector.length ? vector[position]! : Infinity;
}

/**
 * The first position at which two count-back vectors differ (a missing
 * position counts as +infinity), or -1 when they are equal everywhere: the
 * one loop every comparison of two vectors goes through.
 */
export function firstDifference(a: CountbackVector, b: CountbackVector): number {
  const length = Math.max(a.length, b.length);
  for (let p = 0; p < length; p++) {
    const x = p < a.length ? a[p]! : Infinity;
    const y = p < b.length ? b[p]! : Infinity;
    if (x !== y) return p;
  }
  return -1;
}

/** Which of two vectors wins at a position where they differ: -1 for a, 1 for b. */
function winnerAt(a: CountbackVector, b: CountbackVector, position: number): number {
  return valueAt(a, position) < valueAt(b, position) ? -1 : 1;
}

/** Compares two count-back vectors; a missing position counts as +infinity. */
export function compareCountback(a: CountbackVector, b: CountbackVector): CountbackComparison {
  const p = firstDifference(a, b);
  return p < 0 ? EQUAL : { order: winnerAt(a, b, p), position: p };
}

/** Which of two count-back vectors wins (negative: a), without saying where. */
export function countbackOrder(a: CountbackVector, b: CountbackVector): number {
  const p = firstDifference(a, b);
  return p < 0 ? 0 : winnerAt(a, b, p);
}

// ---- Names of the positions, and the tie notes ----

/** The name of one position of a count-back vector, for the tie notes. */
export function countbackLabel(start: Course, position: number): string {
  return countbackLabelFor(rules.gates, start, position);
}

/** The name of one position under `gateCount` gates a course. */
export function countbackLabelFor(gateCount: number, start: Course, position: number): string {
  const n = Math.max(0, gateCount);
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

/** The tie note of rows equal at every position. */
export const ALL_GATES_EQUAL = 'เสมอทุกเกท';

/**
 * The tie notes of each start course by deciding position, built once for
 * the gate count they were built under: a recompute notes many ties, and
 * building or looking up a text key for each would cost more than the sort.
 */
let notesGates = -1;
let notesAfterA: string[] = [];
let notesAfterB: string[] = [];

/** "ตัดสินที่…" for the position that decided a tie, under `gateCount` gates a course. */
export function decidedAtNote(gateCount: number, start: Course, position: number): string {
  if (notesGates !== gateCount) {
    notesGates = gateCount;
    notesAfterA = [];
    notesAfterB = [];
  }
  // Any start other than "A" counts as "B", as in laterCourseFirst.
  const notes = start === 'A' ? notesAfterA : notesAfterB;
  return (notes[position] ??= `ตัดสินที่${countbackLabelFor(gateCount, start, position)}`);
}
