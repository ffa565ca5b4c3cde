import { useEffect, useId } from 'react';
import { IMPORT_TEXT } from './importModel';
import { ImportPreview } from './ImportPreview';
import { ImportSettings } from './ImportSettings';
import { useWorkbookImport } from './useWorkbookImport';
import './importDialog.css';

export interface ImportDialogProps {
  tournamentId: string;
  /** Names already registered in the tournament, to mark duplicates in the preview. */
  registeredNames: readonly string[];
  onClose: () => void;
  /** Called after an import stored at least one athlete. */
  onImported: () => void;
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
  const {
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
  } = useWorkbookImport(tournamentId, registeredNames, onImported);
  // Labels point at their selects, so a select's name is the label alone.
  const idPrefix = useId();
  const fieldId = (name: string) => `${idPrefix}-${name}`;

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && busy === null) onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [busy, onClose]);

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
            <ImportSettings
              fieldId={fieldId}
              sheets={sheets}
              sheetIndex={sheetIndex}
              rows={rows}
              headerRow={headerRow}
              header={header}
              width={width}
              columns={columns}
              defaultTypes={defaultTypes}
              onSheet={chooseSheet}
              onHeaderRow={chooseHeaderRow}
              onColumn={setColumn}
              onToggleType={toggleType}
            />
            <ImportPreview preview={preview} counts={counts} />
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
