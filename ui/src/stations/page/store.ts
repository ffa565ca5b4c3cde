/**
 * What the station keeps on the device: its pairing, the last sequence number
 * it used, its queue of entries, the last scope it read (so a reload on a
 * dead network still shows the card) and where the official was. Anything
 * unreadable in storage counts as absent; a full or blocked storage is
 * reported, never thrown at the page.
 */
import { readPairing, type Pairing } from './envelope';
import { readQueue, type Entry } from './queue';

/** The part of window.localStorage the page uses. */
export type KeyValueStore = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

export const PAIRING_KEY = 'kestrune-station';
const SEQUENCE_KEY = 'kestrune-station-sequence';
const queueKey = (station: string) => `kestrune-station-queue:${station}`;
const scopeKey = (station: string) => `kestrune-station-scope:${station}`;
const placeKey = (station: string) => `kestrune-station-place:${station}`;

function read(store: KeyValueStore, key: string): unknown {
  try {
    const text = store.getItem(key);
    return text === null ? null : (JSON.parse(text) as unknown);
  } catch {
    return null;
  }
}

/** Writes a value; false when the device refused it (storage full or turned off). */
function write(store: KeyValueStore, key: string, value: unknown): boolean {
  try {
    store.setItem(key, JSON.stringify(value));
    return true;
  } catch {
    return false;
  }
}

export function loadPairing(store: KeyValueStore): Pairing | null {
  return readPairing(read(store, PAIRING_KEY));
}

export function savePairing(store: KeyValueStore, pairing: Pairing): boolean {
  return write(store, PAIRING_KEY, pairing);
}

export function loadSequence(store: KeyValueStore): number {
  const v = read(store, SEQUENCE_KEY);
  return typeof v === 'number' && Number.isSafeInteger(v) && v > 0 ? v : 0;
}

export function saveSequence(store: KeyValueStore, sequence: number): boolean {
  return write(store, SEQUENCE_KEY, sequence);
}

export function loadQueue(store: KeyValueStore, station: string): Entry[] {
  return readQueue(read(store, queueKey(station)));
}

export function saveQueue(store: KeyValueStore, station: string, queue: readonly Entry[]): boolean {
  return write(store, queueKey(station), queue);
}

/** The body text of the last read answer that was trusted. */
export function loadScopeBody(
  store: KeyValueStore,
  station: string,
): Record<string, unknown> | null {
  const v = read(store, scopeKey(station));
  return typeof v === 'object' && v !== null && !Array.isArray(v)
    ? (v as Record<string, unknown>)
    : null;
}

export function saveScopeBody(
  store: KeyValueStore,
  station: string,
  body: Record<string, unknown>,
): boolean {
  return write(store, scopeKey(station), body);
}

export interface Place {
  groupId: string | null;
  spot: number;
  player: number;
}

export function loadPlace(store: KeyValueStore, station: string): Place | null {
  const v = read(store, placeKey(station)) as Partial<Place> | null;
  if (typeof v !== 'object' || v === null) return null;
  const whole = (n: unknown) =>
    typeof n === 'number' && Number.isSafeInteger(n) && n >= 0 ? n : 0;
  return {
    groupId: typeof v.groupId === 'string' ? v.groupId : null,
    spot: whole(v.spot),
    player: whole(v.player),
  };
}

export function savePlace(store: KeyValueStore, station: string, place: Place): boolean {
  return write(store, placeKey(station), place);
}
