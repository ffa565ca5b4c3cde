/**
 * The scoring stations of the tournament: the switch of their listener, a
 * form to add one, and each station's QR code, link, last contact and count,
 * with revoking. Stations belong to the tournament file; the listener runs
 * only while switched on here, for the tournament shown.
 */
import { useEffect, useId, useMemo, useState, type FormEvent } from 'react';
import { QrCode } from '../../display/QrCode';
import { commands, errorText, stations as listener } from '../../platform';
import type { Station } from '../../platform/commands';
import type { Athlete, Course, GroupAssignment } from '../../rules';
import {
  baseUrlFor,
  forgetKey,
  isRevoked,
  rememberKey,
  STATION_TEXT,
  useStationLinks,
  useStationsStatus,
} from '../../station-links';
import { tournamentStore, useTournamentLists } from '../../store';
import { groupLabel, lastContactText, scopeText } from './stationsModel';
import { STATION_TEXTS as T } from './strings';

/** How often the panel reads the stations' last contact and counts while open and on. */
const CONTACT_ROUND_MS = 5000;

const PANEL_LISTS = ['stations', 'groups'] as const;

interface Props {
  tournamentId: string;
  dates: readonly string[];
  /** The day the board shows: a new station's day unless another is chosen. */
  date: string | null;
  athletes: readonly Athlete[];
}

export function StationsPanel({ tournamentId, dates, date, athletes }: Props) {
  const status = useStationsStatus();
  const { lists } = useTournamentLists(tournamentId, PANEL_LISTS);
  const list = useMemo(() => lists?.stations ?? [], [lists]);
  const groups = useMemo(() => lists?.groups ?? [], [lists]);
  const { links, error: keyError } = useStationLinks(tournamentId, lists?.stations ?? null, status);
  const [pending, setPending] = useState<boolean | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [now, setNow] = useState(() => new Date());

  const base = baseUrlFor(status, tournamentId);
  const on = base !== null;

  // Last contact does not move the file's revision: read it again on a round.
  useEffect(() => {
    if (!on) return;
    const timer = setInterval(() => {
      setNow(new Date());
      tournamentStore(tournamentId)
        .reread(['stations'])
        .catch(() => {});
    }, CONTACT_ROUND_MS);
    return () => clearInterval(timer);
  }, [on, tournamentId]);

  const toggle = (wanted: boolean) => {
    setPending(wanted);
    (wanted ? listener.start(tournamentId) : listener.stop()).then(
      () => {
        setPending(null);
        setError(null);
      },
      (e: unknown) => {
        setPending(null);
        setError((wanted ? T.startFailed : T.stopFailed)(errorText(e)));
      },
    );
  };

  const revoke = async (station: Station) => {
    if (!window.confirm(T.confirmRevoke(station.name))) return;
    try {
      await commands.revoke_station({ tournamentId, stationId: station.id });
      forgetKey(tournamentId, station.id);
      await tournamentStore(tournamentId).refresh();
      setError(null);
    } catch (e) {
      setError(T.revokeFailed(errorText(e)));
    }
  };

  const live = list.filter((s) => !isRevoked(s)).length;
  const elsewhere = status.on && status.tournamentId !== tournamentId;
  const checked = pending ?? on;
  return (
    <div className="stations-panel-body">
      <label className="check" title={T.switchTip}>
        <input
          type="checkbox"
          checked={checked}
          disabled={pending !== null}
          onChange={(e) => toggle(e.target.checked)}
        />
        {STATION_TEXT.switchLabel}
        {pending === true && <span className="muted"> {T.switching}</span>}
      </label>
      {elsewhere ? (
        <p className="hint">{T.otherTournament}</p>
      ) : (
        !on && <p className="hint">{T.offNote}</p>
      )}
      {on && base !== null && isLoopback(base) && <p className="error-text">{T.noNetwork}</p>}
      {error !== null && (
        <p className="error-text" role="alert">
          {error}
        </p>
      )}
      {keyError !== null && <p className="error-text">{T.keyFailed(keyError)}</p>}

      <AddStation
        tournamentId={tournamentId}
        dates={dates}
        date={date}
        groups={groups}
        athletes={athletes}
      />

      <h3 className="stations-list-heading">
        {STATION_TEXT.panelHeading}
        <span className="muted">{on ? T.summaryOn(live) : T.summaryOff(live)}</span>
      </h3>
      {list.length === 0 ? (
        <p className="muted">{T.noStations}</p>
      ) : (
        <ul className="stations-list" aria-label={STATION_TEXT.panelHeading}>
          {[...list].reverse().map((s) => (
            <StationItem
              key={s.id}
              station={s}
              scope={scopeText(s, groups, athletes)}
              link={links.get(s.id) ?? null}
              now={now}
              onRevoke={() => void revoke(s)}
            />
          ))}
        </ul>
      )}
      {on && <p className="hint">{T.privacy}</p>}
    </div>
  );
}

