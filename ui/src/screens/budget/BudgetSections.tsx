/** The parts of the budget screen; they only lay out what BudgetScreen hands them. */
import { Link } from 'react-router-dom';
import { PRINT_HIDDEN_CLASS } from '../../export';
import {
  bucketAmount,
  decimalOnly,
  digitsOnly,
  formatAmount,
  numberOfText,
  percentTotalIsOff,
  type PrizeConfig,
} from '../../rules';
import { ROUTES } from '../../shell/strings';
import { fundOf, moneyFieldError, moneyShown, type CategoryEdit, type SponsorRow } from './budget';
import { TEXT } from './strings';

// ---- Amount fields ----

/** An amount input with the message that says when the core would refuse what is typed. */
function AmountInput({
  id,
  value,
  label,
  onChange,
}: {
  id: string;
  value: string;
  label?: string;
  onChange: (text: string) => void;
}) {
  const error = moneyFieldError(value);
  const errorId = id + '-error';
  return (
    <>
      <input
        id={id}
        type="text"
        inputMode="numeric"
        className="amount-input"
        value={value}
        placeholder={TEXT.amountPlaceholder}
        aria-label={label}
        aria-invalid={error !== null}
        aria-describedby={error !== null ? errorId : undefined}
        onChange={(e) => onChange(digitsOnly(e.target.value))}
      />
      {error !== null && (
        <span id={errorId} className={'field-error ' + PRINT_HIDDEN_CLASS}>
          {error}
        </span>
      )}
    </>
  );
}

// ---- Sponsors ----

export function SponsorSection({
  rows,
  onAdd,
  onChange,
  onDelete,
}: {
  rows: readonly SponsorRow[];
  onAdd: () => void;
  onChange: (index: number, row: SponsorRow) => void;
  onDelete: (index: number) => void;
}) {
  return (
    <section className="panel budget-section" aria-labelledby="budget-sponsors">
      <div className="panel-header">
        <h2 id="budget-sponsors">{TEXT.sponsorsHeading}</h2>
        <button type="button" className={'btn ' + PRINT_HIDDEN_CLASS} onClick={onAdd}>
          {TEXT.addSponsor}
        </button>
      </div>
      <table className="budget-table" data-export-title={TEXT.sponsorsTable}>
        <thead>
          <tr>
            <th className="col-order">{TEXT.sponsorColumns.order}</th>
            <th>{TEXT.sponsorColumns.name}</th>
            <th className="col-amount">{TEXT.sponsorColumns.amount}</th>
            <th className={'col-action ' + PRINT_HIDDEN_CLASS} />
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={4} className="budget-empty">
                {TEXT.noSponsors}
              </td>
            </tr>
          ) : (
            rows.map((row, i) => (
              <tr key={i}>
                <td className="col-order">{i + 1}</td>
                <td>
                  <input
                    type="text"
                    value={row.name}
                    placeholder={TEXT.sponsorNamePlaceholder}
                    aria-label={`${TEXT.sponsorColumns.name} ${i + 1}`}
                    onChange={(e) => onChange(i, { ...row, name: e.target.value })}
                  />
                </td>
                <td className="col-amount">
                  <AmountInput
                    id={`sponsor-amount-${i + 1}`}
                    value={row.amount}
                    label={`${TEXT.sponsorColumns.amount} ${i + 1}`}
                    onChange={(text) => onChange(i, { ...row, amount: text })}
                  />
                </td>
                <td className={'col-action ' + PRINT_HIDDEN_CLASS}>
                  <button
                    type="button"
                    className="btn btn-icon btn-danger"
                    aria-label={TEXT.deleteSponsorLabel}
                    title={TEXT.deleteSponsorLabel}
                    onClick={() => onDelete(i)}
                  >
                    {TEXT.deleteSponsor}
                  </button>
                </td>
              </tr>
            ))
          )}
        </tbody>
        <tfoot>
          <tr>
            <td colSpan={2}>{TEXT.sponsorTotal}</td>
            <td className="col-amount">{moneyShown(fundOf(rows))}</td>
            <td className={'col-action ' + PRINT_HIDDEN_CLASS} />
          </tr>
        </tfoot>
      </table>
    </section>
  );
}

// ---- Allocation of the sponsor fund ----

export interface AllocationRow {
  category: string;
  text: string;
  amount: number;
}

function allocationClass(unallocated: number): string {
  if (unallocated === 0) return 'allocation-balanced';
  return unallocated > 0 ? 'allocation-pending' : 'allocation-over';
}

