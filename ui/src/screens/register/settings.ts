import { rules, settingKey } from '../../rules';
import { SETTINGS_PREFIX } from './strings';

/** The key of a remembered setting of this screen, or null without a tournament. */
export function registerKey(tournamentId: string | null, name: string): string | null {
  return tournamentId === null ? null : settingKey(SETTINGS_PREFIX, tournamentId, name);
}

/** The tab first shown: the first registration mode, else the first match type. */
export function defaultMode(): string {
  return rules.registrationModes[0]?.matchType ?? rules.matchTypes[0] ?? '';
}

export const isSexFilter = (value: unknown): value is '' | 'male' | 'female' =>
  value === '' || value === 'male' || value === 'female';
