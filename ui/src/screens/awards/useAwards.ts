/**
 * The awards screen's state: what was loaded for the current tournament, the
 * unsaved edits (kept per tournament until the application quits, so leaving
 * the screen and coming back restores them), and the one save shared by the
 * setup and Gate in One tabs.
 */
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { commands, errorText } from '../../platform';
import type { Prize } from '../../rules';
import { tournamentStore } from '../../store';
import {
  changedCategories,
  gateInOneChanged,
  prizeRowsChanged,
  saveInputsFor,
  type AwardsEdits,
} from './awardsModel';
import { useAwardsEdits, type EditGateInOne, type EditPrizes } from './awardsEdits';
import { oversizedPrize } from './prizeList';
import { useAwardsData, type LoadedAwards } from './useAwardsData';

export { forgetAwardsEdits } from './awardsEdits';
export type { LoadedAwards } from './useAwardsData';

const NO_PRIZES: Prize[] = [];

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
  editPrizes: EditPrizes;
  setActiveSheet: (category: string, sheet: string) => void;
  editGateInOne: EditGateInOne;
  save: () => Promise<void>;
}

export function useAwards(tournamentId: string | null): AwardsState {
  const { data, setData, loading, error, setError } = useAwardsData(tournamentId);
  const [saving, setSaving] = useState(false);
  const [savedMark, setSavedMark] = useState(false);

  // Another tournament: nothing of it was saved here yet.
  useEffect(() => setSavedMark(false), [tournamentId]);

  const prizes = useMemo(
    () => (data?.tournamentId === tournamentId ? data.prizes : NO_PRIZES),
    [data, tournamentId],
  );
  const latestPrizes = useRef(prizes);
  latestPrizes.current = prizes;

  const markUnsaved = useCallback(() => setSavedMark(false), []);
  const { edits, editPrizes, setActiveSheet, editGateInOne, forgetSaved } = useAwardsEdits(
    tournamentId,
    latestPrizes,
    markUnsaved,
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
      // The store reads the prizes again: the saves named them.
      const store = tournamentStore(id);
      await store.refresh();
      const { prizes: stored } = await store.load(['prizes']);
      setData((d) => (d?.tournamentId === id ? { ...d, prizes: stored } : d));
      if (failure === null) forgetSaved(id);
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
  }, [tournamentId, setData, setError, forgetSaved]);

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
