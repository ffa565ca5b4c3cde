/**
 * The live ranking page for phones on the local network. The shell owns the
 * listener (a second port, read-only); the interface switches it on and off
 * and hands it the ranking it shows. Every call is a POST of a JSON object to
 * a route of the shell on the interface's own origin, in both shells.
 */

import { postJson, type FetchLike } from './postJson';

export interface LiveStatus {
  on: boolean;
  /** The addresses a phone can open, the most likely one first; empty while off. */
  urls: string[];
}

export const LIVE_OFF: LiveStatus = { on: false, urls: [] };

const ROUTE = '/platform/live/';

function statusOf(value: unknown): LiveStatus {
  if (typeof value !== 'object' || value === null) return LIVE_OFF;
  const v = value as { on?: unknown; urls?: unknown };
  const urls = Array.isArray(v.urls)
    ? v.urls.filter((u): u is string => typeof u === 'string')
    : [];
  return v.on === true ? { on: true, urls } : LIVE_OFF;
}

/** Builds the live-page calls over the given fetch; the interface uses the browser's own. */
export function makeLive(fetchImpl: FetchLike) {
  const ask = (action: string, body: object) => postJson(fetchImpl, ROUTE + action, body);

  const listeners = new Set<(status: LiveStatus) => void>();
  const tell = (status: LiveStatus) => {
    for (const listener of listeners) listener(status);
    return status;
  };

  return {
    async status(): Promise<LiveStatus> {
      return statusOf(await ask('status', {}));
    },

    /** Opens the listener (or answers the one already open). */
    async start(): Promise<LiveStatus> {
      return tell(statusOf(await ask('start', {})));
    },

    /** Closes the listener and forgets what was published. */
    async stop(): Promise<LiveStatus> {
      return tell(statusOf(await ask('stop', {})));
    },

    /**
     * Hands the shell what the phones show. `source` names the publishing
     * window: while one window publishes, the others are turned away
     * (answer false), so phones never flick between two windows' rankings.
     */
    async publish(source: string, snapshot: object): Promise<boolean> {
      return (await ask('publish', { source, snapshot })) === true;
    },

    /** Calls listener whenever this window switches the page on or off. */
    subscribe(listener: (status: LiveStatus) => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export type Live = ReturnType<typeof makeLive>;

export const live: Live = makeLive((input, init) => fetch(input, init));
