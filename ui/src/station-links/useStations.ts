/**
 * The stations' listener status and the stations' links, for the screens that
 * show them: the score board's panel and the printed group sheets.
 *
 * A key is told by add_station once and can be asked again with
 * get_station_key; this window keeps the keys it learnt in memory only (never
 * in the browser's storage), and forgets one when its station is revoked.
 */
import { useEffect, useMemo, useState } from 'react';
import {
  commands,
  errorText,
  stations as listener,
  STATIONS_OFF,
  useListenerStatus,
} from '../platform';
import type { StationsStatus } from '../platform';
import type { Station } from '../platform/commands';
import { useTournamentLists } from '../store';
import { groupStation, isRevoked, localDay, stationLink } from './links';

const keys = new Map<string, string>();
const keyId = (tournamentId: string, stationId: string) => tournamentId + '\u0000' + stationId;

/** A key just told (by add_station): kept so the link shows without asking again. */
export function rememberKey(tournamentId: string, stationId: string, key: string) {
  keys.set(keyId(tournamentId, stationId), key);
}

export function forgetKey(tournamentId: string, stationId: string) {
  keys.delete(keyId(tournamentId, stationId));
}

/** The station's key: the one this window holds, else the core's answer (refused once revoked). */
export async function stationKey(tournamentId: string, stationId: string): Promise<string> {
  const held = keys.get(keyId(tournamentId, stationId));
  if (held !== undefined) return held;
  const answer: unknown = await commands.get_station_key({ tournamentId, stationId });
  // The key goes into every link and QR code: anything but 64 hex digits is refused.
  const key =
    typeof answer === 'object' && answer !== null ? (answer as { key?: unknown }).key : null;
  if (typeof key !== 'string' || !/^[0-9a-f]{64}$/i.test(key)) {
    throw new Error('ได้รับกุญแจของสถานีที่ไม่ถูกต้อง');
  }
  keys.set(keyId(tournamentId, stationId), key);
  return key;
}

/**
 * Whether the stations' listener is on, for which tournament, and its
 * addresses: asked once, then told by this window's switch; `every` (ms)
 * asks again on a timer.
 */
export function useStationsStatus(every: number | null = null): StationsStatus {
  return useListenerStatus(listener, STATIONS_OFF, every);
}

/** Whether the listener is open for this tournament, with an address to build links on. */
export function baseUrlFor(status: StationsStatus, tournamentId: string | null): string | null {
  if (!status.on || tournamentId === null || status.tournamentId !== tournamentId) return null;
  return status.urls[0] ?? null;
}

export interface StationLinks {
  /** Station id → its link, for the stations not revoked whose key is known. */
  links: ReadonlyMap<string, string>;
  /** Why a key could not be had, if one could not. */
  error: string | null;
}

const NO_LINKS: StationLinks = { links: new Map(), error: null };

/** The links of the stations not revoked while the listener is open for the tournament. */
export function useStationLinks(
  tournamentId: string | null,
  list: readonly Station[] | null,
  status: StationsStatus,
): StationLinks {
  const base = baseUrlFor(status, tournamentId);
  const wanted = useMemo(() => (list ?? []).filter((s) => !isRevoked(s)).map((s) => s.id), [list]);
  const wantedKey = wanted.join(',');
  const [found, setFound] = useState<{
    for: string;
    keys: Map<string, string>;
    error: string | null;
  }>({ for: '', keys: new Map(), error: null });
  const asking = tournamentId === null || base === null ? '' : tournamentId + '|' + wantedKey;

  useEffect(() => {
    if (asking === '' || tournamentId === null) return;
    let current = true;
    const ids = wantedKey === '' ? [] : wantedKey.split(',');
    void Promise.all(
      ids.map((id) =>
        stationKey(tournamentId, id).then(
          (key) => ({ id, key, error: null }),
          (e: unknown) => ({ id, key: null, error: errorText(e) }),
        ),
      ),
    ).then((answers) => {
      if (!current) return;
      const got = new Map<string, string>();
      let error: string | null = null;
      for (const a of answers) {
        if (a.key !== null) got.set(a.id, a.key);
        else error ??= a.error;
      }
      setFound({ for: asking, keys: got, error });
    });
    return () => {
      current = false;
    };
  }, [asking, tournamentId, wantedKey]);

  return useMemo(() => {
    if (base === null || found.for !== asking) return NO_LINKS;
    const links = new Map<string, string>();
    for (const [id, key] of found.keys) links.set(id, stationLink(base, id, key));
    return { links, error: found.error };
  }, [base, found, asking]);
}

const SHEET_LISTS = ['stations', 'groups'] as const;

/**
 * For printed score sheets: the link of the station of a group (by match type
 * and group number), or null while stations are off or the group has none.
 */
export function useGroupStationLinks(
  tournamentId: string | null,
): (matchType: string, groupNumber: number) => string | null {
  const status = useStationsStatus();
  const { lists } = useTournamentLists(tournamentId, SHEET_LISTS);
  const { links } = useStationLinks(tournamentId, lists?.stations ?? null, status);
  return useMemo(() => {
    const today = localDay(new Date());
    const ids = new Map<string, string>();
    for (const g of lists?.groups ?? []) ids.set(`${g.matchType}\u0000${g.groupNumber}`, g.id);
    return (matchType, groupNumber) => {
      const id = ids.get(`${matchType}\u0000${groupNumber}`);
      if (id === undefined || lists === null) return null;
      const station = groupStation(lists.stations, id, today);
      return station === null ? null : (links.get(station.id) ?? null);
    };
  }, [lists, links]);
}
