import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { commands, errorText, type UnreadableFile, unreadableTournamentFiles } from '../platform';
import {
  browserStorage,
  DEFAULT_FORMAT,
  type Course,
  type Tournament,
  type TournamentFormat,
} from '../rules';
import type { TournamentListing } from './startup';
import { CURRENT_TOURNAMENT_KEY } from './strings';
import {
  afterCreate,
  afterFormat,
  afterRefresh,
  afterRefreshFailed,
  afterRemove,
  afterStartCourse,
  afterUpdate,
  currentOf,
  normaliseEdit,
  type TournamentState,
} from './tournaments';

export interface TournamentContextValue {
  /** The list last returned by `list_tournaments`, with local changes applied. */
  tournaments: Tournament[];
  current: Tournament | null;
  currentId: string | null;
  /** The message of the last failed `list_tournaments`. */
  error: string | null;
  /** Tournament files the last listing could not read; their tournaments are not in the list. */
  unreadable: UnreadableFile[];
  refresh: () => Promise<void>;
  setCurrentId: (id: string | null) => void;
  create: (
    name: string,
    eventDate: string | null,
    venue: string | null,
    format?: TournamentFormat,
  ) => Promise<Tournament>;
  remove: (id: string) => Promise<void>;
  update: (
    id: string,
    name: string,
    eventDate: string | null,
    venue: string | null,
  ) => Promise<void>;
  setFormat: (id: string, format: TournamentFormat) => Promise<void>;
  setStartCourse: (sex: string, course: Course) => Promise<void>;
}

const TournamentContext = createContext<TournamentContextValue | null>(null);

function readStoredId(): string | null {
  try {
    return browserStorage()?.getItem(CURRENT_TOURNAMENT_KEY) ?? null;
  } catch {
    return null;
  }
}

function storeId(id: string | null): void {
  try {
    const store = browserStorage();
    if (id === null) store?.removeItem(CURRENT_TOURNAMENT_KEY);
    else store?.setItem(CURRENT_TOURNAMENT_KEY, id);
  } catch {
    // Only the choice of tournament for the next start is lost.
  }
}

/**
 * `initial` is the list fetched during start-up: the first page is drawn with
 * it, and only the unreadable files are asked for on mount. Without it the
 * provider lists the tournaments itself.
 */
export function TournamentProvider({
  children,
  initial,
}: {
  children: ReactNode;
  initial?: TournamentListing;
}) {
  const [state, setState] = useState<TournamentState>(() => {
    const stored: TournamentState = { tournaments: [], currentId: readStoredId(), error: null };
    if (!initial) return stored;
    return initial.ok
      ? afterRefresh(stored, initial.list)
      : afterRefreshFailed(stored, initial.error);
  });
  const listedAtStart = useRef(initial !== undefined);

  // Operations that act on "the current tournament" read it here, so that they
  // never work on a tournament that was current when the screen last drew.
  const latest = useRef(state);
  latest.current = state;
  const [unreadable, setUnreadable] = useState<UnreadableFile[]>([]);

  useEffect(() => storeId(state.currentId), [state.currentId]);

  const refresh = useCallback(async () => {
    try {
      const list = await commands.list_tournaments();
      setState((s) => afterRefresh(s, Array.isArray(list) ? list : []));
    } catch (error) {
      setState((s) => afterRefreshFailed(s, errorText(error)));
    }
    setUnreadable(await unreadableTournamentFiles());
  }, []);

  useEffect(() => {
    if (listedAtStart.current) {
      listedAtStart.current = false;
      void unreadableTournamentFiles().then(setUnreadable);
    } else {
      void refresh();
    }
  }, [refresh]);

  const setCurrentId = useCallback(
    (id: string | null) => setState((s) => ({ ...s, currentId: id })),
    [],
  );

  const create = useCallback(
    async (
      name: string,
      eventDate: string | null,
      venue: string | null,
      format: TournamentFormat = DEFAULT_FORMAT,
    ) => {
      const created = await commands.create_tournament({
        name,
        eventDate,
        venue,
        format,
      });
      setState((s) => afterCreate(s, created));
      return created;
    },
    [],
  );

  const remove = useCallback(async (id: string) => {
    await commands.delete_tournament({ id });
    setState((s) => afterRemove(s, id));
  }, []);

  const update = useCallback(
    async (id: string, name: string, eventDate: string | null, venue: string | null) => {
      const edit = normaliseEdit(name, eventDate, venue);
      await commands.update_tournament({ tournamentId: id, ...edit });
      setState((s) => afterUpdate(s, id, edit));
    },
    [],
  );

  const setFormat = useCallback(async (id: string, format: TournamentFormat) => {
    await commands.set_tournament_format({ tournamentId: id, format });
    setState((s) => afterFormat(s, id, format));
  }, []);

  const setStartCourse = useCallback(async (sex: string, course: Course) => {
    const current = currentOf(latest.current);
    if (!current) return;
    await commands.set_start_course({ tournamentId: current.id, sex, course });
    setState((s) => afterStartCourse(s, current.id, sex, course));
  }, []);

  const value = useMemo<TournamentContextValue>(
    () => ({
      tournaments: state.tournaments,
      current: currentOf(state),
      currentId: state.currentId,
      error: state.error,
      unreadable,
      refresh,
      setCurrentId,
      create,
      remove,
      update,
      setFormat,
      setStartCourse,
    }),
    [state, unreadable, refresh, setCurrentId, create, remove, update, setFormat, setStartCourse],
  );

  return <TournamentContext.Provider value={value}>{children}</TournamentContext.Provider>;
}

/** The window's tournament list and current tournament. */
export function useTournaments(): TournamentContextValue {
  const value = useContext(TournamentContext);
  if (!value) throw new Error('useTournaments must be used inside TournamentProvider');
  return value;
}
