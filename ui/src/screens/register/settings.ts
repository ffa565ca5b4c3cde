import { isText, rules, settingKey, usePersistedValue } from '../../rules';
import type { AthleteFilters } from './athleteTable';
import { SETTINGS_PREFIX, SETTING_NAMES } from './strings';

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

/** The screen's remembered tab and list filters, per tournament. */
export function useRegisterSettings(currentId: string | null) {
  const [mode, setMode] = usePersistedValue(
    registerKey(currentId, SETTING_NAMES.mode),
    defaultMode(),
    isText,
  );
  const [typeFilter, setTypeFilter] = usePersistedValue(
    registerKey(currentId, SETTING_NAMES.typeFilter),
    mode,
    isText,
  );
  const [sexFilter, setSexFilter] = usePersistedValue<string>(
    registerKey(currentId, SETTING_NAMES.sexFilter),
    '',
    isSexFilter,
  );
  const [divisionFilter, setDivisionFilter] = usePersistedValue(
    registerKey(currentId, SETTING_NAMES.divisionFilter),
    '',
    isText,
  );
  const filters: AthleteFilters = { type: typeFilter, sex: sexFilter, division: divisionFilter };
  const changeFilters = (change: Partial<AthleteFilters>) => {
    if (change.type !== undefined) setTypeFilter(change.type);
    if (change.sex !== undefined) setSexFilter(change.sex);
    if (change.division !== undefined) setDivisionFilter(change.division);
  };
  return { mode, setMode, filters, setTypeFilter, changeFilters };
}
