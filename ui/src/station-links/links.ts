/**
 * A scoring station's pairing link and which station a printed group sheet
 * carries. The link's key rides in the fragment, which browsers never send
 * over the network, so it does not cross the venue's Wi-Fi.
 */
import type { Station } from '../platform/commands';

/** The link a device opens to become the station: the listener's address, then the fragment. */
export function stationLink(baseUrl: string, stationId: string, key: string): string {
  const hash = baseUrl.indexOf('#');
  const base = hash < 0 ? baseUrl : baseUrl.slice(0, hash);
  return `${base}#s=${encodeURIComponent(stationId)}&k=${encodeURIComponent(key)}`;
}

export const isRevoked = (station: Pick<Station, 'revokedAt'>) => station.revokedAt !== null;

/**
 * The station whose QR a group's sheet carries: one not revoked whose scope
 * is play groups containing the group. With several, the one of `today` wins,
 * else the nearest day still to come, else the latest day; a later-added one
 * wins a tie (the list is in the order added).
 */
export function groupStation(
  stations: readonly Station[],
  groupId: string,
  today: string,
): Station | null {
  let best: Station | null = null;
  const rank = (s: Station) => (s.matchDate === today ? 3 : s.matchDate > today ? 2 : 1);
  for (const s of stations) {
    if (isRevoked(s) || s.scopeKind !== 'groups' || !s.scopeIds.includes(groupId)) continue;
    if (best === null) {
      best = s;
      continue;
    }
    const [a, b] = [rank(s), rank(best)];
    if (a > b) best = s;
    else if (a === b) {
      // Among days to come the nearest; among days gone the latest; else the later-added.
      if (a === 2 ? s.matchDate <= best.matchDate : s.matchDate >= best.matchDate) best = s;
    }
  }
  return best;
}

/** Today as the match days are written (yyyy-mm-dd, local time). */
export function localDay(now: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}