export function AllocationSection({
  rows,
  fund,
  allocated,
  unallocated,
  onChange,
  onFill,
}: {
  rows: readonly AllocationRow[];
  fund: number;
  allocated: number;
  unallocated: number;
  onChange: (category: string, text: string) => void;
  onFill: (category: string) => void;
}) {
  return (
    <section className="panel budget-section" aria-labelledby="budget-allocation">
      <h2 id="budget-allocation">{TEXT.allocationHeading}</h2>
      <p className="hint">{TEXT.allocationNote}</p>
      <table className="budget-table" data-export-title={TEXT.allocationTable}>
        <thead>
          <tr>
            <th>{TEXT.allocationColumns.category}</th>
            <th className="col-amount">{TEXT.allocationColumns.amount}</th>
            <th className="col-amount">{TEXT.allocationColumns.share}</th>
            <th className={'col-action ' + PRINT_HIDDEN_CLASS} />
          </tr>
        </thead>
        <tbody>
          {rows.map((row, i) => (
            <tr key={row.category}>
              <td>{row.category}</td>
              <td className="col-amount">
                <AmountInput
                  id={`allocation-amount-${i + 1}`}
                  value={row.text}
                  label={`${TEXT.allocationColumns.amount} ${row.category}`}
                  onChange={(text) => onChange(row.category, text)}
                />
              </td>
              <td className="col-amount">
                {fund === 0 ? TEXT.noShare : `${formatAmount((row.amount / fund) * 100)}%`}
              </td>
              <td className={'col-action ' + PRINT_HIDDEN_CLASS}>
                {unallocated > 0 && (
                  <button
                    type="button"
                    className="btn btn-small"
                    aria-label={`${TEXT.fillRemainder} ${row.category}`}
                    onClick={() => onFill(row.category)}
                  >
                    {TEXT.fillRemainder}
                  </button>
                )}
              </td>
            </tr>
          ))}
        </tbody>
        <tfoot>
          <tr>
            <td>{TEXT.allocated}</td>
            <td className="col-amount">{moneyShown(allocated)}</td>
            <td />
            <td className={'col-action ' + PRINT_HIDDEN_CLASS} />
          </tr>
          <tr className={'allocation-rest ' + allocationClass(unallocated)}>
            <td>{unallocated < 0 ? TEXT.overAllocated : TEXT.unallocated}</td>
            <td className="col-amount">{moneyShown(Math.abs(unallocated))}</td>
            <td />
            <td className={'col-action ' + PRINT_HIDDEN_CLASS} />
          </tr>
        </tfoot>
      </table>
      {unallocated < 0 && (
        <p className="budget-warning" role="alert">
          {TEXT.overAllocationWarning}
        </p>
      )}
    </section>
  );
}

// ---- Category tabs ----

export function CategoryTabs({
  categories,
  current,
  counts,
  changed,
  onChoose,
}: {
  categories: readonly string[];
  current: string;
  counts: Record<string, number>;
  changed: ReadonlySet<string>;
  onChoose: (category: string) => void;
}) {
  if (categories.length < 2) return null;
  return (
    <div className={'budget-tabs ' + PRINT_HIDDEN_CLASS} role="tablist">
      {categories.map((c) => (
        <button
          key={c}
          type="button"
          role="tab"
          aria-selected={c === current}
          className={'budget-tab' + (c === current ? ' active' : '')}
          onClick={() => onChoose(c)}
        >
          <span className="budget-tab-name">{c}</span>
          <span className="budget-count">{TEXT.countBadge(counts[c] ?? 0)}</span>
          {changed.has(c) && (
            <span className="budget-dot" aria-hidden="true">
              {TEXT.changedDot}
            </span>
          )}
        </button>
      ))}
    </div>
  );
}

// ---- The current category ----

export function CategoryInputs({
  category,
  edit,
  count,
  countDetail,
  onFee,
}: {
  category: string;
  edit: CategoryEdit;
  count: number;
  countDetail: string;
  onFee: (text: string) => void;
}) {
  return (
    <section className="panel budget-inputs" aria-label={category}>
      <div className="budget-field">
        <span className="budget-label">{TEXT.sponsorLabel + TEXT.labelSeparator + category}</span>
        <output className="budget-readonly" aria-label={TEXT.sponsorLabel}>
          {formatAmount(numberOfText(edit.sponsorAmount))}
        </output>
        <span className="hint">{TEXT.sponsorNote}</span>
      </div>
      <div className="budget-field">
        <label className="budget-label" htmlFor="budget-fee">
          {TEXT.feeLabel + TEXT.labelSeparator + category}
        </label>
        <AmountInput id="budget-fee" value={edit.feePerPerson} onChange={onFee} />
      </div>
      <div className="budget-field">
        <span className="budget-label">
          {TEXT.countLabel}
          {category}
          <span className="budget-automatic">{TEXT.countAutomatic}</span>
        </span>
        <output className="budget-readonly budget-count-value">
          {count}
          {TEXT.people}
        </output>
        <span className="hint">
          {TEXT.countNoteStart(category)}
          <Link to={ROUTES.register}>{TEXT.registerLink}</Link>
          {countDetail}
        </span>
      </div>
    </section>
  );
}

