/**
 * What the phone page shows for the answers it has had: the notice, the
 * update stamp, the board of the chosen tab, rows matching a search. Pure
 * functions; main.ts only draws them. Imports nothing but types and the live
 * and display texts, so the page stays a few kilobytes.
 */
import { thruNote } from '../../display/strings';
import type { LiveBoard, LiveRow, LiveSide, LiveSnapshot } from '../snapshot';
import { STALE_AFTER_S, TEXT } from '../strings';

/** One answer of the live port, as read. */
export type Answer =
  { kind: 'live'; snapshot: LiveSnapshot; age: number } | { kind: 'waiting' } | { kind: 'failed' };

/** What the page has learnt so far. */
export interface PhoneState {
  /** The last ranking received, kept through failed polls. */
  snapshot: LiveSnapshot | null;
  /** When that ranking was made, in the phone's clock (ms). */
  madeAt: number | null;
  /** Whether the last poll failed (the port closed, the phone off the Wi-Fi). */
  failed: boolean;
  /** Whether the port answers but nothing has been published. */
  waiting: boolean;
  /** Whether any poll has finished. */
  started: boolean;
}

export const INITIAL: PhoneState = {
  snapshot: null,
  madeAt: null,
  failed: false,
  waiting: false,
  started: false,
};

/** Reads the body of the data path; anything unexpected counts as a failed poll. */
export function readAnswer(body: unknown): Answer {
  if (typeof body !== 'object' || body === null) return { kind: 'failed' };
  const b = body as { state?: unknown; age?: unknown; snapshot?: unknown };
  if (b.state === 'waiting') return { kind: 'waiting' };
  if (b.state !== 'live' || typeof b.snapshot !== 'object' || b.snapshot === null)
    return { kind: 'failed' };
  const s = b.snapshot as Partial<LiveSnapshot>;
  if (typeof s.tournament !== 'string' || !Array.isArray(s.boards)) return { kind: 'failed' };
  const snapshot: LiveSnapshot = {
    tournament: s.tournament,
    message: typeof s.message === 'string' ? s.message : null,
    boards: s.boards,
    sponsors: Array.isArray(s.sponsors) ? s.sponsors : [],
  };
  const age = typeof b.age === 'number' && Number.isFinite(b.age) && b.age >= 0 ? b.age : 0;
  return { kind: 'live', snapshot, age };
}

export function nextState(state: PhoneState, answer: Answer, now: number): PhoneState {
  switch (answer.kind) {
    case 'live':
      return {
        snapshot: answer.snapshot,
        madeAt: now - answer.age * 1000,
        failed: false,
        waiting: false,
        started: true,
      };
    case 'waiting':
      // Switched off and on again: what was shown before is no longer current.
      return { snapshot: null, madeAt: null, failed: false, waiting: true, started: true };
    case 'failed':
      return { ...state, failed: true, started: true };
  }
}

const timeFormat = new Intl.DateTimeFormat('th-TH', {
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
});

export function clock(ms: number): string {
  return timeFormat.format(new Date(ms));
}

/** The notice over the ranking, or null when all is well. */
export function noticeOf(state: PhoneState, now: number): string | null {
  if (!state.started) return TEXT.loading;
  if (state.failed) return TEXT.unreachable;
  if (state.waiting || state.snapshot === null) return TEXT.waiting;
  if (state.snapshot.message !== null) return state.snapshot.message;
  if (state.madeAt !== null && now - state.madeAt > STALE_AFTER_S * 1000)
    return TEXT.staleSince(clock(state.madeAt));
  return null;
}

/**
 * The stamp in its three parts, "อัปเดต ", the time the ranking was last
 * confirmed by the organiser's machine, and " · อัปเดตเองทุก 5 วินาที"; null
 * before the first ranking. The time is drawn large: it is what a spectator
 * reads to trust the figures.
 */
export function stampParts(state: PhoneState): [string, string, string] | null {
  return state.madeAt === null ? null : [TEXT.updatedPrefix, clock(state.madeAt), TEXT.everyFive];
}

/** "อัปเดต 10:22:05 · อัปเดตเองทุก 5 วินาที", or nothing before the first ranking. */
export function stampOf(state: PhoneState): string {
  return stampParts(state)?.join('') ?? '';
}

/** The board of the chosen tab: the asked type when it is still published, else the first. */
export function chosenBoard(snapshot: LiveSnapshot | null, type: string): LiveBoard | null {
  if (!snapshot || snapshot.boards.length === 0) return null;
  return snapshot.boards.find((b) => b.type === type) ?? snapshot.boards[0]!;
}

function folded(text: string): string {
  return text.normalize('NFC').toLocaleLowerCase('th').replace(/\s+/g, ' ').trim();
}

/** Rows whose name, province or note holds the query; all rows for an empty query. */
export function matchingRows(rows: readonly LiveRow[], query: string): LiveRow[] {
  const q = folded(query);
  if (q === '') return [...rows];
  return rows.filter((r) =>
    [r.name, r.province ?? '', r.note ?? ''].some((field) => folded(field).includes(q)),
  );
}

/** The big number at the right of a row, or null when the side has none. */
export function mainValue(side: LiveSide, row: LiveRow): string | null {
  const v = side.emphasised >= 0 ? row.values[side.emphasised] : undefined;
  return v === undefined ? null : String(v);
}

/** The other columns, each as "column value", for the small line under the name. */
export function otherValues(side: LiveSide, row: LiveRow): string[] {
  return row.values.flatMap((v, i) =>
    i === side.emphasised || String(v) === '' ? [] : [`${side.columns[i] ?? ''} ${v}`.trim()],
  );
}

/** The line under a name: province, other columns, badge and note, those present. */
export function detailLine(side: LiveSide, row: LiveRow): string {
  return [row.province ?? '', ...otherValues(side, row)].filter((p) => p !== '').join(' · ');
}

/**
 * The small line after the details: the badge, the note (such as "รอคอร์ส B")
 * and, while gates are missing, "เล่นแล้ว 18/24", those present, in order.
 */
export function subParts(row: LiveRow): { kind: 'badge' | 'note' | 'thru'; text: string }[] {
  const parts: { kind: 'badge' | 'note' | 'thru'; text: string }[] = [];
  if (row.badge !== null) parts.push({ kind: 'badge', text: row.badge });
  if (row.note !== null) parts.push({ kind: 'note', text: row.note });
  // An older publisher's row has no count: it says nothing of it.
  const thru = thruNote(row.thru);
  if (thru !== null) parts.push({ kind: 'thru', text: thru });
  return parts;
}

export function medalOf(place: number | null): 'gold' | 'silver' | 'bronze' | 'plain' {
  return place === 1 ? 'gold' : place === 2 ? 'silver' : place === 3 ? 'bronze' : 'plain';
}
