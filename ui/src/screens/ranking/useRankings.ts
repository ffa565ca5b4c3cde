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

// ---- Kept beside the store's lists ----
//
// The store hands every opening of the screen the very same frozen lists
// until they change, and the rankings keep what they work out beside the
// lists they are given. The lists made from the store's (one division's
// athletes, the individual cards...) and the rankings themselves are kept
// here by the lists they came from, so a second opening, or one after the
// window worked the ranking out while idle, reuses them instead of starting
// over; a changed list is a new object and is worked out anew.

/** Where a level keeps its values; and "no handicaps" as an owner. */
const NONE = Object.freeze({});
const NO_HANDICAPS = Object.freeze({});

const kept = new WeakMap<object, WeakMap<object, unknown>>();

/** `make()`, kept under `owners` (each a list or table, in order) and `key`. */
function keptFor<T>(owners: readonly [object, ...object[]], key: string, make: () => T): T {
  // One level per owner; the last holds the values by key.
  let level = kept.get(owners[0]);
  if (level === undefined) kept.set(owners[0], (level = new WeakMap()));
  for (const owner of owners.slice(1)) {
    let next = level.get(owner) as WeakMap<object, unknown> | undefined;
    if (next === undefined) level.set(owner, (next = new WeakMap()));
    level = next;
  }
  let byKey = level.get(NONE) as Map<string, T> | undefined;
  if (byKey === undefined) level.set(NONE, (byKey = new Map()));
  if (!byKey.has(key)) byKey.set(key, make());
  return byKey.get(key)!;
}

const divisionKey = (division: AgeDivision | null) => (division === null ? '' : division.key);

export const divisionAthletesOf = (athletes: readonly Athlete[], division: AgeDivision | null) =>
  keptFor([athletes], `division|${divisionKey(division)}`, () =>
    Object.freeze(athletes.filter((a) => fitsDivision(a, division))),
  );

export const soloCardsOf = (cards: readonly MatchResult[]) =>
  keptFor([cards], 'solo', () => freezeCardsFrom([cards], individualCards(cards)));

const typeTeamsOf = (teams: readonly Team[], type: string) =>
  keptFor([teams], `type|${type}`, () => Object.freeze(teams.filter((t) => t.matchType === type)));

const divisionTeamsOf = (typeTeams: readonly Team[], division: AgeDivision | null) =>
  keptFor([typeTeams], `division|${divisionKey(division)}`, () =>
    Object.freeze(typeTeams.filter((t) => teamInDivision(t, division))),
  );

/** Only hat tournaments subtract a handicap; it is measured over every athlete of a sex. */
export const handicapsOf = (athletes: readonly Athlete[], practice: readonly PracticeRound[]) =>
  keptFor([athletes, practice], 'handicaps', () => handicapTable(athletes, practice));

type Handicaps = ReturnType<typeof handicapsOf>;

/** One day's ranking of one sex, kept by the lists and handicaps it was made from. */
export function keptDailyRanking(
  athletes: readonly Athlete[],
  soloCards: readonly MatchResult[],
  handicaps: Handicaps | null,
  sex: Selection['sex'],
  date: string,
  start: Selection['start'],
) {
  return keptFor(
    [athletes, soloCards, handicaps ?? NO_HANDICAPS],
    `daily|${sex}|${date}|${start}`,
    () =>
      dailyRanking(athletes, soloCards, sex, date, start, (id) =>
        handicaps ? (handicaps.get(id) ?? null) : null,
      ),
  );
}

/** The athletes of a daily ranking's sex who enter the type and have no card that day. */
export function keptAbsent(
  athletes: readonly Athlete[],
  daily: ReturnType<typeof keptDailyRanking>,
  type: string,
  sex: Selection['sex'],
) {
  return keptFor([athletes, daily], `absent|${type}|${sex}`, () =>
    absentAthletes(athletes, type, sex, new Set(daily.map((r) => r.row.athlete.id))),
  );
}

/** The cumulative ranking of one sex, kept like the daily one. */
export function keptCumulativeRanking(
  athletes: readonly Athlete[],
  soloCards: readonly MatchResult[],
  sex: Selection['sex'],
  start: Selection['start'],
) {
  return keptFor([athletes, soloCards], `cumulative|${sex}|${start}`, () =>
    cumulativeRanking(athletes, soloCards, sex, start),
  );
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
  const divisionAthletes = divisionAthletesOf(athletes, division);
  const soloCards = soloCardsOf(cards);
  // The pairs and teams of the type are kept as lists too: the rankings keep
  // what they work out per list, so a change of day reuses it.
  const typeTeams = typeTeamsOf(teams, type);
  const divisionTeams = divisionTeamsOf(typeTeams, division);
  const handicaps = isOpen ? null : handicapsOf(athletes, practice);
  const daily = useMemo(
    () =>
      section === 'daily'
        ? keptDailyRanking(divisionAthletes, soloCards, handicaps, sex, date, start)
        : [],
    [section, divisionAthletes, soloCards, handicaps, sex, date, start],
  );
  const absent = useMemo(
    () => (section === 'daily' ? keptAbsent(divisionAthletes, daily, type, sex) : []),
    [section, divisionAthletes, type, sex, daily],
  );
  const cumulative =
    section === 'cumulative' ? keptCumulativeRanking(divisionAthletes, soloCards, sex, start) : [];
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
