/** The "⛳ รางวัล Gate in One" tab: the prizes of the category, card by card. */
import { PRINT_HIDDEN_CLASS, PRINT_ONLY_CLASS } from '../../export';
import { digitsOnly, gateNumbers, numberOfText } from '../../rules';
import { gateInOneTotalLine, money, type CategoryAwards } from './awardsModel';
import {
  coversGate,
  describeGates,
  gateCode,
  hitsOnPrize,
  newGateInOnePrize,
  toggleGateCode,
  type GateInOnePrize,
} from './gateInOne';
import type { FundingSource } from './money';
import { SaveState, type SaveStateProps } from './SaveState';
import { TEXT } from './strings';

export interface GioViewProps {
  a: CategoryAwards;
  date: string;
  save: SaveStateProps;
  onChange: (change: (list: GateInOnePrize[]) => GateInOnePrize[]) => void;
}

export function GioView({ a, date, save, onChange }: GioViewProps) {
  const edit = (index: number, change: (p: GateInOnePrize) => GateInOnePrize) =>
    onChange((list) => list.map((p, i) => (i === index ? change(p) : p)));
  const remove = (index: number) => {
    if (!window.confirm(TEXT.confirmDeleteGio(index + 1))) return;
    onChange((list) => list.filter((_, i) => i !== index));
  };
  const total = gateInOneTotalLine(a.gioCounts.cash, a.gioFunding);

  return (
    <>
      <section
        className={'panel awards-section awards-gio ' + PRINT_HIDDEN_CLASS}
        aria-labelledby="awards-gio-heading"
      >
        <div className="awards-panel-head">
          <h2 id="awards-gio-heading">{TEXT.gioHeading(a.category)}</h2>
          <span className="awards-space" />
          <SaveState {...save} />
          <button
            type="button"
            className="btn"
            onClick={() => onChange((l) => [...l, newGateInOnePrize()])}
          >
            {TEXT.addGio}
          </button>
        </div>
        <p className="hint">{TEXT.gioNote}</p>
        {a.gio.length === 0 ? (
          <p className="awards-empty-note">{TEXT.noGio}</p>
        ) : (
          <div className="gio-cards">
            {a.gio.map((p, i) => (
              <GioCard
                key={i}
                index={i}
                prize={p}
                date={date}
                hits={hitsOnPrize(a.hits, p)}
                onChange={(change) => edit(i, change)}
                onDelete={() => remove(i)}
              />
            ))}
          </div>
        )}
        {total !== null && <p className="awards-gio-total">{total}</p>}
      </section>

      <section className={'awards-printed ' + PRINT_ONLY_CLASS}>
        <table className="awards-table" data-export-title={TEXT.gioPrintedTable(a.category)}>
          <thead>
            <tr>
              <th className="col-order">{TEXT.gioPrintedColumns.order}</th>
              <th>{TEXT.gioPrintedColumns.gates}</th>
              <th>{TEXT.gioPrintedColumns.prize}</th>
            </tr>
          </thead>
          <tbody>
            {a.gio.map((p, i) => (
              <tr key={i}>
                <td className="col-order">{i + 1}</td>
                <td>{describeGates(p.gates)}</td>
                <td>
                  {p.kind === 'cash'
                    ? TEXT.gioPrintedCash(money(numberOfText(p.amount)))
                    : p.detail}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </section>
    </>
  );
}

function GioCard({
  index,
  prize: p,
  date,
  hits,
  onChange,
  onDelete,
}: {
  index: number;
  prize: GateInOnePrize;
  date: string;
  hits: number;
  onChange: (change: (p: GateInOnePrize) => GateInOnePrize) => void;
  onDelete: () => void;
}) {
  const n = index + 1;
  const kindName = `gio-kind-${index}`;
  return (
    <article className="gio-card" aria-label={TEXT.gioCard(n)}>
      <div className="gio-card-head">
        <h3>{TEXT.gioCard(n)}</h3>
        <span className="gio-card-gates">{describeGates(p.gates)}</span>
        <span className="awards-space" />
        <button type="button" className="btn btn-small btn-danger" onClick={onDelete}>
          {TEXT.deleteGio}
        </button>
      </div>

      <div className="gio-field">
        <span className="gio-label">{TEXT.gioGates}</span>
        <div className="gio-gate-tools">
          <button
            type="button"
            className={'btn btn-small' + (p.gates === null ? ' is-on' : '')}
            aria-pressed={p.gates === null}
            onClick={() => onChange((q) => ({ ...q, gates: q.gates === null ? [] : null }))}
          >
            {p.gates === null ? TEXT.everyGateOn : TEXT.everyGateOff}
          </button>
          <button
            type="button"
            className="btn btn-small"
            disabled={p.gates !== null && p.gates.length === 0}
            onClick={() => onChange((q) => ({ ...q, gates: [] }))}
          >
            {TEXT.clearGates}
          </button>
        </div>
        {(['A', 'B'] as const).map((course) => (
          <div key={course} className="gio-course">
            <span className="gio-course-label">{TEXT.courseLabel(course)}</span>
            {gateNumbers().map((g) => {
              const code = gateCode(course, g);
              const on = coversGate(p.gates, code);
              return (
                <button
                  key={code}
                  type="button"
                  className={'gio-gate' + (on ? ' is-on' : '')}
                  aria-pressed={on}
                  aria-label={TEXT.gateButtonLabel(code)}
                  onClick={() => onChange((q) => ({ ...q, gates: toggleGateCode(q.gates, code) }))}
                >
                  {g}
                </button>
              );
            })}
          </div>
        ))}
        {p.gates !== null && p.gates.length === 0 && (
          <p className="awards-warning-text">{TEXT.noGatesHint}</p>
        )}
      </div>

      <div className="gio-field">
        <span className="gio-label">{TEXT.gioKind}</span>
        <label className="radio">
          <input
            type="radio"
            name={kindName}
            checked={p.kind === 'cash'}
            onChange={() => onChange((q) => ({ ...q, kind: 'cash' }))}
          />
          {TEXT.gioCash}
        </label>
        <label className="radio">
          <input
            type="radio"
            name={kindName}
            checked={p.kind === 'item'}
            onChange={() => onChange((q) => ({ ...q, kind: 'item' }))}
          />
          {TEXT.gioItem}
        </label>
      </div>

      {p.kind === 'cash' ? (
        <div className="gio-field">
          <label className="gio-inline">
            <span className="gio-label">{TEXT.gioAmount}</span>
            <input
              type="text"
              inputMode="numeric"
              className="amount-input gio-amount"
              value={p.amount}
              placeholder={TEXT.amountPlaceholder}
              onChange={(e) => onChange((q) => ({ ...q, amount: digitsOnly(e.target.value) }))}
            />
          </label>
          <label className="gio-inline">
            {TEXT.gioPerHit}
            <select
              value={p.source}
              onChange={(e) => onChange((q) => ({ ...q, source: e.target.value as FundingSource }))}
            >
              <option value="budget">{TEXT.sourceBudget}</option>
              <option value="reserve">{TEXT.sourceReserve}</option>
            </select>
          </label>
        </div>
      ) : (
        <div className="gio-field">
          <label className="gio-inline gio-detail">
            <span className="gio-label">{TEXT.gioDetail}</span>
            <input
              type="text"
              value={p.detail}
              placeholder={TEXT.gioDetailPlaceholder}
              onChange={(e) => onChange((q) => ({ ...q, detail: e.target.value }))}
            />
          </label>
        </div>
      )}

      {date !== '' && (
        <p className="gio-day">
          {TEXT.gioDayHits(date, hits) +
            (p.kind === 'cash' && hits > 0
              ? TEXT.gioDayCash(money(numberOfText(p.amount) * hits))
              : '')}
        </p>
      )}
    </article>
  );
}
