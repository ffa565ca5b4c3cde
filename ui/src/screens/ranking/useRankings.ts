import { useMemo } from 'react';
import {
  cumulativeRanking,
  dailyRanking,
  eventKeyOf,
  fitsDivision,
  freezeCardsFrom,
  handicapTable,
  individualCards,
  pairRanking,
  teamInDivision,
  teamStandings,
  type AgeDivision,
  type Athlete,
  type MatchResult,
  type PracticeRound,
  type Team,
} from '../../rules';
import { absentAthletes, type SectionKind, type Selection } from './rankingView';

/** The lists the rankings are made from. */
export interface RankingLists {
  athletes: readonly Athlete[];
  cards: readonly MatchResult[];
  teams: readonly Team[];
  practice: readonly PracticeRound[];
}

/**
 * The ranking the selection shows (its `section`, over the athletes and
 * teams of `division`), each worked out again only when its inputs change.
 */
export function useRankings(
  { athletes, cards, teams, practice }: RankingLists,
  { type, kind, format, sex, date, start }: Selection,
  section: SectionKind,
  division: AgeDivision | null,
) {
  const isOpen = format === 'open';
  const divisionAthletes = useMemo(
    () => Object.freeze(athletes.filter((a) => fitsDivision(a, division))),
    [athletes, division],
  );
  const soloCards = useMemo(() => freezeCardsFrom([cards], individualCards(cards)), [cards]);
  // The pairs and teams of the type are kept as lists too: the rankings keep
  // what they work out per list, so a change of day reuses it.
  const typeTeams = useMemo(
    () => Object.freeze(teams.filter((t) => t.matchType === type)),
    [teams, type],
  );
  const divisionTeams = useMemo(
    () => Object.freeze(typeTeams.filter((t) => teamInDivision(t, division))),
    [typeTeams, division],
  );

  // Only hat tournaments subtract a handicap; it is measured over every athlete of a sex.
  const handicaps = useMemo(
    () => (isOpen ? null : handicapTable(athletes, practice)),
    [isOpen, athletes, practice],
  );
  const daily = useMemo(
    () =>
      section === 'daily'
        ? dailyRanking(divisionAthletes, soloCards, sex, date, start, (id) =>
            handicaps ? (handicaps.get(id) ?? null) : null,
          )
        : [],
    [section, divisionAthletes, soloCards, sex, date, start, handicaps],
  );
  const absent = useMemo(
    () =>
      section === 'daily'
        ? absentAthletes(divisionAthletes, type, sex, new Set(daily.map((r) => r.row.athlete.id)))
        : [],
    [section, divisionAthletes, type, sex, daily],
  );
  const cumulative = useMemo(
    () =>
      section === 'cumulative' ? cumulativeRanking(divisionAthletes, soloCards, sex, start) : [],
    [section, divisionAthletes, soloCards, sex, start],
  );
  const pairs = useMemo(
    () => (section === 'pair' ? pairRanking(typeTeams, cards, eventKeyOf(type), date, start) : []),
    [section, typeTeams, type, cards, date, start],
  );
  const countBest = kind.kind === 'team' ? kind.countBest : 0;
  const standings = useMemo(
    () =>
      section === 'team'
        ? teamStandings(divisionTeams, cards, eventKeyOf(type), date, countBest, () => start)
        : [],
    [section, divisionTeams, type, cards, date, countBest, start],
  );

  return { daily, absent, cumulative, pairs, standings, countBest };
}
