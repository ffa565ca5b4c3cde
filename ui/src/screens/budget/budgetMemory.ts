/**
 * Unsaved budget edits, per tournament, for as long as the interface runs:
 * leaving the screen and coming back shows them again. Only what differs from
 * the saved data is kept, so a save (or an edit typed back to the saved
 * value) leaves nothing behind.
 */
import type { CategoryEdit, SponsorRow } from './budget';

export interface BudgetDraft {
  /** Edit records of the categories that differ from their saved configuration. */
  edits: Record<string, CategoryEdit>;
  /** The sponsor editor rows, when they differ from the saved list. */
  sponsorRows: SponsorRow[] | null;
}

const drafts = new Map<string, BudgetDraft>();

export function rememberedDraft(tournamentId: string): BudgetDraft | undefined {
  return drafts.get(tournamentId);
}

export function rememberDraft(tournamentId: string, draft: BudgetDraft): void {
  if (Object.keys(draft.edits).length === 0 && draft.sponsorRows === null) {
    drafts.delete(tournamentId);
  } else {
    drafts.set(tournamentId, draft);
  }
}

/** Forgets every draft (tests). */
export function forgetDrafts(): void {
  drafts.clear();
}
