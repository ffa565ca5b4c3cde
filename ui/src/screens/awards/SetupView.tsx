/**
 * The "✏️ สร้างรางวัล" tab: the budget cards, the prize list editor, the
 * category's buckets; on paper, the active sheet's prizes by ranking list.
 */
import { Link } from 'react-router-dom';
import { PRINT_HIDDEN_CLASS, PRINT_ONLY_CLASS } from '../../export';
import { ROUTES } from '../../shell/strings';
import { money, printedPrizeSections, type CategoryAwards } from './awardsModel';
import { GioPrintedSection } from './GioPanels';
import { PrizeEditor, type PrizeEditorProps } from './PrizeEditor';
import { TEXT } from './strings';

export function SetupView(props: PrizeEditorProps) {
  const { a } = props;
  return (
    <>
      <div className={'awards-setup ' + PRINT_HIDDEN_CLASS}>
        <BudgetCards a={a} />
        {a.config === null && (
          <p className="awards-notice" role="note">
            {TEXT.noConfigStart(a.category)}
            <Link to={ROUTES.budget}>{TEXT.budgetLink}</Link>
            {TEXT.noConfigEnd(a.category)}
          </p>
        )}
        <PrizeEditor {...props} />
        <BucketPanel a={a} />
        <p className="hint awards-explanation">
          {TEXT.explanationStart}
          <Link to={ROUTES.budget}>{TEXT.budgetLink}</Link> {TEXT.explanationEnd}
        </p>
      </div>
      <PrintedPrizeList a={a} />
      <GioPrintedSection a={a} />
    </>
  );
}

function Remainder({ left }: { left: number }) {
  return (
    <span className={left < 0 ? 'awards-over' : 'awards-left'}>
      {left < 0 ? TEXT.over : TEXT.left} {money(Math.abs(left))}
    </span>
  );
}

function BudgetCards({ a }: { a: CategoryAwards }) {
  const { budget, money: m, funding } = a;
  const budgetLeft = m.prizeBudget - funding.budgetSpent;
  const reserveLeft = m.reserve - funding.reserveSpent;
  return (
    <div className="awards-cards">
      <div className="awards-card">
        <div className="awards-card-title">{TEXT.potCard(a.category)}</div>
        <div className="awards-card-value">{money(budget.totalPot) + TEXT.baht}</div>
        <div className="awards-card-line">
          {TEXT.potLine(money(a.sponsor), money(a.fee), budget.totalCount)}
        </div>
      </div>
      <div className="awards-card">
        <div className="awards-card-title">{TEXT.budgetCard}</div>
        <div className="awards-card-sub">{TEXT.percentOfPot(money(budget.bonusPercent))}</div>
        <div className="awards-card-value">{money(m.prizeBudget)}</div>
        <div className="awards-card-line">
          {TEXT.spent + money(funding.budgetSpent)} · <Remainder left={budgetLeft} />
        </div>
        {funding.topUp > 0 && (
          <div className="awards-card-note">{TEXT.topUpNote(money(funding.topUp))}</div>
        )}
      </div>
      <div className="awards-card">
        <div className="awards-card-title">{TEXT.reserveCard}</div>
        <div className="awards-card-sub">
          {m.reservePercent === null
            ? TEXT.noReserveBucket
            : TEXT.percentOfPot(money(m.reservePercent))}
        </div>
        <div className="awards-card-value">{money(m.reserve)}</div>
        <div className="awards-card-line">
          {TEXT.spent + money(funding.reserveSpent)} · <Remainder left={reserveLeft} />
        </div>
        {funding.reserveSpent > 0 && (
          <div className="awards-card-note">
            {TEXT.reserveNote(money(funding.topUp), money(funding.reserveDirect))}
          </div>
        )}
      </div>
    </div>
  );
}

function BucketPanel({ a }: { a: CategoryAwards }) {
  const lines = a.budget.bucketAmounts;
  return (
    <section className="panel awards-section" aria-labelledby="awards-buckets">
      <h2 id="awards-buckets">{TEXT.bucketsHeading(a.category)}</h2>
      {lines.length === 0 ? (
        <p className="awards-muted">{TEXT.noBuckets}</p>
      ) : (
        <ul className="awards-buckets">
          {lines.map((b, i) => (
            <li key={i}>
              <span>
                {b.label} {TEXT.bucketPercent(money(b.percentage))}
              </span>
              <span className="awards-bucket-amount">{money(b.amount) + TEXT.baht}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

function PrintedPrizeList({ a }: { a: CategoryAwards }) {
  const sections = printedPrizeSections(a);
  return (
    <div className={'awards-printed ' + PRINT_ONLY_CLASS}>
      {sections.length === 0 ? (
        <p>{TEXT.noPrizes}</p>
      ) : (
        sections.map((s, i) => (
          <section key={i}>
            <h3>{s.title}</h3>
            <table className="awards-table" data-export-title={s.title}>
              <thead>
                <tr>
                  <th className="col-order">{TEXT.printedColumns.order}</th>
                  <th>{TEXT.printedColumns.prize}</th>
                  <th>{TEXT.printedColumns.recipient}</th>
                  <th>{TEXT.printedColumns.province}</th>
                  <th className="col-amount">{TEXT.printedColumns.amount}</th>
                </tr>
              </thead>
              <tbody>
                {s.lines.map((l, j) => (
                  <tr key={j}>
                    <td className="col-order">{l.order}</td>
                    <td>{l.name}</td>
                    <td>{l.recipient}</td>
                    <td>{l.province}</td>
                    <td className="col-amount">{money(l.amount)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </section>
        ))
      )}
    </div>
  );
}
