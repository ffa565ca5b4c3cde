/**
 * Who wins what: the ranked list of each rank group key on the selected day
 * (through the shared ranking operations), the prize money of each place,
 * the winner rows with their refunds, and the lists cut for the printed
 * announcement.
 */
import {
  dailyRanking,
  divisionByKey,
  entersMatchType,
  fitsDivision,
  individualCards,
  pairRanking,
  rules,
  startCourseOf,
  teamInDivision,
  teamStandings,
  type Athlete,
  type GateScore,
  type MatchResult,
  type Team,
  type Tournament,
} from '../../rules';
import {
  parseLink,
  parseRankGroupKey,
  rankGroupKey,
  type AwardGroup,
  type CategoryTraits,
  type GroupBudget,
} from './money';
import { amountOf, type PrizeRow } from './prizeList';

/** An entrant of a list: an athlete, or a pair or team standing in as one. */
export type Entrant = Athlete;

export interface WinnerEntry {
  entrant: Entrant;
  total: number;
  handicap: number;
  netScore: number;
  /** The card's gates; null for teams, which have no card of their own. */
  gates: GateScore[] | null;
  tieNote: string | null;
}

/** Everything a list is worked out from. */
export interface WinnerContext {
  traits: CategoryTraits;
  tournament: Pick<Tournament, 'format' | 'startCourseMale' | 'startCourseFemale'>;
  athletes: readonly Athlete[];
  teams: readonly Team[];
  cards: readonly MatchResult[];
  date: string;
  /** Athlete id → handicap (hat tournaments). */
  handicaps: ReadonlyMap<string, number>;
}

/** A pair or team as one entrant: its id and name, its first member's other fields, all provinces. */
export function proxyEntrant(team: Team): Entrant {
  const first = team.members[0];
  const provinces = [
    ...new Set(team.members.map((m) => m.province.trim()).filter((p) => p !== '')),
  ];
  return {
    id: team.id,
    tournamentId: team.tournamentId,
    name: team.name,
    age: first?.age ?? 0,
    sex: first?.sex ?? '',
    address: first?.address ?? null,
    phone: first?.phone ?? null,
    idCard: first?.idCard ?? null,
    matchType: team.matchType,
    medicalCondition: first?.medicalCondition ?? '',
    province: provinces.join(' / '),
  };
}

/**
 * The ranked entrants of one rank group key on the day; null when the
 * category keeps no list (individual play not split by sex).
 */
export function winnersFor(key: string, ctx: WinnerContext): WinnerEntry[] | null {
  const { traits, tournament, date } = ctx;
  const { group, division } = parseRankGroupKey(key);
  const divisionRecord = division === null ? null : divisionByKey(division);
  const kind = traits.kind;
  if (kind.kind === 'individual' && !traits.genderSplit) return null;
  // A division no longer configured has nobody in it.
  if (division !== null && divisionRecord === null) return [];
  if (date === '') return [];
  const menStart = startCourseOf(tournament, 'male');

  if (kind.kind === 'pair') {
    if (division !== null) return [];
    const pairs = ctx.teams.filter((t) => t.matchType === traits.category);
    return pairRanking(pairs, ctx.cards, traits.event, date, menStart).map(({ row, tieNote }) => ({
      entrant: proxyEntrant(row.pair),
      total: row.result.total,
      handicap: 0,
      netScore: row.result.total,
      gates: row.result.gates,
      tieNote,
    }));
  }

  if (kind.kind === 'team') {
    const teams = ctx.teams.filter(
      (t) => t.matchType === traits.category && teamInDivision(t, divisionRecord),
    );
    return teamStandings(teams, ctx.cards, traits.event, date, kind.countBest, () => menStart)
      .filter((s) => s.total !== null)
      .map((s) => ({
        entrant: proxyEntrant(s.team),
        total: s.total!,
        handicap: 0,
        netScore: s.total!,
        gates: null,
        tieNote: s.tieNote,
      }));
  }

  const athletes = ctx.athletes.filter(
    (a) =>
      a.sex === group && fitsDivision(a, divisionRecord) && entersMatchType(a, traits.category),
  );
  const open = tournament.format === 'open';
  const ranked = dailyRanking(
    athletes,
    individualCards(ctx.cards),
    group,
    date,
    startCourseOf(tournament, group),
    (id) => (open ? 0 : (ctx.handicaps.get(id) ?? 0)),
  );
  return ranked.map(({ row, tieNote }) => ({
    entrant: row.athlete,
    total: row.result.total,
    handicap: row.handicap ?? 0,
    netScore: row.net,
    gates: row.result.gates,
    tieNote,
  }));
}

/** Memoises the lists of one computation: the same key is asked for many times. */
export function winnersLookup(ctx: WinnerContext): (key: string) => WinnerEntry[] | null {
  const cache = new Map<string, WinnerEntry[] | null>();
  return (key) => {
    if (!cache.has(key)) cache.set(key, winnersFor(key, ctx));
    return cache.get(key)!;
  };
}

