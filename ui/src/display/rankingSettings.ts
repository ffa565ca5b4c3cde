/**
 * The ranking screen's remembered settings, kept per tournament and match
 * type: the screen writes them, and the live publisher reads the day and the
 * display choices from them to publish what the display windows show.
 */
import { isBoolean, isKeyList, readPersisted, rules, type KeyValueStore } from '../rules';
import { ALL_DIVISIONS, type DisplayMessage } from './displayParams';

/** Prefix of every remembered setting of this screen. */
export const STORAGE_PREFIX = 'ranking';

export const SETTING = {
  event: 'event',
  gender: 'gender',
  date: 'date',
  division: 'division',
  hatView: 'hat-view',
  displayDivisions: 'display-divisions',
  displayOn: 'display-on',
} as const;

/** The prefix of the settings kept per tournament. */
export function tournamentPrefix(tournamentId: string): string {
  return `${STORAGE_PREFIX}:${tournamentId}`;
}

/** The prefix of the settings kept per match type: the first configured type uses the tournament's own. */
export function typePrefix(tournamentId: string, type: string): string {
  const base = tournamentPrefix(tournamentId);
  return type === rules.matchTypes[0] ? base : `${base}:${type}`;
}

export function keyOf(prefix: string, name: string): string {
  return `${prefix}:${name}`;
}

/** A type has a display window by default only when it is the first configured one. */
export function displayOnByDefault(type: string): boolean {
  return type === rules.matchTypes[0];
}

/** The remembered day when it is still a match day, else the last one, else none. */
export function pickDate(sortedDates: readonly string[], stored: string): string {
  if (sortedDates.includes(stored)) return stored;
  return sortedDates[sortedDates.length - 1] ?? '';
}

// ---- Display windows ----

export interface TypeDisplaySettings {
  on: boolean;
  divisions: string[];
}

export function displayMessage(
  tournamentId: string,
  date: string,
  types: readonly string[],
  settingsOf: (type: string) => TypeDisplaySettings,
): DisplayMessage {
  const divisionsByEvent: Record<string, string[]> = {};
  for (const type of types) divisionsByEvent[type] = settingsOf(type).divisions;
  const first = rules.matchTypes[0];
  return {
    tournamentId,
    date,
    divisions: first === undefined ? [ALL_DIVISIONS] : settingsOf(first).divisions,
    divisionsByEvent,
  };
}

/** The remembered display settings of one match type of a tournament. */
export function storedDisplaySettings(
  store: KeyValueStore | null,
  tournamentId: string,
  type: string,
): TypeDisplaySettings {
  const prefix = typePrefix(tournamentId, type);
  return {
    on: readPersisted(store, keyOf(prefix, SETTING.displayOn), displayOnByDefault(type), isBoolean),
    divisions: readPersisted(
      store,
      keyOf(prefix, SETTING.displayDivisions),
      [ALL_DIVISIONS],
      isKeyList,
    ),
  };
}
