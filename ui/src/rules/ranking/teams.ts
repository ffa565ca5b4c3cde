/**
 * The team standings: one day's cards of each team's members, the best N
 * complete cards counting, ties broken member by member with count-back.
 */
import { rules } from '../constants';
import { fitsDivision } from '../helpers';
import type { AgeDivision, Athlete, Course, MatchResult, Team } from '../types';
import type { CardLike } from './cards';
import {
  compareCountback,
  countbackLabelFor,
  EQUAL,
  countbackOrder,
  firstDifference,
  type CountbackComparison,
  type CountbackVector,
} from './countback';
import {
  borrowColumns,
  cardOrder,
  completeIn,
  countbackIn,
  deeplyFrozen,
  firstCardBy,
  indexOf,
  keyJoiner,
  NARROW,
  returnColumns,
  thaiNameOrderOf,
  thaiNameRank,
  type CardIndex,
} from './engine';

export interface MemberScore<A = Athlete, C = MatchResult> {
  athlete: A;
  /** The member's own card for the team's event that day, or null. */
  result: C | null;
  /** The card's total when the card is complete, else null. */
  total: number | null;
  /** Whether the total is one of the team's best N. */
  counted: boolean;
}

export interface TeamStanding<T = Team, A = Athlete, C = MatchResult> {
  team: T;
  members: MemberScore<A, C>[];
  /** The sum of the best N members' totals; null while fewer than N have complete cards. */
  total: number | null;
  /** Shared by teams equal in every counted member; null without a total. */
  rank: number | null;
  tied: boolean;
  tieNote: string | null;
}

export const TEAMS_TIED = 'เสมอ — ผู้เล่นที่นับคะแนนเท่ากันทุกคนทุกเกท';

interface MemberComparison {
  order: number;
  /** The member (0 = the best counted one) and the position that decided. */
  member: number;
  position: number | null;
}

/** A member's key: the card total, then the card's count-back vector, worked out when first needed. */
interface MemberKey {
  total: number;
  vector: () => CountbackVector;
}

function memberKey(total: number, vector: () => CountbackVector): MemberKey {
  let known: CountbackVector | null = null;
  return { total, vector: () => (known ??= vector()) };
}

/**
 * Compares two member keys as the vectors [total, ...count-back]; a missing
 * key counts as empty, so as +infinity everywhere.
 */
function compareMemberKeys(
  a: MemberKey | undefined,
  b: MemberKey | undefined,
): CountbackComparison {
  const x = a?.total ?? Infinity;
  const y = b?.total ?? Infinity;
  if (x !== y) return { order: x < y ? -1 : 1, position: 0 };
  if (!a || !b) return EQUAL;
  const c = compareCountback(a.vector(), b.vector());
  return c.position === null ? EQUAL : { order: c.order, position: c.position + 1 };
}

/** Compares two teams' counted members, best against best, then the next, and so on. */
function compareMembers(a: readonly MemberKey[], b: readonly MemberKey[]): MemberComparison {
  const count = Math.max(a.length, b.length);
  for (let k = 0; k < count; k++) {
    const c = compareMemberKeys(a[k], b[k]);
    if (c.order !== 0) return { order: c.order, member: k, position: c.position };
  }
  return { order: 0, member: -1, position: null };
}

/** A team's members with their cards, its total and its counted members' cards, best first. */
interface TeamFigures<A, C> {
  members: MemberScore<A, C>[];
  total: number | null;
  counted: C[];
}

function teamFigures<A extends { id: string }, C extends CardLike>(
  members: readonly A[],
  index: CardIndex,
  byAthlete: Map<string, C>,
  countBest: number,
  start: Course,
): TeamFigures<A, C> {
  const scores: MemberScore<A, C>[] = members.map((athlete) => {
    const result = byAthlete.get(athlete.id) ?? null;
    const total = result && completeIn(index, result) === 2 ? result.total : null;
    return { athlete, result, total, counted: false };
  });
  const scored = scores
    .filter((m) => m.total !== null)
    .map((m) => ({
      member: m,
      key: memberKey(m.total!, () => countbackIn(index, m.result!, start)),
    }))
    .sort((x, y) => compareMemberKeys(x.key, y.key).order);
  const counted = scored.slice(0, Math.max(0, countBest));
  for (const c of counted) c.member.counted = true;
  const total =
    counted.length === Math.max(0, countBest)
      ? counted.reduce((sum, c) => sum + c.member.total!, 0)
      : null;
  return { members: scores, total, counted: counted.map((c) => c.member.result!) };
}

