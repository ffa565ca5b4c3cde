/**
 * The ranking operations. The ranking screen, the display window and the
 * awards all order entrants through these functions, so an entrant gets the
 * same place everywhere. Lower scores are better; ties on the score are broken
 * by count-back: the course played last first, then its gates from the highest
 * number down, then the start course's gates the same way.
 */
import { rules } from './constants';
import { fitsDivision, roundedMean } from './helpers';
import type { AgeDivision, Athlete, Course, GateScore, MatchResult, Team } from './types';

/** What the operations read of a card. */
export type CardLike = Pick<
  MatchResult,
  'athleteId' | 'matchDate' | 'event' | 'teamId' | 'courseATotal' | 'courseBTotal' | 'total'
> & { gates: readonly GateScore[] };

// ---- Thai names ----

const thaiCollator = new Intl.Collator('th');

/** Orders names the way a Thai reader expects. */
export function compareThai(a: string, b: string): number {
  return thaiCollator.compare(a, b);
}

// ---- Course completeness and the notes under a name ----

const COURSES: readonly Course[] = ['A', 'B'];

function entriesOn(card: { gates: readonly GateScore[] }, course: Course): number {
  let count = 0;
  for (const gate of card.gates) if (gate.course === course) count++;
  return count;
}

/** How many complete courses a card has (0, 1 or 2): one pass over its gates. */
function completeCount(card: { gates: readonly GateScore[] }): number {
  let a = 0;
  let b = 0;
  for (const gate of card.gates) {
    if (gate.course === 'A') a++;
    else if (gate.course === 'B') b++;
  }
  return (a >= rules.gates ? 1 : 0) + (b >= rules.gates ? 1 : 0);
}

/** The courses ("A" then "B") of which the card has all gates (entries are counted). */
export function completeCourses(card: { gates: readonly GateScore[] }): Course[] {
  return COURSES.filter((course) => entriesOn(card, course) >= rules.gates);
}

export function isCardComplete(card: { gates: readonly GateScore[] }): boolean {
  return completeCount(card) === 2;
}

/** A course's total, or null while the course still misses gates (shown as "-"). */
export function courseTotalIfComplete(
  card: Pick<CardLike, 'gates' | 'courseATotal' | 'courseBTotal'>,
  course: Course,
): number | null {
  if (entriesOn(card, course) < rules.gates) return null;
  return course === 'A' ? card.courseATotal : card.courseBTotal;
}

/** "รอคอร์ส A, B" for the courses still missing gates; null when the card is complete. */
export function waitingCoursesNote(card: { gates: readonly GateScore[] }): string | null {
  const complete = completeCourses(card);
  const waiting = COURSES.filter((course) => !complete.includes(course));
  return waiting.length === 0 ? null : `รอคอร์ส ${waiting.join(', ')}`;
}

/** The Gate in One badge: "⛳ Gate in One A3" or "⛳ Gate in One ×2 (A3, B7)"; null without one. */
export function gateInOneNote(card: { gates: readonly GateScore[] }): string | null {
  const ones = card.gates
    .filter((gate) => gate.strokes === 1)
    .sort((a, b) => a.course.localeCompare(b.course) || a.gateNumber - b.gateNumber)
    .map((gate) => `${gate.course}${gate.gateNumber}`);
  if (ones.length === 0) return null;
  if (ones.length === 1) return `⛳ Gate in One ${ones[0]}`;
  return `⛳ Gate in One ×${ones.length} (${ones.join(', ')})`;
}

// ---- Start course and count-back ----

/** A sex's start course in a tournament; "A" when not set. */
export function startCourseOf(
  tournament: { startCourseMale?: string | null; startCourseFemale?: string | null } | null,
  sex: string,
): Course {
  const course = sex === 'male' ? tournament?.startCourseMale : tournament?.startCourseFemale;
  return course === 'B' ? 'B' : 'A';
}

/** The course played last, then the start course. */
export function laterCourseFirst(start: Course): [Course, Course] {
  return start === 'A' ? ['B', 'A'] : ['A', 'B'];
}

/** A count-back vector: compared position by position, lower wins. */
export type CountbackVector = readonly number[];

/**
 * The count-back vector of a card's gates: the later course's total, then its
 * gates from the highest number down, then the start course's gates the same
 * way. A missing gate counts as +infinity (and so does the total it spoils).
 */
