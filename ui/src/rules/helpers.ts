import { rules } from './constants';
import type { AgeDivision, RegistrationMode } from './types';

/** The event of individual play: individual scorecards carry the empty text. */
export const INDIVIDUAL_EVENT = '';

/** Splits a stored list such as an athlete's match types: pieces trimmed, empty ones dropped. */
export function splitList(text: string | null | undefined): string[] {
  if (!text) return [];
  return text
    .split(',')
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '');
}

/** Writes a list the way it is stored: items joined with a comma and one space. */
export function joinList(items: readonly string[]): string {
  return items.join(', ');
}

export function entersMatchType(athlete: { matchType: string }, type: string): boolean {
  return splitList(athlete.matchType).includes(type);
}

/**
 * The configured match types in their order, then every other type that some
 * athlete is registered in, in order of first appearance, each once.
 */
export function matchTypesInUse(athletes: readonly { matchType: string }[]): string[] {
  const result = [...rules.matchTypes];
  const seen = new Set(result);
  for (const athlete of athletes) {
    for (const type of splitList(athlete.matchType)) {
      if (!seen.has(type)) {
        seen.add(type);
        result.push(type);
      }
    }
  }
  return result;
}

/** The configured mode of a match type; an unknown type plays alone. */
export function registrationModeOf(type: string): RegistrationMode {
  const mode = rules.registrationModes.find((m) => m.matchType === type);
  return mode ?? { matchType: type, label: type, minMembers: 1, maxMembers: 1 };
}

export function isMultiMemberType(type: string): boolean {
  return registrationModeOf(type).maxMembers > 1;
}

export type ScoringKind =
  { kind: 'individual' } | { kind: 'pair' } | { kind: 'team'; countBest: number };

/**
 * How entries of a match type are scored: alone, as a pair on one shared
 * card, or as a team whose best `countBest` members count.
 */
export function scoringKindOf(type: string): ScoringKind {
  const mode = registrationModeOf(type);
  if (mode.maxMembers <= 1) return { kind: 'individual' };
  const shared = mode.sharedScorecard ?? mode.maxMembers === 2;
  if (shared) return { kind: 'pair' };
  return { kind: 'team', countBest: mode.countBest ?? Math.min(4, mode.minMembers) };
}

/** The `event` that scorecards of a match type carry. */
export function eventKeyOf(type: string): string {
  return scoringKindOf(type).kind === 'individual' ? INDIVIDUAL_EVENT : type;
}

export function individualCards<T extends { event: string }>(cards: readonly T[]): T[] {
  return cards.filter((card) => card.event === INDIVIDUAL_EVENT);
}

interface TeamLike {
  name: string;
  matchType: string;
  members: readonly { id: string }[];
}

/** Name of the athlete's team in a match type, or null when the athlete has none. */
export function teamNameOf(
  teams: readonly TeamLike[],
  athleteId: string,
  type: string,
): string | null {
  const team = teams.find((t) => t.matchType === type && t.members.some((m) => m.id === athleteId));
  return team ? team.name : null;
}

const PAIR_PREFIX = 'คู่ที่';
const NUMBERED_PAIR = /^คู่ที่\s*(\d+)$/u;

/** The next automatic pair name: one above the highest "คู่ที่ N" of that match type. */
export function nextPairName(
  teams: readonly { name: string; matchType: string }[],
  type: string,
): string {
  let highest = 0;
  for (const team of teams) {
    if (team.matchType !== type) continue;
    const match = NUMBERED_PAIR.exec(team.name.trim());
    if (match) highest = Math.max(highest, Number(match[1]));
  }
  return `${PAIR_PREFIX} ${highest + 1}`;
}

/** 1, 2, ..., gates. */
export function gateNumbers(): number[] {
  return Array.from({ length: Math.max(0, rules.gates) }, (_, i) => i + 1);
}

/** Whether an athlete's age falls in a division; no division takes everyone. */
export function fitsDivision(
  athlete: { age: number },
  division: AgeDivision | null | undefined,
): boolean {
  if (!division) return true;
  const { minAge, maxAge } = division;
  return (minAge === null || athlete.age >= minAge) && (maxAge === null || athlete.age <= maxAge);
}

export function divisionByKey(key: string): AgeDivision | null {
  return rules.ageDivisions.find((d) => d.key === key) ?? null;
}

function divisionLabel(minAge: number | null, maxAge: number | null): string {
  if (minAge === null) return `รุ่นอายุ ${maxAge} ปีลงมา`;
  if (maxAge === null) return `รุ่นอายุ ${minAge} ปีขึ้นไป`;
  return `รุ่นอายุ ${minAge}-${maxAge} ปี`;
}

/** Contiguous divisions cut at the given increasing ages (k boundaries give k + 1 divisions). */
export function divisionsFromBoundaries(boundaries: readonly number[]): AgeDivision[] {
  const divisions: AgeDivision[] = [];
  for (let n = 1; n <= boundaries.length + 1; n++) {
    const minAge = n === 1 ? null : boundaries[n - 2]!;
    const maxAge = n <= boundaries.length ? boundaries[n - 1]! - 1 : null;
    divisions.push({ key: `div-${n}`, label: divisionLabel(minAge, maxAge), minAge, maxAge });
  }
  return divisions;
}

/**
 * The boundaries that would give back these divisions (labels aside), or null
 * when the list cannot be edited as boundaries.
 */
export function boundariesFromDivisions(divisions: readonly AgeDivision[]): number[] | null {
  if (divisions.length === 0) return [];
  if (divisions.length === 1) return null;
  const boundaries: number[] = [];
  for (const division of divisions.slice(1)) {
    if (division.minAge === null) return null;
    boundaries.push(division.minAge);
  }
  const rebuilt = divisionsFromBoundaries(boundaries);
  const same = rebuilt.every((d, i) => {
    const given = divisions[i]!;
    return d.key === given.key && d.minAge === given.minAge && d.maxAge === given.maxAge;
  });
  return same ? boundaries : null;
}

/**
 * The mean to two decimals, halves rounded upwards. The product is first cut
 * to 15 significant digits so that a mean such as 1.025, which binary floating
 * point holds as 1.02499999..., still rounds up as a person would expect.
 */
export function roundedMean(numbers: readonly number[]): number {
  if (numbers.length === 0) return 0;
  const mean = numbers.reduce((sum, n) => sum + n, 0) / numbers.length;
  const scaled = Number((mean * 100).toPrecision(15));
  return Math.round(scaled) / 100;
}