const teamTieNote = (member: number, step: string) => `ตัดสินที่ผู้เล่นคนที่ ${member + 1} (${step})`;
const TOTALS_STEP = 'คะแนนรวม A + B';

/**
 * What a kept list of teams finds in the cards of one event and day, with one
 * count of best members and one start course: each team's figures, its
 * counted members' places in the order of the member cards (total, then
 * count-back), and the team's place among the list's teams by those members
 * compared best against best. The members' scores are shared by every
 * recompute (they are read, never changed).
 */
interface TeamSlots<A, C> {
  teams: unknown[];
  memberLists: unknown[];
  members: unknown[];
  memberIds: string[];
  /** Whether the list, its teams and their members were all frozen: then nothing is checked again. */
  frozen: boolean;
  figures: TeamFigures<A, C>[];
  /** The counted members' places, `countBest` per team. */
  places: Uint32Array;
  /** Each team's place by its counted members (teams with a total only); equal teams share one. */
  membersPlace: Uint32Array;
  membersPlaces: number;
  /** The lowest total and one more than the span of the totals. */
  lowTotal: number;
  totalSpan: number;
  /** Whether every key fits in a double exactly; when not, teams are compared instead. */
  fits: boolean;
}

const teamKey = keyJoiner();
const teamLookupKey = keyJoiner();

function teamSlotsOf<
  T extends { members: readonly { id: string }[] },
  A extends { id: string },
  C extends CardLike,
>(
  index: CardIndex,
  lookup: string,
  byAthlete: Map<string, C>,
  countBest: number,
  start: Course,
  teams: readonly T[],
): TeamSlots<A, C> {
  const key = teamKey('team', lookup, String(countBest), start);
  let lists = index.entrants.get(key);
  if (!lists) {
    lists = new WeakMap();
    index.entrants.set(key, lists);
  }
  const known = lists.get(teams) as TeamSlots<A, C> | undefined;
  if (known && (known.frozen || sameTeams(known, teams))) return known;

  // The member cards in order: total, then count-back.
  let order = index.orders.get(key);
  if (!order) {
    const complete = [...byAthlete.values()].filter((card) => completeIn(index, card) === 2);
    order = cardOrder(
      complete,
      (a, b) =>
        (a.total === b.total ? 0 : a.total < b.total ? -1 : 1) ||
        countbackOrder(countbackIn(index, a, start), countbackIn(index, b, start)),
    );
    index.orders.set(key, order);
  }

  const n = teams.length;
  const figures = teams.map((team) =>
    teamFigures(team.members as readonly A[], index, byAthlete, countBest, start),
  );
  const places = new Uint32Array(n * countBest);
  let low = Infinity;
  let high = -Infinity;
  let wholeTotals = true;
  const scored: number[] = [];
  figures.forEach((f, i) => {
    if (f.total === null) return;
    scored.push(i);
    if (!Number.isSafeInteger(f.total)) wholeTotals = false;
    low = Math.min(low, f.total);
    high = Math.max(high, f.total);
    f.counted.forEach((card, k) => (places[i * countBest + k] = order.place.get(card)!));
  });
  // Teams by their counted members, best against best: the places compared in turn.
  const byMembers = (x: number, y: number) => {
    for (let k = 0; k < countBest; k++) {
      const d = places[x * countBest + k]! - places[y * countBest + k]!;
      if (d !== 0) return d;
    }
    return 0;
  };
  scored.sort(byMembers);
  const membersPlace = new Uint32Array(n);
  let membersPlaces = 0;
  scored.forEach((i, j) => {
    if (j > 0 && byMembers(scored[j - 1]!, i) !== 0) membersPlaces++;
    membersPlace[i] = membersPlaces;
  });
  if (scored.length > 0) membersPlaces++;
  const totalSpan = high >= low ? high - low + 1 : 1;
  const slots: TeamSlots<A, C> = {
    teams: [...teams],
    memberLists: teams.map((t) => t.members),
    members: teams.flatMap((t) => t.members),
    memberIds: teams.flatMap((t) => t.members.map((m) => m.id)),
    frozen: deeplyFrozen(teams),
    figures,
    places,
    membersPlace,
    membersPlaces,
    lowTotal: low,
    totalSpan,
    fits:
      wholeTotals &&
      totalSpan * Math.max(1, membersPlaces) * Math.max(1, n) <= Number.MAX_SAFE_INTEGER,
  };
  lists.set(teams, slots);
  return slots;
}

