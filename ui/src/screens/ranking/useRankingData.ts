import { useEffect, useState } from 'react';
import { commands, errorText } from '../../platform';
import {
  freezeCards,
  freezeEntrants,
  type Athlete,
  type MatchResult,
  type PracticeRound,
  type Team,
} from '../../rules';

export interface RankingData {
  tournamentId: string;
  athletes: readonly Athlete[];
  cards: readonly MatchResult[];
  dates: string[];
  teams: readonly Team[];
  practice: PracticeRound[];
}

const list = <T>(value: T[] | null | undefined): T[] => (Array.isArray(value) ? value : []);
/** Everything the rankings are made from, loaded together whenever the tournament changes. */
export function useRankingData(tournamentId: string | null) {
  const [data, setData] = useState<RankingData | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (tournamentId === null) return;
    let stale = false;
    const args = { tournamentId };
    Promise.all([
      commands.get_athletes(args),
      commands.get_match_results(args),
      commands.list_match_dates(args),
      commands.get_teams(args),
      commands.get_practice_rounds(args),
    ]).then(
      ([athletes, cards, dates, teams, practice]) => {
        if (stale) return;
        setData({
          tournamentId,
          // Frozen: the rankings keep what they work out of them between
          // recomputes, and frozen lists need no checking before each.
          athletes: freezeEntrants(list(athletes)),
          cards: freezeCards(list(cards)),
          dates: [...list(dates)].sort(),
          teams: freezeEntrants(list(teams)),
          practice: list(practice),
        });
        setError(null);
      },
      (e: unknown) => {
        // The previous data stays on screen.
        if (!stale) setError(errorText(e));
      },
    );
    return () => {
      stale = true;
    };
  }, [tournamentId]);

  return { data: data && data.tournamentId === tournamentId ? data : null, error, setError };
}
