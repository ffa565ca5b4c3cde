/**
 * What the handicap screen shows: practice scores by athlete and game, the
 * rows of one sex ordered by average, and the texts of stroke and vs-par mode.
 */
import {
  formatVsPar,
  fromVsPar,
  handicapLines,
  vsPar,
  type Athlete,
  type HandicapLine,
  type PracticeRound,
  type Sex,
} from '../../rules';
import type { ScoreMode } from './strings';

export function isScoreMode(value: unknown): value is ScoreMode {
  return value === 'stroke' || value === 'vsPar';
}

export function isSex(value: unknown): value is Sex {
  return value === 'male' || value === 'female';
}

/** Athlete id → game number → score (strokes). */
export type PracticeMap = ReadonlyMap<string, ReadonlyMap<number, number>>;

export function buildPracticeMap(
  rounds: readonly Pick<PracticeRound, 'athleteId' | 'roundNumber' | 'score'>[],
): PracticeMap {
  const map = new Map<string, Map<number, number>>();
  for (const round of rounds) {
    let games = map.get(round.athleteId);
    if (!games) {
      games = new Map<number, number>();
      map.set(round.athleteId, games);
    }
    games.set(round.roundNumber, round.score);
  }
  return map;
}

/** A new map with one game stored (a number) or removed (null). */
export function withPracticeScore(
  map: PracticeMap,
  athleteId: string,
  game: number,
  score: number | null,
): PracticeMap {
  const games = new Map(map.get(athleteId) ?? []);
  if (score === null) games.delete(game);
  else games.set(game, score);
  const next = new Map(map);
  next.set(athleteId, games);
  return next;
}

/** The number of game columns the stored scores need: the highest game number, at least 1. */
export function storedGameCount(map: PracticeMap): number {
  let highest = 1;
  for (const games of map.values())
    for (const game of games.keys()) highest = Math.max(highest, game);
  return highest;
}

export interface HandicapRow extends HandicapLine<Athlete> {
  /** The scores of games 1 to n, undefined where none. */
  scores: (number | undefined)[];
}

/**
 * The athletes of one sex with their games 1 to `games`, ordered by average,
 * lowest first; those without an average last; equal averages keep the
 * loaded order.
 */
export function handicapRows(
  athletes: readonly Athlete[],
  sex: Sex,
  map: PracticeMap,
  games: number,
): HandicapRow[] {
  const columns = Array.from({ length: games }, (_, i) => i + 1);
  const scoresOf = (id: string) => columns.map((g) => map.get(id)?.get(g));
  const lines = handicapLines(athletes, sex, (id) =>
    scoresOf(id).filter((s): s is number => s !== undefined),
  );
  const rows = lines.map((line) => ({ ...line, scores: scoresOf(line.athlete.id) }));
  return rows.sort((a, b) => {
    if (a.average === null || b.average === null)
      return (a.average === null ? 1 : 0) - (b.average === null ? 1 : 0);
    return a.average - b.average;
  });
}

/** A stored score as its cell shows it. */
export function cellText(score: number | undefined, mode: ScoreMode): string {
  if (score === undefined) return '';
  return String(mode === 'vsPar' ? vsPar(score) : score);
}

export function averageText(average: number | null, mode: ScoreMode): string {
  if (average === null) return '-';
  return mode === 'vsPar' ? formatVsPar(average) : String(average);
}

/**
 * What leaving a game cell stores: null to delete, a score in strokes, or
 * nothing when there is nothing to do (a blank cell with no score, a text
 * that is no number, the same score again).
 */
export function practiceChange(
  text: string,
  mode: ScoreMode,
  stored: number | undefined,
): { score: number | null } | null {
  if (text.trim() === '') return stored === undefined ? null : { score: null };
  const n = Number(text);
  if (!Number.isFinite(n)) return null;
  const score = mode === 'vsPar' ? fromVsPar(n) : n;
  return score === stored ? null : { score };
}
