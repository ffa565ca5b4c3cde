/** Everything a display window ranks from, loaded for one tournament. */
import { commands } from '../platform';
import type { DisplayData } from './displayModel';

const list = <T>(value: T[] | null | undefined): T[] => (Array.isArray(value) ? value : []);

export async function loadDisplayData(tournamentId: string): Promise<DisplayData> {
  const args = { tournamentId };
  const [tournaments, athletes, cards, dates, sponsors, teams] = await Promise.all([
    commands.list_tournaments({}),
    commands.get_athletes(args),
    commands.get_match_results(args),
    commands.list_match_dates(args),
    commands.get_sponsors(args),
    commands.get_teams(args),
  ]);
  return {
    tournaments: list(tournaments),
    athletes: list(athletes),
    cards: list(cards),
    dates: [...list(dates)].sort(),
    sponsors: list(sponsors),
    teams: list(teams),
  };
}