/** Whether a list still holds the same teams with the same members, ids included. */
function sameTeams(
  known: TeamSlots<unknown, unknown>,
  teams: readonly { members: readonly { id: string }[] }[],
): boolean {
  if (known.teams.length !== teams.length) return false;
  let m = 0;
  for (let i = 0; i < teams.length; i++) {
    const team = teams[i]!;
    if (known.teams[i] !== team || known.memberLists[i] !== team.members) return false;
    const members = team.members;
    for (let k = 0; k < members.length; k++, m++) {
      if (known.members[m] !== members[k] || known.memberIds[m] !== members[k]!.id) return false;
    }
  }
  return m === known.members.length;
}

/**
 * One day's team standings: each member's own card, the best N complete cards
 * counting. Teams with a total come first by total, ties broken member by
 * member with count-back; teams equal in every counted member share a place.
 * Teams without a total have no place and follow in name order.
 */
export function teamStandings<
  T extends Pick<Team, 'id' | 'name'> & { members: readonly Pick<Athlete, 'id'>[] },
  C extends CardLike,
  A extends T['members'][number] = T['members'][number],
>(
  teams: readonly T[],
  cards: readonly C[],
  event: string,
  date: string,
  countBest: number,
  startOf: (team: T) => Course = () => 'A',
): TeamStanding<T, A, C>[] {
  const index = indexOf(cards, rules.gates);
  const lookup = teamLookupKey('member', event, date);
  const byAthlete = firstCardBy(index, cards, lookup, (card) =>
    card.event === event && card.matchDate === date && !card.teamId ? card.athleteId : null,
  );
  const n = teams.length;
  if (n === 0) return [];

  // Teams compare by one packed number only when they share a start course
  // (their members' count-back is read from it) and the count is a whole number.
  const start = startOf(teams[0]!);
  let oneStart = Number.isSafeInteger(countBest) && countBest >= 0;
  for (let i = 1; i < n && oneStart; i++) oneStart = startOf(teams[i]!) === start;
  const slots = oneStart
    ? teamSlotsOf<T, A, C>(index, lookup, byAthlete, countBest, start, teams)
    : null;
  if (!slots || !slots.fits) return teamsByComparison(teams, index, byAthlete, countBest, startOf);

  const names = thaiNameOrderOf(teams);
  const standings = new Array<TeamStanding<T, A, C>>(n);
  const columns = borrowColumns(n);
  try {
    const wide = slots.totalSpan * Math.max(1, slots.membersPlaces) * n > NARROW;
    let scored = 0;
    for (let i = 0; i < n; i++) {
      const f = slots.figures[i]!;
      standings[i] = {
        team: teams[i]!,
        members: f.members,
        total: f.total,
        rank: null,
        tied: false,
        tieNote: null,
      };
      if (f.total === null) continue;
      const head = (f.total - slots.lowTotal) * slots.membersPlaces + slots.membersPlace[i]!;
      if (wide) columns.wideKeys[scored++] = head * n + names.place[i]!;
      else columns.keys[scored++] = head * n + names.place[i]!;
    }
    // Teams with a total by their keys, then the others by name.
    const teamAt = columns.order;
    if (wide) {
      const sorted = columns.wideKeys.subarray(0, scored).sort();
      for (let j = 0; j < scored; j++) teamAt[j] = names.listIndex[sorted[j]! % n]!;
    } else {
      const sorted = columns.keys.subarray(0, scored).sort();
      for (let j = 0; j < scored; j++) teamAt[j] = names.listIndex[sorted[j]! % n]!;
    }
    for (let p = 0, j = scored; p < n; p++) {
      const i = names.listIndex[p]!;
      if (slots.figures[i]!.total === null) teamAt[j++] = i;
    }

    const ranked = new Array<TeamStanding<T, A, C>>(n);
    for (let j = 0; j < n; j++) {
      const i = teamAt[j]!;
      const standing = standings[i]!;
      ranked[j] = standing;
      if (j >= scored) continue;
      const previous = j > 0 ? teamAt[j - 1]! : -1;
      const tiesPrevious = previous >= 0 && standings[previous]!.total === standing.total;
      standing.rank =
        tiesPrevious && slots.membersPlace[i] === slots.membersPlace[previous]
          ? standings[previous]!.rank
          : j + 1;
      const next = j + 1 < scored ? teamAt[j + 1]! : -1;
      const tiesNext = next >= 0 && standings[next]!.total === standing.total;
      // Teams that share a place both say so, whatever decided against the team before them.
      const sharesPlace =
        (tiesPrevious && slots.membersPlace[i] === slots.membersPlace[previous]) ||
        (tiesNext && slots.membersPlace[i] === slots.membersPlace[next]);
      if (sharesPlace) {
        standing.tied = true;
        standing.tieNote = TEAMS_TIED;
        continue;
      }
      const neighbour = tiesPrevious ? previous : tiesNext ? next : -1;
      if (neighbour < 0) continue;
      let k = 0;
      while (slots.places[i * countBest + k] === slots.places[neighbour * countBest + k]) k++;
      const mine = slots.figures[i]!.counted[k]!;
      const theirs = slots.figures[neighbour]!.counted[k]!;
      const step =
        mine.total !== theirs.total
          ? TOTALS_STEP
          : countbackLabelFor(
              index.gateCount,
              start,
              firstDifference(countbackIn(index, mine, start), countbackIn(index, theirs, start)),
            );
      standing.tieNote = teamTieNote(k, step);
    }
    return ranked;
  } finally {
    returnColumns(columns);
  }
}

