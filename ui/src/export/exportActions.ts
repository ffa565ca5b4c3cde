/**
 * What each entry of the export menu does. The page, the dialogs, the core and
 * the clock come in as services, so the steps are plain functions that tests
 * drive without a browser.
 */
import { errorText, type SaveDialogOptions, type SendCommandUnread } from '../platform';
import { thaiLongDate, utcDateText } from '../rules';
import { buildCsv } from './csv';
import {
  BASE_NAME_SEPARATOR,
  CSV_FILTER,
  DETAIL_SEPARATOR,
  EXCEL_FILTER,
  EXPORTED_ON_PREFIX,
  FAILED_PREFIX,
  NOTHING_TO_EXPORT,
  SAVED_PREFIX,
  TITLE_SHEET_SEPARATOR,
  type ExportFormat,
} from './strings';
import type { CellValue, PageSheet } from './tables';

/** The tournament as the export names it: on the print header, the title lines and the file name. */
export interface ExportTournament {
  name: string;
  venue?: string | null;
}

/** What a screen tells the export menu. */
export interface ExportSettings {
  title: string;
  subtitle?: string | null;
  tournament: ExportTournament | null;
  /** Sheets that are not tables on the page; called at the moment of export. */
  extraSheets?: () => PageSheet[] | Promise<PageSheet[]>;
}

export interface ExportServices {
  /** The tables the page shows now. */
  collectTables: () => PageSheet[];
  saveFileDialog: (options: SaveDialogOptions) => Promise<string | null>;
  invoke: SendCommandUnread;
  /** Opens the platform's print dialog (the document title is the proposed file name). */
  print: () => void;
  document: { title: string };
  now: () => Date;
}

/** The message shown beside the menu after an export; null when there is nothing to say. */
export type ExportOutcome = { ok: boolean; text: string } | null;

/** One sheet of the `export_xlsx` command. */
export interface ExportSheet {
  name: string;
  title: string[];
  headers: string[];
  rows: CellValue[][];
}

function joinNonEmpty(parts: readonly (string | null | undefined)[], separator: string): string {
  return parts
    .map((part) => (part ?? '').trim())
    .filter((part) => part !== '')
    .join(separator);
}

/** Today in the local calendar as YYYY-MM-DD. */
export function localDateText(now: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

/** Today's date written the Thai way, as printed and exported. */
export function todayThaiLong(now: Date = new Date()): string {
  return thaiLongDate(localDateText(now));
}

/**
 * The proposed file name (without extension): tournament, title and the UTC
 * date. The date is taken in UTC, so shortly after midnight Thai time it is
 * still the day before.
 */
export function exportBaseName(
  tournamentName: string | null | undefined,
  title: string,
  now: Date,
): string {
  return joinNonEmpty([tournamentName, title, utcDateText(now)], BASE_NAME_SEPARATOR);
}

/** The file name of a path: what follows the last "/" or backslash. */
export function fileNameOf(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

/** The tournament's name, its venue and the subtitle, with empty parts left out. */
export function tournamentLine(
  tournament: ExportTournament | null,
  subtitle?: string | null,
): string {
  return joinNonEmpty([tournament?.name, tournament?.venue, subtitle], DETAIL_SEPARATOR);
}

/** The three lines written above every sheet's table in the workbook. */
export function sheetTitleLines(settings: ExportSettings, sheetName: string, now: Date): string[] {
  return [
    settings.title + TITLE_SHEET_SEPARATOR + sheetName,
    tournamentLine(settings.tournament, settings.subtitle),
    EXPORTED_ON_PREFIX + todayThaiLong(now),
  ];
}

async function allSheets(settings: ExportSettings, services: ExportServices): Promise<PageSheet[]> {
  const extra = settings.extraSheets ? await settings.extraSheets() : [];
  return [...services.collectTables(), ...extra];
}

function printPage(settings: ExportSettings, services: ExportServices): ExportOutcome {
  const doc = services.document;
  const previous = doc.title;
  doc.title = exportBaseName(settings.tournament?.name, settings.title, services.now());
  try {
    services.print();
  } finally {
    doc.title = previous;
  }
  return null;
}

/**
 * The message after a file export. The core adds the extension when the chosen
 * name lacks it and answers the path it wrote, so the name shown is the file's.
 */
function saved(written: unknown): ExportOutcome {
  return { ok: true, text: SAVED_PREFIX + fileNameOf(written as string) };
}

async function saveExcel(
  settings: ExportSettings,
  services: ExportServices,
): Promise<ExportOutcome> {
  const sheets = (await allSheets(settings, services)).filter(
    (s) => s.rows.length > 0 || s.headers.length > 0,
  );
  if (sheets.length === 0) return { ok: false, text: NOTHING_TO_EXPORT };
  const now = services.now();
  const exportSheets: ExportSheet[] = sheets.map((s) => ({
    name: s.name,
    title: sheetTitleLines(settings, s.name, now),
    headers: s.headers,
    rows: s.rows,
  }));
  const chosen = await services.saveFileDialog({
    defaultPath: exportBaseName(settings.tournament?.name, settings.title, now) + '.xlsx',
    filters: [EXCEL_FILTER],
  });
  if (chosen === null) return null;
  return saved(await services.invoke('export_xlsx', { path: chosen, sheets: exportSheets }));
}

async function saveCsv(settings: ExportSettings, services: ExportServices): Promise<ExportOutcome> {
  const sheets = (await allSheets(settings, services)).filter((s) => s.rows.length > 0);
  if (sheets.length === 0) return { ok: false, text: NOTHING_TO_EXPORT };
  const content = buildCsv(sheets);
  const now = services.now();
  const chosen = await services.saveFileDialog({
    defaultPath: exportBaseName(settings.tournament?.name, settings.title, now) + '.csv',
    filters: [CSV_FILTER],
  });
  if (chosen === null) return null;
  return saved(await services.invoke('export_csv', { path: chosen, content }));
}

/** Runs one entry of the menu; every failure becomes the message shown beside it. */
export async function runExport(
  format: ExportFormat,
  settings: ExportSettings,
  services: ExportServices,
): Promise<ExportOutcome> {
  try {
    switch (format) {
      case 'pdf':
        return printPage(settings, services);
      case 'excel':
        return await saveExcel(settings, services);
      case 'csv':
        return await saveCsv(settings, services);
    }
  } catch (error) {
    return { ok: false, text: FAILED_PREFIX + errorText(error) };
  }
}
