/**
 * What a display window shows, worked out from the loaded lists and its
 * parameters: the sections and their sides, the header line, the font scale
 * steps and the sponsor ticker. Pure functions; the window only lays them out.
 */
import {
  dailyRanking,
  divisionByKey,
  entersMatchType,
  eventKeyOf,
  fitsDivision,
  formatLabel,
  gateInOneNote,
  individualCards,
  pairRanking,
  rules,
  scoringKindOf,
  splitList,
  startCourseOf,
  teamInDivision,
  teamStandings,
  thruOf,
  waitingCoursesNote,
  type Athlete,
  type MatchResult,
  type ScoringKind,
  type Team,
  type Thru,
  type Tournament,
} from '../rules';
import { ALL_DIVISIONS, divisionKeysFor, type DisplayParams } from './displayParams';
import { TEXT } from './strings';

export interface SponsorLike {
  name: string;
  amount: number;
}

export interface DisplayData {
  tournaments: readonly Tournament[];
  athletes: readonly Athlete[];
  cards: readonly MatchResult[];
  /** Sorted as text. */
  dates: readonly string[];
  sponsors: readonly SponsorLike[];
  teams: readonly Team[];
}

export interface DisplayRow {
  key: string;
  /** Null shows "–". */
  place: number | null;
  name: string;
  badge: string | null;
  note: string | null;
  /** The gates entered over the entrant's cards; shown beside the note while some are missing. */
  thru: Thru | null;
  values: (string | number)[];
}

export interface DisplaySide {
  key: string;
  title: string;
  unit: string;
  columns: string[];
  /** The column shown emphasised, or -1. */
  emphasised: number;
  rows: DisplayRow[];
}

export interface DisplaySection {
  key: string;
  /** Null when the section has no heading. */
  heading: string | null;
  sides: DisplaySide[];
}

// ---- Day, layout, titles ----

/** The day shown: the one asked for, else the latest match day, else none. */
export function displayDay(params: Pick<DisplayParams, 'date'>, dates: readonly string[]): string {
  if (params.date !== '') return params.date;
  let latest = '';
  for (const d of dates) if (d > latest) latest = d;
  return latest;
}

export function isCompact(kind: ScoringKind, keys: readonly string[]): boolean {
  return kind.kind !== 'pair' && keys.length > 1;
}

/** Columns of the section grid. */
export function gridColumns(kind: ScoringKind, keys: readonly string[]): 1 | 2 | 3 {
  if (kind.kind === 'pair' || keys.length <= 1) return 1;
  return keys.length <= 4 ? 2 : 3;
}

/** A division key's label; "all" and keys that name no division read "ทุกรุ่น". */
export function divisionHeading(key: string): string {
  if (key === ALL_DIVISIONS) return TEXT.allDivisions;
  return divisionByKey(key)?.label ?? TEXT.allDivisions;
}

export function windowTitle(event: string, tournament: Tournament | null): string {
  return tournament ? `${TEXT.titlePrefix}${event} — ${tournament.name}` : TEXT.titlePrefix + event;
}

/** Venue · format · match type · day, the parts that are present. */
export function headerLine(tournament: Tournament | null, event: string, day: string): string {
  const parts: string[] = [];
  if (tournament?.venue) parts.push(tournament.venue);
  if (tournament) parts.push(formatLabel(tournament.format));
  if (event !== '') parts.push(event);
  parts.push(day === '' ? TEXT.noDay : TEXT.dayPrefix + day);
  return parts.join(' · ');
}

// ---- Sections ----

function tieText(note: string | null): string | null {
  return note ? TEXT.tiePrefix + note : null;
}

function divisionOf(key: string) {
  return key === ALL_DIVISIONS ? null : divisionByKey(key);
}

/** The athletes a display window of the individual type ranks: those entered in a split type. */
export function individualEntrants(athletes: readonly Athlete[]): Athlete[] {
  const split = rules.awardsGenderSplitMatchTypes;
  return athletes.filter((a) => split.some((t) => entersMatchType(a, t)));
}

/** The athletes of one division key among the entrants. */
export function inDivisionOf(entrants: readonly Athlete[], key: string): Athlete[] {
  const division = divisionOf(key);
  return entrants.filter((a) => fitsDivision(a, division));
}

export function sectionHeading(key: string, compact: boolean): string | null {
  return compact || key !== ALL_DIVISIONS ? divisionHeading(key) : null;
}

