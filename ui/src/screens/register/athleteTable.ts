import {
  divisionByKey,
  entersMatchType,
  fitsDivision,
  type AgeDivision,
  type Athlete,
} from '../../rules';
import { sexLabel } from '../../components/athletePicker';
import { collapseSpaces } from './athleteForm';
import { TABLE_TEXT } from './strings';

export interface AthleteFilters {
  /** A match type, or '' for all. */
  type: string;
  /** 'male', 'female', or '' for both. */
  sex: string;
  /** An age division key, or '' for all. */
  division: string;
}

/** The athletes the three filters let through, in list order. */
export function filterAthletes(athletes: readonly Athlete[], filters: AthleteFilters): Athlete[] {
  const division: AgeDivision | null = filters.division ? divisionByKey(filters.division) : null;
  return athletes.filter(
    (a) =>
      (filters.type === '' || entersMatchType(a, filters.type)) &&
      (filters.sex === '' || a.sex === filters.sex) &&
      fitsDivision(a, division),
  );
}

/** The search text as it is compared: trimmed and lower case. */
export function searchKey(search: string): string {
  return search.trim().toLowerCase();
}

/** The rows whose name, province, match types or phone contain the search text. */
export function searchAthletes(athletes: readonly Athlete[], search: string): Athlete[] {
  const q = searchKey(search);
  if (q === '') return [...athletes];
  return athletes.filter((a) =>
    [a.name, a.province, a.matchType, a.phone ?? ''].some((f) => f.toLowerCase().includes(q)),
  );
}

/** Names (spaces collapsed) registered more than once in the whole tournament. */
export function duplicateNames(athletes: readonly Athlete[]): Set<string> {
  const seen = new Set<string>();
  const repeated = new Set<string>();
  for (const a of athletes) {
    const name = collapseSpaces(a.name);
    if (seen.has(name)) repeated.add(name);
    else seen.add(name);
  }
  return repeated;
}

export function typeLabel(typeFilter: string): string {
  return typeFilter === '' ? TABLE_TEXT.allTypes : typeFilter;
}

/** "ชาย"/"หญิง" for a sex filter, then the division's label, joined by a space. */
export function filterSuffix(sexFilter: string, divisionFilter: string): string {
  const division = divisionFilter ? divisionByKey(divisionFilter) : null;
  return [sexLabel(sexFilter), division?.label ?? ''].filter((part) => part !== '').join(' ');
}

function withSuffix(text: string, suffix: string): string {
  return suffix === '' ? text : `${text} ${suffix}`;
}

export interface TableLabels {
  heading: string;
  printTitle: string;
  exportTitle: string;
  sheetTitle: string;
  subtitle: string;
  empty: string;
}

/** Every label the table card derives from its filters, search and counts. */
export function tableLabels(
  filters: AthleteFilters,
  search: string,
  filteredCount: number,
  shownCount: number,
): TableLabels {
  const label = typeLabel(filters.type);
  const suffix = filterSuffix(filters.sex, filters.division);
  const searching = searchKey(search) !== '';
  const count = searching ? `${shownCount}/${filteredCount}` : String(filteredCount);
  const base =
    filters.type === '' ? TABLE_TEXT.headingAll : TABLE_TEXT.headingWithType(filters.type);
  let empty: string;
  if (filteredCount > 0 && searching) empty = TABLE_TEXT.noSearchHit(search.trim());
  else if (suffix !== '') empty = TABLE_TEXT.noneFiltered(label, suffix);
  else if (filters.type !== '') empty = TABLE_TEXT.noneOfType(filters.type);
  else empty = TABLE_TEXT.none;
  return {
    heading: `${withSuffix(base, suffix)} (${count})`,
    printTitle: withSuffix(TABLE_TEXT.printTitle + label, suffix),
    exportTitle: withSuffix(TABLE_TEXT.exportTitle + label, suffix),
    sheetTitle: TABLE_TEXT.sheetTitle + label,
    subtitle: `${filteredCount} คน`,
    empty,
  };
}
