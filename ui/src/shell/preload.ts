/**
 * What the window reads while it has nothing else to do after the start, so
 * that the first opening of a screen waits neither for its script nor for
 * the lists it shares with the others.
 */
import { useEffect } from 'react';
import { tournamentStore, type ListName } from '../store';
import type { LazyScreen } from './lazyScreen';

/** The current tournament's lists that the results screens read (the home page holds the first three). */
export const SHARED_LISTS: readonly ListName[] = [
  'athletes',
  'matchDates',
  'cards',
  'teams',
  'practiceRounds',
];

/** How long a busy window may put the reading off. */
const IDLE_TIMEOUT_MS = 2000;

/** Runs `job` once the window is idle; the answer cancels it if it has not run yet. */
export function whenIdle(job: () => void): () => void {
  if (typeof window.requestIdleCallback === 'function') {
    const handle = window.requestIdleCallback(job, { timeout: IDLE_TIMEOUT_MS });
    return () => window.cancelIdleCallback(handle);
  }
  const handle = window.setTimeout(job, 200);
  return () => window.clearTimeout(handle);
}

/** Reads the screens' scripts one per idle moment, in the order given. */
export function preloadScreens(screens: readonly LazyScreen[]): () => void {
  let cancel = () => {};
  let stopped = false;
  const next = (i: number) => {
    if (stopped || i >= screens.length) return;
    cancel = whenIdle(() => {
      // A script that cannot be read now is read again when its screen opens.
      void screens[i]!.preload()
        .catch(() => {})
        .then(() => next(i + 1));
    });
  };
  next(0);
  return () => {
    stopped = true;
    cancel();
  };
}

/** The screens' scripts, and the current tournament's shared lists, read when idle. */
export function useIdlePreload(screens: readonly LazyScreen[], tournamentId: string | null) {
  useEffect(() => preloadScreens(screens), [screens]);
  useEffect(() => {
    if (tournamentId === null) return;
    // A failure is in the store's state; the screen that needs the list asks again.
    return whenIdle(
      () =>
        void tournamentStore(tournamentId)
          .load(SHARED_LISTS)
          .catch(() => {}),
    );
  }, [tournamentId]);
}
