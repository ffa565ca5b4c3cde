/**
 * When the phones' copy goes out. A window makes the copy on every round and
 * after every change it sees, and several of those follow one change (the
 * command that wrote it, then the store taking it in), so a copy is sent only
 * when it differs from the one last taken. The live port still has to hear
 * from the window now and then: it hands the page to another window after a
 * silence, and a phone's age of the ranking counts from the last word. So the
 * same copy is sent again once the last one is KEEP_ALIVE_MS old; the port
 * takes that as "still here" and changes nothing for the phones.
 */
import type { LiveSnapshot } from './snapshot';
import { KEEP_ALIVE_MS } from './strings';

/** The copy the port last took, as sent, and when. */
export interface Sent {
  text: string;
  at: number;
}

/** Whether a copy goes out: it differs from the one taken, or that one is getting old. */
export function needsPublish(
  sent: Sent | null,
  text: string,
  now: number,
  keepAliveMs: number = KEEP_ALIVE_MS,
): boolean {
  return sent === null || sent.text !== text || now - sent.at >= keepAliveMs;
}

export interface RoundParts {
  /** The phones' copy of what the store holds now; may fail. */
  make: () => Promise<LiveSnapshot>;
  /** Hands a copy to the port: false when another window is publishing; may fail. */
  publish: (snapshot: LiveSnapshot) => Promise<boolean>;
  now: () => number;
  keepAliveMs?: number;
}

/**
 * One window's rounds: `round` makes the copy and sends it when needed; a
 * round asked for while one runs follows it once. `stop` lets nothing more go out.
 */
export function publishRounds(parts: RoundParts): { round: () => Promise<void>; stop: () => void } {
  let sent: Sent | null = null;
  let busy = false;
  let again = false;
  let stopped = false;

  const round = async (): Promise<void> => {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    try {
      const snapshot = await parts.make();
      const text = JSON.stringify(snapshot);
      const now = parts.now();
      if (!stopped && needsPublish(sent, text, now, parts.keepAliveMs)) {
        // Refused, another window has the page: the next round asks again.
        sent = (await parts.publish(snapshot)) ? { text, at: now } : null;
      }
    } catch {
      // The phones keep the last copy and say how old it is; the next round
      // tries again, and a copy that failed to go out still differs from `sent`.
    }
    busy = false;
    if (again && !stopped) {
      again = false;
      await round();
    }
  };

  return {
    round,
    stop: () => {
      stopped = true;
    },
  };
}
