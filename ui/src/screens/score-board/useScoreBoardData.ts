/**
 * The score board's data: the entrants, teams, days and cards of the current
 * tournament, loaded together, and the saving of every cell typed in.
 */
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { commands, errorText } from '../../platform';
import { tournamentStore } from '../../store';
import { invokeUnread, makeInvokeUnread } from '../../platform/invoke';
import type { Athlete, Course, Team } from '../../rules';
import { BoardCells } from './boardCells';
import { CellSaver, type CellTarget } from './cellSaver';
import { SaveProgressStore } from './saveStatus';
import { buildScoreGrid, type BoardRow } from './scoreBoardModel';
import { stationMarks } from './stationsModel';

interface Loaded {
  tournamentId: string | null;
  /** Counts the loads, so what follows the store starts again after each. */
  loads: number;
  athletes: readonly Athlete[];
  teams: readonly Team[];
  dates: string[];
}

const BOARD_LISTS = ['athletes', 'cards', 'matchDates', 'teams'] as const;

const NOTHING_LOADED: Loaded = {
  tournamentId: null,
  loads: 0,
  athletes: [],
  teams: [],
  dates: [],
};

let loads = 1;

// Saves made while the page is going away must outlive it.
const invokeKeepalive = makeInvokeUnread((input, init) =>
  fetch(input, { ...init, keepalive: true }),
);

export function useScoreBoardData(tournamentId: string | null) {
  const [loaded, setLoaded] = useState<Loaded>(NOTHING_LOADED);
  // The cells' strokes and typed texts: each row listens to its own.
  const cells = useMemo(() => new BoardCells(), []);
  const [reloads, setReloads] = useState(0);

  const [error, setError] = useState<string | null>(null);
  const errorShown = useRef(error);
  errorShown.current = error;
  const progress = useMemo(() => new SaveProgressStore(), []);

  const unloading = useRef(false);
  const saver = useMemo(
    () =>
      new CellSaver(
        (command, args) => (unloading.current ? invokeKeepalive : invokeUnread)(command, args),
        {
          storedOf: (t) => cells.stored(t),
          onStored: (t, strokes) => cells.store(t, strokes),
          onSaved: () => {
            // Only a shown error is taken away: setting the same null again
            // can still draw the whole screen again after every saved cell.
            if (errorShown.current !== null) setError(null);
            progress.set({ savedAt: new Date() });
          },
          onError: setError,
          onInFlight: (inFlight) => progress.set({ inFlight }),
        },
      ),
    [progress, cells],
  );

  /** Saves every typed text that differs from what its cell holds or will hold. */
  const flushDrafts = useCallback(() => {
    for (const draft of cells.allDrafts()) {
      if (saver.wouldSend(draft.target, draft.text)) saver.save(draft.target, draft.text);
    }
  }, [saver, cells]);

  // A typed stroke is never dropped: leaving the screen or switching the
  // tournament saves what is still typed first.
  useEffect(() => {
    return () => {
      flushDrafts();
      cells.forgetDrafts();
    };
  }, [tournamentId, flushDrafts, cells]);

  // Closing the window too: the saves go out as requests that outlive the page.
  useEffect(() => {
    const onLeave = () => {
      unloading.current = true;
      flushDrafts();
      setTimeout(() => (unloading.current = false), 0);
    };
    window.addEventListener('pagehide', onLeave);
    window.addEventListener('beforeunload', onLeave);
    return () => {
      window.removeEventListener('pagehide', onLeave);
      window.removeEventListener('beforeunload', onLeave);
    };
  }, [flushDrafts]);

  // Load everything whenever the tournament changes (and after a day is deleted).
  useEffect(() => {
    if (tournamentId === null) {
      setLoaded(NOTHING_LOADED);
      cells.load(null, new Map());
      return;
    }
    let stale = false;
    const store = tournamentStore(tournamentId);
    // Saves still on their way land before the cards are read, and the store
    // has taken them in.
    void saver
      .idle()
      .then(() => store.loadCurrent(BOARD_LISTS))
      .then(
        ({ athletes, cards, matchDates: dates, teams }) => {
          if (stale) return;
          cells.load(tournamentId, buildScoreGrid(cards));
          setLoaded({ tournamentId, athletes, teams, dates: [...dates], loads: loads++ });
        },
        (e: unknown) => {
          if (!stale) setError(errorText(e));
        },
      );
    return () => {
      stale = true;
    };
  }, [tournamentId, reloads, saver, cells]);

  const data = loaded.tournamentId === tournamentId ? loaded : NOTHING_LOADED;
  useFollowStore(data.tournamentId, data.loads, cells);

  /** Adds a day; `onAdded` runs once the day is stored, beside the day list's change. */
  const addDay = async (newDate: string, onAdded: () => void) => {
    const tid = tournamentId;
    if (tid === null || newDate === '' || data.dates.includes(newDate)) return;
    try {
      await commands.create_match_date({ tournamentId: tid, matchDate: newDate });
      flushDrafts();
      setLoaded((l) =>
        l.tournamentId === tid ? { ...l, dates: [...l.dates, newDate].sort() } : l,
      );
      onAdded();
      setError(null);
    } catch (e) {
      setError(errorText(e));
    }
  };

  /** Deletes a day, saving what is typed first; `onDeleted` gets the days left. */
  const deleteDay = async (date: string, onDeleted: (left: string[]) => void) => {
    const tid = tournamentId;
    if (tid === null) return;
    flushDrafts();
    try {
      await commands.delete_match_date({ tournamentId: tid, matchDate: date });
      const left = data.dates.filter((d) => d !== date);
      setLoaded((l) => (l.tournamentId === tid ? { ...l, dates: left } : l));
      onDeleted(left);
      setReloads((n) => n + 1);
      setError(null);
    } catch (e) {
      setError(errorText(e));
    }
  };

  return { data, cells, progress, error, flushDrafts, saver, addDay, deleteDay };
}

