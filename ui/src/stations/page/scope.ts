/**
 * The station's scope as its read answer gives it: the groups in play order,
 * their players, and the cards of the day. Read defensively: the answer is
 * signed, but a page of an older or newer program may meet fields it does not
 * know or miss some it does, and a bad field must not stop the page.
 */
import type { Course } from '../../rules/types';

export interface ScopeGroup {
  id: string;
  groupNumber: number;
  name: string | null;
  startCourse: Course;
  startGate: number;
  matchType: string;
}

export interface ScopePlayer {
  id: string;
  name: string;
  /** The group the player is in; null for a station of athletes. */
  groupId: string | null;
  position: number | null;
}

export interface ScopeGate {
  course: Course;
  gateNumber: number;
  strokes: number;
}

export interface ScopeCard {
  athleteId: string;
  event: string;
  teamId: string | null;
  gates: ScopeGate[];
}

export interface Scope {
  stationId: string;
  stationName: string | null;
  matchDate: string;
  /** The one course the station enters, or null for both. */
  course: Course | null;
  /** Gates a course, when the answer says; else the built-in rule applies. */
  gates: number | null;
  groups: ScopeGroup[];
  players: ScopePlayer[];
  cards: ScopeCard[];
}

const text = (v: unknown): string | null => (typeof v === 'string' ? v : null);
const whole = (v: unknown): number | null =>
  typeof v === 'number' && Number.isSafeInteger(v) ? v : null;
const courseOf = (v: unknown): Course | null => (v === 'A' || v === 'B' ? v : null);
const list = (v: unknown): unknown[] => (Array.isArray(v) ? (v as unknown[]) : []);
const record = (v: unknown): Record<string, unknown> =>
  typeof v === 'object' && v !== null ? (v as Record<string, unknown>) : {};

function groupOf(v: unknown): ScopeGroup | null {
  const g = record(v);
  const id = text(g.id);
  if (id === null) return null;
  const startGate = whole(g.startGate);
  return {
    id,
    groupNumber: whole(g.groupNumber) ?? 0,
    name: text(g.name),
    startCourse: courseOf(g.startCourse) ?? 'A',
    startGate: startGate !== null && startGate >= 1 ? startGate : 1,
    matchType: text(g.matchType) ?? '',
  };
}

function playerOf(v: unknown): ScopePlayer | null {
  const p = record(v);
  const id = text(p.id);
  if (id === null) return null;
  return { id, name: text(p.name) ?? '', groupId: text(p.groupId), position: whole(p.position) };
}

function cardOf(v: unknown): ScopeCard | null {
  const c = record(v);
  const athleteId = text(c.athleteId);
  if (athleteId === null) return null;
  const gates: ScopeGate[] = [];
  for (const item of list(c.gates)) {
    const g = record(item);
    const course = courseOf(g.course);
    const gateNumber = whole(g.gateNumber);
    const strokes = whole(g.strokes);
    if (course !== null && gateNumber !== null && strokes !== null)
      gates.push({ course, gateNumber, strokes });
  }
  return { athleteId, event: text(c.event) ?? '', teamId: text(c.teamId), gates };
}

/** The scope in a read answer's body, or null when the body is not one. */
export function readScope(body: Record<string, unknown>): Scope | null {
  if (body.ok !== true) return null;
  const station = record(body.station);
  const stationId = text(station.id);
  const matchDate = text(station.matchDate);
  if (stationId === null || matchDate === null) return null;
  const gates = whole(body.gates);
  const nonNull = <T>(items: (T | null)[]): T[] => items.filter((x): x is T => x !== null);
  return {
    stationId,
    stationName: text(station.name),
    matchDate,
    course: courseOf(station.course),
    gates: gates !== null && gates >= 1 && gates <= 99 ? gates : null,
    groups: nonNull(list(body.groups).map(groupOf)),
    players: nonNull(list(body.athletes).map(playerOf)),
    cards: nonNull(list(body.cards).map(cardOf)),
  };
}

/** A scope as a read answer's body, for keeping on the device and reading back with readScope. */
export function scopeBodyOf(scope: Scope): Record<string, unknown> {
  return {
    ok: true,
    station: {
      id: scope.stationId,
      name: scope.stationName,
      matchDate: scope.matchDate,
      course: scope.course,
    },
    gates: scope.gates,
    groups: scope.groups,
    athletes: scope.players,
    cards: scope.cards,
  };
}
