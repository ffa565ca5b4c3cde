import { useMemo, useState } from 'react';
import type { Athlete, MatchResult, PracticeRound, Team } from '../../rules';
import { useTournamentLists } from '../../store';
import type { RankingLists } from './useRankings';

export interface RankingData extends RankingLists {
  dates: readonly string[];
}

const NAMES = ['athletes', 'cards', 'matchDates', 'teams', 'practiceRounds'] as const;

/** What the screen shows before the lists are held, or without a tournament. */
const NO_DATA: RankingData = Object.freeze({
  athletes: Object.freeze<Athlete[]>([]),
  cards: Object.freeze<MatchResult[]>([]),
  dates: Object.freeze<string[]>([]),
  teams: Object.freeze<Team[]>([]),
  practice: Object.freeze<PracticeRound[]>([]),
});

/**
 * Everything the rankings are made from, read through the tournament's store:
 * current after every change, each list frozen (the rankings keep what they
 * work out of them between recomputes) and the same object while it stays.
 */
export function useRankingData(tournamentId: string | null) {
  const { lists, error: loadError } = useTournamentLists(tournamentId, NAMES);
  const [error, setError] = useState<string | null>(null);
  const data = useMemo<RankingData>(
    () =>
      lists === null
        ? NO_DATA
        : {
            athletes: lists.athletes,
            cards: lists.cards,
            dates: lists.matchDates,
            teams: lists.teams,
            practice: lists.practiceRounds,
          },
    [lists],
  );
  // The previous data stays on screen beside a failed check.
  return { data, error: error ?? loadError, setError };
}
