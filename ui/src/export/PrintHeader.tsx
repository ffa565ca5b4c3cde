/**
 * The header of printed pages, shown on paper only: product name and print
 * date, the screen's print title, and the tournament line (name · venue ·
 * subtitle). A screen renders it once at the top of what it prints.
 */
import { tournamentLine, todayThaiLong, type ExportTournament } from './exportActions';
import { PRINTED_ON_PREFIX, PRODUCT_NAME } from './strings';
import { PRINT_ONLY_CLASS } from './tables';
import './export.css';

export interface PrintHeaderProps {
  title: string;
  subtitle?: string | null;
  tournament: ExportTournament | null;
  /** The moment printed as the print date (default: when the page draws). */
  now?: Date;
}

export function PrintHeader({ title, subtitle, tournament, now }: PrintHeaderProps) {
  const line = tournamentLine(tournament, subtitle);
  return (
    <header className={'print-header ' + PRINT_ONLY_CLASS}>
      <div className="print-header-top">
        <span>{PRODUCT_NAME}</span>
        <span>{PRINTED_ON_PREFIX + todayThaiLong(now)}</span>
      </div>
      <h1 className="print-header-title">{title}</h1>
      {line !== '' && <div className="print-header-line">{line}</div>}
    </header>
  );
}
