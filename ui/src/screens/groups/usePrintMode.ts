/**
 * Printing one of the screen's documents. While a print mode is set, the
 * document is on the page and everything else of the screen stays off paper.
 * The mode ends when the web view says printing is over, or, where it never
 * says so (a cancelled dialog in some web views), at the next press of a
 * mouse button or key from half a second after the print call.
 *
 * Some web views print after the print call has returned and report the end
 * of a print seconds later, possibly after the next print has begun; so only
 * an end that follows a start seen after our own print call counts.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import type { Tournament } from '../../rules';
import type { GroupsView } from './groupsModel';
import { printTitle, type PrintMode } from './groupsPrint';

/** Set on <body> while a document prints; the print style sheet reads it. */
export const PRINT_MODE_ATTRIBUTE = 'data-groups-print';

const FALLBACK_DELAY_MS = 500;

function nextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}

export function usePrintMode() {
  const [printMode, setPrintMode] = useState<PrintMode | null>(null);
  const disarm = useRef<(() => void) | null>(null);
  // idle → called (our print call was made) → started (the web view began it).
  const phase = useRef<'idle' | 'called' | 'started'>('idle');

  const clear = useCallback(() => {
    disarm.current?.();
    disarm.current = null;
    phase.current = 'idle';
    setPrintMode(null);
  }, []);

  useEffect(() => {
    if (printMode === null) return;
    const started = () => {
      if (phase.current === 'called') phase.current = 'started';
    };
    const ended = () => {
      if (phase.current === 'started') clear();
    };
    document.body.setAttribute(PRINT_MODE_ATTRIBUTE, printMode);
    window.addEventListener('beforeprint', started);
    window.addEventListener('afterprint', ended);
    return () => {
      document.body.removeAttribute(PRINT_MODE_ATTRIBUTE);
      window.removeEventListener('beforeprint', started);
      window.removeEventListener('afterprint', ended);
    };
  }, [printMode, clear]);

  useEffect(() => () => disarm.current?.(), []);

  const startPrint = useCallback(
    (mode: PrintMode, view: GroupsView, tournament: Tournament | null) => {
      disarm.current?.();
      disarm.current = null;
      phase.current = 'idle';
      setPrintMode(mode);
      void (async () => {
        await nextFrame();
        await nextFrame();
        const saved = document.title;
        document.title = printTitle(mode, view.w, tournament);
        phase.current = 'called';
        try {
          window.print();
        } finally {
          document.title = saved;
        }
        const timer = window.setTimeout(() => {
          window.addEventListener('mousedown', clear, true);
          window.addEventListener('keydown', clear, true);
        }, FALLBACK_DELAY_MS);
        disarm.current = () => {
          window.clearTimeout(timer);
          window.removeEventListener('mousedown', clear, true);
          window.removeEventListener('keydown', clear, true);
        };
      })();
    },
    [clear],
  );

  return { printMode, startPrint };
}