/** Where the cells of the board are shown just now, for handlers that stay the same between renders. */
interface CellView {
  tournamentId: string | null;
  date: string | null;
  event: string;
}

/** The handlers every cell shares: typing keeps the text, leaving the cell saves it. */
export function useCellHandlers(cells: BoardCells, saver: CellSaver, shown: CellView) {
  // The latest view, for handlers that stay the same between renders.
  const view = useRef(shown);
  view.current = shown;

  const targetOf = useCallback((row: BoardRow, course: Course, gate: number): CellTarget | null => {
    const { tournamentId: t, date: d, event: e } = view.current;
    if (t === null || d === null) return null;
    return {
      tournamentId: t,
      matchDate: d,
      event: e,
      athleteId: row.athleteId,
      teamId: row.teamId,
      rowName: row.name,
      cardKey: row.cardKey,
      course,
      gate,
    };
  }, []);

  const onCellText = useCallback(
    (row: BoardRow, course: Course, gate: number, text: string) => {
      const target = targetOf(row, course, gate);
      if (target !== null) cells.type(target, text);
    },
    [targetOf, cells],
  );

  const onCellLeave = useCallback(
    (row: BoardRow, course: Course, gate: number, text: string) => {
      const target = targetOf(row, course, gate);
      if (target !== null) saver.save(target, text);
    },
    [saver, targetOf],
  );

  return { onCellText, onCellLeave };
}

/**
 * Keeps the grid to the store once loaded: cards changed by a station or
 * another window show on the next check, and cells holding a station's entry
 * are marked. The gate log is read only while the tournament has stations.
 */
function useFollowStore(tournamentId: string | null, load: number, cells: BoardCells) {
  useEffect(() => {
    if (tournamentId === null) return;
    const store = tournamentStore(tournamentId);
    let cards: unknown = null;
    let changes: unknown = null;
    let stations: unknown = null;
    let asked = false;
    const take = () => {
      const lists = store.getState().lists;
      if (lists.stations !== undefined && lists.stations.length > 0 && !asked) {
        asked = true;
        store.load(['gateChanges']).catch(() => {});
      }
      if (lists.cards === undefined) return;
      if (lists.cards === cards && lists.gateChanges === changes && lists.stations === stations)
        return;
      const grid = buildScoreGrid(lists.cards);
      if (lists.cards !== cards) cells.follow(tournamentId, grid);
      cards = lists.cards;
      changes = lists.gateChanges;
      stations = lists.stations;
      const names = new Map((lists.stations ?? []).map((s) => [s.id, s.name]));
      const byId = stationMarks(lists.gateChanges ?? [], grid);
      const marks = new Map(
        [...byId].map(([date, cardsOf]) => [
          date,
          new Map(
            [...cardsOf].map(([card, cellsOf]) => [
              card,
              new Map([...cellsOf].map(([cell, id]) => [cell, names.get(id) ?? '?'])),
            ]),
          ),
        ]),
      );
      cells.setMarks(tournamentId, marks);
    };
    store.load(['stations']).catch(() => {});
    const stop = store.subscribe(take);
    take();
    return stop;
  }, [tournamentId, load, cells]);
}
