/**
 * What the phones are given: the ranking the display windows show, copied
 * into a record of its own that holds only what a spectator may read
 * (places, names, provinces, scores, notes, gates entered, the tournament's name and day,
 * the sponsors). Nothing of the stored records travels as it is, so a
 * phone number, an ID card, an address or a medical condition can never
 * leave the machine by way of this page.
 */
import { matchTypesInUse, type Athlete, type Team, type TournamentFormat } from '../rules';
import { pickDate, displayMessage, type TypeDisplaySettings } from '../display/rankingSettings';
import {
  displayLayout,
  headerLine,
  tickerItems,
  type DisplayData,
  type DisplayRow,
} from '../display/displayModel';
import { TEXT } from './strings';

/** How many gates an entrant has entered of the gates of its cards. */
export interface LiveThru {
  entered: number;
  of: number;
}

export interface LiveRow {
  /** Null shows "–". */
  place: number | null;
  name: string;
  province: string | null;
  badge: string | null;
  note: string | null;
  /** Null without a card; the phone says it only while gates are missing, as the display. */
  thru: LiveThru | null;
  values: (string | number)[];
}

export interface LiveSide {
  title: string;
  unit: string;
  columns: string[];
  /** The column shown emphasised, or -1. */
  emphasised: number;
  rows: LiveRow[];
}

export interface LiveSection {
  heading: string | null;
  sides: LiveSide[];
}

/** One display window's worth: one match type. */
export interface LiveBoard {
  type: string;
  /** Venue · format · match type · day, as the display's header line. */
  line: string;
  sections: LiveSection[];
}

export interface LiveSnapshot {
  tournament: string;
  /** A notice instead of the boards (no tournament, not OPEN, nothing chosen). */
  message: string | null;
  boards: LiveBoard[];
  sponsors: string[];
}

export interface LiveInput {
  tournamentId: string | null;
  data: DisplayData | null;
  /** The day remembered by the ranking screen ('' for the latest). */
  storedDate: string;
  settingsOf: (type: string) => TypeDisplaySettings;
}

const OPEN: TournamentFormat = 'open';

function notice(tournament: string, message: string): LiveSnapshot {
  return { tournament, message, boards: [], sponsors: [] };
}

const orNull = (text: string | null | undefined): string | null =>
  text === null || text === undefined || text.trim() === '' ? null : text;

/** Province by row key: an athlete's own, or the distinct ones of a team's or pair's members. */
function provincesByKey(athletes: readonly Athlete[], teams: readonly Team[]) {
  const byKey = new Map<string, string | null>();
  for (const a of athletes) byKey.set(a.id, orNull(a.province));
  for (const t of teams) {
    const distinct = [...new Set(t.members.map((m) => m.province?.trim() ?? ''))].filter(
      (p) => p !== '',
    );
    byKey.set(t.id, distinct.length === 0 ? null : distinct.join(' / '));
  }
  return byKey;
}

function rowOf(row: DisplayRow, provinces: Map<string, string | null>): LiveRow {
  // Field by field: whatever a display row may carry later, only these go out.
  return {
    place: row.place,
    name: row.name,
    province: provinces.get(row.key) ?? null,
    badge: row.badge,
    note: row.note,
    thru: row.thru === null ? null : { entered: row.thru.entered, of: row.thru.of },
    values: row.values.map((v) => (typeof v === 'number' ? v : String(v))),
  };
}

/** The phones' copy of what the display windows show for the chosen match types. */
export function liveSnapshot(input: LiveInput): LiveSnapshot {
  const { data, tournamentId } = input;
  if (tournamentId === null || data === null) return notice(TEXT.defaultHeading, TEXT.noTournament);
  const tournament = data.tournaments.find((t) => t.id === tournamentId);
  if (!tournament) return notice(TEXT.defaultHeading, TEXT.noTournament);
  if (tournament.format !== OPEN) return notice(tournament.name, TEXT.openOnly);

  const types = matchTypesInUse(data.athletes);
  const chosen = types.filter((t) => input.settingsOf(t).on);
  const sponsors = tickerItems(data.sponsors);
  if (chosen.length === 0) return { ...notice(tournament.name, TEXT.nothingChosen), sponsors };

  const message = displayMessage(
    tournamentId,
    pickDate(data.dates, input.storedDate),
    types,
    input.settingsOf,
  );
  const provinces = provincesByKey(data.athletes, data.teams);
  const boards = chosen.map((type): LiveBoard => {
    const layout = displayLayout(data, message, type);
    return {
      type,
      line: headerLine(tournament, type, layout.day),
      sections: layout.sections.map((section) => ({
        heading: section.heading,
        sides: section.sides.map((side) => ({
          title: side.title,
          unit: side.unit,
          columns: [...side.columns],
          emphasised: side.emphasised,
          rows: side.rows.map((row) => rowOf(row, provinces)),
        })),
      })),
    };
  });
  return { tournament: tournament.name, message: null, boards, sponsors };
}
