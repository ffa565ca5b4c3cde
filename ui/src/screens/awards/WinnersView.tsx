/**
 * The "🏆 ผู้ได้รับรางวัล" tab: who won each place and what each receives,
 * the Gate in One hits, and on paper the announcement by division.
 */
import { Fragment } from 'react';
import { PRINT_HIDDEN_CLASS, PRINT_ONLY_CLASS } from '../../export';
import { divisionByKey, rules, type TournamentFormat } from '../../rules';
import {
  announcementTitle,
  divisionPlaceCell,
  entryNotes,
  exportedName,
  money,
  plainRecipient,
  refundLine,
  type CategoryAwards,
} from './awardsModel';
import { GioPrintedSection, GioWinnersPanel } from './GioPanels';
import type { GroupBudget } from './money';
import { amountOf } from './prizeList';
import { TEXT } from './strings';
import {
  ALL_DIVISIONS,
  announcementSections,
  prizeTotalFor,
  winnerRows,
  type WinnerEntry,
  type WinnerRow,
} from './winners';

export interface WinnersViewProps {
  a: CategoryAwards;
  format: TournamentFormat;
  date: string;
  division: string;
  onDivision: (key: string) => void;
  printChoices: string[];
  onPrintChoices: (keys: string[]) => void;
  onPrint: () => void;
  onConfigureGio: () => void;
}

export function WinnersView(props: WinnersViewProps) {
  const { a, format, date, division, onDivision } = props;
  const divisionLabel = division === '' ? null : (divisionByKey(division)?.label ?? division);
  const rows = winnerRows(a.groups, a.rows, a.lookup, division);
  const withScores = a.listed;
  const showHandicap = withScores && format !== 'open';
  const columns = 4 + (withScores ? 2 : 0) + (showHandicap ? 2 : 0);

  return (
    <>
      <section className="awards-winners">
        <h2>
          {TEXT.winnersHeading(
            a.category,
            divisionLabel,
            a.traits.grouped && date !== '' ? date : null,
          )}
        </h2>
        {a.traits.hasDivisions && (
          <label className={'awards-inline ' + PRINT_HIDDEN_CLASS}>
            {TEXT.divisionSelectLabel}{' '}
            <select value={division} onChange={(e) => onDivision(e.target.value)}>
              <option value="">{TEXT.allDivisions}</option>
              {rules.ageDivisions.map((d) => (
                <option key={d.key} value={d.key}>
                  {d.label}
                </option>
              ))}
            </select>
          </label>
        )}
        <p className="awards-refund">{refundLine(a.groups)}</p>
        <PrintChoice {...props} />

        {a.groups.map((g) => (
          <div key={g.key} className="awards-group">
            {a.groups.length > 1 && <h3>{g.label}</h3>}
            <WinnersTable
              a={a}
              group={g}
              rows={rows.filter((r) => r.group.key === g.key)}
              withScores={withScores}
              showHandicap={showHandicap}
              columns={columns}
            />
          </div>
        ))}
        {!withScores && <p className="awards-notice">{TEXT.noListNote}</p>}
      </section>

      {a.traits.grouped && <GioWinnersPanel a={a} date={date} onConfigure={props.onConfigureGio} />}

      <Announcement {...props} />
      <GioPrintedSection a={a} />
    </>
  );
}

function PrintChoice({ a, printChoices, onPrintChoices, onPrint }: WinnersViewProps) {
  const entries = [
    { key: ALL_DIVISIONS, label: TEXT.printAll },
    ...rules.ageDivisions.map((d) => ({ key: d.key, label: d.label })),
  ];
  const toggle = (key: string, on: boolean) => {
    const next = entries
      .map((e) => e.key)
      .filter((k) => (k === key ? on : printChoices.includes(k)));
    // The last ticked box stays ticked: there is always something to print.
    if (next.length > 0) onPrintChoices(next);
  };
  return (
    <div className={'awards-print-choice ' + PRINT_HIDDEN_CLASS}>
      {a.traits.hasDivisions && (
        <>
          <span>{TEXT.printChoice}</span>
          {entries.map((e) => (
            <label key={e.key} className="awards-check">
              <input
                type="checkbox"
                checked={printChoices.includes(e.key)}
                onChange={(ev) => toggle(e.key, ev.target.checked)}
              />
              {e.label}
            </label>
          ))}
        </>
      )}
      <button type="button" className="btn" onClick={onPrint}>
        {TEXT.printButton}
      </button>
    </div>
  );
}

function NameCell({ entry }: { entry: WinnerEntry }) {
  const { gateInOne } = entryNotes(entry);
  const tie = entry.tieNote === null ? null : TEXT.tiePrefix + entry.tieNote;
  return (
    <td data-export-value={exportedName(entry.entrant.name, [gateInOne, tie])}>
      <div>{entry.entrant.name}</div>
      {gateInOne !== null && <div className="awards-badge">{gateInOne}</div>}
      {tie !== null && <div className="awards-tie">{tie}</div>}
    </td>
  );
}

