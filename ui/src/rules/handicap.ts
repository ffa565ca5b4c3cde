/**
 * The handicap from practice games. Each athlete's practice scores are
 * averaged; the best average of the athlete's sex is the reference; the
 * strokes by which an athlete is worse than it become a handicap through the
 * configured ranges. The handicap screen, the hat tournament's daily ranking
 * and the awards all read it from here.
 */
import { rules } from './constants';
import { roundedMean } from './helpers';
import type { PracticeRound, Sex } from './types';

/** The sexes in the order the table is worked out. */
export const HANDICAP_SEXES: readonly Sex[] = ['male', 'female'];

/**
 * The handicap for a difference of `d` strokes: the last range's handicap
 * above its `max`, else the first range that holds `d`, else 0. With no
 * ranges configured at all everybody gets 0.
 */
export function handicapFor(d: number): number {
  const ranges = rules.handicapRanges;
  const last = ranges[ranges.length - 1];
  if (last === undefined) return 0;
  if (d > last.max) return last.handicap;
  const range = ranges.find((r) => r.min <= d && d <= r.max);
  return range ? range.handicap : 0;
}

/** Hundredths as a whole number: averages carry two decimals, so this is exact. */
function hundredths(x: number): number {
  return Math.round(Number((x * 100).toPrecision(15)));
}

/**
 * `hundredths` of an average `roundedMean` gave, without text: such an
 * average is the double nearest some whole number of hundredths h, and then
 * h is what `hundredths` gives (times 100 it is within one part in 2^52 of
 * h, far inside 15 digits). Anything else goes through `hundredths`.
 */
function hundredthsOfAverage(average: number): number {
  const h = Math.round(average * 100);
  return h / 100 === average && Math.abs(h) < 1e15 ? h : hundredths(average);
}

/** Strokes behind the reference, to the nearest whole stroke (halves up), never below 0. */
export function strokesBehind(average: number, reference: number): number {
  return strokesBehindHundredths(hundredthsOfAverage(average), hundredthsOfAverage(reference));
}

function strokesBehindHundredths(average: number, reference: number): number {
  const diff = average - reference;
  return Math.max(0, Math.floor((diff + 50) / 100));
}

interface AthleteLike {
  id: string;
  sex: string;
}

/** One athlete's practice figures; `average` and `handicap` are null without games. */
export interface HandicapLine<A extends AthleteLike = AthleteLike> {
  athlete: A;
  games: number;
  average: number | null;
  handicap: number | null;
}

/**
 * The figures of the athletes of one sex, in the given order. The reference
 * is the best (smallest) average among those of the sex that played.
 */
export function handicapLines<A extends AthleteLike>(
  athletes: readonly A[],
  sex: string,
  scoresOf: (athleteId: string) => readonly number[],
): HandicapLine<A>[] {
  const ofSex = athletes.filter((a) => a.sex === sex);
  const averages = ofSex.map((a) => {
    const scores = scoresOf(a.id);
    return {
      athlete: a,
      games: scores.length,
      average: scores.length ? roundedMean(scores) : null,
    };
  });
  let reference: number | null = null;
  for (const { average } of averages) {
    if (average !== null && (reference === null || average < reference)) reference = average;
  }
  // The reference in hundredths once, not once an athlete.
  const referenceHundredths = reference === null ? 0 : hundredthsOfAverage(reference);
  return averages.map(({ athlete, games, average }) => ({
    athlete,
    games,
    average,
    handicap:
      average === null || reference === null
        ? null
        : handicapFor(strokesBehindHundredths(hundredthsOfAverage(average), referenceHundredths)),
  }));
}

/** Every athlete's practice scores, by athlete id, in stored order. */
export function practiceScoresByAthlete(
  rounds: readonly Pick<PracticeRound, 'athleteId' | 'score'>[],
): Map<string, number[]> {
  const byAthlete = new Map<string, number[]>();
  for (const round of rounds) {
    const list = byAthlete.get(round.athleteId);
    if (list) list.push(round.score);
    else byAthlete.set(round.athleteId, [round.score]);
  }
  return byAthlete;
}

/**
 * Athlete id → handicap, for men and women each against the best average of
 * their own sex. Athletes without practice scores have no entry (the ranking
 * then counts 0).
 */
export function handicapTable(
  athletes: readonly AthleteLike[],
  rounds: readonly Pick<PracticeRound, 'athleteId' | 'score'>[],
): Map<string, number> {
  const scores = practiceScoresByAthlete(rounds);
  const table = new Map<string, number>();
  for (const sex of HANDICAP_SEXES) {
    for (const line of handicapLines(athletes, sex, (id) => scores.get(id) ?? [])) {
      if (line.handicap !== null) table.set(line.athlete.id, line.handicap);
    }
  }
  return table;
}

/** Strokes as a difference from course par. */
export function vsPar(x: number): number {
  return x - rules.coursePar;
}

/** A difference from course par back to strokes. */
export function fromVsPar(x: number): number {
  return x + rules.coursePar;
}

/** The difference from par to two decimals: "E" at par, "+3" above, "-2.5" below. */
export function formatVsPar(x: number): string {
  const v = hundredths(vsPar(x)) / 100;
  if (v === 0) return 'E';
  return v > 0 ? `+${v}` : String(v);
}
