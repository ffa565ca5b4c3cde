/**
 * The prize list panel of the setup tab: the sheet bar, the heading with the
 * save state and the formula menu, the number of competing categories, and
 * the table of the active sheet's rows.
 */
import { useRef, useState, type ReactNode } from 'react';
import { PRINT_HIDDEN_CLASS } from '../../export';
import { digitsOnly } from '../../rules';
import { money, namedActiveSheet, severalSheets, type CategoryAwards } from './awardsModel';
import { groupLabelFor, parseLink, targetOptionLabel, type FundingSource } from './money';
import {
  addSheet,
  deleteRowQuestion,
  deleteSheet,
  deleteSheetQuestion,
  moveSheetToTarget,
  nextPrizeRow,
  renameSheet,
  rowsOfSheet,
  setSheetSource,
  sheetDisplayName,
  sumAmounts,
  withPlace,
  withTarget,
  type PrizeRow,
} from './prizeList';
import { SaveState, type SaveStateProps } from './SaveState';
import { TEXT } from './strings';

type PrizeEdit = (current: { rows: PrizeRow[]; sheets: string[]; active: string }) => {
  rows: PrizeRow[];
  sheets?: string[];
  active?: string;
};

export interface PrizeEditorProps {
  a: CategoryAwards;
  save: SaveStateProps;
  /** The "สร้างจากสูตร ▾" menu. */
  formulaMenu: ReactNode;
  formulaMessage: { kind: 'success' | 'error'; text: string } | null;
  competing: string;
  onCompeting: (text: string) => void;
  onEdit: (change: PrizeEdit) => void;
  onActivate: (sheet: string) => void;
  onError: (message: string) => void;
}

export function PrizeEditor(props: PrizeEditorProps) {
  const { a, save, formulaMenu, formulaMessage, competing, onCompeting, onEdit } = props;
  const several = severalSheets(a);
  const named = namedActiveSheet(a);
  const indexed = a.rows
    .map((row, index) => ({ row, index }))
    .filter((x) => x.row.sheet === a.active);
  const sheetRows = indexed.map((x) => x.row);
  const share = a.perCategory;

  const editRow = (index: number, change: (row: PrizeRow) => PrizeRow) =>
    onEdit(({ rows }) => ({ rows: rows.map((r, i) => (i === index ? change(r) : r)) }));
  const removeRow = (index: number) => {
    const row = a.rows[index];
    if (!row) return;
    const question = deleteRowQuestion(row);
    if (question !== null && !window.confirm(question)) return;
    onEdit(({ rows }) => ({ rows: rows.filter((_, i) => i !== index) }));
  };

  return (
    <section
      className={'panel awards-section ' + PRINT_HIDDEN_CLASS}
      aria-labelledby="awards-list-heading"
    >
      <SheetBar {...props} />

      <div className="awards-panel-head">
        <h2 id="awards-list-heading">{TEXT.listHeading(a.category, named)}</h2>
        <span className="awards-space" />
        <SaveState {...save} />
        {formulaMenu}
        <button
          type="button"
          className="btn"
          onClick={() =>
            onEdit(({ rows, active }) => ({ rows: [...rows, nextPrizeRow(rows, active)] }))
          }
        >
          {TEXT.addPrize}
        </button>
      </div>

      {formulaMessage && (
        <p
          className={formulaMessage.kind === 'error' ? 'awards-formula-error' : 'awards-formula-ok'}
          role={formulaMessage.kind === 'error' ? 'alert' : 'status'}
        >
          {formulaMessage.text}
        </p>
      )}

      <div className="awards-competing">
        <label>
          {TEXT.competingLabel}{' '}
          <input
            type="text"
            inputMode="numeric"
            className="amount-input awards-competing-input"
            value={competing}
            placeholder={TEXT.competingPlaceholder}
            aria-label={TEXT.competingLabel}
            onChange={(e) => onCompeting(digitsOnly(e.target.value))}
          />
        </label>{' '}
        <span className="hint">
          {share !== null
            ? TEXT.competingShare(money(a.money.prizeBudget), competing, money(Math.floor(share)))
            : TEXT.competingHint}
        </span>
      </div>

      <table
        className="awards-table awards-editor"
        data-export-title={TEXT.exportTitleSetup(a.category, named)}
      >
        <thead>
          <tr>
            <th className="col-order">{TEXT.columns.order}</th>
            <th className="col-name">{TEXT.columns.name}</th>
            <th>
              {TEXT.columns.recipient}
              {sheetRows.some((r) => parseLink(r.link)) && a.targets.length > 1 && (
                <select
                  className="awards-header-tool"
                  value=""
                  title={TEXT.wholeSheetTargetTip}
                  aria-label={TEXT.wholeSheetTarget}
                  onChange={(e) => {
                    const target = e.target.value;
                    if (target !== '') {
                      onEdit(({ rows, active }) => ({
                        rows: moveSheetToTarget(rows, active, target),
                      }));
                    }
                  }}
                >
                  <option value="">{TEXT.wholeSheetTarget}</option>
                  {a.targets.map((t) => (
                    <option key={t} value={t}>
                      {`${TEXT.placeWord} ${groupLabelFor(t, a.groups)}`}
                    </option>
                  ))}
                </select>
              )}
            </th>
            <th>
              {TEXT.columns.source}
              {sheetRows.length > 1 && (
                <select
                  className="awards-header-tool"
                  value=""
                  title={TEXT.wholeSheetSourceTip}
                  aria-label={TEXT.wholeSheetSource}
                  onChange={(e) => {
                    const source = e.target.value as FundingSource | '';
                    if (source !== '') {
                      onEdit(({ rows, active }) => ({
                        rows: setSheetSource(rows, active, source),
                      }));
                    }
                  }}
                >
                  <option value="">{TEXT.wholeSheetSource}</option>
                  <option value="budget">{TEXT.sourceBudget}</option>
                  <option value="reserve">{TEXT.sourceReserve}</option>
                </select>
              )}
            </th>
            <th className="col-amount">{TEXT.columns.amount}</th>
            <th className="col-action" />
          </tr>
        </thead>
        <tbody>
          {indexed.length === 0 ? (
            <tr>
              <td colSpan={6} className="awards-empty">
                {TEXT.emptySheet(several)}
              </td>
            </tr>
          ) : (
            indexed.map(({ row, index }, n) => (
              <PrizeRowLine
                key={index}
                a={a}
                row={row}
                index={index}
                order={n + 1}
                onChange={(change) => editRow(index, change)}
                onDelete={() => removeRow(index)}
              />
            ))
          )}
        </tbody>
        <tfoot>
          <tr>
            <td colSpan={4}>{TEXT.sheetTotal(named)}</td>
            <td className="col-amount">{money(sumAmounts(sheetRows))}</td>
            <td />
          </tr>
          {several && (
            <tr className="awards-all-sheets">
              <td colSpan={4}>{TEXT.allSheetsTotal(a.sheets.length, a.category)}</td>
              <td className="col-amount">{money(sumAmounts(a.rows))}</td>
              <td />
            </tr>
          )}
        </tfoot>
      </table>
    </section>
  );
}

