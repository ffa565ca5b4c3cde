/**
 * The import dialog's data: the workbook read from the file the organiser
 * picks, the sheet, header row, columns and default types chosen, the
 * preview they make, and the import itself.
 */
import { useMemo, useState } from 'react';
import { commands, errorText, openFileDialog } from '../../platform';
import { rules } from '../../rules';
import type { SheetGrid } from '../../rules';
import {
  IMPORT_TEXT,
  buildPreview,
  guessColumns,
  guessHeaderRow,
  leftOutLines,
  previewCounts,
  recordsToImport,
  type ColumnMap,
  type ImportField,
} from './importModel';

export interface Outcome {
  ok: boolean;
  lines: string[];
}

export function useWorkbookImport(
  tournamentId: string,
  registeredNames: readonly string[],
  onImported: () => void,
) {
  const [fileName, setFileName] = useState('');
  const [sheets, setSheets] = useState<SheetGrid[]>([]);
  const [sheetIndex, setSheetIndex] = useState(0);
  const [headerRow, setHeaderRow] = useState(0);
  const [columns, setColumns] = useState<ColumnMap>(guessColumns([]));
  const [defaultTypes, setDefaultTypes] = useState<string[]>(rules.matchTypes.slice(0, 1));
  const [busy, setBusy] = useState<'reading' | 'importing' | null>(null);
  const [outcome, setOutcome] = useState<Outcome | null>(null);

  const rows = useMemo(() => sheets[sheetIndex]?.rows ?? [], [sheets, sheetIndex]);
  const header = rows[headerRow] ?? [];
  const width = rows.reduce((w, r) => Math.max(w, r.length), 0);

  const preview = useMemo(
    () => buildPreview(rows, headerRow, columns, registeredNames, defaultTypes),
    [rows, headerRow, columns, registeredNames, defaultTypes],
  );
  const counts = previewCounts(preview.rows);
  const records = recordsToImport(preview.rows);

  const chooseSheet = (list: SheetGrid[], index: number) => {
    const sheetRows = list[index]?.rows ?? [];
    const h = guessHeaderRow(sheetRows);
    setSheetIndex(index);
    setHeaderRow(h);
    setColumns(guessColumns(sheetRows[h] ?? []));
  };

  const chooseHeaderRow = (h: number) => {
    setHeaderRow(h);
    setColumns(guessColumns(rows[h] ?? []));
  };

  const chooseFile = async () => {
    const path = await openFileDialog({
      title: IMPORT_TEXT.title,
      filters: [{ name: IMPORT_TEXT.fileFilter, extensions: ['xlsx', 'xlsm', 'xls', 'ods'] }],
    });
    if (path === null) return;
    setBusy('reading');
    setOutcome(null);
    try {
      const list = await commands.read_xlsx_sheets({ path });
      setSheets(list);
      setFileName(path.split(/[\\/]/).pop() ?? path);
      // The first sheet with data is the likely list.
      const first = Math.max(
        0,
        list.findIndex((s) => s.rows.length > 0),
      );
      chooseSheet(list, first);
    } catch (error) {
      setSheets([]);
      setOutcome({ ok: false, lines: [IMPORT_TEXT.readFailed(errorText(error))] });
    } finally {
      setBusy(null);
    }
  };

  const setColumn = (field: ImportField, value: string) => {
    setColumns((c) => ({ ...c, [field]: value === '' ? null : Number(value) }));
  };

  const toggleType = (type: string) => {
    setDefaultTypes((list) =>
      list.includes(type)
        ? list.filter((t) => t !== type)
        : rules.matchTypes.filter((t) => t === type || list.includes(t)),
    );
  };

  const runImport = async () => {
    setBusy('importing');
    try {
      const result = await commands.import_athletes({
        tournamentId,
        athletes: records,
      });
      const lines = [IMPORT_TEXT.added(result.added)];
      if (result.skipped.length > 0) lines.push(IMPORT_TEXT.skipped(result.skipped));
      const left = leftOutLines(preview.rows);
      if (left.length > 0) lines.push(IMPORT_TEXT.leftOut(left));
      if (preview.blankNames.length > 0) lines.push(IMPORT_TEXT.blankNames(preview.blankNames));
      setOutcome({ ok: true, lines });
      setSheets([]);
      if (result.added > 0) onImported();
    } catch (error) {
      setOutcome({ ok: false, lines: [IMPORT_TEXT.failed(errorText(error))] });
    } finally {
      setBusy(null);
    }
  };

  return {
    fileName,
    sheets,
    sheetIndex,
    headerRow,
    columns,
    defaultTypes,
    busy,
    outcome,
    rows,
    header,
    width,
    preview,
    counts,
    records,
    chooseFile,
    chooseSheet,
    chooseHeaderRow,
    setColumn,
    toggleType,
    runImport,
  };
}
