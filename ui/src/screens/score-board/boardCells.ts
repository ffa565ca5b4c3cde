/**
 * What the grid's cells hold: the stored strokes of every card and the texts
 * typed but not saved yet. Kept outside the screen's state, with listeners per
 * row, so that a keystroke or a landed save draws only the row it belongs to:
 * neither the screen nor the other few hundred rows are drawn again.
 */
import type { CellTarget } from './cellSaver';
import { cellKey, withStoredCell, type RowCells, type ScoreGrid } from './scoreBoardModel';

/** A typed text and where it is to be saved. */
export interface Draft {
  target: CellTarget;
  text: string;
}

/** One row's cells as drawn; the same object for as long as neither part changes. */
export interface RowState {
  cells: RowCells | undefined;
  drafts: ReadonlyMap<string, Draft> | undefined;
}

export const rowId = (tournamentId: string, date: string, cardKey: string) =>
  [tournamentId, date, cardKey].join('\u0000');

const EMPTY: RowState = { cells: undefined, drafts: undefined };

export class BoardCells {
  private tournamentId: string | null = null;
  private grid: ScoreGrid = new Map();
  /** Row id → cell key → draft. */
  private drafts = new Map<string, ReadonlyMap<string, Draft>>();
  private readonly listeners = new Map<string, Set<() => void>>();
  private readonly states = new Map<string, RowState>();

  /** Freshly loaded cards: every row shows them, with nothing typed. */
  load(tournamentId: string | null, grid: ScoreGrid): void {
    this.tournamentId = tournamentId;
    this.grid = grid;
    this.drafts = new Map();
    this.states.clear();
    for (const set of [...this.listeners.values()]) for (const listener of [...set]) listener();
  }

  /** The strokes a cell holds as far as the screen knows. */
  stored(t: Pick<CellTarget, 'tournamentId' | 'matchDate' | 'cardKey' | 'course' | 'gate'>) {
    if (t.tournamentId !== this.tournamentId) return undefined;
    return this.grid.get(t.matchDate)?.get(t.cardKey)?.get(cellKey(t.course, t.gate));
  }

  /** A save landed: the cell holds these strokes now (null: cleared). */
  store(t: CellTarget, strokes: number | null): void {
    if (t.tournamentId !== this.tournamentId) return;
    this.grid = withStoredCell(
      this.grid,
      t.matchDate,
      t.cardKey,
      cellKey(t.course, t.gate),
      strokes,
    );
    this.changed(rowId(t.tournamentId, t.matchDate, t.cardKey));
  }

  /** A cell's text as typed, kept until the cards are loaded again. */
  type(t: CellTarget, text: string): void {
    const id = rowId(t.tournamentId, t.matchDate, t.cardKey);
    const cells = new Map(this.drafts.get(id) ?? []);
    cells.set(cellKey(t.course, t.gate), { target: t, text });
    this.drafts.set(id, cells);
    this.changed(id);
  }

  /** Every typed text, in the order the rows were first typed in. */
  allDrafts(): Draft[] {
    return [...this.drafts.values()].flatMap((cells) => [...cells.values()]);
  }

  /** Drops every typed text (once it has been saved or is no longer wanted). */
  forgetDrafts(): void {
    const ids = [...this.drafts.keys()];
    this.drafts = new Map();
    for (const id of ids) this.changed(id);
  }

  /** The row's cells and typed texts; the same object until one of them changes. */
  row(tournamentId: string, date: string, cardKey: string): RowState {
    const id = rowId(tournamentId, date, cardKey);
    const cells =
      tournamentId === this.tournamentId ? this.grid.get(date)?.get(cardKey) : undefined;
    const drafts = this.drafts.get(id);
    const held = this.states.get(id);
    if (held && held.cells === cells && held.drafts === drafts) return held;
    if (cells === undefined && drafts === undefined) return EMPTY;
    const state = { cells, drafts };
    this.states.set(id, state);
    return state;
  }

  subscribe(tournamentId: string, date: string, cardKey: string, listener: () => void) {
    const id = rowId(tournamentId, date, cardKey);
    let set = this.listeners.get(id);
    if (!set) {
      set = new Set();
      this.listeners.set(id, set);
    }
    set.add(listener);
    return () => {
      set.delete(listener);
      if (set.size === 0) this.listeners.delete(id);
    };
  }

  private changed(id: string): void {
    for (const listener of [...(this.listeners.get(id) ?? [])]) listener();
  }
}
