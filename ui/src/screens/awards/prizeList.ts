/**
 * A category's prize list as the organiser edits it: prize rows spread over
 * named sheets, read from and written to the stored rows (which also carry
 * the sheet names and the Gate in One prizes under reserved rank groups).
 */
import { fitsMoney, numberOfText, type Prize, type PrizeInput } from '../../rules';
import { formatLink, parseLink, type FundingSource } from './money';
import { TEXT } from './strings';

export const GATE_IN_ONE_GROUP = 'gate-in-one';
export const GATE_IN_ONE_NONE_GROUP = 'gate-in-one-none';
export const PRIZE_SHEET_GROUP = 'prize-sheet';

/** One prize as edited: paid to a linked place or to a named recipient. */
export interface PrizeRow {
  name: string;
  /** Digits text. */
  amount: string;
  source: FundingSource;
  /** Rank group key, ":" and the place; empty for a named recipient. */
  link: string;
  recipient: string;
  /** The sheet's name; empty for the unnamed sheet. */
  sheet: string;
}

export function isGateInOneRow(prize: Pick<Prize, 'rankGroup'>): boolean {
  return prize.rankGroup === GATE_IN_ONE_GROUP || prize.rankGroup === GATE_IN_ONE_NONE_GROUP;
}

export function isOrdinaryPrize(prize: Pick<Prize, 'rankGroup'>): boolean {
  return !isGateInOneRow(prize) && prize.rankGroup !== PRIZE_SHEET_GROUP;
}

export function prizesOfCategory(prizes: readonly Prize[], category: string): Prize[] {
  return prizes.filter((p) => p.category === category);
}

export function prizeRowOf(prize: Prize): PrizeRow {
  return {
    name: prize.name,
    amount: String(prize.amount),
    source: prize.source === 'reserve' ? 'reserve' : 'budget',
    link:
      prize.rankGroup !== null && prize.rank !== null
        ? formatLink(prize.rankGroup, prize.rank)
        : '',
    recipient: prize.recipient ?? '',
    sheet: prize.sheet ?? '',
  };
}

/** The editable rows of a category's stored list, in stored order. */
export function storedPrizeRows(categoryPrizes: readonly Prize[]): PrizeRow[] {
  return categoryPrizes.filter(isOrdinaryPrize).map(prizeRowOf);
}

export function blankPrizeRow(sheet: string): PrizeRow {
  return { name: '', amount: '', source: 'budget', link: '', recipient: '', sheet };
}

export function sameRows(a: readonly PrizeRow[], b: readonly PrizeRow[]): boolean {
  return (
    a.length === b.length &&
    a.every((r, i) => {
      const s = b[i]!;
      return (
        r.name === s.name &&
        r.amount === s.amount &&
        r.source === s.source &&
        r.link === s.link &&
        r.recipient === s.recipient &&
        r.sheet === s.sheet
      );
    })
  );
}

export function sameList(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((x, i) => x === b[i]);
}

// ---- Sheets ----

export const UNNAMED_SHEET = '';

export function sheetDisplayName(sheet: string): string {
  return sheet === UNNAMED_SHEET ? TEXT.unnamedSheet : sheet;
}

function withoutRepeats(names: Iterable<string>): string[] {
  return [...new Set(names)];
}

/**
 * The stored sheet list: the sheet markers in order, then every sheet an
 * ordinary prize names, each once. Older lists without markers still show
 * every sheet their prizes use, in order of first use.
 */
export function storedSheetList(categoryPrizes: readonly Prize[]): string[] {
  const names: string[] = [];
  for (const p of categoryPrizes) {
    if (p.rankGroup === PRIZE_SHEET_GROUP) names.push(p.sheet ?? UNNAMED_SHEET);
  }
  for (const p of categoryPrizes) {
    if (isOrdinaryPrize(p)) names.push(p.sheet ?? UNNAMED_SHEET);
  }
  const list = withoutRepeats(names);
  return list.length === 0 ? [UNNAMED_SHEET] : list;
}

