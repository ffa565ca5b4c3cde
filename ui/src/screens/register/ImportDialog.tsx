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
  const book = useWorkbookImport(tournamentId, registeredNames, onImported);
  // Labels point at their selects, so a select's name is the label alone.
  const idPrefix = useId();
  const fieldId = (name: string) => `${idPrefix}-${name}`;

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && book.busy === null) onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [book.busy, onClose]);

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
            onClick={() => void book.chooseFile()}
            disabled={book.busy !== null}
          >
            {IMPORT_TEXT.chooseFile}
          </button>
          {book.busy === 'reading' && <span>{IMPORT_TEXT.reading}</span>}
          {book.fileName && book.sheets.length > 0 && (
            <span className="import-file-name">{book.fileName}</span>
          )}
        </div>

        {book.outcome && (
          <div
            className={book.outcome.ok ? 'import-outcome ok' : 'import-outcome error'}
            role="status"
          >
            {book.outcome.lines.map((l) => (
              <p key={l}>{l}</p>
            ))}
          </div>
        )}

        {book.sheets.length > 0 && (
          <>
            <ImportSettings
              fieldId={fieldId}
              sheets={book.sheets}
              sheetIndex={book.sheetIndex}
              rows={book.rows}
              headerRow={book.headerRow}
              header={book.header}
              width={book.width}
              columns={book.columns}
              defaultTypes={book.defaultTypes}
              onSheet={book.chooseSheet}
              onHeaderRow={book.chooseHeaderRow}
              onColumn={book.setColumn}
              onToggleType={book.toggleType}
            />
            <ImportPreview preview={book.preview} counts={book.counts} />
          </>
        )}

        <div className="modal-actions">
          <button type="button" className="btn" onClick={onClose} disabled={book.busy !== null}>
            {book.sheets.length > 0 ? IMPORT_TEXT.cancel : IMPORT_TEXT.close}
          </button>
          {book.sheets.length > 0 && (
            <button
              type="button"
              className="btn-primary"
              onClick={() => void book.runImport()}
              // Names already taken go to the core only to be reported as
              // skipped: with nobody new there is nothing to import.
              disabled={book.busy !== null || book.counts.ready === 0 || book.records.length === 0}
            >
              {book.busy === 'importing'
                ? IMPORT_TEXT.importing
                : IMPORT_TEXT.importButton(book.counts.ready)}
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
