import type { TournamentFormat } from './types';

/** The two formats in the order they are offered everywhere. */
export const FORMATS: readonly { value: TournamentFormat; label: string }[] = [
  { value: 'hat', label: 'เปิดหมวก' },
  { value: 'open', label: 'OPEN' },
];

export const DEFAULT_FORMAT: TournamentFormat = 'hat';

export function formatLabel(format: string): string {
  return FORMATS.find((f) => f.value === format)?.label ?? format;
}

export function isTournamentFormat(value: unknown): value is TournamentFormat {
  return FORMATS.some((f) => f.value === value);
}
