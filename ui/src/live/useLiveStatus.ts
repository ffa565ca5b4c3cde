import { useEffect, useState } from 'react';
import { live, LIVE_OFF, type LiveStatus } from '../platform';

/**
 * Whether the live page is on, and its addresses: asked once, then told by
 * this window's switch. `every` (ms) asks again on a timer, for windows that
 * only follow a switch in another window (the display windows).
 */
export function useLiveStatus(every: number | null = null): LiveStatus {
  const [status, setStatus] = useState<LiveStatus>(LIVE_OFF);
  useEffect(() => {
    let current = true;
    const ask = () => {
      live.status().then(
        (s) => current && setStatus(s),
        // A shell that does not answer has no live page to show.
        () => current && setStatus(LIVE_OFF),
      );
    };
    ask();
    const stop = live.subscribe((s) => current && setStatus(s));
    const timer = every === null ? undefined : setInterval(ask, every);
    return () => {
      current = false;
      stop();
      clearInterval(timer);
    };
  }, [every]);
  return status;
}
