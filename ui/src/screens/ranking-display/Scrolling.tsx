/**
 * Content that moves by itself: a list that scrolls up when it is taller than
 * its space, and the sponsor ticker that runs to the left. Both are driven by
 * the time elapsed (pixels per second, whatever the frame rate) and only move
 * what is already drawn, so the rankings are never worked out again for it.
 */
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { loopOffset } from '../../display/motion';

/** Calls `frame` with the milliseconds since start on every animation frame while `running`. */
function useFrames(running: boolean, frame: (elapsedMs: number) => void) {
  const latest = useRef(frame);
  useLayoutEffect(() => {
    latest.current = frame;
  });
  useEffect(() => {
    if (!running) return;
    let handle = 0;
    let start: number | null = null;
    const step = (now: number) => {
      if (start === null) start = now;
      latest.current(now - start);
      handle = requestAnimationFrame(step);
    };
    handle = requestAnimationFrame(step);
    return () => cancelAnimationFrame(handle);
  }, [running]);
}

/** Re-runs `measure` whenever one of the elements changes size. */
function useResize(measure: () => void, elements: (Element | null)[]) {
  const latest = useRef(measure);
  useLayoutEffect(() => {
    latest.current = measure;
  });
  useLayoutEffect(() => {
    latest.current();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => latest.current());
    for (const e of elements) if (e) observer.observe(e);
    return () => observer.disconnect();
    // The elements are the dependency; the list is rebuilt every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- compared element by element
  }, elements);
}

/**
 * Rows that scroll up at `speed` px/s when taller than their space: drawn
 * twice with a separator line between, wrapping at the height of one copy
 * and its separator, so the loop has no jump. Rows that fit stay still.
 */
export function ScrollingRows({ children, speed }: { children: ReactNode; speed: number }) {
  const [viewport, setViewport] = useState<HTMLDivElement | null>(null);
  const [copy, setCopy] = useState<HTMLDivElement | null>(null);
  const track = useRef<HTMLDivElement | null>(null);
  const second = useRef<HTMLDivElement | null>(null);
  const [overflowing, setOverflowing] = useState(false);
  // Where the second copy starts, measured when a copy changes size: read on
  // every frame it would make the page lay out the whole list 60 times a
  // second, and a change of the rankings would wait behind that.
  const cycle = useRef(0);

  useResize(() => {
    if (!viewport || !copy) return;
    setOverflowing(copy.offsetHeight > viewport.clientHeight + 1);
    cycle.current = second.current?.offsetTop ?? 0;
  }, [viewport, copy]);

  useFrames(overflowing, (elapsed) => {
    // A frame already asked for may come after the list stopped overflowing.
    if (overflowing && track.current) {
      track.current.style.transform = `translateY(${-loopOffset(elapsed, speed, cycle.current)}px)`;
    }
  });

  useLayoutEffect(() => {
    cycle.current = second.current?.offsetTop ?? 0;
    if (!overflowing && track.current) track.current.style.transform = '';
  }, [overflowing]);

  return (
    <div className="scroll-viewport" ref={setViewport}>
      <div className="scroll-track" ref={track} data-scrolling={overflowing ? 'yes' : 'no'}>
        <div ref={setCopy}>{children}</div>
        {overflowing && (
          <>
            <div className="scroll-separator" />
            <div ref={second} aria-hidden="true">
              {children}
            </div>
          </>
        )}
      </div>
    </div>
  );
}

/** A strip, at least as wide as its space, drawn twice and running left at `speed` px/s. */
export function Ticker({ children, speed }: { children: ReactNode; speed: number }) {
  const [viewport, setViewport] = useState<HTMLDivElement | null>(null);
  const [copy, setCopy] = useState<HTMLDivElement | null>(null);
  const track = useRef<HTMLDivElement | null>(null);
  const width = useRef(0);
  const [minWidth, setMinWidth] = useState(0);

  useResize(() => {
    if (viewport) setMinWidth(viewport.clientWidth);
    if (copy) width.current = copy.offsetWidth;
  }, [viewport, copy]);

  useFrames(true, (elapsed) => {
    if (track.current) {
      track.current.style.transform = `translateX(${-loopOffset(elapsed, speed, width.current)}px)`;
    }
  });

  return (
    <div className="ticker-viewport" ref={setViewport}>
      <div className="ticker-track" ref={track}>
        <div className="ticker-copy" ref={setCopy} style={{ minWidth }}>
          {children}
        </div>
        <div className="ticker-copy" style={{ minWidth }} aria-hidden="true">
          {children}
        </div>
      </div>
    </div>
  );
}