/** One sex's side without its rows. */
export function individualSide(
  sex: 'male' | 'female',
  compact: boolean,
  rows: DisplayRow[],
): DisplaySide {
  return {
    key: sex,
    title: sex === 'male' ? TEXT.male : TEXT.female,
    unit: TEXT.unitAthletes,
    columns: compact ? [TEXT.colScore] : [TEXT.colType, TEXT.colScore],
    emphasised: compact ? 0 : 1,
    rows,
  };
}

/**
 * What a row reads of its card alone, kept beside the card (a frozen card is
 * never changed in place) under the gate count it was worked out for.
 */
interface CardNotes {
  gates: number;
  badge: string | null;
  waiting: string | null;
  thru: Thru | null;
}

const cardNotes = new WeakMap<object, CardNotes>();

function notesOf(card: MatchResult): CardNotes {
  let notes = cardNotes.get(card);
  if (notes === undefined || notes.gates !== rules.gates || !Object.isFrozen(card)) {
    notes = {
      gates: rules.gates,
      badge: gateInOneNote(card),
      waiting: waitingCoursesNote(card),
      thru: thruOf([card]),
    };
    cardNotes.set(card, notes);
  }
  return notes;
}

const typesText = new WeakMap<object, { split: readonly string[]; text: string }>();

/** The split types an athlete entered, as the type column shows them. */
function typesOf(athlete: Athlete): string {
  const split = rules.awardsGenderSplitMatchTypes;
  const known = typesText.get(athlete);
  if (known !== undefined && known.split === split && Object.isFrozen(athlete)) return known.text;
  const text = splitList(athlete.matchType)
    .filter((t) => split.includes(t))
    .join(' · ');
  typesText.set(athlete, { split, text });
  return text;
}

/** An athlete's row at `place` of a daily ranking. */
export function individualRow(
  athlete: Athlete,
  card: MatchResult,
  place: number,
  tieNote: string | null,
  compact: boolean,
): DisplayRow {
  const notes = notesOf(card);
  return {
    key: athlete.id,
    place,
    name: athlete.name,
    badge: notes.badge,
    note: notes.waiting ?? tieText(tieNote),
    thru: notes.thru,
    values: compact ? [card.total] : [typesOf(athlete), card.total],
  };
}

function individualSections(
  data: DisplayData,
  tournament: Tournament | null,
  keys: readonly string[],
  day: string,
  compact: boolean,
): DisplaySection[] {
  const entrants = individualEntrants(data.athletes);
  const cards = individualCards(data.cards);
  return keys.map((key) => {
    const inDivision = inDivisionOf(entrants, key);
    const sides = (['male', 'female'] as const).map((sex): DisplaySide => {
      const ranked = dailyRanking(inDivision, cards, sex, day, startCourseOf(tournament, sex));
      return individualSide(
        sex,
        compact,
        ranked.map(({ row, tieNote }, i) =>
          individualRow(row.athlete, row.result, i + 1, tieNote, compact),
        ),
      );
    });
    return { key, heading: sectionHeading(key, compact), sides };
  });
}

function teamSections(
  data: DisplayData,
  tournament: Tournament | null,
  event: string,
  countBest: number,
  keys: readonly string[],
  day: string,
  compact: boolean,
): DisplaySection[] {
  const eventKey = eventKeyOf(event);
  const ofType = data.teams.filter((t) => t.matchType === event);
  const start = startCourseOf(tournament, 'male');
  // Who played that day for the event: a team none of whose members did is left out.
  const played = new Set(
    data.cards
      .filter((c) => c.event === eventKey && c.matchDate === day && !c.teamId)
      .map((c) => c.athleteId),
  );
  return keys.map((key) => {
    const division = divisionOf(key);
    const teams = ofType.filter((t) => teamInDivision(t, division));
    const standings = teamStandings(teams, data.cards, eventKey, day, countBest, () => start);
    const side: DisplaySide = {
      key: 'team',
      title: event,
      unit: TEXT.unitTeams,
      columns: [TEXT.colTeamScore],
      emphasised: 0,
      rows: standings
        .filter((s) => s.team.members.some((m) => played.has(m.id)))
        .map((s) => ({
          key: s.team.id,
          place: s.rank,
          name: s.team.name,
          badge: null,
          note: s.total === null ? `คะแนนไม่ครบ ${countBest} คน` : tieText(s.tieNote),
          thru: thruOf(s.members.map((m) => m.result)),
          values: [s.total ?? '-'],
        })),
    };
    return {
      key,
      heading: compact || key !== ALL_DIVISIONS ? divisionHeading(key) : null,
      sides: [side],
    };
  });
}

