import { ExportMenu, PRINT_HIDDEN_CLASS, type ExportMenuProps } from '../../export';
import type { Tournament } from '../../rules';
import { TEXT } from './strings';

interface AwardsHeadingProps {
  exportTitle: string;
  subtitle: string | null;
  tournament: Tournament;
  extraSheets: ExportMenuProps['extraSheets'];
  dates: readonly string[];
  date: string;
  onDate: (date: string) => void;
}

/** The screen's title row: the export menu and the day the awards are for. */
export function AwardsHeading({
  exportTitle,
  subtitle,
  tournament,
  extraSheets,
  dates,
  date,
  onDate,
}: AwardsHeadingProps) {
  return (
    <div className={'awards-heading-row ' + PRINT_HIDDEN_CLASS}>
      <h1 className="page-heading">{TEXT.heading}</h1>
      <span className="awards-space" />
      <ExportMenu
        title={exportTitle}
        subtitle={subtitle}
        tournament={tournament}
        extraSheets={extraSheets}
      />
      <select
        className="awards-date"
        aria-label={TEXT.dateLabel}
        value={date}
        disabled={dates.length === 0}
        onChange={(e) => onDate(e.target.value)}
      >
        {dates.length === 0 ? (
          <option value="">{TEXT.noDates}</option>
        ) : (
          dates.map((d) => (
            <option key={d} value={d}>
              {TEXT.dateOption(d)}
            </option>
          ))
        )}
      </select>
    </div>
  );
}