export function countbackVector(gates: readonly GateScore[], start: Course = 'A'): number[] {
  const n = Math.max(0, rules.gates);
  const [later, first] = laterCourseFirst(start);
  // Position 1 + (n − g) holds the later course's gate g, 1 + n + (n − g) the
  // start course's. A gate still at +infinity has not been seen yet, so only
  // its first entry is taken (strokes are always finite).
  const vector = new Array<number>(1 + 2 * n).fill(Infinity);
  for (const gate of gates) {
    const g = gate.gateNumber;
    if (!(g >= 1 && g <= n && Number.isInteger(g))) continue;
    const at = gate.course === later ? 1 + n - g : gate.course === first ? 1 + 2 * n - g : -1;
    if (at > 0 && vector[at] === Infinity) vector[at] = gate.strokes;
  }
  let laterTotal = 0;
  for (let p = 1; p <= n; p++) laterTotal += vector[p]!;
  vector[0] = laterTotal;
  return vector;
}

/** The name of one position of a count-back vector, for the tie notes. */
export function countbackLabel(start: Course, position: number): string {
  const n = Math.max(0, rules.gates);
  const [later, first] = laterCourseFirst(start);
  if (position <= 0) return `คะแนนคอร์ส ${later}`;
  const course = position <= n ? later : first;
  const gate = n - ((position - 1) % n);
  return position > 2 * n ? '' : `คอร์ส ${course} เกท ${gate}`;
}

/** The names of every position of a count-back vector. */
export function countbackLabels(start: Course): string[] {
  const n = Math.max(0, rules.gates);
  return Array.from({ length: 1 + 2 * n }, (_, p) => countbackLabel(start, p));
}

export interface CountbackComparison {
  /** Negative when a wins, positive when b wins, 0 when equal everywhere. */
  order: number;
  /** The position that decided, or null when the two are equal. */
  position: number | null;
}

const EQUAL: CountbackComparison = { order: 0, position: null };

/** Compares two count-back vectors; a missing position counts as +infinity. */
export function compareCountback(a: CountbackVector, b: CountbackVector): CountbackComparison {
  const length = Math.max(a.length, b.length);
  for (let p = 0; p < length; p++) {
    const x = p < a.length ? a[p]! : Infinity;
    const y = p < b.length ? b[p]! : Infinity;
    if (x !== y) return { order: x < y ? -1 : 1, position: p };
  }
  return EQUAL;
}

/** Which of two count-back vectors wins (negative: a), without saying where. */
function countbackOrder(a: CountbackVector, b: CountbackVector): number {
  const length = Math.max(a.length, b.length);
  for (let p = 0; p < length; p++) {
    const x = p < a.length ? a[p]! : Infinity;
    const y = p < b.length ? b[p]! : Infinity;
    if (x !== y) return x < y ? -1 : 1;
  }
  return 0;
}

/** The tie note of each start course and deciding position, built once. */
const decidedAtNotes = new Map<string, string>();

function decidedAtNote(start: Course, position: number): string {
  const key = `${rules.gates}\u0000${start}\u0000${position}`;
  let note = decidedAtNotes.get(key);
  if (note === undefined) {
    note = `ตัดสินที่${countbackLabel(start, position)}`;
    decidedAtNotes.set(key, note);
  }
  return note;
}

/** The position-by-position mean of several vectors; empty for none. */
export function meanVector(vectors: readonly CountbackVector[]): number[] {
  if (vectors.length === 0) return [];
  const length = Math.max(...vectors.map((v) => v.length));
  const sums = new Array<number>(length).fill(0);
  for (const vector of vectors) {
    for (let p = 0; p < length; p++) sums[p]! += p < vector.length ? vector[p]! : Infinity;
  }
  return sums.map((sum) => sum / vectors.length);
}

// ---- Ranking rows ----

export interface RankedRow<T> {
  row: T;
  /** How a tie on the score was decided ("ตัดสินที่…", "เสมอทุกเกท"), or null. */
  tieNote: string | null;
}

export const ALL_GATES_EQUAL = 'เสมอทุกเกท';

/**
 * Orders rows: rows with a score before rows without, a larger group first,
 * a lower score first, then count-back; the sort is stable. Each row tied on
 * the score with a neighbour gets a note naming what decided it.
 */
