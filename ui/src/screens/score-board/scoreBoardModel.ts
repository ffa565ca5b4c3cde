/**
 * What the score board shows, worked out from the loaded records: the stored
 * strokes by day, card and cell; the rows of a match type in their order; the
 * sums under each row; and where the keyboard moves next.
 */
import {
  compareThai,
  entersMatchType,
  eventKeyOf,
  isMultiMemberType,
  parseIsoDate,
  rules,
  scoringKindOf,
  teamNameOf,
  type Athlete,
  type Course,
  type MatchResult,
  type Team,
} from '../../rules';
import { TEXT } from './strings';

export type SexFilter = 'male' | 'female' | 'all';

export function isSexFilter(value: unknown): value is SexFilter {
  return value === 'male' || value === 'female' || value === 'all';
}

/** A team type shows everybody at first; other types start with the men. */
export function defaultSexFilter(type: string): SexFilter {
  return isMultiMemberType(type) ? 'all' : 'male';
}

export const COURSES: readonly Course[] = ['A', 'B'];

/** "A-3" for course A, gate 3. */
export function cellKey(course: string, gate: number): string {
  return `${course}-${gate}`;
}

/**
 * The key of a card or of a row: a pair's shared card by the pair, a team
 * event's card by event and athlete, an individual card by the athlete. The
 * three never meet, so one athlete's cards of different kinds stay apart.
 */
export function cardKeyOf(card: {
  athleteId: string | null;
  event: string;
  teamId: string | null;
}): string {
  if (card.teamId !== null) return `pair:${card.teamId}`;
  if (card.event !== '') return `${card.event}:${card.athleteId ?? ''}`;
  return card.athleteId ?? '';
}

/** Stored strokes: match date → card key → cell key → strokes. */
export type ScoreGrid = ReadonlyMap<string, ReadonlyMap<string, ReadonlyMap<string, number>>>;
export type RowCells = ReadonlyMap<string, number>;

/**
 * The cells of one card, made once per card object: the store keeps a card
 * that did not change as the same object, so a board following the store
 * after a save builds the cells of the changed card only, not of every card
 * of the tournament (tens of milliseconds at a few thousand entrants, on
 * every saved cell). The maps are never changed once made.
 */
const cellsOfCard = new WeakMap<object, ReadonlyMap<string, number>>();

function cardCells(card: Pick<MatchResult, 'gates'>): ReadonlyMap<string, number> {
  let cells = cellsOfCard.get(card);
  if (cells === undefined) {
    const made = new Map<string, number>();
    for (const gate of card.gates) made.set(cellKey(gate.course, gate.gateNumber), gate.strokes);
    cells = made;
    cellsOfCard.set(card, cells);
  }
  return cells;
}

export function buildScoreGrid(
  cards: readonly Pick<MatchResult, 'athleteId' | 'matchDate' | 'event' | 'teamId' | 'gates'>[],
): ScoreGrid {
  const grid = new Map<string, Map<string, ReadonlyMap<string, number>>>();
  for (const card of cards) {
    let day = grid.get(card.matchDate);
    if (!day) {
      day = new Map<string, ReadonlyMap<string, number>>();
      grid.set(card.matchDate, day);
    }
    const key = cardKeyOf(card);
    const held = day.get(key);
    if (held === undefined) {
      day.set(key, cardCells(card));
    } else {
      // Two cards of one row (a file written before cards were kept one per
      // entrant and day): their gates together, in a map of the row's own.
      const merged = new Map(held);
      for (const [cell, strokes] of cardCells(card)) merged.set(cell, strokes);
      day.set(key, merged);
    }
  }
  return grid;
}

export function storedStrokes(
  grid: ScoreGrid,
  date: string,
  card: string,
  cell: string,
): number | undefined {
  return grid.get(date)?.get(card)?.get(cell);
}

/**
 * A new grid with one cell stored (a number) or removed (null). Only the maps
 * on the way to the cell are copied, so rows that did not change keep their
 * identity and are not drawn again.
 */
