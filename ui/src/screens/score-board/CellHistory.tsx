/** A cell's history on request: every change on record, who made it, old and new. */
import { useEffect, useRef, useState } from 'react';
import { commands, errorText } from '../../platform';
import type { GateChange, Station } from '../../platform/commands';
import type { Course } from '../../rules';
import { changeTimeText, sourceName, strokesText } from './stationsModel';
import { STATION_TEXTS as T, TEXT } from './strings';

export interface HistoryTarget {
  tournamentId: string;
  matchDate: string;
  event: string;
  athleteId: string | null;
  teamId: string | null;
  course: Course;
  gate: number;
  rowName: string;
}

type Loaded = { changes: GateChange[] } | { error: string } | null;

export function CellHistory({
  target,
  stations,
  onClose,
}: {
  target: HistoryTarget;
  stations: readonly Station[];
  onClose: () => void;
}) {
  const [loaded, setLoaded] = useState<Loaded>(null);
  const close = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    let current = true;
    commands
      .get_gate_history({
        tournamentId: target.tournamentId,
        // A pair's shared card is found by the pair alone.
        athleteId: target.athleteId ?? '',
        matchDate: target.matchDate,
        event: target.event,
        teamId: target.teamId,
        course: target.course,
        gateNumber: target.gate,
      })
      .then(
        (changes) => current && setLoaded({ changes: [...changes].reverse() }),
        (e: unknown) => current && setLoaded({ error: T.historyFailed(errorText(e)) }),
      );
    return () => {
      current = false;
    };
  }, [target]);

  // The cell that asked gets the focus back when the dialog goes.
  useEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    close.current?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        onClose();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
      if (before?.isConnected) before.focus({ preventScroll: true });
    };
  }, [onClose]);

  const byId = new Map(stations.map((s) => [s.id, s]));
  const title = T.historyTitle(TEXT.cellLabel(target.rowName, target.course, target.gate));
  return (
    <div
      className="history-backdrop no-print"
      onMouseDown={(e) => e.target === e.currentTarget && onClose()}
    >
      <div className="modal cell-history" role="dialog" aria-modal="true" aria-label={title}>
        <h2>{title}</h2>
        {loaded === null ? (
          <p className="muted">{T.historyLoading}</p>
        ) : 'error' in loaded ? (
          <p className="error-text" role="alert">
            {loaded.error}
          </p>
        ) : loaded.changes.length === 0 ? (
          <p className="muted">{T.historyEmpty}</p>
        ) : (
          <table className="cell-history-table">
            <thead>
              <tr>
                <th>{T.logHeaders.time}</th>
                <th>{T.logHeaders.source}</th>
                <th>{T.logHeaders.old}</th>
                <th aria-hidden="true" />
                <th>{T.logHeaders.new}</th>
              </tr>
            </thead>
            <tbody>
              {loaded.changes.map((c, i) => (
                <tr key={i} className={c.source === 'board' ? undefined : 'from-station'}>
                  <td>{changeTimeText(c.changedAt)}</td>
                  <td>{sourceName(c.source, byId)}</td>
                  <td className="num">{strokesText(c.oldStrokes)}</td>
                  <td aria-hidden="true">→</td>
                  <td className="num">{strokesText(c.newStrokes)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
        <div className="modal-actions">
          <button type="button" className="btn" ref={close} onClick={onClose}>
            {T.close}
          </button>
        </div>
      </div>
    </div>
  );
}
