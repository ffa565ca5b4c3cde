import { useMemo, useState } from 'react';
import type { Athlete, MatchResult, PracticeRound, Team } from '../../rules';
import { useTournamentLists } from '../../store';

export interface RankingData {
  tournamentId: string;
  athletes: readonly Athlete[];
  cards: readonly MatchResult[];
  dates: readonly string[];
  teams: readonly Team[];
  practice: readonly PracticeRound[];
}

const NAMES = ['athletes', 'cards', 'matchDates', 'teams', 'practiceRounds'] as const;

/**
 * Everything the rankings are made from, read through the tournament's store:
 * current after every change, each list frozen (the rankings keep what they
 * work out of them between recomputes) and the same object while it stays.
 */
export function useRankingData(tournamentId: string | null) {
  const { lists, error: loadError } = useTournamentLists(tournamentId, NAMES);
  const [error, setError] = useState<string | null>(null);
  const data = useMemo<RankingData | null>(
    () =>
      lists === null || tournamentId === null
        ? null
        : {
            tournamentId,
            athletes: lists.athletes,
            cards: lists.cards,
            dates: lists.matchDates,
            teams: lists.teams,
            practice: lists.practiceRounds,
          },
    [tournamentId, lists],
  );
  // The previous data stays on screen beside a failed check.
  return { data, error: error ?? loadError, setError };
}
