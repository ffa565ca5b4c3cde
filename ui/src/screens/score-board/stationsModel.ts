/**
 * The score board's pure side of scoring stations: readable times, who made
 * a change, which cells hold a station's entry, what a station covers, and
 * the gate-change log as a table.
 */
import type { GateChange, Station } from '../../platform/commands';
import type { Athlete, GroupAssignment, Team } from '../../rules';
import { cardKeyOf, cellKey, type ScoreGrid } from './scoreBoardModel';
import { STATION_TEXTS as T } from './strings';

const THAI_MONTHS = [
  'ม.ค.',
  'ก.พ.',
  'มี.ค.',
  'เม.ย.',
  'พ.ค.',
  'มิ.ย.',
  'ก.ค.',
  'ส.ค.',
  'ก.ย.',
  'ต.ค.',
  'พ.ย.',
  'ธ.ค.',
];

const pad = (n: number) => String(n).padStart(2, '0');

function parseTime(iso: string | null): Date | null {
  if (iso === null) return null;
  const t = Date.parse(iso);
  return Number.isNaN(t) ? null : new Date(t);
}

const sameDay = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() &&
  a.getMonth() === b.getMonth() &&
  a.getDate() === b.getDate();

const clock = (d: Date) => `${pad(d.getHours())}:${pad(d.getMinutes())}`;

/** "3 ม.ค. 2568" in the Buddhist era, as the screens write dates. */
const shortDate = (d: Date) =>
  `${d.getDate()} ${THAI_MONTHS[d.getMonth()]} ${d.getFullYear() + 543}`;

/**
 * A station's last contact as an official reads it at a glance: just now,
 * minutes ago within the hour, the clock time today, else the day and time.
 */
export function lastContactText(iso: string | null, now: Date): string {
  const at = parseTime(iso);
  if (at === null) return T.neverContacted;
  const seconds = Math.round((now.getTime() - at.getTime()) / 1000);
  if (seconds < 60) return T.justNow;
  if (seconds < 3600) return T.minutesAgo(Math.floor(seconds / 60));
  if (sameDay(at, now)) return T.todayAt(clock(at));
  return T.dayAt(shortDate(at), clock(at));
}

/** When a change was made, to the second: "3 ม.ค. 2568 14:05:09". */
export function changeTimeText(iso: string): string {
  const at = parseTime(iso);
  if (at === null) return iso;
  return `${shortDate(at)} ${clock(at)}:${pad(at.getSeconds())}`;
}

/** The same moment for a workbook: "2025-01-03 14:05:09", local time, sorts as text. */
export function changeTimeValue(iso: string): string {
  const at = parseTime(iso);
  if (at === null) return iso;
  return (
    `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())} ` +
    `${clock(at)}:${pad(at.getSeconds())}`
  );
}

/** Who made a change: the score board, or the station by its name. */
export function sourceName(source: string, stations: ReadonlyMap<string, Station>): string {
  if (source === 'board') return T.fromBoard;
  const station = stations.get(source);
  return station === undefined ? T.unknownStation : T.fromStation(station.name);
}

export function strokesText(value: number | null): string {
  return value === null ? T.emptyGate : String(value);
}

/** Cells whose stored value a station entered: match date → card key → cell key → station id. */
export type StationMarks = ReadonlyMap<string, ReadonlyMap<string, ReadonlyMap<string, string>>>;

/**
 * The cells whose value now is a station's entry: the last change on record
 * of the cell came from a station and set the value the cell holds. A cell
 * typed over at the board, cleared, or saved whole since (a whole card is
 * not logged gate by gate) is not marked.
 */
export function stationMarks(changes: readonly GateChange[], grid: ScoreGrid): StationMarks {
  const last = new Map<string, GateChange>();
  for (const c of changes) {
    const card = cardKeyOf(c);
    last.set([c.matchDate, card, cellKey(c.course, c.gateNumber)].join('\u0000'), c);
  }
  const out = new Map<string, Map<string, Map<string, string>>>();
  for (const [id, c] of last) {
    if (c.source === 'board' || c.newStrokes === null) continue;
    const [date, card, cell] = id.split('\u0000') as [string, string, string];
    if (grid.get(date)?.get(card)?.get(cell) !== c.newStrokes) continue;
    let day = out.get(date);
    if (!day) out.set(date, (day = new Map<string, Map<string, string>>()));
    let cells = day.get(card);
    if (!cells) day.set(card, (cells = new Map<string, string>()));
    cells.set(cell, c.source);
  }
  return out;
}

/** "กลุ่ม บุคคล 1, บุคคล 2" or "นักกีฬา 3 คน: ก, ข, ค" — what a station covers. */
export function scopeText(
  station: Pick<Station, 'scopeKind' | 'scopeIds'>,
  groups: readonly GroupAssignment[],
  athletes: readonly Athlete[],
): string {
  if (station.scopeKind === 'groups') {
    const names = station.scopeIds.map((id) => {
      const g = groups.find((x) => x.id === id);
      return g === undefined ? T.missingGroup : groupLabel(g);
    });
    return T.scopeGroups(names.join(', '));
  }
  const names = station.scopeIds.map((id) => athletes.find((a) => a.id === id)?.name ?? '?');
  const shown = names.length > 4 ? [...names.slice(0, 4), '…'] : names;
  return T.scopeAthletes(names.length, shown.join(', '));
}

/** "บุคคล กลุ่มที่ 3 (เช้า)". */
export function groupLabel(g: Pick<GroupAssignment, 'matchType' | 'groupNumber' | 'name'>): string {
  const name = g.name?.trim() ?? '';
  return T.groupLabel(g.matchType, g.groupNumber) + (name === '' ? '' : ` (${name})`);
}

/** The name a log line gives its card: the pair's name, else the athlete's (and the event). */
export function cardName(
  change: Pick<GateChange, 'athleteId' | 'teamId' | 'event'>,
  athletes: ReadonlyMap<string, Athlete>,
  teams: ReadonlyMap<string, Team>,
): string {
  if (change.teamId !== null) return teams.get(change.teamId)?.name ?? T.unknownCard;
  const name = athletes.get(change.athleteId)?.name ?? T.unknownCard;
  return change.event === '' ? name : `${name} (${change.event})`;
}

export interface LogRow {
  /** Shown, and what a workbook gets. */
  time: string;
  timeValue: string;
  source: string;
  matchDate: string;
  card: string;
  course: string;
  gate: number;
  old: string;
  new: string;
}

/** The log's lines, newest first, as the log table shows and exports them. */
export function gateLogRows(
  changes: readonly GateChange[],
  lookup: {
    stations: readonly Station[];
    athletes: readonly Athlete[];
    teams: readonly Team[];
  },
): LogRow[] {
  const stations = new Map(lookup.stations.map((s) => [s.id, s]));
  const athletes = new Map(lookup.athletes.map((a) => [a.id, a]));
  const teams = new Map(lookup.teams.map((t) => [t.id, t]));
  return [...changes].reverse().map((c) => ({
    time: changeTimeText(c.changedAt),
    timeValue: changeTimeValue(c.changedAt),
    source: sourceName(c.source, stations),
    matchDate: c.matchDate,
    card: cardName(c, athletes, teams),
    course: c.course,
    gate: c.gateNumber,
    old: strokesText(c.oldStrokes),
    new: strokesText(c.newStrokes),
  }));
}