function pairSections(
  data: DisplayData,
  tournament: Tournament | null,
  event: string,
  day: string,
): DisplaySection[] {
  const pairs = data.teams.filter((t) => t.matchType === event);
  const ranked = pairRanking(
    pairs,
    data.cards,
    eventKeyOf(event),
    day,
    startCourseOf(tournament, 'male'),
  );
  const side: DisplaySide = {
    key: 'pair',
    title: event,
    unit: TEXT.unitPairs,
    columns: [TEXT.colA, TEXT.colB, TEXT.colScore],
    emphasised: 2,
    rows: ranked.map(({ row, tieNote }, i) => {
      const members = row.pair.members.map((m) => m.name).join(' / ');
      const second = waitingCoursesNote(row.result) ?? tieText(tieNote);
      const note = [members, second].filter((p): p is string => !!p).join(' · ');
      return {
        key: row.pair.id,
        place: i + 1,
        name: row.pair.name,
        badge: gateInOneNote(row.result),
        note: note === '' ? null : note,
        thru: thruOf([row.result]),
        values: [row.result.courseATotal, row.result.courseBTotal, row.result.total],
      };
    }),
  };
  return [{ key: ALL_DIVISIONS, heading: null, sides: [side] }];
}

export interface DisplayLayout {
  tournament: Tournament | null;
  day: string;
  kind: ScoringKind;
  compact: boolean;
  columns: 1 | 2 | 3;
  sections: DisplaySection[];
}

/** Everything the window shows below its header, for match type `event`. */
export function displayLayout(
  data: DisplayData,
  params: DisplayParams,
  event: string,
): DisplayLayout {
  const tournament = data.tournaments.find((t) => t.id === params.tournamentId) ?? null;
  const kind = scoringKindOf(event);
  const keys = kind.kind === 'pair' ? [ALL_DIVISIONS] : divisionKeysFor(params, event);
  const compact = isCompact(kind, keys);
  const day = displayDay(params, data.dates);
  let sections: DisplaySection[];
  if (kind.kind === 'team')
    sections = teamSections(data, tournament, event, kind.countBest, keys, day, compact);
  else if (kind.kind === 'pair') sections = pairSections(data, tournament, event, day);
  else sections = individualSections(data, tournament, keys, day, compact);
  return { tournament, day, kind, compact, columns: gridColumns(kind, keys), sections };
}

// ---- Font scale ----

export const FONT_SCALES = [0.6, 0.7, 0.8, 0.9, 1, 1.1, 1.2, 1.3, 1.4, 1.5] as const;

export const isFontScale = (v: unknown): v is number =>
  typeof v === 'number' && (FONT_SCALES as readonly number[]).includes(v);

/** One step larger (+1) or smaller (−1), stopping at the ends; from a value off the list, from 1. */
export function stepScale(current: number, direction: 1 | -1): number {
  const scales = FONT_SCALES as readonly number[];
  const at = scales.indexOf(isFontScale(current) ? current : 1);
  const next = Math.min(scales.length - 1, Math.max(0, at + direction));
  return scales[next]!;
}

/** The scale change asked by a key, or null for any other key (and with Ctrl, Meta or Alt). */
export function scaleForKey(
  key: string,
  modifiers: { ctrlKey: boolean; metaKey: boolean; altKey: boolean },
  current: number,
): number | null {
  if (modifiers.ctrlKey || modifiers.metaKey || modifiers.altKey) return null;
  if (key === '+' || key === '=') return stepScale(current, 1);
  if (key === '-' || key === '_') return stepScale(current, -1);
  if (key === '0') return 1;
  return null;
}

// ---- Stamp and ticker ----

const timeFormat = new Intl.DateTimeFormat('th-TH', {
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
});

export function updatedStamp(at: Date | null): string {
  return at === null ? TEXT.loading : TEXT.updatedPrefix + timeFormat.format(at);
}

const amountFormat = new Intl.NumberFormat('en-US');

/** The ticker's items: by amount, largest first, numbered in that order. */
export function tickerItems(sponsors: readonly SponsorLike[]): string[] {
  return [...sponsors]
    .sort((a, b) => b.amount - a.amount)
    .map(
      (s, i) =>
        `${i + 1}. ${s.name}${s.amount > 0 ? ` ${amountFormat.format(s.amount)}${TEXT.baht}` : ''} ${TEXT.sponsorMark}`,
    );
}