function WinnersTable({
  a,
  group,
  rows,
  withScores,
  showHandicap,
  columns,
}: {
  a: CategoryAwards;
  group: GroupBudget;
  rows: WinnerRow[];
  withScores: boolean;
  showHandicap: boolean;
  columns: number;
}) {
  const mixed = rows.some((r) => r.division === null) && rows.some((r) => r.division !== null);
  return (
    <table className="awards-table" data-export-title={TEXT.winnersTable(a.category, group.label)}>
      <thead>
        <tr>
          <th className="col-order">{TEXT.winnerColumns.place}</th>
          {withScores && (
            <>
              <th>{TEXT.winnerColumns.name}</th>
              <th className="col-score">{TEXT.winnerColumns.score}</th>
            </>
          )}
          {showHandicap && (
            <>
              <th className="col-score">{TEXT.winnerColumns.handicap}</th>
              <th className="col-score">{TEXT.winnerColumns.net}</th>
            </>
          )}
          <th className="col-amount">{TEXT.winnerColumns.prize}</th>
          <th className="col-amount">{TEXT.winnerColumns.refund}</th>
          <th className="col-amount">{TEXT.winnerColumns.received}</th>
        </tr>
      </thead>
      <tbody>
        {rows.length === 0 ? (
          <tr>
            <td colSpan={columns} className="awards-empty">
              {TEXT.noResultsToday}
            </td>
          </tr>
        ) : (
          rows.map((r, i) => {
            const opensRun =
              mixed && (i === 0 || (rows[i - 1]!.division === null) !== (r.division === null));
            const place = r.division === null ? null : divisionPlaceCell(r.division, r.place);
            return (
              <Fragment key={i}>
                {opensRun && (
                  <tr className="awards-run">
                    <td colSpan={columns}>
                      {r.division === null ? TEXT.mainRows : TEXT.divisionRows}
                    </td>
                  </tr>
                )}
                <tr>
                  {place === null ? (
                    <td className="col-order">
                      <span className="awards-place">{r.place}</span>
                    </td>
                  ) : (
                    <td className="col-order" data-export-value={place.exported}>
                      <span className="awards-division-place">{place.text}</span>
                    </td>
                  )}
                  {withScores && r.entry && (
                    <>
                      <NameCell entry={r.entry} />
                      <td className="col-score">{r.entry.total}</td>
                    </>
                  )}
                  {withScores && !r.entry && (
                    <>
                      <td>-</td>
                      <td className="col-score">-</td>
                    </>
                  )}
                  {showHandicap && (
                    <>
                      <td className="col-score">{r.entry ? r.entry.handicap : '-'}</td>
                      <td className="col-score">{r.entry ? r.entry.netScore : '-'}</td>
                    </>
                  )}
                  <td className="col-amount">{r.prize > 0 ? money(r.prize) : '-'}</td>
                  {r.refund === 0 && r.group.refundPerPerson > 0 ? (
                    <td className="col-amount" title={TEXT.refundGiven}>
                      -
                    </td>
                  ) : (
                    <td className="col-amount">{money(r.refund)}</td>
                  )}
                  <td className="col-amount awards-received">{money(r.received)}</td>
                </tr>
              </Fragment>
            );
          })
        )}
      </tbody>
    </table>
  );
}

/** What only paper (and the export) shows: the announcement. */
function Announcement({ a, format, printChoices }: WinnersViewProps) {
  if (!a.traits.grouped) {
    if (a.rows.length === 0) return null;
    return (
      <section className={'awards-printed ' + PRINT_ONLY_CLASS}>
        <table className="awards-table" data-export-title={TEXT.announcementTitle(a.category)}>
          <thead>
            <tr>
              <th>{TEXT.plainAnnouncementColumns.prize}</th>
              <th>{TEXT.plainAnnouncementColumns.recipient}</th>
              <th className="col-amount">{TEXT.plainAnnouncementColumns.amount}</th>
            </tr>
          </thead>
          <tbody>
            {a.rows.map((r, i) => (
              <tr key={i}>
                <td>{r.name}</td>
                <td>{plainRecipient(a, r)}</td>
                <td className="col-amount">{money(amountOf(r))}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </section>
    );
  }

  const sections = announcementSections(a.traits, a.groups, a.rows, a.lookup, printChoices);
  return (
    <div className={'awards-printed awards-announcement ' + PRINT_ONLY_CLASS}>
      {sections.length === 0 && <p>{TEXT.noResultsToday}</p>}
      {sections.map((s) => {
        const title = announcementTitle(s.choice, s.group.label);
        const prizes = s.entries.map((_, i) => prizeTotalFor(a.rows, s.key, i + 1));
        const withPrize = prizes.some((p) => p > 0);
        return (
          <section key={s.key} className="awards-announcement-section">
            <h3>{title}</h3>
            <table className="awards-table" data-export-title={TEXT.announcementTitle(title)}>
              <thead>
                <tr>
                  <th className="col-order">{TEXT.announcementColumns.place}</th>
                  <th>{TEXT.announcementColumns.name}</th>
                  <th>{TEXT.announcementColumns.province}</th>
                  <th className="col-score">{TEXT.announcementColumns.score}</th>
                  {withPrize && <th className="col-amount">{TEXT.announcementColumns.prize}</th>}
                </tr>
              </thead>
              <tbody>
                {s.entries.map((e, i) => {
                  const { waiting, gateInOne } = entryNotes(e);
                  const name =
                    e.entrant.name +
                    (waiting !== null ? ` (${waiting})` : '') +
                    (gateInOne !== null ? ` ${gateInOne}` : '');
                  return (
                    <tr key={i}>
                      <td className="col-order">{i + 1}</td>
                      <td
                        data-export-value={exportedName(e.entrant.name, [
                          waiting !== null ? `(${waiting})` : null,
                          gateInOne,
                        ])}
                      >
                        {name}
                      </td>
                      <td>{e.entrant.province.trim() || '-'}</td>
                      <td className="col-score">{format === 'open' ? e.total : e.netScore}</td>
                      {withPrize && (
                        <td className="col-amount">{prizes[i]! > 0 ? money(prizes[i]!) : '-'}</td>
                      )}
                    </tr>
                  );
                })}
              </tbody>
            </table>
          </section>
        );
      })}
    </div>
  );
}
