/** What the awards screen is worked out from, loaded together whenever the tournament changes. */
import { useEffect, useState } from 'react';
import { errorText } from '../../platform';
import { handicapTable, prizeCategories } from '../../rules';
import { tournamentStore } from '../../store';
import type { AwardsData } from './awardsModel';

export interface LoadedAwards extends AwardsData {
  tournamentId: string;
  dates: string[];
  categories: string[];
}

const AWARDS_LISTS = [
  'athletes',
  'practiceRounds',
  'cards',
  'matchDates',
  'prizeConfigs',
  'prizes',
  'teams',
] as const;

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
    // Prizes are edited here: the lists are brought up to the file's revision first.
    tournamentStore(tournamentId)
      .loadCurrent(AWARDS_LISTS)
      .then(
        ({
          athletes,
          practiceRounds: practice,
          cards,
          matchDates: dates,
          prizeConfigs: configs,
          prizes,
          teams,
        }) => {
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
