/**
 * What the rankings read of a card and show beside a name: whether its
 * courses are complete, the notes under the name, and the Thai order of
 * names that breaks the last ties.
 */
import { rules } from '../constants';
import type { Course, GateScore, MatchResult } from '../types';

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

/**
 * How many complete courses a card has (0, 1 or 2) under `gateCount` gates a
 * course: one pass over its gates.
 */
export function completeCount(card: { gates: readonly GateScore[] }, gateCount: number): number {
  let a = 0;
  let b = 0;
  for (const gate of card.gates) {
    if (gate.course === 'A') a++;
    else if (gate.course === 'B') b++;
  }
  return (a >= gateCount ? 1 : 0) + (b >= gateCount ? 1 : 0);
}

/** The courses ("A" then "B") of which the card has all gates (entries are counted). */
export function completeCourses(card: { gates: readonly GateScore[] }): Course[] {
  return COURSES.filter((course) => entriesOn(card, course) >= rules.gates);
}

export function isCardComplete(card: { gates: readonly GateScore[] }): boolean {
  return completeCount(card, rules.gates) === 2;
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

// ---- Gates played so far ----

/** How many gates an entrant has entered (`entered`) of the gates its cards hold (`of`). */
export interface Thru {
  entered: number;
  of: number;
}

/**
 * The gates entered on a card, each course counted up to `gateCount` (entries
 * are counted, as for completeness), so that a card reads `of` entered
 * exactly when both its courses are complete.
 */
export function gatesEntered(
  card: { gates: readonly GateScore[] },
  gateCount: number = rules.gates,
): number {
  let a = 0;
  let b = 0;
  for (const gate of card.gates) {
    if (gate.course === 'A') a++;
    else if (gate.course === 'B') b++;
  }
  return Math.min(a, gateCount) + Math.min(b, gateCount);
}

/**
 * The gates entered over the cards of one entrant: one card for an athlete or
 * a pair, one per member for a team (a member without a card yet counts as
 * none of its gates entered). Null when not one of the cards exists yet: the
 * entrant has not started (or is absent), which the views show as such.
 */
export function thruOf(
  cards: readonly ({ gates: readonly GateScore[] } | null | undefined)[],
  gateCount: number = rules.gates,
): Thru | null {
  let entered = 0;
  let found = false;
  for (const card of cards) {
    if (!card) continue;
    found = true;
    entered += gatesEntered(card, gateCount);
  }
  return found ? { entered, of: cards.length * 2 * gateCount } : null;
}

/** Whether some gates of the count are still to be entered. */
export function stillPlaying(thru: Thru | null): thru is Thru {
  return thru !== null && thru.entered < thru.of;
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
