/**
 * The entries a station has not had stored yet. Each is kept on the device
 * before anything is sent, goes out in the order it was made, and carries the
 * value the station last saw of the gate ("expected"), so that a value
 * changed meanwhile by another station or the laptop is never overwritten
 * silently: the answer is a conflict, and the official chooses.
 */
import type { Course } from '../../rules/types';
import { cardKeyOf, type CardRef } from './card';

export type EntryState =
  /** Waiting to be sent (or sent, its answer not yet read). */
  | { kind: 'waiting' }
  /** The gate holds another value than the one the station saw. */
  | { kind: 'conflict'; stored: number | null }
  /** Refused for good (outside the scope, revoked...): the official decides. */
  | { kind: 'refused'; error: string };

export interface Entry {
  /** Unique on this device, for the page's own bookkeeping. */
  id: string;
  card: CardRef;
  /** Shown with the entry when it needs the official. */
  name: string;
  course: Course;
  gateNumber: number;
  /** The new value; null clears the gate. */
  strokes: number | null;
  /** The value the station saw before its own entry. */
  expected: number | null;
  state: EntryState;
}

const sameGate = (a: Entry, b: Pick<Entry, 'card' | 'course' | 'gateNumber'>) =>
  cardKeyOf(a.card) === cardKeyOf(b.card) && a.course === b.course && a.gateNumber === b.gateNumber;

/**
 * The queue with a new entry. A gate already waiting takes the new value in
 * its place in the line, keeping what the station saw before either entry;
 * a new entry of the value already stored leaves nothing to send.
 */
export function enqueue(queue: readonly Entry[], entry: Entry): Entry[] {
  const at = queue.findIndex((e) => sameGate(e, entry));
  if (at < 0) return entry.strokes === entry.expected ? [...queue] : [...queue, entry];
  const old = queue[at]!;
  const state: EntryState = old.state.kind === 'conflict' ? old.state : { kind: 'waiting' };
  // Kept even when it puts back the value seen before: the first value may
  // already be on its way, and only an answer tells.
  const merged: Entry = { ...old, strokes: entry.strokes, name: entry.name, state };
  return queue.map((e, i) => (i === at ? merged : e));
}

/** The next entry to send: the oldest one waiting. */
export function nextToSend(queue: readonly Entry[]): Entry | null {
  return queue.find((e) => e.state.kind === 'waiting') ?? null;
}

/** The request body of an entry. */
export function bodyOf(entry: Entry): Record<string, unknown> {
  const body: Record<string, unknown> = {
    op: entry.strokes === null ? 'delete' : 'set',
    athleteId: entry.card.athleteId,
  };
  if (entry.card.event !== '') body.event = entry.card.event;
  if (entry.card.teamId !== null) body.teamId = entry.card.teamId;
  body.course = entry.course;
  body.gateNumber = entry.gateNumber;
  if (entry.strokes !== null) body.strokes = entry.strokes;
  body.expected = entry.expected;
  return body;
}

/** What the answer to one request says. */
export type Outcome =
  | { kind: 'stored'; stored: number | null }
  | { kind: 'conflict'; stored: number | null }
  /** Refused as a replay: the page's counter fell behind the station's. */
  | { kind: 'replay'; nextSequence: number }
  | { kind: 'refused'; error: string };

const valueOf = (v: unknown): number | null | undefined =>
  v === null ? null : typeof v === 'number' && Number.isSafeInteger(v) ? v : undefined;

/** Reads a checked (signed) answer body of a set or delete. */
export function outcomeOf(body: Record<string, unknown>, fallbackError: string): Outcome {
  if (body.ok === true) {
    const stored = valueOf(body.stored);
    if (stored === undefined) return { kind: 'refused', error: fallbackError };
    return body.conflict === true ? { kind: 'conflict', stored } : { kind: 'stored', stored };
  }
  const next = body.nextSequence;
  if (typeof next === 'number' && Number.isSafeInteger(next) && next > 0)
    return { kind: 'replay', nextSequence: next };
  return {
    kind: 'refused',
    error: typeof body.error === 'string' && body.error !== '' ? body.error : fallbackError,
  };
}

/** The queue after an entry's answer (a replay leaves it as it is: the entry is sent again). */
export function afterOutcome(queue: readonly Entry[], id: string, outcome: Outcome): Entry[] {
  switch (outcome.kind) {
    case 'stored':
      return queue.filter((e) => e.id !== id);
    case 'conflict':
      return queue.map((e) =>
        e.id === id ? { ...e, state: { kind: 'conflict', stored: outcome.stored } } : e,
      );
    case 'refused':
      return queue.map((e) =>
        e.id === id ? { ...e, state: { kind: 'refused', error: outcome.error } } : e,
      );
    case 'replay':
      return [...queue];
  }
}