function isLoopback(url: string): boolean {
  try {
    const host = new URL(url).hostname;
    return host === 'localhost' || host.startsWith('127.') || host === '[::1]';
  } catch {
    return false;
  }
}

function StationItem({
  station,
  scope,
  link,
  now,
  onRevoke,
}: {
  station: Station;
  scope: string;
  link: string | null;
  now: Date;
  onRevoke: () => void;
}) {
  const [copied, setCopied] = useState<string | null>(null);
  const revoked = isRevoked(station);
  const copy = async () => {
    if (link === null) return;
    try {
      await navigator.clipboard.writeText(link);
      setCopied(T.copied);
    } catch {
      setCopied(T.copyFailed);
    }
  };
  return (
    <li className={'station-item' + (revoked ? ' is-revoked' : '')} data-station={station.id}>
      {!revoked && link !== null && <QrCode text={link} size="8.5rem" />}
      <div className="station-text">
        <div className="station-name">{station.name}</div>
        <div className="station-scope">
          {T.dayText(station.matchDate)} · {T.courseText(station.course)}
        </div>
        <div className="station-scope">{scope}</div>
        {revoked ? (
          <div className="station-revoked">{T.revoked}</div>
        ) : (
          <div className="station-contact">
            {T.lastContact}
            <strong>{lastContactText(station.lastContactAt, now)}</strong>
            {' · '}
            {T.gatesEntered(station.gatesEntered)}
          </div>
        )}
        {revoked && <div className="muted">{T.gatesEntered(station.gatesEntered)}</div>}
        {!revoked && link !== null && (
          <>
            <div className="muted">{T.scanHint}</div>
            <input
              className="station-link"
              readOnly
              value={link}
              aria-label={T.linkLabel(station.name)}
              onFocus={(e) => e.target.select()}
            />
          </>
        )}
        {!revoked && (
          <div className="button-row">
            {link !== null && (
              <button type="button" className="btn" onClick={() => void copy()}>
                {STATION_TEXT.copyButton}
              </button>
            )}
            <button type="button" className="btn btn-danger" onClick={onRevoke}>
              {STATION_TEXT.revokeButton}
            </button>
            {copied !== null && (
              <span className="muted" role="status">
                {copied}
              </span>
            )}
          </div>
        )}
      </div>
    </li>
  );
}

