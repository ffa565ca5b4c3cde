import { useEffect } from 'react';
import { listenAppEvent, live, onCommandDone } from '../platform';
import { browserStorage, isText, readPersisted } from '../rules';
import {
  keyOf,
  SETTING,
  storedDisplaySettings,
  tournamentPrefix,
} from '../display/rankingSettings';
import { DISPLAY_LISTS, displayDataOf } from '../display/displayData';
import { DISPLAY_EVENT } from '../display/strings';
import { useTournaments } from '../shell/TournamentContext';
import { mayWrite, tournamentStore } from '../store';
import { publishRounds } from './publishRounds';
import { liveSnapshot } from './snapshot';
import { AFTER_CHANGE_MS, LIVE_ROUND_MS, SOURCE_KEY } from './strings';
import { useLiveStatus } from './useLiveStatus';

/** This window's name as a publisher; a reload of the same window keeps it. */
function sourceId(): string {
  const fresh = () => Math.random().toString(36).slice(2) + Date.now().toString(36);
  try {
    const stored = sessionStorage.getItem(SOURCE_KEY);
    if (stored) return stored;
    const id = fresh();
    sessionStorage.setItem(SOURCE_KEY, id);
    return id;
  } catch {
    return fresh();
  }
}

/**
 * While the live page is on, this window makes the phones' copy of the
 * ranking every round, as the display windows do, and at once after a
 * change typed in it (a score, an athlete, a sponsor, a display setting);
 * the copy goes out when it changed, or to say the window is still there
 * (./publishRounds.ts).
 * It runs behind every screen of the main window, so the phones keep
 * following while the organiser types scores elsewhere.
 */
export function LivePublisher() {
  const { current } = useTournaments();
  const { on } = useLiveStatus();
  const tournamentId = current?.id ?? null;

  useEffect(() => {
    if (!on) return;
    const source = sourceId();
    const lists = tournamentId === null ? null : tournamentStore(tournamentId);
    let stopped = false;

    const rounds = publishRounds({
      make: async () => {
        const data = lists === null ? null : displayDataOf(await lists.load(DISPLAY_LISTS));
        const store = browserStorage();
        return liveSnapshot({
          tournamentId,
          data,
          storedDate:
            tournamentId === null
              ? ''
              : readPersisted(
                  store,
                  keyOf(tournamentPrefix(tournamentId), SETTING.date),
                  '',
                  isText,
                ),
          settingsOf: (type) =>
            tournamentId === null
              ? { on: false, divisions: [] }
              : storedDisplaySettings(store, tournamentId, type),
        });
      },
      publish: (snapshot) => live.publish(source, snapshot),
      now: () => Date.now(),
    });
    const round = () => {
      if (!stopped) void rounds.round();
    };

    let soon: ReturnType<typeof setTimeout> | undefined;
    const roundSoon = () => {
      clearTimeout(soon);
      soon = setTimeout(round, AFTER_CHANGE_MS);
    };

    round();
    const timer = setInterval(round, LIVE_ROUND_MS);
    const stopCommands = onCommandDone((command) => {
      if (mayWrite(command)) roundSoon();
    });
    // A change the store took in (from this window or another) goes out at once.
    let shown = lists?.pick(DISPLAY_LISTS) ?? null;
    const stopStore = lists?.subscribe(() => {
      const now = lists.pick(DISPLAY_LISTS);
      if (now !== null && DISPLAY_LISTS.some((name) => now[name] !== shown?.[name])) roundSoon();
      shown = now;
    });
    // The ranking screen tells the display windows of a new day or division this way.
    const stopEvents = listenAppEvent(DISPLAY_EVENT, roundSoon);
    return () => {
      stopped = true;
      rounds.stop();
      clearInterval(timer);
      clearTimeout(soon);
      stopCommands();
      stopStore?.();
      stopEvents();
    };
  }, [on, tournamentId]);

  return null;
}
