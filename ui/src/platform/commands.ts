/**
 * One typed function per command of the core: `commands.get_athletes({ tournamentId })`
 * answers a `Promise<Athlete[]>`. The names are the core's own, so one name finds a
 * command in the interface, in core/bridge.cpp and in its handler.
 *
 * Each entry lists the command's argument keys with the kind the core's argument
 * reader asks for ("text?" may be left out or null; "path" is text naming a file;
 * "value" is a record the handler decodes itself). core/commands/catalogue.json
 * lists the same: a core test holds every handler to that file and
 * commands.test.ts holds this table to it, so a command or key renamed on either
 * side fails a test instead of a screen. What a "value" holds and what a command
 * answers are written here by hand.
 */
import type { ExportSheet } from '../export/exportActions';
import type {
  AgeDivision,
  AppConfig,
  Athlete,
  Course,
  GroupAssignment,
  GroupInput,
  ImportAthletesResult,
  MatchResult,
  NewAthlete,
  PracticeRound,
  Prize,
  PrizeBucketInput,
  PrizeConfig,
  PrizeFormula,
  PrizeInput,
  Sex,
  SheetGrid,
  Sponsor,
  SponsorInput,
  Team,
  Tournament,
  TournamentFormat,
} from '../rules/types';
import type { UpdateInfo } from '../update/update';
import { invoke, invokeBytes } from './invoke';

/** Where a tournament file stands: a new epoch means a new or replaced file. */
export interface Revision {
  epoch: string;
  revision: number;
}

/**
 * What changed since a revision. `full` means the client must load everything
 * again (another epoch, or history too old); `lists` names the other lists
 * (athletes, teams, groups, ...) that changed.
 */
export interface ChangesSince extends Revision {
  full: boolean;
  cards?: MatchResult[];
  removedCards?: string[];
  removedDates?: string[];
  lists?: string[];
}

/** A scoring station as the organiser's list shows it (its key is told once, on adding). */
export interface Station {
  id: string;
  name: string;
  matchDate: string;
  scopeKind: 'groups' | 'athletes';
  scopeIds: string[];
  course: Course | null;
  createdAt: string;
  revokedAt: string | null;
  lastContactAt: string | null;
  gatesEntered: number;
}

/** One change of one gate: `source` is 'board' or the id of the station that made it. */
export interface GateChange {
  changedAt: string;
  source: string;
  matchDate: string;
  event: string;
  athleteId: string;
  teamId: string | null;
  course: Course;
  gateNumber: number;
  oldStrokes: number | null;
  newStrokes: number | null;
}

/** How the core reads one argument key. */
export type KeyKind = 'text' | 'text?' | 'integer' | 'path' | 'value';

/** One argument key: its kind, and for the compiler the type of what it carries. */
interface Key<K extends KeyKind, T> {
  readonly kind: K;
  readonly carries?: T;
}

const text = <T extends string = string>(): Key<'text', T> => ({ kind: 'text' });
const optionalText = (): Key<'text?', string> => ({ kind: 'text?' });
const integer = (): Key<'integer', number> => ({ kind: 'integer' });
const path = (): Key<'path', string> => ({ kind: 'path' });
const value = <T>(): Key<'value', T> => ({ kind: 'value' });

/** What a command answers, for the compiler only. */
interface Answer<T> {
  readonly answer?: T;
}
const answer = <T>(): Answer<T> => ({});

interface Entry {
  args: Record<string, Key<KeyKind, unknown>>;
  answer: Answer<unknown>;
}

const ofTournament = { tournamentId: text() };
const athleteFields = {
  name: text(),
  age: integer(),
  sex: text<Sex>(),
  address: optionalText(),
  province: text(),
  phone: optionalText(),
  idCard: optionalText(),
  matchType: text(),
  medicalCondition: text(),
};
/** The scorecard a gate or a whole card belongs to. */
const ofCard = {
  tournamentId: text(),
  athleteId: text(),
  matchDate: text(),
  event: optionalText(),
  teamId: optionalText(),
};
const ofGate = { ...ofCard, course: text<Course>(), gateNumber: integer() };
const ofPracticeRound = { ...ofTournament, athleteId: text(), roundNumber: integer() };