export function rankRows<T>(
  rows: readonly T[],
  scoreOf: (row: T) => number | null,
  countbackOf: (row: T) => CountbackVector,
  startOf: (row: T) => Course = () => 'A',
  groupOf: (row: T) => number = () => 0,
): RankedRow<T>[] {
  // Scores and groups are worked out once; a count-back vector only when a
  // tie needs it, and then once.
  interface Keyed {
    row: T;
    index: number;
    score: number | null;
    group: number;
    countback: CountbackVector | null;
  }
  const keyed: Keyed[] = rows.map((row, index) => ({
    row,
    index,
    score: scoreOf(row),
    group: groupOf(row),
    countback: null,
  }));
  const countback = (k: Keyed) => (k.countback ??= countbackOf(k.row));
  keyed.sort((x, y) => {
    if (x.score === null || y.score === null) {
      if (x.score === null && y.score === null) return x.index - y.index;
      return x.score === null ? 1 : -1;
    }
    if (x.group !== y.group) return y.group - x.group;
    if (x.score !== y.score) return x.score - y.score;
    return countbackOrder(countback(x), countback(y)) || x.index - y.index;
  });

  const tiedWith = (a: Keyed | undefined, b: Keyed) =>
    a !== undefined && a.score !== null && a.score === b.score && a.group === b.group;

  return keyed.map((entry, i) => {
    const neighbour = tiedWith(keyed[i - 1], entry)
      ? keyed[i - 1]!
      : tiedWith(keyed[i + 1], entry)
        ? keyed[i + 1]!
        : null;
    if (neighbour === null) return { row: entry.row, tieNote: null };
    const { position } = compareCountback(countback(entry), countback(neighbour));
    const tieNote =
      position === null ? ALL_GATES_EQUAL : decidedAtNote(startOf(entry.row), position);
    return { row: entry.row, tieNote };
  });
}

// ---- Card lookup ----

/**
 * What the rankings read of one list of cards, worked out when first asked for
 * and kept while the list holds the same cards with the same number of gates
 * and the gate count stays: the lists a screen loads are ranked again and
 * again (another sex, day, division or section). It holds the first card per
 * key for one kind of lookup and one day, each athlete's complete cards and
 * cumulative figures, and each card's completeness and count-back vectors.
 */
interface CardIndex {
  /** The cards and how many gates each had, to notice a list changed in place. */
  cards: unknown[];
  entries: Uint32Array;
  gateCount: number;
  firstBy: Map<string, Map<string, unknown>>;
  completeOf: Map<string, unknown[]> | null;
  cumulative: Map<string, CumulativeFigures>;
  complete: Map<object, number>;
  vectors: Record<Course, Map<object, CountbackVector>>;
}

const cardIndexes = new WeakMap<readonly object[], CardIndex>();

function stillFits(index: CardIndex, cards: readonly { gates: readonly GateScore[] }[]): boolean {
  if (index.gateCount !== rules.gates || index.cards.length !== cards.length) return false;
  for (let i = 0; i < cards.length; i++) {
    const card = cards[i]!;
    if (index.cards[i] !== card || index.entries[i] !== card.gates.length) return false;
  }
  return true;
}

function indexOf(cards: readonly { gates: readonly GateScore[] }[]): CardIndex {
  const known = cardIndexes.get(cards);
  if (known && stillFits(known, cards)) return known;
  const index: CardIndex = {
    cards: [...cards],
    entries: Uint32Array.from(cards, (card) => card.gates.length),
    gateCount: rules.gates,
    firstBy: new Map(),
    completeOf: null,
    cumulative: new Map(),
    complete: new Map(),
    vectors: { A: new Map(), B: new Map() },
  };
  cardIndexes.set(cards, index);
  return index;
}

/** How many complete courses a card of the list has. */
function completeIn(index: CardIndex, card: { gates: readonly GateScore[] }): number {
  let complete = index.complete.get(card);
  if (complete === undefined) {
    complete = completeCount(card);
    index.complete.set(card, complete);
  }
  return complete;
}

/** A card's count-back vector, shared by every ranking of the list: never change it. */
function countbackIn(
  index: CardIndex,
  card: { gates: readonly GateScore[] },
  start: Course,
): CountbackVector {
  const vectors = index.vectors[start];
  let vector = vectors.get(card);
  if (!vector) {
    vector = countbackVector(card.gates, start);
    vectors.set(card, vector);
  }
  return vector;
}

/**
 * The first card per key, in the order the cards were given. `lookup` names
 * the kind of key and the day, so that one list keeps one map per lookup.
 */