/** The list shown: the edited or stored list, then any sheet a row uses but the list lacks. */
export function currentSheetList(list: readonly string[], rows: readonly PrizeRow[]): string[] {
  const all = withoutRepeats([...list, ...rows.map((r) => r.sheet)]);
  return all.length === 0 ? [UNNAMED_SHEET] : all;
}

export function activeSheetOf(remembered: string | undefined, list: readonly string[]): string {
  return remembered !== undefined && list.includes(remembered) ? remembered : list[0]!;
}

export function rowsOfSheet(rows: readonly PrizeRow[], sheet: string): PrizeRow[] {
  return rows.filter((r) => r.sheet === sheet);
}

export interface SheetEdit {
  rows: PrizeRow[];
  sheets: string[];
  active: string;
}

const SHEET_PREFIX = 'แผ่น ';

/**
 * A new sheet named "แผ่น n". The first one added beside the unnamed sheet
 * gives that sheet a name too ("แผ่น 1"), so every sheet can be told apart.
 */
export function addSheet(rows: readonly PrizeRow[], sheets: readonly string[]): SheetEdit {
  let n = sheets.length + 1;
  while (sheets.includes(SHEET_PREFIX + n)) n++;
  const name = SHEET_PREFIX + n;
  if (sheets.length === 1 && sheets[0] === UNNAMED_SHEET) {
    const first = SHEET_PREFIX + 1;
    return {
      rows: rows.map((r) => ({ ...r, sheet: first })),
      sheets: [first, name],
      active: name,
    };
  }
  return { rows: [...rows], sheets: [...sheets, name], active: name };
}

export type RenameResult = { ok: true; edit: SheetEdit | null } | { ok: false; message: string };

/** Renames a sheet and moves its rows along; null edit when nothing changes. */
export function renameSheet(
  rows: readonly PrizeRow[],
  sheets: readonly string[],
  from: string,
  typed: string,
): RenameResult {
  const to = typed.trim();
  if (to === '' || to === from) return { ok: true, edit: null };
  if (sheets.includes(to)) return { ok: false, message: TEXT.sheetExists(to) };
  return {
    ok: true,
    edit: {
      rows: rows.map((r) => (r.sheet === from ? { ...r, sheet: to } : r)),
      sheets: sheets.map((s) => (s === from ? to : s)),
      active: to,
    },
  };
}

/** Removes a sheet with its rows; the first remaining sheet becomes active. */
export function deleteSheet(
  rows: readonly PrizeRow[],
  sheets: readonly string[],
  sheet: string,
): SheetEdit {
  const remaining = sheets.filter((s) => s !== sheet);
  const list = remaining.length === 0 ? [UNNAMED_SHEET] : remaining;
  return { rows: rows.filter((r) => r.sheet !== sheet), sheets: list, active: list[0]! };
}

// ---- Editing rows ----

/**
 * The row "+ เพิ่มรางวัล" appends: after a row linked to place p, the same
 * target at p + 1 and its name; otherwise a blank row.
 */
export function nextPrizeRow(rows: readonly PrizeRow[], sheet: string): PrizeRow {
  const inSheet = rowsOfSheet(rows, sheet);
  const last = inSheet[inSheet.length - 1];
  const link = last ? parseLink(last.link) : null;
  if (!link) return blankPrizeRow(sheet);
  return {
    ...blankPrizeRow(sheet),
    name: `${TEXT.placeWord} ${link.place + 1}`,
    link: formatLink(link.key, link.place + 1),
  };
}

/** Links a row to a target at its current place (1 when it had none); null target unlinks. */
export function withTarget(row: PrizeRow, target: string | null): PrizeRow {
  if (target === null) return { ...row, link: '' };
  return { ...row, link: formatLink(target, parseLink(row.link)?.place ?? 1) };
}