const catalogue = {
  initialize_database: { args: {}, answer: answer<null>() },
  list_tournaments: { args: {}, answer: answer<Tournament[]>() },
  create_tournament: {
    args: {
      name: text(),
      eventDate: optionalText(),
      venue: optionalText(),
      format: text<TournamentFormat>(),
    },
    answer: answer<Tournament>(),
  },
  update_tournament: {
    args: { ...ofTournament, name: text(), eventDate: optionalText(), venue: optionalText() },
    answer: answer<null>(),
  },
  delete_tournament: { args: { id: text() }, answer: answer<null>() },
  set_tournament_format: {
    args: { ...ofTournament, format: text<TournamentFormat>() },
    answer: answer<null>(),
  },
  set_start_course: {
    args: { ...ofTournament, sex: text(), course: text<Course>() },
    answer: answer<null>(),
  },
  get_app_config: { args: {}, answer: answer<AppConfig>() },
  backup_database: { args: { ...ofTournament, destPath: path() }, answer: answer<null>() },
  restore_database: { args: { srcPath: path() }, answer: answer<null>() },
  get_athletes: { args: ofTournament, answer: answer<Athlete[]>() },
  add_athlete: { args: { ...ofTournament, ...athleteFields }, answer: answer<Athlete>() },
  update_athlete: {
    args: { ...ofTournament, id: text(), ...athleteFields },
    answer: answer<Athlete>(),
  },
  delete_athlete: { args: { ...ofTournament, id: text() }, answer: answer<null>() },
  import_athletes: {
    args: { ...ofTournament, athletes: value<NewAthlete[]>() },
    answer: answer<ImportAthletesResult>(),
  },
  read_xlsx_sheets: { args: { path: path() }, answer: answer<SheetGrid[]>() },
  get_teams: { args: ofTournament, answer: answer<Team[]>() },
  save_team: {
    args: {
      ...ofTournament,
      id: optionalText(),
      name: text(),
      matchType: text(),
      athleteIds: value<string[]>(),
    },
    answer: answer<Team>(),
  },
  delete_team: { args: { ...ofTournament, id: text() }, answer: answer<null>() },
  save_age_divisions: {
    args: { divisions: value<AgeDivision[]>() },
    answer: answer<AgeDivision[]>(),
  },
  get_groups: { args: ofTournament, answer: answer<GroupAssignment[]>() },
  save_groups: {
    args: { ...ofTournament, matchType: text(), groups: value<GroupInput[]>() },
    answer: answer<null>(),
  },
  list_match_dates: { args: ofTournament, answer: answer<string[]>() },
  create_match_date: { args: { ...ofTournament, matchDate: text() }, answer: answer<null>() },
  delete_match_date: { args: { ...ofTournament, matchDate: text() }, answer: answer<null>() },
  get_match_results: { args: ofTournament, answer: answer<MatchResult[]>() },
  get_revision: { args: ofTournament, answer: answer<Revision>() },
  get_changes_since: {
    args: { ...ofTournament, epoch: text(), revision: integer() },
    answer: answer<ChangesSince>(),
  },
  save_match_result: {
    args: {
      ...ofCard,
      gates: value<{ gateNumber: number; course: Course; strokes: number }[]>(),
    },
    answer: answer<MatchResult>(),
  },
  delete_match_result: { args: ofCard, answer: answer<null>() },
  set_gate_score: { args: { ...ofGate, strokes: integer() }, answer: answer<null>() },
  delete_gate_score: { args: ofGate, answer: answer<null>() },
  get_gate_history: { args: ofGate, answer: answer<GateChange[]>() },
  list_gate_changes: { args: ofTournament, answer: answer<GateChange[]>() },
  list_stations: { args: ofTournament, answer: answer<Station[]>() },
  add_station: {
    args: {
      ...ofTournament,
      name: text(),
      matchDate: text(),
      scopeKind: text<Station['scopeKind']>(),
      scopeIds: value<string[]>(),
      course: optionalText(),
    },
    answer: answer<Station & { key: string }>(),
  },
  revoke_station: { args: { ...ofTournament, stationId: text() }, answer: answer<null>() },
  get_station_key: {
    args: { ...ofTournament, stationId: text() },
    answer: answer<{ key: string }>(),
  },
  get_practice_rounds: { args: ofTournament, answer: answer<PracticeRound[]>() },
  set_practice_score: { args: { ...ofPracticeRound, score: integer() }, answer: answer<null>() },
  delete_practice_score: { args: ofPracticeRound, answer: answer<null>() },
  save_prize_config: {
    args: {
      ...ofTournament,
      category: text(),
      sponsorAmount: integer(),
      feePerPerson: integer(),
      athleteCount: integer(),
      buckets: value<PrizeBucketInput[]>(),
    },
    answer: answer<PrizeConfig>(),
  },
  get_prize_config: {
    args: { ...ofTournament, category: text() },
    answer: answer<PrizeConfig | null>(),
  },
  list_prize_configs: {
    args: { ...ofTournament, primaryCategory: text() },
    answer: answer<PrizeConfig[]>(),
  },
  get_sponsors: { args: ofTournament, answer: answer<Sponsor[]>() },
  save_sponsors: {
    args: { ...ofTournament, sponsors: value<SponsorInput[]>() },
    answer: answer<Sponsor[]>(),
  },
  get_prizes: { args: ofTournament, answer: answer<Prize[]>() },
  save_prizes: {
    args: { ...ofTournament, category: text(), prizes: value<PrizeInput[]>() },
    answer: answer<null>(),
  },
  list_prize_formulas: { args: {}, answer: answer<PrizeFormula[]>() },
  import_prize_formula: { args: { path: path() }, answer: answer<PrizeFormula>() },
  delete_prize_formula: { args: { name: text() }, answer: answer<null>() },
  export_prize_formula_template: { args: { path: path() }, answer: answer<null>() },
  // Both answer the path written: the core adds the file's extension.
  export_xlsx: {
    args: { path: text(), sheets: value<ExportSheet[]>() },
    answer: answer<string>(),
  },
  export_csv: { args: { path: text(), content: text() }, answer: answer<string>() },
  check_update: { args: { manifest: text() }, answer: answer<UpdateInfo | null>() },
  // Its request body is the update package itself, not a JSON object of keys.
  install_update: { args: {}, answer: answer<null>() },
} satisfies Record<string, Entry>;

