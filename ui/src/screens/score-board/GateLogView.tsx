/**
 * The gate-change log as a page of its own: every change from the score board
 * and the stations, newest first, printed and exported like every table.
 */
import { useMemo } from 'react';
import { ExportMenu, PrintHeader, TablePrintPage } from '../../export';
import type { Tournament } from '../../rules';
import { useTournamentLists } from '../../store';
import { gateLogRows } from './stationsModel';
import { STATION_TEXTS as T } from './strings';

const LOG_LISTS = ['gateChanges', 'stations', 'athletes', 'teams'] as const;

export function GateLogView({
  tournament,
  onBack,
}: {
  tournament: Tournament;
  onBack: () => void;
}) {
  const { lists, error } = useTournamentLists(tournament.id, LOG_LISTS);
  const rows = useMemo(
    () =>
      lists === null
        ? null
        : gateLogRows(lists.gateChanges, {
            stations: lists.stations,
            athletes: lists.athletes,
            teams: lists.teams,
          }),
    [lists],
  );
  const h = T.logHeaders;
  const subtitle = rows === null ? null : T.logCount(rows.length);
  return (
    <div className="gate-log">
      <TablePrintPage />
      <PrintHeader title={T.logTitle} subtitle={subtitle} tournament={tournament} />
      <div className="gate-log-bar no-print">
        <button type="button" className="btn" onClick={onBack}>
          {T.logBack}
        </button>
        <h2>{T.logTitle}</h2>
        {subtitle !== null && <span className="muted">{subtitle}</span>}
        <ExportMenu
          title={T.logTitle}
          subtitle={subtitle}
          tournament={tournament}
          formats={['pdf', 'excel', 'csv']}
        />
      </div>
      {error !== null && (
        <div className="error-box no-print" role="alert">
          {error}
        </div>
      )}
      {rows !== null && (
        <table className="gate-log-table" data-export-title={T.logTitle}>
          <thead>
            <tr>
              <th>{h.time}</th>
              <th>{h.source}</th>
              <th>{h.day}</th>
              <th>{h.card}</th>
              <th>{h.course}</th>
              <th>{h.gate}</th>
              <th>{h.old}</th>
              <th>{h.new}</th>
            </tr>
          </thead>
          <tbody>
            {rows.length === 0 ? (
              <tr>
                <td colSpan={8} className="muted">
                  {T.logEmpty}
                </td>
              </tr>
            ) : (
              rows.map((r, i) => (
                <tr key={i}>
                  <td data-export-value={r.timeValue}>{r.time}</td>
                  <td>{r.source}</td>
                  <td>{r.matchDate}</td>
                  <td>{r.card}</td>
                  <td>{r.course}</td>
                  <td className="num">{r.gate}</td>
                  <td className="num" data-export-value={r.old === T.emptyGate ? '' : r.old}>
                    {r.old}
                  </td>
                  <td className="num" data-export-value={r.new === T.emptyGate ? '' : r.new}>
                    {r.new}
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      )}
    </div>
  );
}
