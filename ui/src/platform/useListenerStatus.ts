import { useEffect, useState } from 'react';

/** A listener of the shell that can be asked its status and that tells this window's switches. */
export interface StatusSource<S> {
  status(): Promise<S>;
  subscribe(listener: (status: S) => void): () => void;
}

/**
 * A listener's status: asked once, then told by this window's switch; `every`
 * (ms) asks again on a timer, for windows that only follow a switch made in
 * another window. A shell that does not answer reads as `off`.
 */
export function useListenerStatus<S>(
  source: StatusSource<S>,
  off: S,
  every: number | null = null,
): S {
  const [status, setStatus] = useState<S>(off);
  useEffect(() => {
    let current = true;
    const ask = () => {
      source.status().then(
        (s) => current && setStatus(s),
        () => current && setStatus(off),
      );
    };
    ask();
    const stop = source.subscribe((s) => current && setStatus(s));
    const timer = every === null ? undefined : setInterval(ask, every);
    return () => {
      current = false;
      stop();
      clearInterval(timer);
    };
  }, [source, off, every]);
  return status;
}
