/**
 * The Gate in One parts shown outside the Gate in One tab: the panel of the
 * winners view and the section printed with the winners and the prize list.
 */
import { PRINT_HIDDEN_CLASS, PRINT_ONLY_CLASS } from '../../export';
import {
  exportedName,
  gateInOneSummary,
  hitterGroupLabel,
  money,
  payoutPrizeText,
  printedPayoutText,
  type CategoryAwards,
} from './awardsModel';
import { TEXT } from './strings';

function provinceOf(province: string): string {
  return province.trim() || '-';
}

export function GioWinnersPanel({
  a,
  date,
  onConfigure,
}: {
  a: CategoryAwards;
  date: string;
  onConfigure: () => void;
}) {
  const { payouts, gioCounts: counts, gioFunding } = a;
  const both = gioFunding.budget > 0 && gioFunding.reserve > 0;
  return (
    <section className="panel awards-section awards-gio-panel" aria-labelledby="awards-gio-panel">
      <div className="panel-header">
        <h2 id="awards-gio-panel">{TEXT.gioPanelHeading}</h2>
      </div>
      <p className="awards-gio-summary">
        {gateInOneSummary(a.gio)}{' '}
        <button type="button" className={'link-button ' + PRINT_HIDDEN_CLASS} onClick={onConfigure}>
          {TEXT.gioConfigure}
        </button>
      </p>
      <table className="awards-table" data-export-title={TEXT.gioTable(a.category)}>
        <thead>
          <tr>
            <th className="col-order">{TEXT.gioColumns.order}</th>
            <th>{TEXT.gioColumns.name}</th>
            <th>{TEXT.gioColumns.province}</th>
            <th>{TEXT.gioColumns.gate}</th>
            <th>{TEXT.gioColumns.prize}</th>
            <th className="col-amount">{TEXT.gioColumns.cash}</th>
          </tr>
        </thead>
        <tbody>
          {payouts.length === 0 ? (
            <tr>
              <td colSpan={6} className="awards-empty">
                {date !== '' ? TEXT.gioNoHitsToday : TEXT.gioNoResults}
              </td>
            </tr>
          ) : (
            payouts.map((p, i) => {
              const label = hitterGroupLabel(p.hit.entrant.sex, a.groups);
              return (
                <tr key={i}>
                  <td className="col-order">{i + 1}</td>
                  <td data-export-value={exportedName(p.hit.entrant.name, [label])}>
                    {p.hit.entrant.name}
                    {label !== null && (
                      <>
                        {' '}
                        <span className="awards-tag">{label}</span>
                      </>
                    )}
                  </td>
                  <td>{provinceOf(p.hit.entrant.province)}</td>
                  <td>{TEXT.gioGateCell(p.hit.course, p.hit.gate)}</td>
                  <td>{payoutPrizeText(p)}</td>
                  <td className="col-amount">{p.cash > 0 ? money(p.cash) : '-'}</td>
                </tr>
              );
            })
          )}
        </tbody>
        {payouts.length > 0 && (
          <tfoot>
            <tr>
              <td colSpan={4}>
                {TEXT.gioFooter(counts.athletes, counts.hits) +
                  (counts.items > 0 ? TEXT.gioFooterItems(counts.items) : '')}
              </td>
              <td>
                {both
                  ? TEXT.gioFooterSplit(money(gioFunding.budget), money(gioFunding.reserve))
                  : ''}
              </td>
              <td className="col-amount">{money(counts.cash)}</td>
            </tr>
          </tfoot>
        )}
      </table>
    </section>
  );
}

/** The hits printed under the announcement or the prize list; nothing without hits. */
export function GioPrintedSection({ a }: { a: CategoryAwards }) {
  if (a.payouts.length === 0) return null;
  return (
    <section className={'awards-printed ' + PRINT_ONLY_CLASS}>
      <h3>{TEXT.gioSection(a.gioCounts.athletes, a.gioCounts.hits)}</h3>
      <table className="awards-table" data-export-title={TEXT.gioSectionTable}>
        <thead>
          <tr>
            <th>{TEXT.gioColumns.name}</th>
            <th>{TEXT.gioColumns.province}</th>
            <th>{TEXT.gioColumns.gate}</th>
            <th>{TEXT.gioColumns.prize}</th>
          </tr>
        </thead>
        <tbody>
          {a.payouts.map((p, i) => (
            <tr key={i}>
              <td>{p.hit.entrant.name}</td>
              <td>{provinceOf(p.hit.entrant.province)}</td>
              <td>{TEXT.gioGateCell(p.hit.course, p.hit.gate)}</td>
              <td>{printedPayoutText(p)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}
