import type { CellValue, PageSheet } from './tables';

const NEEDS_QUOTES = /[",\r\n]/;

/** One CSV field: empty for no value, quoted when it holds a quote, comma or line break. */
export function csvField(value: CellValue): string {
  if (value === null) return '';
  const text = typeof value === 'number' ? String(value) : value;
  return NEEDS_QUOTES.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
}

function csvLine(values: readonly CellValue[]): string {
  return values.map(csvField).join(',');
}

/**
 * The whole file's text: one block of lines per sheet (its name first when
 * there are several), CR LF between lines, an empty line between blocks and a
 * CR LF at the end.
 */
export function buildCsv(sheets: readonly PageSheet[]): string {
  const blocks = sheets.map((sheet) => {
    const lines: string[] = [];
    if (sheets.length > 1) lines.push(csvField(sheet.name));
    lines.push(csvLine(sheet.headers));
    for (const row of sheet.rows) lines.push(csvLine(row));
    return lines.join('\r\n');
  });
  return blocks.join('\r\n\r\n') + '\r\n';
}