function firstCardBy<C extends { gates: readonly GateScore[] }>(
  cards: readonly C[],
  lookup: string,
  keyOf: (card: C) => string | null,
): Map<string, C> {
  const index = indexOf(cards);
  const known = index.firstBy.get(lookup);
  if (known) return known as Map<string, C>;
  const map = new Map<string, C>();
  for (const card of cards) {
    const key = keyOf(card);
    if (key !== null && !map.has(key)) map.set(key, card);
  }
  index.firstBy.set(lookup, map);
  return map;
}

// ---- Daily ranking ----

export interface DailyRow<A = Athlete, C = MatchResult> {
  athlete: A;
  result: C;
  /** The handicap subtracted, or null when the athlete has none. */
  handicap: number | null;
  net: number;
}

/**
 * One day's ranking of the athletes of one sex: complete cards first, then
 * lower net (total minus handicap), then count-back.
 */
export function dailyRanking<A extends Pick<Athlete, 'id' | 'sex'>, C extends CardLike>(
  athletes: readonly A[],
  cards: readonly C[],
  sex: string,
  date: string,
  start: Course,
  handicapOf: (athleteId: string) => number | null | undefined = () => null,
): RankedRow<DailyRow<A, C>>[] {
  const index = indexOf(cards);
  const byAthlete = firstCardBy(cards, `day\u0000${date}`, (card) =>
    card.matchDate === date ? card.athleteId : null,
  );
  const rows: DailyRow<A, C>[] = [];
  for (const athlete of athletes) {
    if (athlete.sex !== sex) continue;
    const result = byAthlete.get(athlete.id);
    if (!result) continue;
    const handicap = handicapOf(athlete.id) ?? null;
    rows.push({ athlete, result, handicap, net: result.total - (handicap ?? 0) });
  }
  return rankRows(
    rows,
    (r) => r.net,
    (r) => countbackIn(index, r.result, start),
    () => start,
    (r) => completeIn(index, r.result),
  );
}

// ---- Cumulative ranking ----

export interface CumulativeRow<A = Athlete> {
  athlete: A;
  /** Match date → that day's total, complete cards only. */
  byDate: Record<string, number>;
  gamesPlayed: number;
  average: number | null;
  best: number | null;
  tieKey: number[];
}

type CumulativeFigures = Omit<CumulativeRow, 'athlete'>;

interface ThaiNameOrder {
  list: readonly unknown[];
  names: string[];
  order: unknown[];
  rank: Map<unknown, number> | null;
}

const thaiNameOrders = new WeakMap<readonly unknown[], ThaiNameOrder>();

/** A list's Thai name order, kept while the list holds the same entries and names. */
function thaiNameOrderOf<T extends { name: string }>(list: readonly T[]): ThaiNameOrder {
  const known = thaiNameOrders.get(list);
  if (
    known &&
    known.list.length === list.length &&
    list.every((e, i) => known.list[i] === e && known.names[i] === e.name)
  )
    return known;
  const order: ThaiNameOrder = {
    list: [...list],
    names: list.map((e) => e.name),
    order: [...list].sort((x, y) => compareThai(x.name, y.name)),
    rank: null,
  };
  thaiNameOrders.set(list, order);
  return order;
}

/** The entries in Thai name order. */
function inThaiNameOrder<T extends { name: string }>(list: readonly T[]): readonly T[] {
  return thaiNameOrderOf(list).order as T[];
}

/**
 * Each entry's place in Thai name order (equal names share one): collating is
 * far slower than comparing two numbers.
 */
function thaiNameRank<T extends { name: string }>(list: readonly T[]): Map<T, number> {
  const known = thaiNameOrderOf(list);
  if (known.rank) return known.rank as Map<T, number>;
  const rank = new Map<T, number>();
  let previous: T | null = null;
  for (const [i, entry] of (known.order as T[]).entries()) {
    const same = previous !== null && compareThai(previous.name, entry.name) === 0;
    rank.set(entry, same ? rank.get(previous!)! : i);
    previous = entry;
  }
  known.rank = rank;
  return rank;
}

/**
 * The ranking over all match days of the athletes of one sex: by the mean of
 * the totals of their complete cards, then by the mean count-back vector.
 * Athletes without a complete card come last, in name order.
 */
export function cumulativeRanking<
  A extends Pick<Athlete, 'id' | 'sex' | 'name'>,
  C extends CardLike,