/**
 * The queue after the answer to `sent`. The official may have typed the gate
 * again while the answer was on its way: the answer then settles only the
 * value that was sent, and the newer one stays to go next, over what is now
 * stored.
 */
export function settle(queue: readonly Entry[], sent: Entry, outcome: Outcome): Entry[] {
  const now = queue.find((e) => e.id === sent.id);
  if (outcome.kind === 'stored' && now !== undefined && now.strokes !== sent.strokes) {
    if (now.strokes === outcome.stored) return queue.filter((e) => e.id !== sent.id);
    return queue.map((e) =>
      e.id === sent.id ? { ...e, expected: outcome.stored, state: { kind: 'waiting' } } : e,
    );
  }
  return afterOutcome(queue, sent.id, outcome);
}

/**
 * The official's choice in a conflict: keep what is stored (the entry is
 * dropped), or keep the station's own value, sent again as a change of the
 * stored value, which the official has now seen.
 */
export function resolveConflict(
  queue: readonly Entry[],
  id: string,
  choice: 'stored' | 'own',
): Entry[] {
  const entry = queue.find((e) => e.id === id);
  if (entry?.state.kind !== 'conflict') return [...queue];
  if (choice === 'stored') return queue.filter((e) => e.id !== id);
  const stored = entry.state.stored;
  if (stored === entry.strokes) return queue.filter((e) => e.id !== id);
  return queue.map((e) =>
    e.id === id ? { ...e, expected: stored, state: { kind: 'waiting' } } : e,
  );
}

/** Drops an entry the official gives up (a refused one). */
export function discard(queue: readonly Entry[], id: string): Entry[] {
  return queue.filter((e) => e.id !== id);
}

/** The first entry that waits for the official's choice, if any. */
export function firstConflict(queue: readonly Entry[]): Entry | null {
  return queue.find((e) => e.state.kind === 'conflict') ?? null;
}

/** The pending gates of one card, for drawing it. */
export function pendingOf(queue: readonly Entry[], card: CardRef) {
  const key = cardKeyOf(card);
  return queue
    .filter((e) => cardKeyOf(e.card) === key)
    .map((e) => ({ course: e.course, gateNumber: e.gateNumber, strokes: e.strokes }));
}

/** Whether a gate of a card has an entry not yet stored. */
export function isPending(queue: readonly Entry[], card: CardRef, course: Course, gate: number) {
  return queue.some((e) => sameGate(e, { card, course, gateNumber: gate }));
}

/** Reads a queue back from storage, dropping anything that is not an entry. */
export function readQueue(stored: unknown): Entry[] {
  if (!Array.isArray(stored)) return [];
  const out: Entry[] = [];
  for (const item of stored as unknown[]) {
    if (typeof item !== 'object' || item === null) continue;
    const e = item as Partial<Entry>;
    const card = e.card as Partial<CardRef> | undefined;
    const value = (v: unknown) => valueOf(v);
    const strokes = value(e.strokes);
    const expected = value(e.expected);
    if (
      typeof e.id !== 'string' ||
      typeof card?.athleteId !== 'string' ||
      typeof card.event !== 'string' ||
      !(card.teamId === null || typeof card.teamId === 'string') ||
      (e.course !== 'A' && e.course !== 'B') ||
      typeof e.gateNumber !== 'number' ||
      !Number.isSafeInteger(e.gateNumber) ||
      strokes === undefined ||
      expected === undefined
    )
      continue;
    const s = e.state as Partial<{ kind: string; stored: unknown; error: unknown }> | undefined;
    let state: EntryState = { kind: 'waiting' };
    if (s?.kind === 'conflict' && value(s.stored) !== undefined)
      state = { kind: 'conflict', stored: value(s.stored) ?? null };
    else if (s?.kind === 'refused' && typeof s.error === 'string')
      state = { kind: 'refused', error: s.error };
    out.push({
      id: e.id,
      card: { athleteId: card.athleteId, event: card.event, teamId: card.teamId },
      name: typeof e.name === 'string' ? e.name : '',
      course: e.course,
      gateNumber: e.gateNumber,
      strokes,
      expected,
      state,
    });
  }
  return out;
}
