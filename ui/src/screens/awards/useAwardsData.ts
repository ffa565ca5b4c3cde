/** What the awards screen is worked out from, loaded together whenever the tournament changes. */
import { useEffect, useState } from 'react';
import { commands, errorText } from '../../platform';
import { handicapTable, prizeCategories, rules } from '../../rules';
import type { AwardsData } from './awardsModel';

export interface LoadedAwards extends AwardsData {
  tournamentId: string;
  dates: string[];
  categories: string[];
}

export function useAwardsData(tournamentId: string | null) {
  const [data, setData] = useState<LoadedAwards | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    setError(null);
    if (tournamentId === null) {
      setData(null);
      setLoading(false);
      return;
    }
    let stale = false;
    setLoading(true);
    const args = { tournamentId };
    Promise.all([
      commands.get_athletes(args),
      commands.get_practice_rounds(args),
      commands.get_match_results(args),
      commands.list_match_dates(args),
      commands.list_prize_configs({
        tournamentId,
        primaryCategory: rules.matchTypes[0] ?? '',
      }),
      commands.get_prizes(args),
      commands.get_teams(args),
    ]).then(
      ([athletes, practice, cards, dates, configs, prizes, teams]) => {
        if (stale) return;
        setData({
          tournamentId,
          athletes,
          teams,
          cards,
          configs,
          prizes,
          handicaps: handicapTable(athletes, practice),
          dates: [...dates].sort(),
          categories: prizeCategories(configs),
        });
        setLoading(false);
        setError(null);
      },
      (failure: unknown) => {
        if (stale) return;
        setLoading(false);
        setError(errorText(failure));
        setData((d) => (d?.tournamentId === tournamentId ? d : null));
      },
    );
    return () => {
      stale = true;
    };
  }, [tournamentId]);

  return { data, setData, loading, error, setError };
}
