/**
 * What the awards screen shows, remembered per tournament: the day, the
 * category, the winners' division, the view, the print choices and the
 * count of competitors typed per category; and the category's awards they
 * make.
 */
import { useEffect, useMemo } from 'react';
import {
  divisionByKey,
  isKeyList,
  isText,
  rules,
  settingKey,
  usePersistedValue,
  type Tournament,
} from '../../rules';
import { categoryAwards, type CategoryAwards } from './awardsModel';
import {
  AWARDS_STORAGE_PREFIX,
  CATEGORY_COUNT_PREFIX,
  PRINT_DIVISIONS_PREFIX,
  SETTING,
} from './strings';
import type { AwardsState } from './useAwards';
import { ALL_DIVISIONS } from './winners';

export type View = 'winners' | 'setup' | 'gio';

const isView = (value: unknown): value is View =>
  value === 'winners' || value === 'setup' || value === 'gio';
const isCountMap = (value: unknown): value is Record<string, string> =>
  typeof value === 'object' &&
  value !== null &&
  !Array.isArray(value) &&
  Object.values(value).every((v) => typeof v === 'string' && /^\d*$/.test(v));

const DEFAULT_PRINT: string[] = [ALL_DIVISIONS];
const NO_COUNTS: Record<string, string> = {};

/** The ticked print choices that still exist, in the order "all" then the divisions. */
function printChoicesOf(stored: readonly string[]): string[] {
  const keys = [ALL_DIVISIONS, ...rules.ageDivisions.map((d) => d.key)].filter((k) =>
    stored.includes(k),
  );
  return keys.length > 0 ? keys : DEFAULT_PRINT;
}

export function useAwardsSelection(
  tournamentId: string | null,
  current: Tournament | null,
  { data, edits }: Pick<AwardsState, 'data' | 'edits'>,
) {
  const key = (name: string) =>
    tournamentId === null ? null : settingKey(AWARDS_STORAGE_PREFIX, tournamentId, name);

  const [storedDate, setDate] = usePersistedValue<string>(key(SETTING.date), '', isText);
  const [storedCategory, setCategory] = usePersistedValue<string>(
    key(SETTING.category),
    rules.matchTypes[0] ?? '',
    isText,
  );
  const [storedDivision, setDivision] = usePersistedValue<string>(
    key(SETTING.winnerDivision),
    '',
    isText,
  );
  const [storedView, setView] = usePersistedValue<View>(key(SETTING.view), 'winners', isView);
  const [storedPrint, setPrint] = usePersistedValue<string[]>(
    tournamentId === null ? null : PRINT_DIVISIONS_PREFIX + tournamentId,
    DEFAULT_PRINT,
    isKeyList,
  );
  const [counts, setCounts] = usePersistedValue<Record<string, string>>(
    tournamentId === null ? null : CATEGORY_COUNT_PREFIX + tournamentId,
    NO_COUNTS,
    isCountMap,
  );

  const dates = data?.dates ?? [];
  const date = dates.includes(storedDate) ? storedDate : (dates[dates.length - 1] ?? '');
  const categories = data?.categories ?? [];
  const category = categories.includes(storedCategory) ? storedCategory : (categories[0] ?? null);
  const competing = category === null ? '' : (counts[category] ?? '');

  const a: CategoryAwards | null = useMemo(
    () =>
      data && current && category !== null
        ? categoryAwards({
            category,
            tournament: current,
            data,
            edits,
            date,
            competingText: competing,
          })
        : null,
    [data, current, category, edits, date, competing],
  );

  const hasDivisions = a?.traits.hasDivisions ?? false;
  const division = hasDivisions && divisionByKey(storedDivision) ? storedDivision : '';
  // A category without divisions resets the remembered winners division.
  useEffect(() => {
    if (a !== null && !hasDivisions && storedDivision !== '') setDivision('');
  }, [a, hasDivisions, storedDivision, setDivision]);
  const view: View =
    storedView === 'gio' && a !== null && !a.traits.grouped ? 'winners' : storedView;
  const printChoices = printChoicesOf(storedPrint);

  return {
    dates,
    date,
    setDate,
    categories,
    setCategory,
    competing,
    setCounts,
    a,
    division,
    setDivision,
    view,
    setView,
    printChoices,
    setPrint,
  };
}
