/**
 * The awards screen's state: what was loaded for the current tournament, the
 * unsaved edits (kept per tournament until the application quits, so leaving
 * the screen and coming back restores them), and the one save shared by the
 * setup and Gate in One tabs.
 */
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { commands, errorText } from '../../platform';
import { handicapTable, prizeCategories, rules, type Prize } from '../../rules';
import {
  changedCategories,
  gateInOneChanged,
  gateInOneListOf,
  noEdits,
  prizeListOf,
  prizeRowsChanged,
  saveInputsFor,
  type AwardsData,
  type AwardsEdits,
} from './awardsModel';
import type { GateInOnePrize } from './gateInOne';
import { oversizedPrize, type PrizeRow } from './prizeList';

const memory = new Map<string, AwardsEdits>();
const NO_PRIZES: Prize[] = [];

/** Forgets every tournament's unsaved edits (tests). */
export function forgetAwardsEdits(): void {
  memory.clear();
}

export interface LoadedAwards extends AwardsData {
  tournamentId: string;
  dates: string[];
  categories: string[];
}

export interface AwardsState {
  data: LoadedAwards | null;
  edits: AwardsEdits;
  loading: boolean;
  error: string | null;
  setError: (message: string | null) => void;
  saving: boolean;
  savedMark: boolean;
  changed: string[];
  /** Categories whose prize rows or sheets changed; whose Gate in One list changed. */
  rowsChangedIn: (category: string) => boolean;
  gioChangedIn: (category: string) => boolean;
  /** Replaces a category's rows and, when given, its sheet list and active sheet. */
  editPrizes: (
    category: string,
    change: (current: { rows: PrizeRow[]; sheets: string[]; active: string }) => {
      rows: PrizeRow[];
      sheets?: string[];
      active?: string;
    },
  ) => void;
  setActiveSheet: (category: string, sheet: string) => void;
  editGateInOne: (category: string, change: (list: GateInOnePrize[]) => GateInOnePrize[]) => void;
  save: () => Promise<void>;
}