function SheetBar({ a, onEdit, onActivate, onError }: PrizeEditorProps) {
  const [renaming, setRenamingState] = useState<{ sheet: string; text: string } | null>(null);
  // Enter, Escape and leaving the input all end the rename; whichever comes
  // first wins, so a blur after Escape commits nothing.
  const current = useRef(renaming);
  const setRenaming = (next: { sheet: string; text: string } | null) => {
    current.current = next;
    setRenamingState(next);
  };
  const several = severalSheets(a);

  const commitRename = () => {
    const typed = current.current;
    if (!typed) return;
    setRenaming(null);
    const result = renameSheet(a.rows, a.sheets, typed.sheet, typed.text);
    if (!result.ok) {
      onError(result.message);
      return;
    }
    if (result.edit) {
      const edit = result.edit;
      onEdit(() => edit);
    }
  };

  const remove = (sheet: string) => {
    const question = deleteSheetQuestion(a.rows, sheet);
    if (question !== null && !window.confirm(question)) return;
    onEdit(({ rows, sheets }) => deleteSheet(rows, sheets, sheet));
  };

  return (
    <div className="awards-sheet-bar" role="tablist">
      {a.sheets.map((sheet) => {
        const active = sheet === a.active;
        const name = sheetDisplayName(sheet);
        if (active && renaming?.sheet === sheet) {
          return (
            <input
              key={sheet}
              type="text"
              className="awards-sheet-name"
              aria-label={TEXT.sheetNameLabel}
              value={renaming.text}
              autoFocus
              onChange={(e) => setRenaming({ sheet, text: e.target.value })}
              onBlur={commitRename}
              onKeyDown={(e) => {
                if (e.key === 'Enter') commitRename();
                if (e.key === 'Escape') setRenaming(null);
              }}
            />
          );
        }
        return (
          <span key={sheet} className={'awards-sheet' + (active ? ' is-active' : '')}>
            <button
              type="button"
              role="tab"
              aria-selected={active}
              className="awards-sheet-button"
              onClick={() => onActivate(sheet)}
            >
              {TEXT.sheetButton(name)}
              <span className="awards-count">{rowsOfSheet(a.rows, sheet).length}</span>
            </button>
            {active && (
              <button
                type="button"
                className="btn-icon"
                title={TEXT.renameSheetTip}
                aria-label={TEXT.renameSheetLabel(name)}
                onClick={() => setRenaming({ sheet, text: sheet })}
              >
                {TEXT.renameSheet}
              </button>
            )}
            {active && several && (
              <button
                type="button"
                className="btn-icon"
                title={TEXT.deleteSheetTip}
                aria-label={TEXT.deleteSheetLabel(name)}
                onClick={() => remove(sheet)}
              >
                {TEXT.deleteSheet}
              </button>
            )}
          </span>
        );
      })}
      <button
        type="button"
        className="btn btn-small"
        title={TEXT.addSheetTip}
        onClick={() => onEdit(({ rows, sheets }) => addSheet(rows, sheets))}
      >
        {TEXT.addSheet}
      </button>
    </div>
  );
}

