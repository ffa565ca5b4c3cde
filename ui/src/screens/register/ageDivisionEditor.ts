import { boundariesFromDivisions, divisionsFromBoundaries, type AgeDivision } from '../../rules';
import { DIVISION_TEXT } from './strings';

const DEFAULT_BOUNDARY = 55;
const FIRST_BOUNDARY_BASE = 45;
const BOUNDARY_STEP = 10;
const YOUNGEST_BOUNDARY = 2;
const OLDEST_BOUNDARY = 120;

/** The editor's boundary texts for the installed list: its own boundaries, or 55 for a list made otherwise. */
export function initialBoundaryTexts(installed: readonly AgeDivision[]): string[] {
  return (boundariesFromDivisions(installed) ?? [DEFAULT_BOUNDARY]).map(String);
}

/** Why the boundaries cannot be saved, or null when they can. */
export function boundaryProblem(texts: readonly string[]): string | null {
  const ages = texts.map((t) => Number(t));
  if (
    texts.some((t) => t.trim() === '') ||
    ages.some((a) => !Number.isFinite(a) || a < YOUNGEST_BOUNDARY || a > OLDEST_BOUNDARY)
  ) {
    return DIVISION_TEXT.incomplete;
  }
  if (ages.some((a, i) => i > 0 && a <= ages[i - 1]!)) return DIVISION_TEXT.unordered;
  return null;
}

/** The list the boundaries make: empty for no age limit or while they cannot be saved. */
export function divisionsOf(texts: readonly string[]): AgeDivision[] {
  if (texts.length === 0 || boundaryProblem(texts) !== null) return [];
  return divisionsFromBoundaries(texts.map(Number));
}

export function labelsOf(divisions: readonly AgeDivision[]): string {
  return divisions.map((d) => d.label).join(DIVISION_TEXT.labelSeparator);
}

export function boundarySummary(texts: readonly string[]): string {
  return texts.length === 0 ? DIVISION_TEXT.noLimit : labelsOf(divisionsOf(texts));
}

/**
 * The boundaries for another number of divisions: fewer keep the first ones;
 * more add boundaries 10 years apart after the last (or after 45 when there
 * is none or it is not a usable age).
 */
export function withDivisionCount(texts: readonly string[], count: number): string[] {
  const wanted = Math.max(0, count - 1);
  if (wanted <= texts.length) return texts.slice(0, wanted);
  const last = Number(texts.at(-1) ?? '');
  let age = Number.isFinite(last) && last !== 0 ? last : FIRST_BOUNDARY_BASE;
  const result = [...texts];
  while (result.length < wanted) {
    age += BOUNDARY_STEP;
    result.push(String(age));
  }
  return result;
}

export function saveConfirmation(texts: readonly string[]): string {
  const summary = boundarySummary(texts);
  const count = texts.length + 1;
  const head = count > 1 ? DIVISION_TEXT.confirmCount(count) + summary : summary;
  return `${DIVISION_TEXT.confirmHead}${head}\n\n${DIVISION_TEXT.confirmScope}\n${DIVISION_TEXT.confirmWarning}`;
}

/** The grey line under the card while it is not being edited. */
export function currentLine(installed: readonly AgeDivision[]): string {
  const labels = installed.length === 0 ? DIVISION_TEXT.noLimit : labelsOf(installed);
  const builtIn = boundariesFromDivisions(installed) === null ? DIVISION_TEXT.builtIn : '';
  return DIVISION_TEXT.current + labels + builtIn;
}
