/**
 * Gate in One prizes: cash per hit or another prize, each on a chosen set of
 * gates. The hits come from the day's scorecards; this file finds them, works
 * out what each hit earns and what cash each prize owes, and reads and writes
 * the prizes as stored rows.
 */
import {
  compareThai,
  entersMatchType,
  gateNumbers,
  individualCards,
  numberOfText,
  rules,
  type Athlete,
  type Course,
  type GateScore,
  type MatchResult,
  type Prize,
  type PrizeInput,
  type Team,
} from '../../rules';
import type { CategoryTraits, Claim, FundingSource } from './money';
import { GATE_IN_ONE_GROUP, GATE_IN_ONE_NONE_GROUP, isGateInOneRow } from './prizeList';
import { TEXT } from './strings';

export interface GateInOnePrize {
  /** Gate codes ("A3"), or null for every gate. */
  gates: string[] | null;
  kind: 'cash' | 'item';
  /** Digits text, per hit, for cash. */
  amount: string;
  source: FundingSource;
  /** What an item prize is. */
  detail: string;
}

/** What a category without any stored Gate in One row offers: cash on every gate from the reserve. */
export function defaultGateInOnePrize(): GateInOnePrize {
  return {
    gates: null,
    kind: 'cash',
    amount: String(rules.gateInOnePrize),
    source: 'reserve',
    detail: '',
  };
}

/** The prize "+ เพิ่มรางวัล Gate in One" appends: cash from the reserve, no gate chosen yet. */
export function newGateInOnePrize(): GateInOnePrize {
  return { ...defaultGateInOnePrize(), gates: [] };
}

// ---- Gate codes ----

const COURSES: readonly Course[] = ['A', 'B'];

export function gateCode(course: string, gate: number): string {
  return `${course}${gate}`;
}

/** Every gate code in order: A1 … A12, B1 … B12. */
export function allGateCodes(): string[] {
  return COURSES.flatMap((c) => gateNumbers().map((g) => gateCode(c, g)));
}

export function coversGate(gates: readonly string[] | null, code: string): boolean {
  return gates === null || gates.includes(code);
}

/**
 * Presses a gate button: the code goes in or out (every gate counts as every
 * code). A list holding every code becomes "every gate"; any other list is
 * kept in code order.
 */
export function toggleGateCode(gates: readonly string[] | null, code: string): string[] | null {
  const all = allGateCodes();
  const current = new Set(gates ?? all);
  if (current.has(code)) current.delete(code);
  else current.add(code);
  if (all.every((c) => current.has(c))) return null;
  const order = new Map(all.map((c, i) => [c, i]));
  return [...current].sort(
    (a, b) => (order.get(a) ?? Infinity) - (order.get(b) ?? Infinity) || a.localeCompare(b),
  );
}

/** "ทุกเกท", "คอร์ส A ทุกเกท, B3, B7", "ยังไม่ได้เลือกเกท". */
export function describeGates(gates: readonly string[] | null): string {
  if (gates === null) return TEXT.everyGate;
  if (gates.length === 0) return TEXT.noGateChosen;
  const parts: string[] = [];
  for (const course of COURSES) {
    const codes = gateNumbers().map((g) => gateCode(course, g));
    const chosen = codes.filter((c) => gates.includes(c));
    if (chosen.length === 0) continue;
    parts.push(chosen.length === codes.length ? TEXT.wholeCourse(course) : chosen.join(', '));
  }
  return parts.join(', ');
}

// ---- Stored rows ----

function gatesOfText(text: string | null): string[] | null {
  if (text === null) return null;
  return text
    .split(',')
    .map((c) => c.trim())
    .filter((c) => c !== '');
}

/**
 * A category's Gate in One prizes from its stored rows. A category that never
 * stored any (not even the "none" marker) gets the default prize.
 */
export function decodeGateInOne(categoryPrizes: readonly Prize[]): GateInOnePrize[] {
  if (!categoryPrizes.some(isGateInOneRow)) return [defaultGateInOnePrize()];
  return categoryPrizes
    .filter((p) => p.rankGroup === GATE_IN_ONE_GROUP)
    .map((p): GateInOnePrize => {
      const gates = gatesOfText(p.gates);
      if (p.source === 'item') {
        return { gates, kind: 'item', amount: '', source: 'reserve', detail: p.name };
      }
      return {
        gates,
        kind: 'cash',
        amount: String(p.amount),
        source: p.source === 'budget' ? 'budget' : 'reserve',
        detail: '',
      };
    });
}

/** The stored Gate in One rows of a category, the "none" marker included. */
export function storedGateInOneRows(categoryPrizes: readonly Prize[]): Prize[] {
  return categoryPrizes.filter(isGateInOneRow);
}

/** The rows a Gate in One list is saved as; an empty list is the single "none" marker. */
export function encodeGateInOne(prizes: readonly GateInOnePrize[]): PrizeInput[] {
  if (prizes.length === 0) {
    return [
      {
        name: TEXT.noGateInOnePrize,
        amount: 0,
        source: 'budget',
        rankGroup: GATE_IN_ONE_NONE_GROUP,
        rank: null,
        recipient: null,
        gates: null,
        sheet: null,
      },
    ];
  }
  return prizes.map((p) => ({
    name: p.kind === 'item' ? p.detail : TEXT.gateInOneName,
    amount: p.kind === 'item' ? 0 : numberOfText(p.amount),
    source: p.kind === 'item' ? 'item' : p.source,
    rankGroup: GATE_IN_ONE_GROUP,
    rank: null,
    recipient: null,
    gates: p.gates === null ? null : p.gates.join(','),
    sheet: null,
  }));
}

