/** Everything a display window ranks from, as the tournament's store holds it. */
import type { Lists } from '../store';
import type { DisplayData } from './displayModel';

/** The store's lists a display window (and the phones' copy) reads. */
export const DISPLAY_LISTS = [
  'tournament',
  'athletes',
  'cards',
  'matchDates',
  'sponsors',
  'teams',
] as const;

export type DisplayLists = Pick<Lists, (typeof DISPLAY_LISTS)[number]>;

export function displayDataOf(lists: DisplayLists): DisplayData {
  return {
    tournaments: lists.tournament,
    athletes: lists.athletes,
    cards: lists.cards,
    dates: lists.matchDates,
    sponsors: lists.sponsors,
    teams: lists.teams,
  };
}
