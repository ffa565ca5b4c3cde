/**
 * The window's tournament stores: one per open tournament, shared by every
 * screen and window view, checked against the file's revision after each of
 * this window's own writes and every CHECK_MS for those of other windows.
 */
import { useEffect, useMemo, useRef, useSyncExternalStore } from 'react';
import { invoke, onCommandDone, type SendCommand } from '../platform';
import { TournamentStore, type ListName, type Lists, type StoreState } from './tournamentStore';

export { TournamentStore, applyCardChanges, type ListName, type Lists } from './tournamentStore';

/** How often a window looks whether another window or tab changed the tournament. */
export const CHECK_MS = 5000;

/** Stores kept beside the ones in use, so that switching back and forth reads nothing again. */
const KEPT = 2;

/** Commands that only read: they never move a revision. */
const READS_ONLY = /^(get_|list_|read_|check_|export_|initialize_database$|backup_database$)/;

/** Whether a command may have written a tournament file. */
export function mayWrite(command: string): boolean {
  return !READS_ONLY.test(command);
}

const send: SendCommand = (command, args) => invoke(command, args);

interface Kept {
  store: TournamentStore;
  timer: ReturnType<typeof setInterval>;
  usedAt: number;
}

const stores = new Map<string, Kept>();
let uses = 0;
let stopListening: (() => void) | null = null;

function checkAll() {
  for (const { store } of stores.values()) {
    store.refresh().catch(() => {});
  }
}

function forgetUnused() {
  const idle = [...stores.entries()]
    .filter(([, kept]) => kept.store.listenerCount === 0)
    .sort((a, b) => a[1].usedAt - b[1].usedAt);
  while (stores.size > KEPT && idle.length > 0) {
    const [id, kept] = idle.shift()!;
    clearInterval(kept.timer);
    stores.delete(id);
  }
}

/** The store of one tournament, made on first use. */
export function tournamentStore(tournamentId: string): TournamentStore {
  const known = stores.get(tournamentId);
  if (known) {
    known.usedAt = ++uses;
    return known.store;
  }
  stopListening ??= onCommandDone((command) => {
    if (mayWrite(command)) checkAll();
  });
  const store = new TournamentStore(tournamentId, send);
  // A failed first load is tried again on the same tick.
  const timer = setInterval(() => void store.refresh().catch(() => {}), CHECK_MS);
  stores.set(tournamentId, { store, timer, usedAt: ++uses });
  forgetUnused();
  return store;
}

const NO_STATE: StoreState | null = null;
const noSubscribe = () => () => {};
const noState = () => NO_STATE;

/**
 * The named lists of a tournament, loaded on first use and current after:
 * null until all are held (or without a tournament). The answer is the same
 * object while none of the named lists changed.
 */
export function useTournamentLists<K extends ListName>(
  tournamentId: string | null,
  names: readonly K[],
): { lists: Pick<Lists, K> | null; error: string | null; checkedAt: Date | null } {
  const store = useMemo(
    () => (tournamentId === null ? null : tournamentStore(tournamentId)),
    [tournamentId],
  );
  const state = useSyncExternalStore(
    store ? store.subscribe : noSubscribe,
    store ? store.getState : noState,
  );
  const key = names.join(',');
  useEffect(() => {
    // A failure is in the store's state, shown by whoever reads it.
    store?.load(key.split(',') as K[]).catch(() => {});
  }, [store, key]);

  const last = useRef<Pick<Lists, K> | null>(null);
  const picked = store === null || state === null ? null : store.pick(names);
  if (picked === null) {
    last.current = null;
  } else if (
    last.current === null ||
    names.some((name) => last.current![name] !== picked[name]) ||
    Object.keys(last.current).join(',') !== key
  ) {
    last.current = picked;
  }
  return {
    lists: last.current,
    error: state?.error ?? null,
    checkedAt: state?.checkedAt ?? null,
  };
}
