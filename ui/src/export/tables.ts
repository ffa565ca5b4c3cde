/**
 * Reading the tables a page shows into sheets for the export menu. What a
 * screen marks in its markup decides what is exported:
 *
 * - `PRINT_HIDDEN_CLASS` on any element: hidden on paper, so neither printed
 *   nor exported (a whole panel, a table, a row, a column's cells).
 * - `PRINT_ONLY_CLASS`: hidden on screen, shown on paper; its tables are
 *   exported like any other.
 * - `data-export-title` on a <table>: the sheet's name (else the second-level
 *   heading of the enclosing `.panel`, else "ตาราง n").
 * - `data-export-value` on a cell: what is exported instead of what it shows
 *   (the attribute wins even when empty, so "blank on paper" cells can still
 *   carry a value, and a value can be blanked).
 */
import { TABLE_NAME_PREFIX } from './strings';

export const PRINT_HIDDEN_CLASS = 'no-print';
export const PRINT_ONLY_CLASS = 'print-only';
export const EXPORT_TITLE_ATTRIBUTE = 'data-export-title';
export const EXPORT_VALUE_ATTRIBUTE = 'data-export-value';

const PRINT_HIDDEN_SELECTOR = '.' + PRINT_HIDDEN_CLASS;
const PANEL_SELECTOR = '.panel';

/** One exported value: a number, a text, or an empty cell. */
export type CellValue = number | string | null;

/** A table as the export menu hands it on (a screen's extra sheets have this shape too). */
export interface PageSheet {
  name: string;
  headers: string[];
  rows: CellValue[][];
}

const PLAIN_NUMBER = /^-?\d+(\.\d+)?$/;
const LEADING_ZERO = /^0\d/;

/**
 * The exported value of a cell's text: empty or "-" is an empty cell; a plain
 * number (commas ignored) is a number, unless a leading zero says it is a code
 * such as a telephone number; anything else stays text.
 */
export function exportValueOfText(raw: string): CellValue {
  const text = raw.replace(/\u00a0/g, ' ').trim();
  if (text === '' || text === '-') return null;
  const bare = text.replace(/,/g, '');
  if (PLAIN_NUMBER.test(bare) && !LEADING_ZERO.test(bare)) return Number(bare);
  return text;
}

function isPrintHidden(element: Element): boolean {
  return element.closest(PRINT_HIDDEN_SELECTOR) !== null;
}

/**
 * The text a reader sees in an element: parts hidden on paper are left out
 * and runs of layout white space become one space, as the page renders them.
 */
export function visibleText(element: Element): string {
  let text = '';
  const walk = (node: Node) => {
    for (const child of Array.from(node.childNodes)) {
      if (child.nodeType === Node.TEXT_NODE) {
        text += child.nodeValue ?? '';
      } else if (child.nodeType === Node.ELEMENT_NODE) {
        const el = child as Element;
        const tag = el.tagName.toLowerCase();
        if (tag === 'script' || tag === 'style' || tag === 'template') continue;
        if (el.classList.contains(PRINT_HIDDEN_CLASS)) continue;
        if (tag === 'br') {
          text += ' ';
          continue;
        }
        walk(el);
      }
    }
  };
  walk(element);
  return text.replace(/[ \t\r\n\f]+/g, ' ');
}

function cellText(cell: Element): string {
  const exported = cell.getAttribute(EXPORT_VALUE_ATTRIBUTE);
  if (exported !== null) return exported;
  const field = cell.querySelector('input, select, textarea');
  if (field) return (field as HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement).value;
  return visibleText(cell);
}

/** A cell's exported value: its export value, else its first field's value, else its text. */
export function exportCellValue(cell: Element): CellValue {
  return exportValueOfText(cellText(cell));
}

function headerText(cell: Element): string {
  const exported = cell.getAttribute(EXPORT_VALUE_ATTRIBUTE);
  return (exported ?? visibleText(cell)).replace(/\u00a0/g, ' ').trim();
}

// The table structure is read from the elements themselves rather than the
// table API (rows, cells, tBodies), which not every DOM implements in full.
function childrenNamed(parent: Element, ...tags: string[]): Element[] {
  return Array.from(parent.children).filter((child) => tags.includes(child.tagName.toLowerCase()));
}