function PrizeRowLine({
  a,
  row,
  index,
  order,
  onChange,
  onDelete,
}: {
  a: CategoryAwards;
  row: PrizeRow;
  index: number;
  order: number;
  onChange: (change: (row: PrizeRow) => PrizeRow) => void;
  onDelete: () => void;
}) {
  const link = parseLink(row.link);
  const targets = link && !a.targets.includes(link.key) ? [...a.targets, link.key] : a.targets;
  const funding = a.rowFunding[index];
  const entrant = link ? (a.lookup(link.key)?.[link.place - 1] ?? null) : null;
  return (
    <tr>
      <td className="col-order">{order}</td>
      <td className="col-name">
        <input
          type="text"
          value={row.name}
          placeholder={TEXT.namePlaceholder}
          aria-label={`${TEXT.columns.name} ${order}`}
          onChange={(e) => onChange((r) => ({ ...r, name: e.target.value }))}
        />
      </td>
      <td>
        <div className="awards-recipient">
          <select
            value={link ? link.key : ''}
            aria-label={`${TEXT.columns.recipient} ${order}`}
            onChange={(e) => {
              const value = e.target.value;
              onChange((r) => withTarget(r, value === '' ? null : value));
            }}
          >
            <option value="">{TEXT.typeName}</option>
            {targets.map((t) => (
              <option key={t} value={t}>
                {targetOptionLabel(t, a.groups)}
              </option>
            ))}
          </select>
          {link ? (
            <>
              <span>{TEXT.atPlace}</span>
              <PlaceInput
                place={link.place}
                onCommit={(text) => onChange((r) => withPlace(r, text))}
              />
              <span className={entrant ? 'awards-entrant' : 'awards-muted'}>
                {entrant
                  ? entrant.entrant.name
                  : a.traits.grouped
                    ? TEXT.noResultAtPlace
                    : TEXT.noCardsInCategory}
              </span>
            </>
          ) : (
            <input
              type="text"
              value={row.recipient}
              placeholder={TEXT.recipientPlaceholder}
              aria-label={`${TEXT.recipientPlaceholder} ${order}`}
              onChange={(e) => onChange((r) => ({ ...r, recipient: e.target.value }))}
            />
          )}
        </div>
      </td>
      <td>
        <select
          value={row.source}
          aria-label={`${TEXT.columns.source} ${order}`}
          onChange={(e) => {
            const source = e.target.value as FundingSource;
            onChange((r) => ({ ...r, source }));
          }}
        >
          <option value="budget">{TEXT.sourceBudget}</option>
          <option value="reserve">{TEXT.sourceReserve}</option>
        </select>
      </td>
      <td className="col-amount">
        <input
          type="text"
          inputMode="numeric"
          className="amount-input"
          value={row.amount}
          placeholder={TEXT.amountPlaceholder}
          aria-label={`${TEXT.columns.amount} ${order}`}
          onChange={(e) => {
            const amount = digitsOnly(e.target.value);
            onChange((r) => ({ ...r, amount }));
          }}
        />
        {row.source === 'budget' && funding && funding.reserve > 0 && (
          <div className="awards-split-note">
            {TEXT.splitNote(money(funding.budget), money(funding.reserve))}
          </div>
        )}
      </td>
      <td className="col-action">
        <button
          type="button"
          className="btn-icon"
          aria-label={TEXT.deleteRowLabel}
          onClick={onDelete}
        >
          {TEXT.deleteRow}
        </button>
      </td>
    </tr>
  );
}

/** The place of a linked row: typed freely, and whatever is not a place of 1 or more becomes 1. */
function PlaceInput({ place, onCommit }: { place: number; onCommit: (text: string) => void }) {
  const [typed, setTyped] = useState<string | null>(null);
  return (
    <input
      type="text"
      inputMode="numeric"
      className="awards-place-input"
      aria-label={TEXT.placeLabel}
      value={typed ?? String(place)}
      onChange={(e) => {
        const text = digitsOnly(e.target.value);
        setTyped(text);
        if (text !== '' && Number(text) >= 1) onCommit(text);
      }}
      onBlur={() => {
        if (typed !== null) onCommit(typed);
        setTyped(null);
      }}
    />
  );
}
