/**
 * What a ranking display window shows, and how the ranking screen tells it:
 * first through the address the window is opened with, later through the
 * application event that carries a `DisplayMessage`.
 */
import { rules } from '../rules';
import { DISPLAY_LABEL, VIEW_PARAM, VIEW_VALUE } from './strings';

export const ALL_DIVISIONS = 'all';

/** The message of the "ranking-display:show" event. */
export interface DisplayMessage {
  tournamentId: string;
  /** Empty: the latest match day. */
  date: string;
  /** The display divisions of the first configured match type. */
  divisions: string[];
  /** Match type → its display divisions, for every type in use. */
  divisionsByEvent: Record<string, string[]>;
}

export interface DisplayParams {
  tournamentId: string;
  date: string;
  divisions: string[];
  divisionsByEvent: Record<string, string[]> | null;
}

/**
 * The label of the display window of the type at `index` among the types in
 * use. The configured types come first there, in their configured order, so
 * the first of them keeps "ranking-display" and every other type, configured
 * or not, gets a label of its own.
 */
export function displayWindowLabel(index: number): string {
  return index <= 0 ? DISPLAY_LABEL : `${DISPLAY_LABEL}-${index}`;
}

export interface DisplayAddress {
  tournamentId: string;
  date: string;
  divisions: readonly string[];
  event: string;
}

/** The page a display window opens, relative to the interface document. */
export function displayUrl(address: DisplayAddress): string {
  const query = new URLSearchParams({
    [VIEW_PARAM]: VIEW_VALUE,
    tournament: address.tournamentId,
    date: address.date,
    divisions: address.divisions.join(','),
    event: address.event,
  });
  return `index.html?${query.toString()}`;
}

/** The window's parameters and its match type, read from its address. */
export function paramsFromQuery(search: string): { params: DisplayParams; event: string } {
  const query = new URLSearchParams(search);
  const divisions = query.get('divisions');
  return {
    params: {
      tournamentId: query.get('tournament') ?? '',
      date: query.get('date') ?? '',
      divisions:
        divisions === null
          ? [ALL_DIVISIONS]
          : divisions
              .split(',')
              .map((d) => d.trim())
              .filter((d) => d !== ''),
      divisionsByEvent: null,
    },
    event: query.get('event') ?? rules.matchTypes[0] ?? '',
  };
}

const isStringList = (value: unknown): value is string[] =>
  Array.isArray(value) && value.every((v) => typeof v === 'string');

/** The parameters carried by an event, or null when the payload is not a display message. */
export function paramsFromMessage(payload: unknown): DisplayParams | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const m = payload as Record<string, unknown>;
  if (typeof m.tournamentId !== 'string') return null;
  const byEvent: Record<string, string[]> = {};
  if (typeof m.divisionsByEvent === 'object' && m.divisionsByEvent !== null) {
    for (const [type, list] of Object.entries(m.divisionsByEvent)) {
      if (isStringList(list)) byEvent[type] = list;
    }
  }
  return {
    tournamentId: m.tournamentId,
    date: typeof m.date === 'string' ? m.date : '',
    divisions: isStringList(m.divisions) ? m.divisions : [ALL_DIVISIONS],
    divisionsByEvent: byEvent,
  };
}

/** The division keys a window of match type `event` shows; never empty. */
export function divisionKeysFor(params: DisplayParams, event: string): string[] {
  const own = params.divisionsByEvent?.[event];
  const keys = own ?? params.divisions;
  return keys.length === 0 ? [ALL_DIVISIONS] : keys;
}
