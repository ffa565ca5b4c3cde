import type { Athlete } from '../rules';

/** How a sex is shown: "ชาย", "หญิง", or nothing for a missing value. */
export function sexLabel(sex: string): string {
  if (sex === 'male') return 'ชาย';
  if (sex === 'female') return 'หญิง';
  return '';
}

/**
 * The athletes a picker query finds: the query is trimmed and lower-cased and
 * matches a part of the name, the province or the match types; an empty
 * query finds everyone.
 */
export function pickerMatches<T extends Pick<Athlete, 'name' | 'province' | 'matchType'>>(
  athletes: readonly T[],
  query: string,
): T[] {
  const q = query.trim().toLowerCase();
  if (q === '') return [...athletes];
  return athletes.filter((a) =>
    [a.name, a.province, a.matchType].some((field) => field.toLowerCase().includes(q)),
  );
}

/** The highlight after an arrow key, kept inside the list. */
export function movedHighlight(current: number, step: 1 | -1, count: number): number {
  if (count === 0) return 0;
  return Math.min(count - 1, Math.max(0, current + step));
}
