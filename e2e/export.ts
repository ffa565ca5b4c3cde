// Helpers for the export menu: choosing an entry the way a user does, catching
// printing, and reading the written workbook back.
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { inflateRawSync } from 'node:zlib';
import { expect, type Locator, type Page } from '@playwright/test';

export type ExportEntry = 'PDF' | 'Excel' | 'CSV';

/** The export menu inside scope (the whole page by default). */
export function exportMenu(scope: Page | Locator): Locator {
  return scope.locator('.export-menu');
}

/** The entries the open menu offers, by their labels. */
export async function openExportMenu(scope: Page | Locator): Promise<Locator> {
  const menu = exportMenu(scope);
  await menu.getByRole('button', { name: 'Export ▾' }).click();
  const entries = menu.getByRole('menu');
  await expect(entries).toBeVisible();
  return entries;
}

/**
 * Replaces window.print with a recorder of the document title at the moment
 * of printing, so a test sees the proposed file name and no dialog opens.
 * Call again after every navigation.
 */
export async function recordPrints(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { printedTitles: string[] };
    w.printedTitles = [];
    window.print = () => {
      w.printedTitles.push(document.title);
    };
  });
}

export async function printedTitles(page: Page): Promise<string[]> {
  return page.evaluate(() => (window as unknown as { printedTitles: string[] }).printedTitles);
}

/**
 * Chooses Excel or CSV in the menu, types the path into the save prompt and
 * waits for the message "บันทึกแล้ว: <file name>" beside the menu. Answers the
 * path the file was written to (the extension is added when missing).
 */
export async function exportTo(
  page: Page,
  entry: 'Excel' | 'CSV',
  filePath: string,
  scope: Page | Locator = page,
): Promise<string> {
  const entries = await openExportMenu(scope);
  await entries.getByRole('menuitem', { name: entry, exact: true }).click();
  const prompt = page.getByRole('dialog');
  await prompt.getByRole('textbox').fill(filePath);
  await prompt.getByRole('button', { name: 'ตกลง' }).click();
  const extension = entry === 'Excel' ? '.xlsx' : '.csv';
  const written = filePath.toLowerCase().endsWith(extension) ? filePath : filePath + extension;
  await expect(exportMenu(scope).getByRole('status')).toHaveText(
    'บันทึกแล้ว: ' + path.basename(written),
  );
  return written;
}

// ---- Reading a workbook ----

/** Every entry of a zip archive by name (stored or deflated entries). */
function unzip(bytes: Buffer): Map<string, Buffer> {
  const entries = new Map<string, Buffer>();
  let end = bytes.length - 22;
  while (end >= 0 && bytes.readUInt32LE(end) !== 0x06054b50) end--;
  if (end < 0) throw new Error('not a zip archive');
  const count = bytes.readUInt16LE(end + 10);
  let at = bytes.readUInt32LE(end + 16);
  for (let i = 0; i < count; i++) {
    if (bytes.readUInt32LE(at) !== 0x02014b50) throw new Error('broken zip directory');
    const method = bytes.readUInt16LE(at + 10);
    const size = bytes.readUInt32LE(at + 20);
    const nameLength = bytes.readUInt16LE(at + 28);
    const extraLength = bytes.readUInt16LE(at + 30);
    const commentLength = bytes.readUInt16LE(at + 32);
    const local = bytes.readUInt32LE(at + 42);
    const name = bytes.toString('utf8', at + 46, at + 46 + nameLength);
    const dataStart = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
    const data = bytes.subarray(dataStart, dataStart + size);
    entries.set(name, method === 8 ? inflateRawSync(data) : Buffer.from(data));
    at += 46 + nameLength + extraLength + commentLength;
  }
  return entries;
}

function unescapeXml(text: string): string {
  return text
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'")
    .replace(/&#(\d+);/g, (_m, n: string) => String.fromCodePoint(Number(n)))
    .replace(/&amp;/g, '&');
}

function attribute(tag: string, name: string): string {
  const match = new RegExp(`\\s${name}="([^"]*)"`).exec(tag);
  return match ? unescapeXml(match[1]) : '';
}

export interface WorkbookSheet {
  name: string;
  /** Cell values by reference ("A1"): numbers as numbers, texts as texts, empty cells left out. */
  cells: Record<string, string | number>;
  /** The frozen pane's top-left cell, when the sheet has one. */
  frozenAt: string | null;
}

/** The worksheets of an xlsx file, in order. */
export async function readWorkbook(file: string): Promise<WorkbookSheet[]> {
  const entries = unzip(await readFile(file));
  const text = (name: string) => entries.get(name)?.toString('utf8') ?? '';
  const shared = [...text('xl/sharedStrings.xml').matchAll(/<si>([\s\S]*?)<\/si>/g)].map((m) =>
    unescapeXml([...m[1].matchAll(/<t[^>]*>([\s\S]*?)<\/t>/g)].map((t) => t[1]).join('')),
  );
  const targets = new Map(
    [...text('xl/_rels/workbook.xml.rels').matchAll(/<Relationship\b[^>]*>/g)].map((m) => [
      attribute(m[0], 'Id'),
      attribute(m[0], 'Target'),
    ]),
  );
  return [...text('xl/workbook.xml').matchAll(/<sheet\b[^>]*>/g)].map((m) => {
    const xml = text('xl/' + (targets.get(attribute(m[0], 'r:id')) ?? ''));
    const cells: Record<string, string | number> = {};
    for (const c of xml.matchAll(/<c\b([^>]*?)(?:\/>|>([\s\S]*?)<\/c>)/g)) {
      const value = /<v>([\s\S]*?)<\/v>/.exec(c[2] ?? '')?.[1];
      if (value === undefined) continue;
      const ref = attribute(c[1], 'r');
      cells[ref] = attribute(c[1], 't') === 's' ? shared[Number(value)] : Number(value);
    }
    const pane = /<pane\b[^>]*state="frozen"[^>]*>/.exec(xml);
    return {
      name: attribute(m[0], 'name'),
      cells,
      frozenAt: pane ? attribute(pane[0], 'topLeftCell') : null,
    };
  });
}
