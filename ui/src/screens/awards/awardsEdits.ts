/**
 * The awards screen's unsaved edits, kept per tournament until the
 * application quits, so leaving the screen and coming back restores them.
 */
import { useCallback, useState, type RefObject } from 'react';
import type { Prize } from '../../rules';
import { gateInOneListOf, noEdits, prizeListOf, type AwardsEdits } from './awardsModel';
import type { GateInOnePrize } from './gateInOne';
import type { PrizeRow } from './prizeList';

const memory = new Map<string, AwardsEdits>();

/** Forgets every tournament's unsaved edits (tests). */
export function forgetAwardsEdits(): void {
  memory.clear();
}

/** Replaces a category's rows and, when given, its sheet list and active sheet. */
export type EditPrizes = (
  category: string,
  change: (current: { rows: PrizeRow[]; sheets: string[]; active: string }) => {
    rows: PrizeRow[];
    sheets?: string[];
    active?: string;
  },
) => void;

export type EditGateInOne = (
  category: string,
  change: (list: GateInOnePrize[]) => GateInOnePrize[],
) => void;

/**
 * The edits of the current tournament. `latestPrizes` holds the stored
 * prizes the edits start from (read when an edit is made); `markUnsaved`
 * runs with every edit.
 */
export function useAwardsEdits(
  tournamentId: string | null,
  latestPrizes: RefObject<readonly Prize[]>,
  markUnsaved: () => void,
) {
  const [editsState, setEditsState] = useState<{ id: string | null; edits: AwardsEdits }>(() => ({
    id: tournamentId,
    edits: (tournamentId && memory.get(tournamentId)) || noEdits(),
  }));

  // Another tournament: its own remembered edits.
  let edits = editsState.edits;
  if (editsState.id !== tournamentId) {
    edits = (tournamentId && memory.get(tournamentId)) || noEdits();
    setEditsState({ id: tournamentId, edits });
  }

  const update = useCallback(
    (change: (e: AwardsEdits) => AwardsEdits) => {
      if (tournamentId === null) return;
      markUnsaved();
      setEditsState((s) => {
        const base = s.id === tournamentId ? s.edits : (memory.get(tournamentId) ?? noEdits());
        const next = change(base);
        memory.set(tournamentId, next);
        return { id: tournamentId, edits: next };
      });
    },
    [tournamentId, markUnsaved],
  );

  const editPrizes = useCallback<EditPrizes>(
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
    [update, latestPrizes],
  );

  const setActiveSheet = useCallback(
    (category: string, sheet: string) =>
      update((e) => ({ ...e, active: { ...e.active, [category]: sheet } })),
    [update],
  );

  const editGateInOne = useCallback<EditGateInOne>(
    (category, change) =>
      update((e) => ({
        ...e,
        gio: { ...e.gio, [category]: change(gateInOneListOf(e, latestPrizes.current, category)) },
      })),
    [update, latestPrizes],
  );

  /** After a save: the rows, Gate in One lists and sheets are the stored ones again. */
  const forgetSaved = useCallback((id: string) => {
    setEditsState((s) => {
      if (s.id !== id) return s;
      const next: AwardsEdits = { rows: {}, gio: {}, sheets: {}, active: s.edits.active };
      memory.set(id, next);
      return { id, edits: next };
    });
  }, []);

  return { edits, editPrizes, setActiveSheet, editGateInOne, forgetSaved };
}
