/**
 * One group's card on the station: the order its gates are played in, which
 * card a player's strokes go to, what each gate shows (the stored value, or
 * the entry still waiting to be sent), and the course sums.
 */
import { builtInConfig } from '../../rules/constants';
import { eventKeyOf, scoringKindOf } from '../../rules/helpers';
import type { Course } from '../../rules/types';
import type { Scope, ScopeCard, ScopeGroup, ScopePlayer } from './scope';

/** One gate of the round. */
export interface Spot {
  course: Course;
  gateNumber: number;
}

export const otherCourse = (course: Course): Course => (course === 'A' ? 'B' : 'A');

/** Gates a course: what the station was told, else the built-in rule. */
export function gatesOf(scope: Pick<Scope, 'gates'>): number {
  return scope.gates ?? builtInConfig().gates;
}

/**
 * The gates in the order a group plays them: its start course from its start
 * gate round to the gate before it, then the other course the same way from
 * the same gate number, so groups that set off together stay apart on the
 * second course too. A station of one course plays that course alone.
 */
export function playOrder(
  startCourse: Course,
  startGate: number,
  gates: number,
  onlyCourse: Course | null = null,
): Spot[] {
  const n = Math.max(0, Math.floor(gates));
  const first = startGate >= 1 && startGate <= n ? Math.floor(startGate) : 1;
  const courses: Course[] = onlyCourse ? [onlyCourse] : [startCourse, otherCourse(startCourse)];
  const spots: Spot[] = [];
  for (const course of courses)
    for (let i = 0; i < n; i++) spots.push({ course, gateNumber: ((first - 1 + i) % n) + 1 });
  return spots;
}

/** Where the official is: which gate of the order, and which player of the group. */
export interface Position {
  spot: number;
  player: number;
}

/**
 * The place after an entry: the next player on the same gate, and after the
 * group's last player the first one on the next gate, as a scorer walking
 * with the group writes the gate down. The last gate of the round stays.
 */
export function advance(at: Position, players: number, spots: number): Position {
  if (players <= 0 || spots <= 0) return { spot: 0, player: 0 };
  if (at.player + 1 < players) return { spot: at.spot, player: at.player + 1 };
  if (at.spot + 1 < spots) return { spot: at.spot + 1, player: 0 };
  return at;
}

/**
 * Where to pick a group up: the first gate of the order that some player has
 * not entered, at the first such player; the start when all is entered.
 */
export function firstOpen(
  order: readonly Spot[],
  shown: readonly ReadonlyMap<string, number>[],
): Position {
  for (let spot = 0; spot < order.length; spot++) {
    const at = order[spot]!;
    const player = shown.findIndex((gates) => !gates.has(spotKeyOf(at.course, at.gateNumber)));
    if (player >= 0) return { spot, player };
  }
  return { spot: 0, player: 0 };
}

/** The card a gate is stored on: the athlete's card of the group's event. */
export interface CardRef {
  athleteId: string;
  event: string;
  teamId: string | null;
}

export const cardKeyOf = (card: CardRef): string =>
  `${card.athleteId}|${card.event}|${card.teamId ?? ''}`;

export const spotKeyOf = (course: Course, gateNumber: number): string => `${course}${gateNumber}`;

/**
 * The card a player of a group enters on: an individual or team-member card
 * of the group's match type; a pair's shared card as it is already stored
 * (only the laptop knows which pair a player plays in), null before that.
 */
export function cardRefOf(
  scope: Scope,
  group: ScopeGroup | null,
  player: ScopePlayer,
): CardRef | null {
  const type = group?.matchType ?? '';
  if (group !== null && scoringKindOf(type).kind === 'pair') {
    const shared = scope.cards.find(
      (c) => c.event === type && c.teamId !== null && c.athleteId === player.id,
    );
    return shared ? { athleteId: player.id, event: type, teamId: shared.teamId } : null;
  }
  return { athleteId: player.id, event: group ? eventKeyOf(type) : '', teamId: null };
}

/** A card's stored gates by "A5"-style key. */
export function storedGates(cards: readonly ScopeCard[], ref: CardRef): Map<string, number> {
  const key = cardKeyOf(ref);
  const out = new Map<string, number>();
  const card = cards.find((c) => cardKeyOf(c) === key);
  for (const g of card?.gates ?? []) out.set(spotKeyOf(g.course, g.gateNumber), g.strokes);
  return out;
}

/** What a pending entry says of a gate: strokes, or null for a gate being cleared. */
export interface PendingGate {
  course: Course;
  gateNumber: number;
  strokes: number | null;
}

/** The gates as the page shows them: stored values with the waiting entries over them. */
export function shownGates(
  stored: ReadonlyMap<string, number>,
  pending: readonly PendingGate[],
): Map<string, number> {
  const out = new Map(stored);
  for (const p of pending) {
    const key = spotKeyOf(p.course, p.gateNumber);
    if (p.strokes === null) out.delete(key);
    else out.set(key, p.strokes);
  }
  return out;
}

export interface CourseSum {
  course: Course;
  /** Strokes of the entered gates. */
  sum: number;
  entered: number;
  gates: number;
}

/** Each course's sum of entered gates, in play order (start course first). */
export function courseSums(
  shown: ReadonlyMap<string, number>,
  courses: readonly Course[],
  gates: number,
): CourseSum[] {
  return courses.map((course) => {
    let sum = 0;
    let entered = 0;
    for (let g = 1; g <= gates; g++) {
      const v = shown.get(spotKeyOf(course, g));
      if (v !== undefined) {
        sum += v;
        entered++;
      }
    }
    return { course, sum, entered, gates };
  });
}

/** The courses a group's card shows, start course first. */
export function coursesOf(startCourse: Course, onlyCourse: Course | null): Course[] {
  return onlyCourse ? [onlyCourse] : [startCourse, otherCourse(startCourse)];
}

/** The players of a group in their playing order. */
export function playersOf(scope: Scope, group: ScopeGroup | null): ScopePlayer[] {
  const players = group ? scope.players.filter((p) => p.groupId === group.id) : scope.players;
  return [...players].sort((a, b) => (a.position ?? 0) - (b.position ?? 0));
}

/** The cards with one gate as an answer says it is now stored. */
export function withStored(
  cards: readonly ScopeCard[],
  ref: CardRef,
  course: Course,
  gateNumber: number,
  strokes: number | null,
): ScopeCard[] {
  const key = cardKeyOf(ref);
  const others = (c: ScopeCard) =>
    c.gates.filter((g) => g.course !== course || g.gateNumber !== gateNumber);
  const add = strokes === null ? [] : [{ course, gateNumber, strokes }];
  if (!cards.some((c) => cardKeyOf(c) === key))
    return add.length === 0 ? [...cards] : [...cards, { ...ref, gates: add }];
  return cards.map((c) => (cardKeyOf(c) === key ? { ...c, gates: [...others(c), ...add] } : c));
}

/** Highest stroke count a gate takes. */
export const MAX_STROKES = 99;
