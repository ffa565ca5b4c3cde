/** Everything a display window ranks from, loaded for one tournament. */
import { invoke } from '../platform';
import type { Athlete, MatchResult, Team, Tournament } from '../rules';
import type { DisplayData, SponsorLike } from './displayModel';

const list = <T>(value: T[] | null | undefined): T[] => (Array.isArray(value) ? value : []);

export async function loadDisplayData(tournamentId: string): Promise<DisplayData> {
  const args = { tournamentId };
  const [tournaments, athletes, cards, dates, sponsors, teams] = await Promise.all([
    invoke<Tournament[]>('list_tournaments'),
    invoke<Athlete[]>('get_athletes', args),
    invoke<MatchResult[]>('get_match_results', args),
    invoke<string[]>('list_match_dates', args),
    invoke<SponsorLike[]>('get_sponsors', args),
    invoke<Team[]>('get_teams', args),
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
