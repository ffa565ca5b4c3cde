/**
 * What the window reads while it has nothing else to do after the start, so
 * that the first opening of a screen waits neither for its script nor for
 * the lists it shares with the others.
 */
import { useEffect, useRef } from 'react';
import type { Tournament } from '../rules';
import { tournamentStore, type ListName, type Lists } from '../store';
import type { LazyScreen } from './lazyScreen';

/** The current tournament's lists that the results screens read (the home page holds the first three). */
export const SHARED_LISTS = [
  'athletes',
  'matchDates',
  'cards',
  'teams',
  'practiceRounds',
] as const satisfies readonly ListName[];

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

/**
 * The screens' scripts, and the current tournament's shared lists, read when
 * idle; then, in a later idle moment, the ranking the ranking screen would
 * open on worked out, so that its first opening only draws it.
 */
export function useIdlePreload(
  screens: readonly LazyScreen[],
  tournamentId: string | null,
  current: Tournament | null,
) {
  const latest = useRef(current);
  latest.current = current;
  useEffect(() => preloadScreens(screens), [screens]);
  useEffect(() => {
    if (tournamentId === null) return;
    let cancel = () => {};
    let stopped = false;
    const warm = (lists: Pick<Lists, (typeof SHARED_LISTS)[number]>) => {
      cancel = whenIdle(() => {
        const tournament = latest.current;
        if (stopped || tournament?.id !== tournamentId) return;
        // Only time is at stake: the screen works out what is not kept.
        import('../screens/ranking/warmRankings')
          .then(({ warmRankings }) => {
            if (!stopped) warmRankings(tournament, lists);
          })
          .catch(() => {});
      });
    };
    // A failure is in the store's state; the screen that needs the list asks again.
    cancel = whenIdle(
      () =>
        void tournamentStore(tournamentId)
          .load(SHARED_LISTS)
          .then((lists) => {
            if (!stopped) warm(lists);
          })
          .catch(() => {}),
    );
    return () => {
      stopped = true;
      cancel();
    };
  }, [tournamentId]);
}