export function PotPanel({
  category,
  sponsor,
  fee,
  count,
  pot,
  pots,
}: {
  category: string;
  sponsor: number;
  fee: number;
  count: number;
  pot: number;
  pots: readonly { category: string; pot: number }[];
}) {
  const total = pots.reduce((sum, p) => sum + p.pot, 0);
  return (
    <section className="panel budget-pot" aria-labelledby="budget-pot">
      <h2 id="budget-pot">{TEXT.potHeading + category}</h2>
      <dl className="budget-lines">
        <div>
          <dt>{TEXT.potSponsor}</dt>
          <dd>{formatAmount(sponsor)}</dd>
        </div>
        <div>
          <dt>{TEXT.potFees(formatAmount(fee), count)}</dt>
          <dd>{formatAmount(fee * count)}</dd>
        </div>
        <div className="budget-line-total">
          <dt>{TEXT.potTotal + category}</dt>
          <dd>{formatAmount(pot)}</dd>
        </div>
      </dl>
      <div className="budget-all">
        <div className="budget-all-total">
          <span>{TEXT.allCategories}</span>
          <strong>
            {formatAmount(total)}
            {TEXT.baht}
          </strong>
        </div>
        <div className="budget-chips">
          {pots.map((p) => (
            <span key={p.category} className="budget-chip">
              {p.category} <strong>{formatAmount(p.pot)}</strong>
            </span>
          ))}
        </div>
      </div>
    </section>
  );
}

export function BucketPanel({
  category,
  config,
  edit,
  pot,
  percentSum,
  typed,
  onPercent,
  onAmountFocus,
  onAmount,
  onAmountBlur,
}: {
  category: string;
  config: PrizeConfig;
  edit: CategoryEdit;
  pot: number;
  percentSum: number;
  typed: (index: number) => string | undefined;
  onPercent: (index: number, text: string) => void;
  onAmountFocus: (index: number, text: string) => void;
  onAmount: (index: number, text: string) => void;
  onAmountBlur: (index: number) => void;
}) {
  const noPot = pot <= 0;
  return (
    <section className="panel budget-buckets" aria-labelledby="budget-buckets">
      <h2 id="budget-buckets">{TEXT.bucketsHeading + category}</h2>
      <p className={'budget-sum' + (percentTotalIsOff(percentSum) ? ' budget-sum-off' : '')}>
        {TEXT.percentSum(formatAmount(percentSum))}
        {percentTotalIsOff(percentSum) && <span>{TEXT.percentSumWarning}</span>}
      </p>
      {noPot && <p className="hint">{TEXT.noPotHint}</p>}
      <ul className="budget-bucket-list">
        {config.buckets.map((bucket, i) => {
          const percentText = edit.bucketPercents[i] ?? '';
          const shown = typed(i);
          const amount = bucketAmount(pot, numberOfText(percentText));
          return (
            <li key={i} className="budget-bucket">
              <span className="budget-bucket-label">{bucket.label}</span>
              <span className="budget-bucket-input">
                <input
                  type="text"
                  inputMode="decimal"
                  className="percent-input"
                  value={percentText}
                  aria-label={TEXT.percentLabel(bucket.label)}
                  onChange={(e) => onPercent(i, decimalOnly(e.target.value))}
                />
                {TEXT.percentSign}
              </span>
              <span className="budget-bucket-input">
                <input
                  type="text"
                  inputMode="decimal"
                  className="amount-input"
                  value={shown ?? formatAmount(amount)}
                  disabled={noPot}
                  aria-label={TEXT.amountLabel(bucket.label)}
                  onFocus={() => onAmountFocus(i, String(amount))}
                  onChange={(e) => onAmount(i, decimalOnly(e.target.value))}
                  onBlur={() => onAmountBlur(i)}
                />
                {TEXT.bahtUnit}
              </span>
            </li>
          );
        })}
      </ul>
    </section>
  );
}

export function ClosingNote() {
  return (
    <p className={'hint budget-closing ' + PRINT_HIDDEN_CLASS}>
      {TEXT.closingNote}
      <Link to={ROUTES.awards}>{TEXT.awardsLink}</Link>
    </p>
  );
}