export function useAwards(tournamentId: string | null): AwardsState {
  const [data, setData] = useState<LoadedAwards | null>(null);
  const [editsState, setEditsState] = useState<{ id: string | null; edits: AwardsEdits }>(() => ({
    id: tournamentId,
    edits: (tournamentId && memory.get(tournamentId)) || noEdits(),
  }));
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [savedMark, setSavedMark] = useState(false);

  // Another tournament: its own remembered edits.
  let edits = editsState.edits;
  if (editsState.id !== tournamentId) {
    edits = (tournamentId && memory.get(tournamentId)) || noEdits();
    setEditsState({ id: tournamentId, edits });
  }

  useEffect(() => {
    setSavedMark(false);
    setError(null);
    if (tournamentId === null) {
      setData(null);
      setLoading(false);
      return;
    }
    let stale = false;
    setLoading(true);
    const args = { tournamentId };
    Promise.all([
      commands.get_athletes(args),
      commands.get_practice_rounds(args),
      commands.get_match_results(args),
      commands.list_match_dates(args),
      commands.list_prize_configs({
        tournamentId,
        primaryCategory: rules.matchTypes[0] ?? '',
      }),
      commands.get_prizes(args),
      commands.get_teams(args),
    ]).then(
      ([athletes, practice, cards, dates, configs, prizes, teams]) => {
        if (stale) return;
        setData({
          tournamentId,
          athletes,
          teams,
          cards,
          configs,
          prizes,
          handicaps: handicapTable(athletes, practice),
          dates: [...dates].sort(),
          categories: prizeCategories(configs),
        });
        setLoading(false);
        setError(null);
      },
      (failure: unknown) => {
        if (stale) return;
        setLoading(false);
        setError(errorText(failure));
        setData((d) => (d?.tournamentId === tournamentId ? d : null));
      },
    );
    return () => {
      stale = true;
    };
  }, [tournamentId]);

  const update = useCallback(
    (change: (e: AwardsEdits) => AwardsEdits) => {
      if (tournamentId === null) return;
      setSavedMark(false);
      setEditsState((s) => {
        const base = s.id === tournamentId ? s.edits : (memory.get(tournamentId) ?? noEdits());
        const next = change(base);
        memory.set(tournamentId, next);
        return { id: tournamentId, edits: next };
      });
    },
    [tournamentId],
  );

  const prizes = useMemo(
    () => (data?.tournamentId === tournamentId ? data.prizes : NO_PRIZES),
    [data, tournamentId],
  );
  const latestPrizes = useRef(prizes);
  latestPrizes.current = prizes;

  const editPrizes = useCallback<AwardsState['editPrizes']>(
    (category, change) =>
      update((e) => {
        const current = prizeListOf(e, latestPrizes.current, category);
        const next = change(current);
        return {
          ...e,
          rows: { ...e.rows, [category]: next.rows },
          sheets: next.sheets ? { ...e.sheets, [category]: next.sheets } : e.sheets,
          active: next.active !== undefined ? { ...e.active, [category]: next.active } : e.active,
        };
      }),
    [update],
  );

  const setActiveSheet = useCallback(
    (category: string, sheet: string) =>
      update((e) => ({ ...e, active: { ...e.active, [category]: sheet } })),
    [update],
  );

  const editGateInOne = useCallback<AwardsState['editGateInOne']>(
    (category, change) =>
      update((e) => ({
        ...e,
        gio: { ...e.gio, [category]: change(gateInOneListOf(e, latestPrizes.current, category)) },
      })),
    [update],
  );

  const categories = data?.categories;
  const changed = useMemo(
    () => (categories ? changedCategories(edits, prizes, categories) : []),
    [edits, prizes, categories],
  );

  const latest = useRef({ data, edits, changed });
  latest.current = { data, edits, changed };
  const busy = useRef(false);

  const save = useCallback(async () => {
    const { data, edits, changed } = latest.current;
    if (busy.current || !data || data.tournamentId !== tournamentId) return;
    const id = data.tournamentId;
    const plan = changed.map((category) => ({
      category,
      prizes: saveInputsFor(data.prizes, edits, category),
    }));
    for (const { category, prizes } of plan) {
      const problem = oversizedPrize(category, prizes);
      if (problem !== null) {
        setError(problem);
        return;
      }
    }
    busy.current = true;
    setSaving(true);
    let failure: string | null = null;
    try {
      for (const { category, prizes } of plan) {
        await commands.save_prizes({ tournamentId: id, category, prizes });
      }
    } catch (e) {
      failure = errorText(e);
    }
    try {
      // Read back either way: categories saved before a failure stay saved.
      const stored = await commands.get_prizes({ tournamentId: id });
      setData((d) => (d?.tournamentId === id ? { ...d, prizes: stored } : d));
      if (failure === null) {
        setEditsState((s) => {
          if (s.id !== id) return s;
          const next: AwardsEdits = { rows: {}, gio: {}, sheets: {}, active: s.edits.active };
          memory.set(id, next);
          return { id, edits: next };
        });
      }
    } catch (e) {
      failure ??= errorText(e);
    }
    busy.current = false;
    setSaving(false);
    if (failure === null) {
      setSavedMark(true);
      setError(null);
    } else {
      setError(failure);
    }
  }, [tournamentId]);

  const rowsChangedIn = useCallback(
    (category: string) =>
      changed.includes(category) &&
      prizeRowsChanged(latest.current.edits, latestPrizes.current, category),
    [changed],
  );
  const gioChangedIn = useCallback(
    (category: string) =>
      changed.includes(category) &&
      gateInOneChanged(latest.current.edits, latestPrizes.current, category),
    [changed],
  );

  return {
    data: data?.tournamentId === tournamentId ? data : null,
    edits,
    loading,
    error,
    setError,
    saving,
    savedMark,
    changed,
    rowsChangedIn,
    gioChangedIn,
    editPrizes,
    setActiveSheet,
    editGateInOne,
    save,
  };
}