export function withStoredCell(
  grid: ScoreGrid,
  date: string,
  card: string,
  cell: string,
  strokes: number | null,
): ScoreGrid {
  const day = new Map(grid.get(date) ?? []);
  const cells = new Map(day.get(card) ?? []);
  if (strokes === null) cells.delete(cell);
  else cells.set(cell, strokes);
  day.set(card, cells);
  const next = new Map(grid);
  next.set(date, day);
  return next;
}

/** One entrant's line of the grid. */
export interface BoardRow {
  cardKey: string;
  name: string;
  /** Team name (team types) or member names (pairs); null when none. */
  note: string | null;
  /** A team-type athlete without a team: the note column says so in grey. */
  noTeam: boolean;
  /** The athlete whose id the saves carry; null for a pair without members. */
  athleteId: string | null;
  teamId: string | null;
  sex: string | null;
}

export type BoardLine =
  { kind: 'section'; sex: string; label: string } | { kind: 'row'; row: BoardRow; index: number };

export interface BoardView {
  lines: BoardLine[];
  /** The rows alone, in shown order; the keyboard walks these. */
  rows: BoardRow[];
  /** The message shown across the table when no row is left. */
  empty: string | null;
}

export interface SexCounts {
  male: number;
  female: number;
  all: number;
}

export function sexCounts(athletes: readonly Athlete[], type: string): SexCounts {
  const entering = athletes.filter((a) => entersMatchType(a, type));
  return {
    male: entering.filter((a) => a.sex === 'male').length,
    female: entering.filter((a) => a.sex === 'female').length,
    all: entering.length,
  };
}

function sexWord(sex: string): string {
  if (sex === 'male') return TEXT.sexWord.male;
  if (sex === 'female') return TEXT.sexWord.female;
  return '';
}

function pairRows(teams: readonly Team[], type: string): BoardRow[] {
  return teams
    .filter((t) => t.matchType === type)
    .sort((a, b) => compareThai(a.name, b.name))
    .map((pair) => ({
      cardKey: `pair:${pair.id}`,
      name: pair.name,
      note: pair.members.length > 0 ? pair.members.map((m) => m.name).join(' / ') : TEXT.noMembers,
      noTeam: false,
      athleteId: pair.members[0]?.id ?? null,
      teamId: pair.id,
      sex: null,
    }));
}

function athleteRows(
  athletes: readonly Athlete[],
  teams: readonly Team[],
  type: string,
  sex: SexFilter,
): BoardRow[] {
  const event = eventKeyOf(type);
  const multi = isMultiMemberType(type);
  const entering = athletes.filter(
    (a) => entersMatchType(a, type) && (sex === 'all' || a.sex === sex),
  );
  const rows = entering.map((a): BoardRow => {
    const team = multi ? teamNameOf(teams, a.id, type) : null;
    return {
      cardKey: cardKeyOf({ athleteId: a.id, event, teamId: null }),
      name: a.name,
      note: team,
      noTeam: multi && team === null,
      athleteId: a.id,
      teamId: null,
      sex: a.sex,
    };
  });
  if (multi) {
    // Stable: one team's members keep their loaded order; no team goes last.
    return rows.sort((a, b) => {
      if (a.note === null || b.note === null)
        return (a.note === null ? 1 : 0) - (b.note === null ? 1 : 0);
      return compareThai(a.note, b.note);
    });
  }
  if (sex === 'all') {
    const rank = (s: string | null) => (s === 'male' ? 0 : s === 'female' ? 1 : 2);
    return rows.sort((a, b) => rank(a.sex) - rank(b.sex));
  }
  return rows;
}

export interface BoardInput {
  type: string;
  athletes: readonly Athlete[];
  teams: readonly Team[];
  sex: SexFilter;
  search: string;
}