/** The place typed into a linked row; what is not a number of 1 or more becomes 1. */
export function withPlace(row: PrizeRow, typed: string): PrizeRow {
  const link = parseLink(row.link);
  if (!link) return row;
  const digits = typed.replace(/[^0-9]/g, '');
  const place = digits === '' ? 1 : Number(digits);
  return {
    ...row,
    link: formatLink(link.key, Number.isSafeInteger(place) && place >= 1 ? place : 1),
  };
}

/** Moves every linked row of a sheet to one target, each keeping its place. */
export function moveSheetToTarget(
  rows: readonly PrizeRow[],
  sheet: string,
  target: string,
): PrizeRow[] {
  return rows.map((r) => {
    if (r.sheet !== sheet) return r;
    const link = parseLink(r.link);
    return link ? { ...r, link: formatLink(target, link.place) } : r;
  });
}

export function setSheetSource(
  rows: readonly PrizeRow[],
  sheet: string,
  source: FundingSource,
): PrizeRow[] {
  return rows.map((r) => (r.sheet === sheet ? { ...r, source } : r));
}

/** The question asked before a row goes; null for a blank row, which goes without asking. */
export function deleteRowQuestion(row: PrizeRow): string | null {
  if (row.name.trim() === '' && row.amount === '') return null;
  return TEXT.confirmDeleteRow(row.name.trim() === '' ? TEXT.blankRowName : row.name.trim());
}

export function deleteSheetQuestion(rows: readonly PrizeRow[], sheet: string): string | null {
  const count = rowsOfSheet(rows, sheet).length;
  return count === 0 ? null : TEXT.confirmDeleteSheet(sheetDisplayName(sheet), count);
}

export function amountOf(row: Pick<PrizeRow, 'amount'>): number {
  return numberOfText(row.amount);
}

export function sumAmounts(rows: readonly Pick<PrizeRow, 'amount'>[]): number {
  return rows.reduce((sum, r) => sum + amountOf(r), 0);
}

// ---- What a save sends ----

function sheetMarker(sheet: string): PrizeInput {
  return {
    name: sheetDisplayName(sheet),
    amount: 0,
    source: 'budget',
    rankGroup: PRIZE_SHEET_GROUP,
    rank: null,
    recipient: null,
    gates: null,
    sheet: sheet === UNNAMED_SHEET ? null : sheet,
  };
}

export function prizeInputOf(row: PrizeRow): PrizeInput {
  const link = parseLink(row.link);
  return {
    name: row.name,
    amount: amountOf(row),
    source: row.source,
    rankGroup: link ? link.key : null,
    rank: link ? link.place : null,
    recipient: link ? null : row.recipient,
    gates: null,
    sheet: row.sheet === UNNAMED_SHEET ? null : row.sheet,
  };
}

/** A stored row sent back as it is. */
export function prizeInputOfStored(prize: Prize): PrizeInput {
  return {
    name: prize.name,
    amount: prize.amount,
    source: prize.source,
    rankGroup: prize.rankGroup,
    rank: prize.rank,
    recipient: prize.recipient,
    gates: prize.gates,
    sheet: prize.sheet,
  };
}

/**
 * The whole list of a category as `save_prizes` takes it: the sheet markers
 * (none while the unnamed sheet is the only one), the prize rows, then the
 * Gate in One rows.
 */
export function categoryPrizeInputs(
  sheets: readonly string[],
  rows: readonly PrizeRow[],
  gateInOneRows: readonly PrizeInput[],
): PrizeInput[] {
  const onlyUnnamed = sheets.length === 1 && sheets[0] === UNNAMED_SHEET;
  return [
    ...(onlyUnnamed ? [] : sheets.map(sheetMarker)),
    ...rows.map(prizeInputOf),
    ...gateInOneRows,
  ];
}

/** The first amount that would not reach the core exactly, as a message; null when all fit. */
export function oversizedPrize(category: string, inputs: readonly PrizeInput[]): string | null {
  const bad = inputs.find((p) => !fitsMoney(p.amount));
  return bad ? TEXT.tooLargeAmount(category, bad.name.trim()) : null;
}