export function sameGateInOne(a: readonly GateInOnePrize[], b: readonly GateInOnePrize[]): boolean {
  const sameGates = (x: string[] | null, y: string[] | null) =>
    x === null || y === null ? x === y : x.length === y.length && x.every((c, i) => c === y[i]);
  return (
    a.length === b.length &&
    a.every((p, i) => {
      const q = b[i]!;
      return (
        sameGates(p.gates, q.gates) &&
        p.kind === q.kind &&
        p.amount === q.amount &&
        p.source === q.source &&
        p.detail === q.detail
      );
    })
  );
}

// ---- Hits ----

/** Who hit: an athlete, or a pair standing in as one. */
export type GateInOneEntrant = Pick<Athlete, 'id' | 'name' | 'sex' | 'province' | 'matchType'>;

export interface GateInOneHit {
  entrant: GateInOneEntrant;
  course: string;
  gate: number;
}

/** A pair as an entrant: its own id and name, the rest from its first member. */
function pairEntrant(pair: Team): GateInOneEntrant {
  const first = pair.members[0];
  return {
    id: pair.id,
    name: pair.name,
    sex: first?.sex ?? '',
    province: first?.province ?? '',
    matchType: pair.matchType,
  };
}

/** Every one-stroke gate of the day's cards of a category, by name, course and gate. */
export function gateInOneHits(
  traits: CategoryTraits,
  date: string,
  cards: readonly Pick<MatchResult, 'athleteId' | 'matchDate' | 'event' | 'teamId' | 'gates'>[],
  athletes: readonly Athlete[],
  teams: readonly Team[],
): GateInOneHit[] {
  if (!traits.grouped || date === '') return [];
  const category = traits.category;
  const ofDay = cards.filter((c) => c.matchDate === date);
  const byId = new Map(athletes.map((a) => [a.id, a]));
  const entrantOf = (card: (typeof ofDay)[number]): GateInOneEntrant | null => {
    if (traits.kind.kind === 'pair') {
      const pair = teams.find((t) => t.id === card.teamId && t.matchType === category);
      return pair ? pairEntrant(pair) : null;
    }
    const athlete = byId.get(card.athleteId);
    return athlete && entersMatchType(athlete, category) ? athlete : null;
  };
  const chosen =
    traits.kind.kind === 'pair'
      ? ofDay.filter((c) => c.event === category && c.teamId)
      : traits.kind.kind === 'team'
        ? ofDay.filter((c) => c.event === category && !c.teamId)
        : individualCards(ofDay);

  const hits: GateInOneHit[] = [];
  for (const card of chosen) {
    const entrant = entrantOf(card);
    if (!entrant) continue;
    for (const g of card.gates as readonly GateScore[]) {
      if (g.strokes === 1) hits.push({ entrant, course: g.course, gate: g.gateNumber });
    }
  }
  return hits.sort(
    (a, b) =>
      compareThai(a.entrant.name, b.entrant.name) ||
      a.course.localeCompare(b.course) ||
      a.gate - b.gate,
  );
}

export interface GateInOnePayout {
  hit: GateInOneHit;
  cash: number;
  items: string[];
}

/** What each hit earns: the cash of every cash prize on its gate, and every item prize there. */
export function gateInOnePayouts(
  hits: readonly GateInOneHit[],
  prizes: readonly GateInOnePrize[],
): GateInOnePayout[] {
  return hits.map((hit) => {
    const code = gateCode(hit.course, hit.gate);
    const on = prizes.filter((p) => coversGate(p.gates, code));
    return {
      hit,
      cash: on.filter((p) => p.kind === 'cash').reduce((s, p) => s + numberOfText(p.amount), 0),
      items: on.filter((p) => p.kind === 'item').map((p) => p.detail.trim()),
    };
  });
}

export function hitsOnPrize(hits: readonly GateInOneHit[], prize: GateInOnePrize): number {
  return hits.filter((h) => coversGate(prize.gates, gateCode(h.course, h.gate))).length;
}

/** The cash each cash prize owes for the day, in list order, with its source. */
export function gateInOneClaims(
  hits: readonly GateInOneHit[],
  prizes: readonly GateInOnePrize[],
): Claim[] {
  return prizes
    .filter((p) => p.kind === 'cash')
    .map((p) => ({ amount: numberOfText(p.amount) * hitsOnPrize(hits, p), source: p.source }));
}

export interface GateInOneCounts {
  hits: number;
  athletes: number;
  items: number;
  cash: number;
}

export function gateInOneCounts(payouts: readonly GateInOnePayout[]): GateInOneCounts {
  return {
    hits: payouts.length,
    athletes: new Set(payouts.map((p) => p.hit.entrant.id)).size,
    items: payouts.reduce((s, p) => s + p.items.length, 0),
    cash: payouts.reduce((s, p) => s + p.cash, 0),
  };
}
