/**
 * The scoring stations' listener: a port on the local network through which
 * officials' phones enter gates, signed with their station's key. The shell
 * owns it and opens it for one tournament at a time; the interface switches it
 * on and off. Every call is a POST of a JSON object to a route of the shell on
 * the interface's own origin, in both shells, like the live page's.
 */

import { postJson, type FetchLike } from './postJson';

export interface StationsStatus {
  on: boolean;
  /** The tournament the listener was opened for; null while off. */
  tournamentId: string | null;
  /** The addresses a device can open, the most likely one first; empty while off. */
  urls: string[];
}

export const STATIONS_OFF: StationsStatus = { on: false, tournamentId: null, urls: [] };

const ROUTE = '/platform/stations/';

/** The shell's answer as a status; anything unexpected reads as off. */
export function stationsStatusOf(value: unknown): StationsStatus {
  if (typeof value !== 'object' || value === null) return STATIONS_OFF;
  const v = value as { on?: unknown; tournamentId?: unknown; urls?: unknown };
  if (v.on !== true) return STATIONS_OFF;
  const urls = Array.isArray(v.urls)
    ? v.urls.filter((u): u is string => typeof u === 'string')
    : [];
  const tournamentId = typeof v.tournamentId === 'string' ? v.tournamentId : null;
  return { on: true, tournamentId, urls };
}

/** Builds the station-listener calls over the given fetch; the interface uses the browser's own. */
export function makeStations(fetchImpl: FetchLike) {
  const ask = (action: string, body: object) => postJson(fetchImpl, ROUTE + action, body);

  const listeners = new Set<(status: StationsStatus) => void>();
  const tell = (status: StationsStatus) => {
    for (const listener of [...listeners]) listener(status);
    return status;
  };

  return {
    async status(): Promise<StationsStatus> {
      return stationsStatusOf(await ask('status', {}));
    },

    /** Opens the listener for this tournament (another one's is closed first). */
    async start(tournamentId: string): Promise<StationsStatus> {
      return tell(stationsStatusOf(await ask('start', { tournamentId })));
    },

    async stop(): Promise<StationsStatus> {
      return tell(stationsStatusOf(await ask('stop', {})));
    },

    /** Calls listener whenever this window switches the listener on or off. */
    subscribe(listener: (status: StationsStatus) => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export type Stations = ReturnType<typeof makeStations>;

export const stations: Stations = makeStations((input, init) => fetch(input, init));