/** The standings by comparing teams member by member: for teams of several start courses. */
function teamsByComparison<
  T extends Pick<Team, 'id' | 'name'> & { members: readonly Pick<Athlete, 'id'>[] },
  C extends CardLike,
  A extends T['members'][number],
>(
  teams: readonly T[],
  index: CardIndex,
  byAthlete: Map<string, C>,
  countBest: number,
  startOf: (team: T) => Course,
): TeamStanding<T, A, C>[] {
  const built = teams.map((team) => {
    const start = startOf(team);
    const f = teamFigures(team.members as readonly A[], index, byAthlete, countBest, start);
    const standing: TeamStanding<T, A, C> = {
      team,
      members: f.members,
      total: f.total,
      rank: null,
      tied: false,
      tieNote: null,
    };
    return {
      standing,
      keys: f.counted.map((card) => memberKey(card.total, () => countbackIn(index, card, start))),
      start,
    };
  });

  const nameRank = thaiNameRank(teams);
  const byName = (x: (typeof built)[number], y: (typeof built)[number]) =>
    nameRank.get(x.standing.team)! - nameRank.get(y.standing.team)!;
  built.sort((x, y) => {
    const a = x.standing.total;
    const b = y.standing.total;
    if (a === null || b === null) {
      if (a === null && b === null) return byName(x, y);
      return a === null ? 1 : -1;
    }
    if (a !== b) return a - b;
    return compareMembers(x.keys, y.keys).order || byName(x, y);
  });

  const sameTotal = (i: number, j: number) =>
    j >= 0 &&
    j < built.length &&
    built[i]!.standing.total !== null &&
    built[i]!.standing.total === built[j]!.standing.total;

  built.forEach((entry, i) => {
    const standing = entry.standing;
    if (standing.total === null) return;
    const previous = built[i - 1];
    standing.rank =
      previous && sameTotal(i, i - 1) && compareMembers(entry.keys, previous.keys).order === 0
        ? previous.standing.rank
        : i + 1;

    const equalTo = (j: number) =>
      sameTotal(i, j) && compareMembers(entry.keys, built[j]!.keys).order === 0;
    // Teams that share a place both say so, whatever decided against the team before them.
    if (equalTo(i - 1) || equalTo(i + 1)) {
      standing.tied = true;
      standing.tieNote = TEAMS_TIED;
      return;
    }
    const neighbour = sameTotal(i, i - 1)
      ? built[i - 1]
      : sameTotal(i, i + 1)
        ? built[i + 1]
        : null;
    if (!neighbour) return;
    const c = compareMembers(entry.keys, neighbour.keys);
    const step =
      c.position === 0
        ? TOTALS_STEP
        : countbackLabelFor(index.gateCount, entry.start, (c.position ?? 1) - 1);
    standing.tieNote = teamTieNote(c.member, step);
  });

  return built.map((entry) => entry.standing);
}

/**
 * Whether a team belongs in an age division: it has members and every one of
 * them fits. Without a division every team with members does.
 */
export function teamInDivision(
  team: { members: readonly { age: number }[] },
  division: AgeDivision | null | undefined,
): boolean {
  return team.members.length > 0 && team.members.every((m) => fitsDivision(m, division));
}