function AddStation({
  tournamentId,
  dates,
  date,
  groups,
  athletes,
}: {
  tournamentId: string;
  dates: readonly string[];
  date: string | null;
  groups: readonly GroupAssignment[];
  athletes: readonly Athlete[];
}) {
  const id = useId();
  const [name, setName] = useState('');
  const [day, setDay] = useState<string | null>(null);
  const [kind, setKind] = useState<Station['scopeKind']>('groups');
  const [chosen, setChosen] = useState<ReadonlySet<string>>(new Set());
  const [course, setCourse] = useState<Course | ''>('');
  const [search, setSearch] = useState('');
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<{ ok: boolean; text: string } | null>(null);

  const matchDate = day !== null && dates.includes(day) ? day : (date ?? dates[0] ?? null);
  const shownAthletes = useMemo(() => {
    const needle = search.trim().toLowerCase();
    return needle === ''
      ? athletes
      : athletes.filter((a) => a.name.toLowerCase().includes(needle) || chosen.has(a.id));
  }, [athletes, search, chosen]);

  const toggle = (value: string, on: boolean) =>
    setChosen((held) => {
      const next = new Set(held);
      if (on) next.add(value);
      else next.delete(value);
      return next;
    });

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    const problem =
      name.trim() === ''
        ? T.needName
        : matchDate === null
          ? T.needDay
          : chosen.size === 0
            ? kind === 'groups'
              ? T.needGroups
              : T.needAthletes
            : null;
    if (problem !== null || matchDate === null) {
      setMessage({ ok: false, text: problem ?? T.needDay });
      return;
    }
    setBusy(true);
    try {
      // Only ids still on offer: a choice of the other kind is left behind.
      const offered = new Set(
        kind === 'groups' ? groups.map((g) => g.id) : athletes.map((a) => a.id),
      );
      const added = await commands.add_station({
        tournamentId,
        name: name.trim(),
        matchDate,
        scopeKind: kind,
        scopeIds: [...chosen].filter((x) => offered.has(x)),
        course: course === '' ? null : course,
      });
      rememberKey(tournamentId, added.id, added.key);
      await tournamentStore(tournamentId).refresh();
      setMessage({ ok: true, text: T.added(added.name) });
      setName('');
      setChosen(new Set());
    } catch (err) {
      setMessage({ ok: false, text: T.addFailed(errorText(err)) });
    } finally {
      setBusy(false);
    }
  };

  const chooseKind = (next: Station['scopeKind']) => {
    setKind(next);
    setChosen(new Set());
  };

  return (
    <form className="station-add" onSubmit={(e) => void submit(e)} aria-label={T.addHeading}>
      <div className="station-add-row">
        <label className="field" htmlFor={id + '-name'}>
          {T.nameLabel}
          <input
            id={id + '-name'}
            type="text"
            value={name}
            maxLength={60}
            placeholder={T.namePlaceholder}
            onChange={(e) => setName(e.target.value)}
          />
        </label>
        <label className="field" htmlFor={id + '-day'}>
          {T.dayLabel}
          <select id={id + '-day'} value={matchDate ?? ''} onChange={(e) => setDay(e.target.value)}>
            {dates.map((d) => (
              <option key={d} value={d}>
                {d}
              </option>
            ))}
          </select>
        </label>
        <label className="field" htmlFor={id + '-course'}>
          {T.courseLabel}
          <select
            id={id + '-course'}
            value={course}
            onChange={(e) => setCourse(e.target.value as Course | '')}
          >
            <option value="">{T.bothCourses}</option>
            <option value="A">{T.courseOption('A')}</option>
            <option value="B">{T.courseOption('B')}</option>
          </select>
        </label>
        <fieldset className="station-kind">
          <legend>{T.scopeLabel}</legend>
          <label className="check">
            <input
              type="radio"
              name={id + '-kind'}
              checked={kind === 'groups'}
              onChange={() => chooseKind('groups')}
            />
            {T.scopeGroupsOption}
          </label>
          <label className="check">
            <input
              type="radio"
              name={id + '-kind'}
              checked={kind === 'athletes'}
              onChange={() => chooseKind('athletes')}
            />
            {T.scopeAthletesOption}
          </label>
        </fieldset>
        <button type="submit" className="btn btn-primary" disabled={busy}>
          {busy ? T.adding : STATION_TEXT.addButton}
        </button>
      </div>

      {kind === 'groups' ? (
        groups.length === 0 ? (
          <p className="hint">{T.noGroups}</p>
        ) : (
          <div className="station-choices" role="group" aria-label={T.scopeGroupsOption}>
            {groups.map((g) => (
              <label key={g.id} className="check">
                <input
                  type="checkbox"
                  checked={chosen.has(g.id)}
                  onChange={(e) => toggle(g.id, e.target.checked)}
                />
                {groupLabel(g)}
                <span className="muted"> · {T.groupMembers(g.athleteIds.length)}</span>
              </label>
            ))}
          </div>
        )
      ) : (
        <>
          <div className="station-search-row">
            <input
              type="text"
              value={search}
              placeholder={T.findAthlete}
              aria-label={T.findAthlete}
              onChange={(e) => setSearch(e.target.value)}
            />
            <span className="muted">{T.chosen(chosen.size)}</span>
          </div>
          <div className="station-choices" role="group" aria-label={T.scopeAthletesOption}>
            {shownAthletes.map((a) => (
              <label key={a.id} className="check">
                <input
                  type="checkbox"
                  checked={chosen.has(a.id)}
                  onChange={(e) => toggle(a.id, e.target.checked)}
                />
                {a.name}
              </label>
            ))}
          </div>
        </>
      )}

      {message !== null && (
        <p
          className={message.ok ? 'hint station-added' : 'error-text'}
          role={message.ok ? 'status' : 'alert'}
        >
          {message.text}
        </p>
      )}
    </form>
  );
}
