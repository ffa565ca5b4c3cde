import { live, LIVE_OFF, useListenerStatus, type LiveStatus } from '../platform';

/**
 * Whether the live page is on, and its addresses: asked once, then told by
 * this window's switch. `every` (ms) asks again on a timer, for windows that
 * only follow a switch in another window (the display windows).
 */
export function useLiveStatus(every: number | null = null): LiveStatus {
  return useListenerStatus(live, LIVE_OFF, every);
}
