/**
 * The header of printed pages, shown on paper only: product name and print
 * date, the screen's print title, and the tournament line (name · venue ·
 * subtitle). A screen renders it once at the top of what it prints.
 */
import { useEffect, useState } from 'react';
import { flushSync } from 'react-dom';
import { tournamentLine, todayThaiLong, type ExportTournament } from './exportActions';
import { PRINTED_ON_PREFIX, PRODUCT_NAME } from './strings';
import { PRINT_ONLY_CLASS } from './tables';
import './export.css';

export interface PrintHeaderProps {
  title: string;
  subtitle?: string | null;
  tournament: ExportTournament | null;
  /** The moment printed as the print date (default: the moment of printing). */
  now?: Date;
}

/** Today, taken again just before every printing: a screen may stay open past midnight. */
function usePrintMoment(): Date {
  const [moment, setMoment] = useState(() => new Date());
  useEffect(() => {
    // The page is laid out for paper right after this event, so the new date
    // must be drawn now rather than at React's next convenient moment.
    const refresh = () => flushSync(() => setMoment(new Date()));
    window.addEventListener('beforeprint', refresh);
    return () => window.removeEventListener('beforeprint', refresh);
  }, []);
  return moment;
}

export function PrintHeader({ title, subtitle, tournament, now }: PrintHeaderProps) {
  const printMoment = usePrintMoment();
  const line = tournamentLine(tournament, subtitle);
  return (
    <header className={'print-header ' + PRINT_ONLY_CLASS}>
      <div className="print-header-top">
        <span>{PRODUCT_NAME}</span>
        <span>{PRINTED_ON_PREFIX + todayThaiLong(now ?? printMoment)}</span>
      </div>
      <h1 className="print-header-title">{title}</h1>
      {line !== '' && <div className="print-header-line">{line}</div>}
    </header>
  );
}
