import { rules } from '../../rules';
import type { SheetGrid } from '../../rules';
import {
  FIELD_LABEL,
  IMPORT_FIELDS,
  IMPORT_TEXT,
  columnLetter,
  type ColumnMap,
  type ImportField,
} from './importModel';

interface ImportSettingsProps {
  /** The id of a field's select, which its label points at. */
  fieldId: (name: string) => string;
  sheets: SheetGrid[];
  sheetIndex: number;
  rows: readonly (readonly string[])[];
  headerRow: number;
  header: readonly string[];
  width: number;
  columns: ColumnMap;
  defaultTypes: readonly string[];
  onSheet: (sheets: SheetGrid[], index: number) => void;
  onHeaderRow: (row: number) => void;
  onColumn: (field: ImportField, value: string) => void;
  onToggleType: (type: string) => void;
}

/** Which sheet, which header row, which column holds what, and the types of rows without one. */
export function ImportSettings({
  fieldId,
  sheets,
  sheetIndex,
  rows,
  headerRow,
  header,
  width,
  columns,
  defaultTypes,
  onSheet,
  onHeaderRow,
  onColumn,
  onToggleType,
}: ImportSettingsProps) {
  return (
    <>
      <div className="import-settings">
        <div className="field">
          <label htmlFor={fieldId('sheet')}>{IMPORT_TEXT.sheet}</label>
          <select
            id={fieldId('sheet')}
            value={sheetIndex}
            onChange={(e) => onSheet(sheets, Number(e.target.value))}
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
            onChange={(e) => onHeaderRow(Number(e.target.value))}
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
              onChange={(e) => onColumn(field, e.target.value)}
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
                onChange={() => onToggleType(t)}
              />
              {t}
            </label>
          ))}
        </fieldset>
      )}
    </>
  );
}