>(
  athletes: readonly A[],
  cards: readonly C[],
  sex: string,
  start: Course,
): RankedRow<CumulativeRow<A>>[] {
  const index = indexOf(cards);
  let cardsOf = index.completeOf as Map<string, C[]> | null;
  if (!cardsOf) {
    cardsOf = new Map<string, C[]>();
    for (const card of cards) {
      if (!isCardComplete(card)) continue;
      const list = cardsOf.get(card.athleteId);
      if (list) list.push(card);
      else cardsOf.set(card.athleteId, [card]);
    }
    index.completeOf = cardsOf;
  }
  // An athlete's figures depend only on the athlete's complete cards and the
  // start course, so they are worked out once per list of cards and shared by
  // the rows of every recompute (rows are read, never changed).
  const figuresOf = (athleteId: string): CumulativeFigures => {
    const key = `${start}\u0000${athleteId}`;
    const known = index.cumulative.get(key);
    if (known) return known;
    const complete = cardsOf.get(athleteId) ?? [];
    const byDate: Record<string, number> = {};
    for (const card of complete) byDate[card.matchDate] = card.total;
    const totals = Object.values(byDate);
    const figures: CumulativeFigures = {
      byDate,
      gamesPlayed: totals.length,
      average: totals.length === 0 ? null : roundedMean(totals),
      best: totals.length === 0 ? null : Math.min(...totals),
      tieKey: meanVector(complete.map((card) => countbackIn(index, card, start))),
    };
    index.cumulative.set(key, figures);
    return figures;
  };
  const rows = inThaiNameOrder(athletes)
    .filter((athlete) => athlete.sex === sex)
    .map((athlete): CumulativeRow<A> => {
      const f = figuresOf(athlete.id);
      return {
        athlete,
        byDate: f.byDate,
        gamesPlayed: f.gamesPlayed,
        average: f.average,
        best: f.best,
        tieKey: f.tieKey,
      };
    });
  return rankRows(
    rows,
    (r) => r.average,
    (r) => r.tieKey,
    () => start,
  );
}

// ---- Pairs ----

export interface PairRow<P = Team, C = MatchResult> {
  pair: P;
  result: C;
}

/** One day's ranking of pairs on their shared cards. */
export function pairRanking<P extends Pick<Team, 'id'>, C extends CardLike>(
  pairs: readonly P[],
  cards: readonly C[],
  event: string,
  date: string,
  start: Course,
): RankedRow<PairRow<P, C>>[] {
  const index = indexOf(cards);
  const byPair = firstCardBy(cards, `pair\u0000${event}\u0000${date}`, (card) =>
    card.event === event && card.matchDate === date && card.teamId ? card.teamId : null,
  );
  const rows: PairRow<P, C>[] = [];
  for (const pair of pairs) {
    const result = byPair.get(pair.id);
    if (result) rows.push({ pair, result });
  }
  return rankRows(
    rows,
    (r) => r.result.total,
    (r) => countbackIn(index, r.result, start),
    () => start,
    (r) => completeIn(index, r.result),
  );
}

// ---- Teams ----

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
  const index = indexOf(cards);
  const byAthlete = firstCardBy(cards, `member\u0000${event}\u0000${date}`, (card) =>
    card.event === event && card.matchDate === date && !card.teamId ? card.athleteId : null,
  );

  const built = teams.map((team) => {
    const start = startOf(team);
    const members: MemberScore<A, C>[] = (team.members as readonly A[]).map((athlete) => {
      const result = byAthlete.get(athlete.id) ?? null;
      const total = result && completeIn(index, result) === 2 ? result.total : null;
      return { athlete, result, total, counted: false };
    });
    const scored = members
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
    const standing: TeamStanding<T, A, C> = {
      team,
      members,
      total,
      rank: null,
      tied: false,
      tieNote: null,
    };
    return {
      standing,
      keys: counted.map((c) => c.key),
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

    const neighbour = sameTotal(i, i - 1)
      ? built[i - 1]
      : sameTotal(i, i + 1)
        ? built[i + 1]
        : null;
    if (!neighbour) return;
    const c = compareMembers(entry.keys, neighbour.keys);
    if (c.order === 0) {
      standing.tied = true;
      standing.tieNote = TEAMS_TIED;
      return;
    }
    const step =
      c.position === 0 ? 'คะแนนรวม A + B' : countbackLabel(entry.start, (c.position ?? 1) - 1);
    standing.tieNote = `ตัดสินที่ผู้เล่นคนที่ ${c.member + 1} (${step})`;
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
