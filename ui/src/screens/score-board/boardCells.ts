/**
 * What the grid's cells hold: the stored strokes of every card, the texts
 * typed but not saved yet and the cells open for typing. Kept outside the
 * screen's state, with listeners per row, so that a keystroke, a landed save
 * or a move to another cell draws only the rows it belongs to: neither the
 * screen nor the other few hundred rows are drawn again.
 */
import type { CellTarget } from './cellSaver';
import { cellKey, type RowCells, type ScoreGrid } from './scoreBoardModel';

/** Cells entered by a station: match date → card key → cell key → the station's name. */
export type MarkGrid = ReadonlyMap<string, ReadonlyMap<string, ReadonlyMap<string, string>>>;

function sameMap<V>(a: ReadonlyMap<string, V> | undefined, b: ReadonlyMap<string, V> | undefined) {
  if (a === b) return true;
  if (a === undefined || b === undefined || a.size !== b.size) return false;
  for (const [k, v] of a) if (b.get(k) !== v) return false;
  return true;
}

/**
 * `next` with every row equal to one of `held` taken from `held`, so rows that
 * did not change keep their identity; calls `changed` with each row's date and
 * card key that did change.
 */
function keepUnchanged<V>(
  held: ReadonlyMap<string, ReadonlyMap<string, ReadonlyMap<string, V>>>,
  next: ReadonlyMap<string, ReadonlyMap<string, ReadonlyMap<string, V>>>,
  changed: (date: string, card: string) => void,
): Map<string, Map<string, ReadonlyMap<string, V>>> {
  const out = new Map<string, Map<string, ReadonlyMap<string, V>>>();
  for (const [date, cards] of next) {
    const was = held.get(date);
    const day = new Map<string, ReadonlyMap<string, V>>();
    for (const [card, cells] of cards) {
      const old = was?.get(card);
      if (sameMap(old, cells)) day.set(card, old!);
      else {
        day.set(card, cells);
        changed(date, card);
      }
    }
    for (const card of was?.keys() ?? []) if (!cards.has(card)) changed(date, card);
    out.set(date, day);
  }
  for (const [date, cards] of held) {
    if (next.has(date)) continue;
    for (const card of cards.keys()) changed(date, card);
  }
  return out;
}

/** A typed text and where it is to be saved. */
export interface Draft {
  target: CellTarget;
  text: string;
}

/** One row's cells as drawn; the same object for as long as none of its parts changes. */
export interface RowState {
  cells: RowCells | undefined;
  drafts: ReadonlyMap<string, Draft> | undefined;
  /** Keys of the row's cells drawn as text fields; every other cell is plain text. */
  open: ReadonlySet<string> | undefined;
  /** Cell key → the name of the station whose entry the cell holds. */
  marks: ReadonlyMap<string, string> | undefined;
}

export const rowId = (tournamentId: string, date: string, cardKey: string) =>
  [tournamentId, date, cardKey].join('\u0000');

/** A cell: the card of its row and its course and gate. */
interface Place {
  cardKey: string;
  key: string;
}

const EMPTY: RowState = {
  cells: undefined,
  drafts: undefined,
  open: undefined,
  marks: undefined,
};

export class BoardCells {
  private tournamentId: string | null = null;
  /** The days' maps are this object's own, so a landed save changes its day in place. */
  private grid = new Map<string, Map<string, RowCells>>();
  private marks: MarkGrid = new Map();
  /** Row id → cell key → draft. */
  private drafts = new Map<string, ReadonlyMap<string, Draft>>();
  private readonly listeners = new Map<string, Set<() => void>>();
  private readonly states = new Map<string, RowState>();
  /**
   * Card key → keys of the row's cells drawn as text fields. A cell opens
   * when it is to be typed in and closes when another opens once it has
   * lost the focus, so the field that holds the focus is never taken away
   * under it (its leaving saves it). Kept by card, not by day: a field keeps
   * the focus while another day of the same card is shown in its row.
   */
  private open = new Map<string, ReadonlySet<string>>();
  /** The open cell that holds the focus, as far as its field has said. */
  private focused: Place | null = null;
  /** The cell whose field is to take the focus when it is drawn. */
  private wanted: Place | null = null;

  /** Freshly loaded cards: every row shows them, with nothing typed. */
  load(tournamentId: string | null, grid: ScoreGrid): void {
    this.tournamentId = tournamentId;
    this.grid = new Map([...grid].map(([date, cards]) => [date, new Map(cards)]));
    this.marks = new Map();
    this.drafts = new Map();
    this.states.clear();
    for (const set of [...this.listeners.values()]) for (const listener of [...set]) listener();
  }

