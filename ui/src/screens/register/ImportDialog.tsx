import { useEffect, useId, useMemo, useState } from 'react';
import { commands, errorText, openFileDialog } from '../../platform';
import { rules } from '../../rules';
import type { SheetGrid } from '../../rules';
import {
  FIELD_LABEL,
  IMPORT_FIELDS,
  IMPORT_TEXT,
  buildPreview,
  columnLetter,
  guessColumns,
  guessHeaderRow,
  leftOutLines,
  previewCounts,
  recordsToImport,
  type ColumnMap,
  type ImportField,
} from './importModel';
import './importDialog.css';

export interface ImportDialogProps {
  tournamentId: string;
  /** Names already registered in the tournament, to mark duplicates in the preview. */
  registeredNames: readonly string[];
  onClose: () => void;
  /** Called after an import stored at least one athlete. */
  onImported: () => void;
}

interface Outcome {
  ok: boolean;
  lines: string[];
}

/**
 * Reads an entry list from a workbook: the organiser picks the sheet and its
 * header row, checks the guessed columns, sees every row's problems, then
 * imports. Nothing is stored before "นำเข้า".
 */
export function ImportDialog({
  tournamentId,
  registeredNames,
  onClose,
  onImported,
}: ImportDialogProps) {
  const [fileName, setFileName] = useState('');
  const [sheets, setSheets] = useState<SheetGrid[]>([]);
  const [sheetIndex, setSheetIndex] = useState(0);
  const [headerRow, setHeaderRow] = useState(0);
  const [columns, setColumns] = useState<ColumnMap>(guessColumns([]));
  const [defaultTypes, setDefaultTypes] = useState<string[]>(rules.matchTypes.slice(0, 1));
  const [busy, setBusy] = useState<'reading' | 'importing' | null>(null);
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  // Labels point at their selects, so a select's name is the label alone.
  const idPrefix = useId();
  const fieldId = (name: string) => `${idPrefix}-${name}`;

  const rows = useMemo(() => sheets[sheetIndex]?.rows ?? [], [sheets, sheetIndex]);
  const header = rows[headerRow] ?? [];
  const width = rows.reduce((w, r) => Math.max(w, r.length), 0);

  const preview = useMemo(
    () => buildPreview(rows, headerRow, columns, registeredNames, defaultTypes),
    [rows, headerRow, columns, registeredNames, defaultTypes],
  );
  const counts = previewCounts(preview.rows);
  const records = recordsToImport(preview.rows);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && busy === null) onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [busy, onClose]);

  const chooseSheet = (list: SheetGrid[], index: number) => {
    const sheetRows = list[index]?.rows ?? [];
    const h = guessHeaderRow(sheetRows);
    setSheetIndex(index);
    setHeaderRow(h);
    setColumns(guessColumns(sheetRows[h] ?? []));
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

  return (
    <div className="modal-backdrop">
      <div
        className="modal import-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="import-dialog-title"
      >
        <h2 id="import-dialog-title">{IMPORT_TEXT.title}</h2>

        <div className="import-file">
          <button
            type="button"
            className="btn"
            onClick={() => void chooseFile()}
            disabled={busy !== null}
          >
            {IMPORT_TEXT.chooseFile}
          </button>
          {busy === 'reading' && <span>{IMPORT_TEXT.reading}</span>}
          {fileName && sheets.length > 0 && <span className="import-file-name">{fileName}</span>}
        </div>

        {outcome && (
          <div className={outcome.ok ? 'import-outcome ok' : 'import-outcome error'} role="status">
            {outcome.lines.map((l) => (
              <p key={l}>{l}</p>
            ))}
          </div>
        )}

        {sheets.length > 0 && (
          <>
            <div className="import-settings">
              <div className="field">
                <label htmlFor={fieldId('sheet')}>{IMPORT_TEXT.sheet}</label>
                <select
                  id={fieldId('sheet')}
                  value={sheetIndex}
                  onChange={(e) => chooseSheet(sheets, Number(e.target.value))}
                >
                  {sheets.map((s, i) => (
                    <option key={`${i}:${s.name}`} value={i}>
                      {s.name}
                    </option>
                  ))}
                </select>
              </div>
              <div className="field">
                <label htmlFor={fieldId('header')}>{IMPORT_TEXT.headerRow}</label>
                <select
                  id={fieldId('header')}
                  value={headerRow}
                  onChange={(e) => {
                    const h = Number(e.target.value);
                    setHeaderRow(h);
                    setColumns(guessColumns(rows[h] ?? []));
                  }}
                >
                  {rows.slice(0, 30).map((r, i) => (
                    <option key={i} value={i}>
                      {`${i + 1}: ${r.filter(Boolean).join(' | ').slice(0, 60)}`}
                    </option>
                  ))}
                </select>
              </div>
            </div>

            <fieldset className="import-columns">
              <legend>{IMPORT_TEXT.columnsTitle}</legend>
              {IMPORT_FIELDS.map((field) => (
                <div key={field} className="field">
                  <label htmlFor={fieldId(field)}>{FIELD_LABEL[field]}</label>
                  <select
                    id={fieldId(field)}
                    value={columns[field] ?? ''}
                    onChange={(e) => setColumn(field, e.target.value)}
                  >
                    <option value="">{IMPORT_TEXT.noColumn}</option>
                    {Array.from({ length: width }, (_, col) => (
                      <option key={col} value={col}>
                        {`${columnLetter(col)}: ${header[col] ?? ''}`}
                      </option>
                    ))}
                  </select>
                </div>
              ))}
            </fieldset>

            {columns.matchType === null && (
              <fieldset className="import-types">
                <legend>{IMPORT_TEXT.defaultTypes}</legend>
                {rules.matchTypes.map((t) => (
                  <label key={t}>
                    <input
                      type="checkbox"
                      checked={defaultTypes.includes(t)}
                      onChange={() => toggleType(t)}
                    />
                    {t}
                  </label>
                ))}
              </fieldset>
            )}

            <h3>{IMPORT_TEXT.previewTitle}</h3>
            <p className="import-summary">
              {IMPORT_TEXT.summary(counts.ready, counts.bad, counts.duplicates)}
            </p>
            {preview.blankNames.length > 0 && (
              <p className="import-blank-names">{IMPORT_TEXT.blankNames(preview.blankNames)}</p>
            )}
            {preview.rows.length === 0 ? (
              <p>{IMPORT_TEXT.emptySheet}</p>
            ) : (
              <div className="import-preview">
                <table>
                  <thead>
                    <tr>
                      <th>{IMPORT_TEXT.line}</th>
                      <th>{FIELD_LABEL.name}</th>
                      <th>{FIELD_LABEL.age}</th>
                      <th>{FIELD_LABEL.sex}</th>
                      <th>{FIELD_LABEL.province}</th>
                      <th>{FIELD_LABEL.matchType}</th>
                      <th>{IMPORT_TEXT.problems}</th>
                    </tr>
                  </thead>
                  <tbody>
                    {preview.rows.map((p) => (
                      <tr
                        key={p.line}
                        className={p.record === null ? 'bad' : p.duplicate ? 'duplicate' : ''}
                      >
                        <td>{p.line}</td>
                        <td>{p.name}</td>
                        <td>{p.ageText}</td>
                        <td>{p.sexText}</td>
                        <td>
                          {p.province}
                          {p.province !== p.provinceText && (
                            <span className="muted small">{` (${p.provinceText})`}</span>
                          )}
                        </td>
                        <td>{p.matchType}</td>
                        <td>{p.problems.length > 0 ? p.problems.join(' · ') : IMPORT_TEXT.ok}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
            )}
          </>
        )}

        <div className="modal-actions">
          <button type="button" className="btn" onClick={onClose} disabled={busy !== null}>
            {sheets.length > 0 ? IMPORT_TEXT.cancel : IMPORT_TEXT.close}
          </button>
          {sheets.length > 0 && (
            <button
              type="button"
              className="btn-primary"
              onClick={() => void runImport()}
              // Names already taken go to the core only to be reported as
              // skipped: with nobody new there is nothing to import.
              disabled={busy !== null || counts.ready === 0 || records.length === 0}
            >
              {busy === 'importing'
                ? IMPORT_TEXT.importing
                : IMPORT_TEXT.importButton(counts.ready)}
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