/** The rows of one match type, filtered and ordered, with section lines and the empty message. */
export function buildBoard({ type, athletes, teams, sex, search }: BoardInput): BoardView {
  const pair = scoringKindOf(type).kind === 'pair';
  const all = pair ? pairRows(teams, type) : athleteRows(athletes, teams, type, sex);
  const needle = search.trim().toLowerCase();
  const rows =
    needle === ''
      ? all
      : all.filter(
          (r) =>
            r.name.toLowerCase().includes(needle) || (r.note ?? '').toLowerCase().includes(needle),
        );

  let empty: string | null = null;
  if (rows.length === 0) {
    if (pair && all.length === 0) empty = TEXT.noPairs(type);
    else if (all.length === 0) empty = TEXT.noEntrants(sex === 'all' ? '' : sexWord(sex), type);
    else empty = TEXT.noMatch(search.trim());
  }

  const lines: BoardLine[] = [];
  const sections = !pair && !isMultiMemberType(type) && sex === 'all';
  const counts = sections ? sexCounts(athletes, type) : null;
  let lastSex: string | null = null;
  rows.forEach((row, index) => {
    if (counts && row.sex !== lastSex && (row.sex === 'male' || row.sex === 'female')) {
      lines.push({
        kind: 'section',
        sex: row.sex,
        label: TEXT.section(sexWord(row.sex), counts[row.sex]),
      });
    }
    lastSex = row.sex;
    lines.push({ kind: 'row', row, index });
  });
  return { lines, rows, empty };
}

export interface RowSums {
  a: number;
  b: number;
  total: number;
  /** How many cells of the row hold a stored value. */
  filled: number;
}

export function rowSums(cells: RowCells | undefined): RowSums {
  let a = 0;
  let b = 0;
  let filled = 0;
  for (const [key, strokes] of cells ?? []) {
    filled++;
    if (key.startsWith('A-')) a += strokes;
    else if (key.startsWith('B-')) b += strokes;
  }
  return { a, b, total: a + b, filled };
}

/** "-" for a sum of 0. */
export function sumText(n: number): string {
  return n === 0 ? '-' : String(n);
}

/** "5/24" while a row is partly filled; null when empty or complete. */
export function filledNote(filled: number, gates: number = rules.gates): string | null {
  const cells = 2 * gates;
  return filled > 0 && filled < cells ? `${filled}/${cells}` : null;
}

/** Typing keeps the digits only. */
export function digitsOnly(text: string): string {
  return text.replace(/[^0-9]/g, '');
}

/** A remembered day that is no longer a match day falls back to the first (or none). */
export function resolveDate(remembered: string | null, dates: readonly string[]): string | null {
  if (remembered !== null && dates.includes(remembered)) return remembered;
  return dates[0] ?? null;
}

// ---- Keyboard ----

export interface CellPosition {
  row: number;
  course: Course;
  gate: number;
}

/** A cell's place in its row's reading order: course A's gates, then course B's. */
function ordinal(pos: CellPosition, gates: number): number {
  return (pos.course === 'A' ? 0 : gates) + pos.gate - 1;
}

function fromOrdinal(row: number, n: number, gates: number): CellPosition {
  return n < gates ? { row, course: 'A', gate: n + 1 } : { row, course: 'B', gate: n - gates + 1 };
}

export type MoveKey = 'ArrowRight' | 'ArrowLeft' | 'ArrowDown' | 'ArrowUp' | 'Enter';

/**
 * Alt+H on a cell opens its history (the context menu key and a right click
 * do too). Read by the key's place, so a Thai keyboard layout works the same.
 */
export function isHistoryKey(e: {
  key: string;
  code: string;
  altKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}): boolean {
  return e.altKey && !e.ctrlKey && !e.metaKey && (e.code === 'KeyH' || e.key.toLowerCase() === 'h');
}

export function isMoveKey(key: string): key is MoveKey {
  return ['ArrowRight', 'ArrowLeft', 'ArrowDown', 'ArrowUp', 'Enter'].includes(key);
}

/**
 * Where a key moves from a cell: another cell; "leave" for Enter on the very
 * last cell (the cell is left, which saves it); "stay" at an edge.
 */
export function moveTarget(
  pos: CellPosition,
  key: MoveKey,
  rowCount: number,
  gates: number = rules.gates,
): CellPosition | 'leave' | 'stay' {
  const perRow = 2 * gates;
  const linear = pos.row * perRow + ordinal(pos, gates);
  const last = rowCount * perRow - 1;
  switch (key) {
    case 'ArrowDown':
      return pos.row + 1 < rowCount ? { ...pos, row: pos.row + 1 } : 'stay';
    case 'ArrowUp':
      return pos.row > 0 ? { ...pos, row: pos.row - 1 } : 'stay';
    case 'ArrowLeft':
      return linear > 0
        ? fromOrdinal(Math.floor((linear - 1) / perRow), (linear - 1) % perRow, gates)
        : 'stay';
    case 'ArrowRight':
    case 'Enter':
      if (linear < last)
        return fromOrdinal(Math.floor((linear + 1) / perRow), (linear + 1) % perRow, gates);
      return key === 'Enter' ? 'leave' : 'stay';
  }
}

