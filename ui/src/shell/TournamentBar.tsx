import { useState } from 'react';
import { errorText } from '../platform';
import { BAR_TEXT } from './strings';
import { TournamentPanel } from './TournamentPanel';
import { useTournaments } from './TournamentContext';
import { tournamentOptionLabel, unreadableFileText } from './tournaments';

/** The strip above every screen: choose the current tournament, or open the management panel. */
export function TournamentBar() {
  const { tournaments, currentId, current, error, unreadable, setCurrentId } = useTournaments();
  const [open, setOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);

  /** Runs one operation of the panel: buttons disabled meanwhile, its failure shown in red. */
  const run = async (operation: () => Promise<void>): Promise<boolean> => {
    setBusy(true);
    try {
      await operation();
      setMessage(null);
      return true;
    } catch (e) {
      setMessage(errorText(e));
      return false;
    } finally {
      setBusy(false);
    }
  };

  const shown = error ?? message;

  return (
    <section className="tournament-bar" aria-label={BAR_TEXT.label}>
      <div className="tournament-bar-row">
        <span className="tournament-bar-label">{BAR_TEXT.label}</span>
        {tournaments.length === 0 ? (
          <em className="muted">{BAR_TEXT.none}</em>
        ) : (
          <select
            className="tournament-select"
            aria-label={BAR_TEXT.label}
            value={current ? (currentId ?? '') : ''}
            onChange={(e) => setCurrentId(e.target.value === '' ? null : e.target.value)}
          >
            {!current && <option value="">{BAR_TEXT.choose}</option>}
            {tournaments.map((t) => (
              <option key={t.id} value={t.id}>
                {tournamentOptionLabel(t)}
              </option>
            ))}
          </select>
        )}
        <button
          type="button"
          className="btn"
          aria-expanded={open}
          onClick={() => setOpen((o) => !o)}
        >
          {BAR_TEXT.manage}
        </button>
      </div>
      {unreadable.map((f) => (
        <p key={f.folder + '/' + f.file} className="file-warning" role="status">
          {unreadableFileText(f)}
        </p>
      ))}
      {open && <TournamentPanel busy={busy} run={run} onClose={() => setOpen(false)} />}
      {shown && (
        <p className="error-text" role="alert">
          {shown}
        </p>
      )}
    </section>
  );
}
