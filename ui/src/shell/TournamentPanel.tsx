import { useState, type FormEvent } from 'react';
import { commands, openFileDialog, saveFileDialog } from '../platform';
import {
  DEFAULT_FORMAT,
  FORMATS,
  isTournamentFormat,
  type Tournament,
  type TournamentFormat,
} from '../rules';
import { BACKUP_FILTERS, PANEL_TEXT } from './strings';
import { useTournaments } from './TournamentContext';
import { backupFileName, tournamentDetails } from './tournaments';

interface PanelProps {
  busy: boolean;
  /** Runs an operation with the bar's busy state and message; answers whether it succeeded. */
  run: (operation: () => Promise<void>) => Promise<boolean>;
  onClose: () => void;
}

export function TournamentPanel({ busy, run, onClose }: PanelProps) {
  return (
    <div className="panel tournament-panel" role="region" aria-label={PANEL_TEXT.heading}>
      <div className="panel-header">
        <h2>{PANEL_TEXT.heading}</h2>
        <button
          type="button"
          className="btn btn-icon"
          title={PANEL_TEXT.closeLabel}
          aria-label={PANEL_TEXT.closeLabel}
          disabled={busy}
          onClick={onClose}
        >
          {PANEL_TEXT.close}
        </button>
      </div>
      <CreateForm busy={busy} run={run} />
      <TournamentList busy={busy} run={run} />
      <BackupSection busy={busy} run={run} />
    </div>
  );
}

type Runner = Pick<PanelProps, 'busy' | 'run'>;

interface TournamentFieldValues {
  name: string;
  eventDate: string;
  venue: string;
}

const EMPTY_FIELDS: TournamentFieldValues = { name: '', eventDate: '', venue: '' };

/** The name, date and venue inputs shared by the create and edit forms. */
function TournamentFields({
  values,
  onChange,
}: {
  values: TournamentFieldValues;
  onChange: (values: TournamentFieldValues) => void;
}) {
  return (
    <>
      <input
        type="text"
        placeholder={PANEL_TEXT.namePlaceholder}
        aria-label={PANEL_TEXT.namePlaceholder}
        value={values.name}
        onChange={(e) => onChange({ ...values, name: e.target.value })}
      />
      <input
        type="date"
        aria-label={PANEL_TEXT.dateLabel}
        value={values.eventDate}
        onChange={(e) => onChange({ ...values, eventDate: e.target.value })}
      />
      <input
        type="text"
        placeholder={PANEL_TEXT.venuePlaceholder}
        aria-label={PANEL_TEXT.venuePlaceholder}
        value={values.venue}
        onChange={(e) => onChange({ ...values, venue: e.target.value })}
      />
    </>
  );
}

function CreateForm({ busy, run }: Runner) {
  const { create } = useTournaments();
  const [fields, setFields] = useState<TournamentFieldValues>(EMPTY_FIELDS);
  const [format, setFormat] = useState<TournamentFormat>(DEFAULT_FORMAT);
  const { name, eventDate, venue } = fields;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || name.trim() === '') return;
    const done = await run(async () => {
      await create(name.trim(), eventDate || null, venue.trim() || null, format);
    });
    if (done) {
      setFields(EMPTY_FIELDS);
      setFormat(DEFAULT_FORMAT);
    }
  };

  return (
    <form className="create-form" onSubmit={(e) => void submit(e)}>
      <h3>{PANEL_TEXT.createHeading}</h3>
      <div className="form-row">
        <TournamentFields values={fields} onChange={setFields} />
      </div>
      <fieldset className="format-choice">
        <legend>{PANEL_TEXT.formatCaption}</legend>
        {FORMATS.map((f) => (
          <label key={f.value} className="radio">
            <input
              type="radio"
              name="create-format"
              value={f.value}
              checked={format === f.value}
              onChange={() => setFormat(f.value)}
            />
            {f.label}
          </label>
        ))}
        <p className="hint">{format === 'open' ? PANEL_TEXT.hintOpen : PANEL_TEXT.hintHat}</p>
      </fieldset>
      <button type="submit" className="btn btn-primary" disabled={busy || name.trim() === ''}>
        {PANEL_TEXT.create}
      </button>
    </form>
  );
}