function rowsIn(section: Element): Element[] {
  return childrenNamed(section, 'tr');
}

function cellsIn(row: Element): Element[] {
  return childrenNamed(row, 'td', 'th');
}

function spanOf(cell: Element, attribute: 'colspan' | 'rowspan'): number {
  const value = parseInt(cell.getAttribute(attribute) ?? '', 10);
  return Number.isFinite(value) && value > 1 ? value : 1;
}

function sheetName(table: Element, position: number): string {
  const title = table.getAttribute(EXPORT_TITLE_ATTRIBUTE);
  if (title !== null && title.trim() !== '') return title.trim();
  const heading = table.closest(PANEL_SELECTOR)?.querySelector('h2');
  const headingText = heading ? visibleText(heading).trim() : '';
  if (headingText !== '') return headingText;
  return TABLE_NAME_PREFIX + String(position);
}

function headersOf(table: Element): string[] {
  const head = childrenNamed(table, 'thead')[0];
  const last = head ? rowsIn(head).at(-1) : undefined;
  if (!last) return [];
  const headers: string[] = [];
  for (const cell of cellsIn(last)) {
    if (isPrintHidden(cell)) continue;
    headers.push(headerText(cell));
    for (let k = 1; k < spanOf(cell, 'colspan'); k++) headers.push('');
  }
  return headers;
}

/** Notes, empty-table messages and section labels: one cell across several columns. */
function isNoteRow(row: Element): boolean {
  const cells = cellsIn(row);
  const only = cells.length === 1 ? cells[0] : undefined;
  return only !== undefined && spanOf(only, 'colspan') > 1;
}

/** The rows of one body or foot section; row spans reach only within their section. */
function sectionRows(trs: Element[]): CellValue[][] {
  // Exported column → how many more rows a cell from above still covers.
  const reserved = new Map<number, number>();
  const consume = (column: number): boolean => {
    const left = reserved.get(column);
    if (left === undefined) return false;
    if (left <= 1) reserved.delete(column);
    else reserved.set(column, left - 1);
    return true;
  };
  const rows: CellValue[][] = [];
  for (const row of trs) {
    if (isNoteRow(row) || isPrintHidden(row)) {
      // The row is still there on the page, so it uses up its share of any span.
      for (const column of Array.from(reserved.keys())) consume(column);
      continue;
    }
    const values: CellValue[] = [];
    const spansFromThisRow: [number, number][] = [];
    for (const cell of cellsIn(row)) {
      if (isPrintHidden(cell)) continue;
      while (consume(values.length)) values.push(null);
      const start = values.length;
      const colSpan = spanOf(cell, 'colspan');
      values.push(exportCellValue(cell));
      for (let k = 1; k < colSpan; k++) values.push(null);
      const rowSpan = spanOf(cell, 'rowspan');
      if (rowSpan > 1) {
        for (let c = start; c < start + colSpan; c++) spansFromThisRow.push([c, rowSpan - 1]);
      }
    }
    // Columns still covered from above to the right of this row's own cells.
    const last = Math.max(-1, ...reserved.keys());
    while (values.length <= last) {
      consume(values.length);
      values.push(null);
    }
    for (const [column, rowsLeft] of spansFromThisRow) reserved.set(column, rowsLeft);
    rows.push(values);
  }
  return rows;
}

function rowsOf(table: Element): CellValue[][] {
  // Rows written straight into the table (no <tbody>) form a body of their own.
  const sections = [
    rowsIn(table),
    ...childrenNamed(table, 'tbody').map(rowsIn),
    ...childrenNamed(table, 'tfoot').map(rowsIn),
  ];
  return sections.filter((rows) => rows.length > 0).flatMap(sectionRows);
}

/** The page's main content area: where the screens are shown. */
export function mainContentArea(doc: Document = document): ParentNode {
  return doc.querySelector('main') ?? doc.body;
}

/**
 * Every table of the content area in document order, as sheets: tables in
 * parts hidden on paper are left out, print-only ones are included.
 */
export function collectPageTables(root: ParentNode = mainContentArea()): PageSheet[] {
  const tables = Array.from(root.querySelectorAll('table')).filter((t) => !isPrintHidden(t));
  return tables.map((table, i) => ({
    name: sheetName(table, i + 1),
    headers: headersOf(table),
    rows: rowsOf(table),
  }));
}