// ---- Prize money per place ----

/** The money of one place of one key: every prize row linked to it, on every sheet. */
export function prizeTotalFor(rows: readonly PrizeRow[], key: string, place: number): number {
  let total = 0;
  for (const row of rows) {
    const link = parseLink(row.link);
    if (link && link.key === key && link.place === place) total += amountOf(row);
  }
  return total;
}

/** The largest place any row links to (of one key, when given); 0 when none does. */
export function largestLinkedPlace(rows: readonly PrizeRow[], key?: string): number {
  let largest = 0;
  for (const row of rows) {
    const link = parseLink(row.link);
    if (link && (key === undefined || link.key === key)) largest = Math.max(largest, link.place);
  }
  return largest;
}

// ---- Winner rows ----

export interface WinnerRow {
  place: number;
  group: GroupBudget;
  key: string;
  /** Null when the category keeps no list: the place is shown with its money only. */
  entry: WinnerEntry | null;
  /** A row of a division prize, listed after the overall places. */
  division: string | null;
  prize: number;
  refund: number;
  received: number;
}

/**
 * The rows of the winners tables: every place up to the larger of the
 * configured number and the largest linked place, per group; then, when no
 * division is chosen, the places that division prizes pay. A refund is paid
 * once per entrant, on the first row that names them.
 */
export function winnerRows(
  groups: readonly GroupBudget[],
  rows: readonly PrizeRow[],
  lookup: (key: string) => WinnerEntry[] | null,
  chosenDivision: string,
): WinnerRow[] {
  const M = Math.max(rules.awardsTopN, largestLinkedPlace(rows));
  type Draft = Omit<WinnerRow, 'refund' | 'received'>;
  const drafts: Draft[] = [];
  for (let place = 1; place <= M; place++) {
    for (const group of groups) {
      const key = rankGroupKey(group.key, chosenDivision || null);
      const list = lookup(key);
      const entry = list === null ? null : (list[place - 1] ?? undefined);
      if (entry === undefined) continue;
      drafts.push({
        place,
        group,
        key,
        entry,
        division: null,
        prize: prizeTotalFor(rows, key, place),
      });
    }
  }
  if (chosenDivision === '') {
    for (const division of rules.ageDivisions) {
      const suffix = '@' + division.key;
      const places = new Set<number>();
      for (const row of rows) {
        const link = parseLink(row.link);
        if (link && link.key.endsWith(suffix)) places.add(link.place);
      }
      for (const place of [...places].sort((a, b) => a - b)) {
        for (const group of groups) {
          const key = rankGroupKey(group.key, division.key);
          const entry = lookup(key)?.[place - 1];
          const prize = prizeTotalFor(rows, key, place);
          if (entry && prize > 0) {
            drafts.push({ place, group, key, entry, division: division.key, prize });
          }
        }
      }
    }
  }
  const refunded = new Set<string>();
  return drafts.map((d) => {
    const id = d.entry?.entrant.id;
    let refund = d.group.refundPerPerson;
    if (id !== undefined) {
      if (refunded.has(id)) refund = 0;
      refunded.add(id);
    }
    return { ...d, refund, received: d.prize + refund };
  });
}

// ---- The printed announcement ----

export interface AnnouncementSection {
  /** "all" or a division key. */
  choice: string;
  group: AwardGroup;
  key: string;
  entries: WinnerEntry[];
}

export const ALL_DIVISIONS = 'all';

/**
 * The lists printed for each ticked choice ("all" first, then the ticked
 * divisions) and each group, cut to the larger of the configured number and
 * the largest place linked to that key; empty lists are left out.
 */
export function announcementSections(
  traits: CategoryTraits,
  groups: readonly AwardGroup[],
  rows: readonly PrizeRow[],
  lookup: (key: string) => WinnerEntry[] | null,
  printChoices: readonly string[],
): AnnouncementSection[] {
  const choices = traits.hasDivisions
    ? [ALL_DIVISIONS, ...rules.ageDivisions.map((d) => d.key)].filter((k) =>
        printChoices.includes(k),
      )
    : [ALL_DIVISIONS];
  const sections: AnnouncementSection[] = [];
  for (const choice of choices) {
    for (const group of groups) {
      const key = rankGroupKey(group.key, choice === ALL_DIVISIONS ? null : choice);
      const list = lookup(key);
      if (!list) continue;
      const cut = list.slice(0, Math.max(rules.awardsTopN, largestLinkedPlace(rows, key)));
      if (cut.length > 0) sections.push({ choice, group, key, entries: cut });
    }
  }
  return sections;
}

/** The entrant at a place of a key, when the category keeps a list and someone is there. */
export function entrantAt(
  lookup: (key: string) => WinnerEntry[] | null,
  key: string,
  place: number,
): WinnerEntry | null {
  return lookup(key)?.[place - 1] ?? null;
}