/**
 * How far to scroll a table sideways so that a cell clears the fixed name
 * column on the left and the fixed total column on the right by `margin`
 * pixels. Positive scrolls right; 0 when the cell is already clear.
 */
export function sidewaysScroll(
  cell: { left: number; right: number },
  fixedLeftEdge: number,
  fixedRightEdge: number,
  margin = 8,
): number {
  if (cell.left < fixedLeftEdge + margin) return cell.left - (fixedLeftEdge + margin);
  if (cell.right > fixedRightEdge - margin) return cell.right - (fixedRightEdge - margin);
  return 0;
}

// ---- Column widths ----

/** Widths in rem; the gate, sum and total columns hold a few digits each. */
export const COLUMN_REM = {
  gate: 2.5,
  sum: 3.7,
  total: 5,
  name: { min: 11, max: 16 },
  note: { min: 5, max: 10 },
  /** Left and right padding of a name or note cell, and its border. */
  textPadding: 1.3,
} as const;

/**
 * The width of a text column: its widest text plus padding, within bounds.
 * `widthPx` measures one text in pixels (null when it cannot be measured, as
 * before fonts or outside a browser): the widest bound is taken then, so
 * nothing is cut short that would have fitted.
 */
export function textColumnRem(
  texts: readonly string[],
  widthPx: (text: string) => number | null,
  bounds: { min: number; max: number },
  remPx = 16,
): number {
  let widest = 0;
  for (const text of texts) {
    const px = widthPx(text);
    if (px === null) return bounds.max;
    if (px > widest) widest = px;
  }
  const rem = Math.ceil((widest / remPx + COLUMN_REM.textPadding) * 10) / 10;
  return Math.min(bounds.max, Math.max(bounds.min, rem));
}

/** The grid columns of every line: name, note (team types and pairs), the gates of both courses, the two course sums, the total. */
export function scoreColumns(nameRem: number, noteRem: number | null, gates: number): string {
  return [
    `${nameRem}rem`,
    ...(noteRem === null ? [] : [`${noteRem}rem`]),
    `repeat(${2 * gates}, ${COLUMN_REM.gate}rem)`,
    `repeat(2, ${COLUMN_REM.sum}rem)`,
    `${COLUMN_REM.total}rem`,
  ].join(' ');
}

/**
 * A typed new match day in the form the day selector shows it, YYYY-MM-DD
 * (a one-digit month or day is padded); empty unless it is a real date.
 */
export function typedMatchDay(text: string): string {
  const m = /^\s*(\d{4})-(\d{1,2})-(\d{1,2})\s*$/.exec(text);
  if (!m) return '';
  const iso = `${m[1]}-${m[2]!.padStart(2, '0')}-${m[3]!.padStart(2, '0')}`;
  return parseIsoDate(iso) ? iso : '';
}

/** Rows per block of the grid; see the score table's style. */
export const ROWS_PER_BLOCK = 6;

/**
 * The lines in blocks of `size` rows, by row number: row n is always in block
 * floor(n / size), so a row keeps its block as long as the rows before it do.
 * A section line goes with the row after it.
 */
export function blocksOf(lines: readonly BoardLine[], size = ROWS_PER_BLOCK): BoardLine[][] {
  const blocks: BoardLine[][] = [];
  let pending: BoardLine[] = [];
  for (const line of lines) {
    if (line.kind === 'section') {
      pending.push(line);
      continue;
    }
    const n = Math.floor(line.index / size);
    while (blocks.length <= n) blocks.push([]);
    blocks[n]!.push(...pending, line);
    pending = [];
  }
  if (pending.length > 0) {
    const last = blocks.at(-1);
    if (last) last.push(...pending);
    else blocks.push(pending);
  }
  return blocks;
}