type Catalogue = typeof catalogue;
type KindOf<K> = K extends Key<infer Kind, unknown> ? Kind : never;
type Carried<K> = K extends Key<KeyKind, infer T> ? T : never;
type Flat<T> = { [K in keyof T]: T[K] };
type ArgsOf<A> = Flat<
  { [K in keyof A as KindOf<A[K]> extends 'text?' ? never : K]: Carried<A[K]> } & {
    [K in keyof A as KindOf<A[K]> extends 'text?' ? K : never]?: Carried<A[K]> | null;
  }
>;

export type CommandName = keyof Catalogue;
export type CommandArgs<N extends CommandName> = ArgsOf<Catalogue[N]['args']>;
export type CommandAnswer<N extends CommandName> =
  Catalogue[N]['answer'] extends Answer<infer T> ? T : never;

/** A command's arguments as a parameter list: none needed where every key may be left out. */
type ArgsParam<N extends CommandName> =
  object extends CommandArgs<N> ? [args?: CommandArgs<N>] : [args: CommandArgs<N>];

/** Sends a command by name: for code handed its way to the core (tests hand in a stand-in). */
export type SendCommand = <N extends CommandName>(
  command: N,
  args: CommandArgs<N>,
) => Promise<CommandAnswer<N>>;

/** The same, for a caller that does not read the answer. */
export type SendCommandUnread = <N extends CommandName>(
  command: N,
  args: CommandArgs<N>,
) => Promise<unknown>;

export type Commands = {
  [N in Exclude<CommandName, 'install_update'>]: (
    ...args: ArgsParam<N>
  ) => Promise<CommandAnswer<N>>;
} & {
  install_update: (bytes: Uint8Array) => Promise<CommandAnswer<'install_update'>>;
};

/** Every command's argument keys with their kinds, as catalogue.json lists them. */
export function commandKeys(): Record<string, Record<string, KeyKind>> {
  return Object.fromEntries(
    Object.entries(catalogue).map(([name, entry]: [string, Entry]) => [
      name,
      Object.fromEntries(Object.entries(entry.args).map(([key, k]) => [key, k.kind])),
    ]),
  );
}

/** The typed functions over the given senders of JSON and of raw bytes. */
export function makeCommands(
  send: (command: string, args?: object) => Promise<unknown>,
  sendBytes: (command: string, bytes: Uint8Array) => Promise<unknown>,
): Commands {
  const functions: Record<string, (arg: never) => Promise<unknown>> = {};
  for (const name of Object.keys(catalogue)) functions[name] = (args?: object) => send(name, args);
  functions.install_update = (bytes: Uint8Array) => sendBytes('install_update', bytes);
  // Built by name from the table, so the compiler cannot follow each one: the
  // table's types are what Commands describes.
  return functions as unknown as Commands;
}

/** The core's commands, through `invoke` (and `invokeBytes` for the update package). */
export const commands = makeCommands(invoke, invokeBytes);