  /** The strokes a cell holds as far as the screen knows. */
  stored(t: Pick<CellTarget, 'tournamentId' | 'matchDate' | 'cardKey' | 'course' | 'gate'>) {
    if (t.tournamentId !== this.tournamentId) return undefined;
    return this.grid.get(t.matchDate)?.get(t.cardKey)?.get(cellKey(t.course, t.gate));
  }

  /**
   * A save landed: the cell holds these strokes now (null: cleared). Only the
   * row's own cells are a new map (what its listeners compare); the day's map
   * of a couple of thousand cards is this object's own and changed in place,
   * not copied for every saved cell.
   */
  store(t: CellTarget, strokes: number | null): void {
    if (t.tournamentId !== this.tournamentId) return;
    const key = cellKey(t.course, t.gate);
    let day = this.grid.get(t.matchDate);
    if (day === undefined) {
      day = new Map();
      this.grid.set(t.matchDate, day);
    }
    const cells = new Map(day.get(t.cardKey) ?? []);
    if (strokes === null) cells.delete(key);
    else cells.set(key, strokes);
    day.set(t.cardKey, cells);
    this.changed(rowId(t.tournamentId, t.matchDate, t.cardKey));
  }

  /**
   * The cards as stored now, changed elsewhere (another window, a station):
   * only rows whose cells differ are drawn again, and typed texts stay.
   */
  follow(tournamentId: string, grid: ScoreGrid): void {
    if (tournamentId !== this.tournamentId) return;
    const changed: string[] = [];
    this.grid = keepUnchanged(this.grid, grid, (date, card) =>
      changed.push(rowId(tournamentId, date, card)),
    );
    for (const id of changed) this.changed(id);
  }

  /** Which cells hold a station's entry, by the station's name; rows whose marks differ redraw. */
  setMarks(tournamentId: string, marks: MarkGrid): void {
    if (tournamentId !== this.tournamentId) return;
    const changed: string[] = [];
    this.marks = keepUnchanged(this.marks, marks, (date, card) =>
      changed.push(rowId(tournamentId, date, card)),
    );
    for (const id of changed) this.changed(id);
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

  /**
   * Opens a cell for typing; its field takes the focus once drawn. Every
   * other open cell closes, except the one whose field still holds the focus:
   * that one closes at the next opening after it has lost it.
   */
  edit(cardKey: string, key: string): void {
    this.wanted = { cardKey, key };
    const keep = this.focused;
    for (const [card, keys] of [...this.open]) {
      const kept = [...keys].filter(
        (k) => (card === cardKey && k === key) || (keep?.cardKey === card && keep.key === k),
      );
      if (kept.length !== keys.size) this.setOpen(card, kept);
    }
    const now = this.open.get(cardKey);
    if (!now?.has(key)) this.setOpen(cardKey, [...(now ?? []), key]);
  }

  /** Whether the field of this cell, just drawn, is the one to take the focus (asked once). */
  takeFocus(cardKey: string, key: string): boolean {
    if (this.wanted?.cardKey !== cardKey || this.wanted.key !== key) return false;
    this.wanted = null;
    return true;
  }

  /** The field of an open cell got the focus. */
  focus(cardKey: string, key: string): void {
    this.focused = { cardKey, key };
    this.wanted = null;
  }

  /**
   * The field of an open cell lost the focus. It stays drawn until another
   * cell opens: drawing it as text at once would lay its row out again in
   * the very frame the save of its value waits behind.
   */
  left(cardKey: string, key: string): void {
    if (this.focused?.cardKey === cardKey && this.focused.key === key) this.focused = null;
  }

  /** The row's cells, typed texts and open cells; the same object until one of them changes. */
  row(tournamentId: string, date: string, cardKey: string): RowState {
    const id = rowId(tournamentId, date, cardKey);
    const cells =
      tournamentId === this.tournamentId ? this.grid.get(date)?.get(cardKey) : undefined;
    const drafts = this.drafts.get(id);
    const open = this.open.get(cardKey);
    const marks =
      tournamentId === this.tournamentId ? this.marks.get(date)?.get(cardKey) : undefined;
    const held = this.states.get(id);
    if (
      held &&
      held.cells === cells &&
      held.drafts === drafts &&
      held.open === open &&
      held.marks === marks
    )
      return held;
    if (cells === undefined && drafts === undefined && open === undefined && marks === undefined)
      return EMPTY;
    const state = { cells, drafts, open, marks };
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

  /** Opens or closes cells of a card: every row that shows the card, on any day, is told. */
  private setOpen(cardKey: string, keys: string[]): void {
    if (keys.length === 0) this.open.delete(cardKey);
    else this.open.set(cardKey, new Set(keys));
    const suffix = '\u0000' + cardKey;
    for (const id of [...this.listeners.keys()]) if (id.endsWith(suffix)) this.changed(id);
  }

  private changed(id: string): void {
    for (const listener of [...(this.listeners.get(id) ?? [])]) listener();
  }
}