function TournamentList({ busy, run }: Runner) {
  const { tournaments } = useTournaments();
  if (tournaments.length === 0) return null;
  return (
    <div className="tournament-list">
      <h3>{PANEL_TEXT.listHeading}</h3>
      <ul>
        {tournaments.map((t) => (
          <TournamentRow key={t.id} tournament={t} busy={busy} run={run} />
        ))}
      </ul>
    </div>
  );
}

function TournamentRow({ tournament, busy, run }: Runner & { tournament: Tournament }) {
  const { remove, setFormat } = useTournaments();
  const [editing, setEditing] = useState(false);

  if (editing) {
    return (
      <li className="tournament-row">
        <EditForm tournament={tournament} busy={busy} run={run} onDone={() => setEditing(false)} />
      </li>
    );
  }

  const details = tournamentDetails(tournament);
  const confirmRemove = () => {
    if (window.confirm(PANEL_TEXT.confirmRemove(tournament.name))) {
      void run(() => remove(tournament.id));
    }
  };

  return (
    <li className="tournament-row">
      <div className="tournament-row-text">
        <div className="tournament-row-name">{tournament.name}</div>
        {details && <div className="small muted">{details}</div>}
      </div>
      <div className="tournament-row-actions">
        <select
          title={PANEL_TEXT.formatTooltip}
          aria-label={PANEL_TEXT.formatTooltip}
          value={tournament.format}
          disabled={busy}
          onChange={(e) => {
            const format = e.target.value;
            if (isTournamentFormat(format)) void run(() => setFormat(tournament.id, format));
          }}
        >
          {FORMATS.map((f) => (
            <option key={f.value} value={f.value}>
              {f.label}
            </option>
          ))}
        </select>
        <button type="button" className="btn" disabled={busy} onClick={() => setEditing(true)}>
          {PANEL_TEXT.edit}
        </button>
        <button type="button" className="btn btn-danger" disabled={busy} onClick={confirmRemove}>
          {PANEL_TEXT.remove}
        </button>
      </div>
    </li>
  );
}

function EditForm({
  tournament,
  busy,
  run,
  onDone,
}: Runner & { tournament: Tournament; onDone: () => void }) {
  const { update } = useTournaments();
  const [fields, setFields] = useState<TournamentFieldValues>({
    name: tournament.name,
    eventDate: tournament.eventDate ?? '',
    venue: tournament.venue ?? '',
  });
  const { name, eventDate, venue } = fields;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || name.trim() === '') return;
    if (await run(() => update(tournament.id, name, eventDate, venue))) onDone();
  };

  return (
    <form className="edit-form" onSubmit={(e) => void submit(e)}>
      <TournamentFields values={fields} onChange={setFields} />
      <button type="button" className="btn" disabled={busy} onClick={onDone}>
        {PANEL_TEXT.cancel}
      </button>
      <button type="submit" className="btn btn-primary" disabled={busy || name.trim() === ''}>
        {PANEL_TEXT.save}
      </button>
    </form>
  );
}

function BackupSection({ busy, run }: Runner) {
  const { current } = useTournaments();

  const backup = async () => {
    if (!current) return;
    const destPath = await saveFileDialog({
      defaultPath: backupFileName(current.name),
      filters: BACKUP_FILTERS,
    });
    if (!destPath) return;
    await run(async () => {
      await commands.backup_database({ tournamentId: current.id, destPath });
    });
  };

  const restore = async () => {
    const srcPath = await openFileDialog({ filters: BACKUP_FILTERS, multiple: false });
    if (typeof srcPath !== 'string' || srcPath === '') return;
    if (!window.confirm(PANEL_TEXT.confirmRestore)) return;
    // On success the whole interface starts again, so the restored tournament
    // appears in the list with everything read afresh.
    await run(async () => {
      await commands.restore_database({ srcPath });
      window.location.reload();
      await new Promise<never>(() => {});
    });
  };

  return (
    <div className="backup-section">
      <h3>{PANEL_TEXT.backupHeading}</h3>
      <p className="small muted">{PANEL_TEXT.backupExplanation}</p>
      <div className="button-row">
        <button
          type="button"
          className="btn"
          disabled={busy || !current}
          onClick={() => void backup()}
        >
          {PANEL_TEXT.backup}
        </button>
        <button type="button" className="btn" disabled={busy} onClick={() => void restore()}>
          {PANEL_TEXT.restore}
        </button>
      </div>
    </div>
  );
}
