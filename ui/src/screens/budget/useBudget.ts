/**
 * The budget screen's state: what was loaded for the current tournament, the
 * edits typed since, and the single save. Edits outlive the screen through
 * budgetMemory, so leaving and coming back restores them.
 */
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { commands, errorText } from '../../platform';
import { tournamentStore } from '../../store';
import {
  editFor,
  categoryChanged,
  countOf,
  editOf,
  oversizedAmount,
  prizeConfigArgs,
  sameRows,
  sponsorInputsOf,
  sponsorListChanged,
  sponsorRowsOf,
  type CategoryEdit,
  type SponsorRow,
} from './budget';
import { rememberDraft, rememberedDraft } from './budgetMemory';
import {
  prizeCategories,
  prizeConfigFor,
  type Athlete,
  type PrizeConfig,
  type Sponsor,
  type Team,
} from '../../rules';

/** What the four loads brought for one tournament, with the saves applied since. */
export interface BudgetData {
  tournamentId: string;
  categories: string[];
  /** The saved configuration of every category, or its blank one. */
  configs: Record<string, PrizeConfig>;
  sponsors: readonly Sponsor[];
  athletes: readonly Athlete[];
  teams: readonly Team[];
}

/** The typed side: one edit record per category and the sponsor editor rows. */
export interface BudgetEdits {
  tournamentId: string;
  edits: Record<string, CategoryEdit>;
  sponsorRows: SponsorRow[];
}

export interface BudgetState {
  data: BudgetData | null;
  edits: BudgetEdits | null;
  loading: boolean;
  error: string | null;
  saving: boolean;
  /** Set by a successful save, cleared by the next edit. */
  savedMark: boolean;
  sponsorsChanged: boolean;
  changedCategories: string[];
  setEdit: (category: string, change: (edit: CategoryEdit) => CategoryEdit) => void;
  setSponsorRows: (change: (rows: SponsorRow[]) => SponsorRow[]) => void;
  save: () => Promise<void>;
}

function draftOf(data: BudgetData, edits: BudgetEdits) {
  const changed: Record<string, CategoryEdit> = {};
  for (const category of data.categories) {
    const edit = edits.edits[category];
    if (edit && categoryChanged(edit, data.configs[category]!)) changed[category] = edit;
  }
  const same = sameRows(edits.sponsorRows, sponsorRowsOf(data.sponsors));
  return { edits: changed, sponsorRows: same ? null : edits.sponsorRows };
}

export function useBudget(tournamentId: string | null): BudgetState {
  const [data, setData] = useState<BudgetData | null>(null);
  const [edits, setEdits] = useState<BudgetEdits | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [savedMark, setSavedMark] = useState(false);

  useEffect(() => {
    setSavedMark(false);
    setError(null);
    if (tournamentId === null) {
      setData(null);
      setEdits(null);
      setLoading(false);
      return;
    }
    let stale = false;
    setLoading(true);
    tournamentStore(tournamentId)
      .loadCurrent(['prizeConfigs', 'athletes', 'sponsors', 'teams'])
      .then(
        ({ prizeConfigs: configs, athletes, sponsors, teams }) => {
          if (stale) return;
          const categories = prizeCategories(configs);
          const byCategory: Record<string, PrizeConfig> = {};
          for (const c of categories) byCategory[c] = prizeConfigFor(configs, tournamentId, c);
          const memory = rememberedDraft(tournamentId);
          const edits: Record<string, CategoryEdit> = {};
          for (const c of categories) edits[c] = editFor(memory?.edits[c], byCategory[c]!);
          setData({ tournamentId, categories, configs: byCategory, sponsors, athletes, teams });
          setEdits({
            tournamentId,
            edits,
            sponsorRows: memory?.sponsorRows ?? sponsorRowsOf(sponsors),
          });
          setLoading(false);
          setError(null);
          setSavedMark(false);
        },
        (failure: unknown) => {
          if (stale) return;
          setLoading(false);
          setError(errorText(failure));
          // What belongs to another tournament is never shown (or saved) under this one.
          setData((d) => (d?.tournamentId === tournamentId ? d : null));
          setEdits((e) => (e?.tournamentId === tournamentId ? e : null));
        },
      );
    return () => {
      stale = true;
    };
  }, [tournamentId]);

  // Keep the unsaved part for when the screen is opened again.
  useEffect(() => {
    if (data && edits && data.tournamentId === edits.tournamentId) {
      rememberDraft(data.tournamentId, draftOf(data, edits));
    }
  }, [data, edits]);

  const setEdit = useCallback((category: string, change: (edit: CategoryEdit) => CategoryEdit) => {
    setSavedMark(false);
    setEdits((e) => {
      const current = e?.edits[category];
      if (!e || !current) return e;
      return { ...e, edits: { ...e.edits, [category]: change(current) } };
    });
  }, []);

  const setSponsorRows = useCallback((change: (rows: SponsorRow[]) => SponsorRow[]) => {
    setSavedMark(false);
    setEdits((e) => (e ? { ...e, sponsorRows: change(e.sponsorRows) } : e));
  }, []);

  const sponsorsChanged = useMemo(
    () => data !== null && edits !== null && sponsorListChanged(edits.sponsorRows, data.sponsors),
    [data, edits],
  );
  const changedCategories = useMemo(
    () =>
      data && edits
        ? data.categories.filter((c) => {
            const edit = edits.edits[c];
            return edit !== undefined && categoryChanged(edit, data.configs[c]!);
          })
        : [],
    [data, edits],
  );

  // The save reads the latest state without being rebuilt on every keystroke.
  const latest = useRef({ data, edits, sponsorsChanged, changedCategories });
  latest.current = { data, edits, sponsorsChanged, changedCategories };
  const busy = useRef(false);

  const save = useCallback(async () => {
    const { data, edits, sponsorsChanged, changedCategories } = latest.current;
    if (busy.current || !data || !edits || data.tournamentId !== edits.tournamentId) return;
    const id = data.tournamentId;
    const plan = changedCategories.map((category) => ({
      category,
      edit: edits.edits[category]!,
      count: countOf(data.athletes, category),
    }));
    const problem = oversizedAmount(sponsorsChanged ? edits.sponsorRows : null, plan);
    if (problem !== null) {
      setError(problem);
      return;
    }

    busy.current = true;
    setSaving(true);
    try {
      if (sponsorsChanged) {
        const stored = await commands.save_sponsors({
          tournamentId: id,
          sponsors: sponsorInputsOf(edits.sponsorRows),
        });
        setData((d) => (d?.tournamentId === id ? { ...d, sponsors: stored } : d));
        setEdits((e) =>
          e?.tournamentId === id ? { ...e, sponsorRows: sponsorRowsOf(stored) } : e,
        );
      }
      for (const { category, edit, count } of plan) {
        const stored = await commands.save_prize_config(
          prizeConfigArgs(id, category, data.configs[category]!, edit, count),
        );
        setData((d) =>
          d?.tournamentId === id ? { ...d, configs: { ...d.configs, [category]: stored } } : d,
        );
        setEdits((e) =>
          e?.tournamentId === id ? { ...e, edits: { ...e.edits, [category]: editOf(stored) } } : e,
        );
      }
      setSavedMark(true);
      setError(null);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      busy.current = false;
      setSaving(false);
    }
  }, []);

  return {
    data,
    edits,
    loading,
    error,
    saving,
    savedMark,
    sponsorsChanged,
    changedCategories,
    setEdit,
    setSponsorRows,
    save,
  };
}
