import { CumulativeTable, DailyTable, PairTable, TeamTable } from './RankingTables';
import {
  emptyTextOf,
  explanationOf,
  headingOf,
  type SectionKind,
  type Selection,
} from './rankingView';
import type { useRankings } from './useRankings';

interface RankingSectionProps {
  selection: Selection;
  section: SectionKind;
  title: string;
  isOpen: boolean;
  dates: readonly string[];
  rankings: ReturnType<typeof useRankings>;
}

/** The ranking of the selection, with its heading and what it counts. */
export function RankingSection({
  selection,
  section,
  title,
  isOpen,
  dates,
  rankings: { daily, absent, cumulative, pairs, standings, countBest },
}: RankingSectionProps) {
  return (
    <section className="panel ranking-section">
      <h2>{headingOf(selection)}</h2>
      <p className="hint explanation">{explanationOf(selection, absent.length)}</p>
      {section === 'daily' && (
        <DailyTable
          title={title}
          rows={daily}
          absent={absent}
          withHandicap={!isOpen}
          emptyText={emptyTextOf(selection)}
        />
      )}
      {section === 'cumulative' && (
        <CumulativeTable
          title={title}
          rows={cumulative}
          dates={dates}
          emptyText={emptyTextOf(selection)}
        />
      )}
      {section === 'pair' && (
        <PairTable title={title} rows={pairs} emptyText={emptyTextOf(selection)} />
      )}
      {section === 'team' && (
        <TeamTable
          title={title}
          standings={standings}
          countBest={countBest}
          emptyText={emptyTextOf(selection)}
        />
      )}
    </section>
  );
}
