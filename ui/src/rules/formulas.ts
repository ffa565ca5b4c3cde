import { rules } from './constants';
import type { FormulaPrize, PrizeFormula } from './types';

/** An award group of a category as the formulas need it: its key, label and prize budget. */
export interface FormulaGroup {
  key: string;
  label: string;
  bonusPot: number;
}

/** A prize row made by applying a formula (the prize sheet is the caller's). */
export interface FormulaPrizeRow {
  name: string;
  /** Digits text. */
  amount: string;
  source: 'budget' | 'reserve';
  /** Group key, ":" and the place; empty for prizes without a place. */
  link: string;
  recipient: string;
}

/** Amounts from percentages are paid in whole cash steps, rounded down. */
function cashFloor(x: number): number {
  const step = rules.cashRoundingStep;
  return step > 0 ? Math.floor(x / step) * step : x;
}

/** The built-in formulas: Top 5 and Top 10 from the configured percents, per award group. */
export function builtinFormulas(groups: readonly FormulaGroup[]): PrizeFormula[] {
  const several = groups.length > 1;
  const out: PrizeFormula[] = [];
  for (const percents of [rules.awardsTop5Percents, rules.awardsRankPercents]) {
    for (const group of groups) {
      out.push({
        name: `Top ${percents.length}` + (several ? ` ${group.label}` : ''),
        prizes: percents.map((percent, i) => ({
          name: `อันดับ ${i + 1}`,
          rank: i + 1,
          sex: several ? (group.key as FormulaPrize['sex']) : 'each',
          percent,
          amount: null,
          source: 'budget',
        })),
      });
    }
  }
  return out;
}

const GATE_IN_ONE = /gate\s*in\s*one/i;

/** Whether applying a formula leaves this line out: Gate in One prizes come from the scorecards. */
export function isGateInOneLine(prize: FormulaPrize): boolean {
  return prize.rank === null && GATE_IN_ONE.test(prize.name);
}

function amountAgainst(prize: FormulaPrize, base: number): string {
  if (prize.amount !== null) return String(prize.amount);
  return String(cashFloor((base * (prize.percent ?? 0)) / 100));
}

/**
 * The prize rows a formula gives for a category: P is the prize budget, R the
 * reserve, perCategoryBudget the share of P for one prize list when set.
 */
export function applyFormula(
  formula: PrizeFormula,
  groups: readonly FormulaGroup[],
  P: number,
  R: number,
  perCategoryBudget: number | null,
): FormulaPrizeRow[] {
  const several = groups.length > 1;
  const rows: FormulaPrizeRow[] = [];
  for (const prize of formula.prizes) {
    if (isGateInOneLine(prize)) continue;
    const reserve = prize.source === 'reserve';
    const source = reserve ? 'reserve' : 'budget';
    if (prize.rank === null) {
      const base = reserve ? R : (perCategoryBudget ?? P);
      rows.push({
        name: prize.name,
        amount: amountAgainst(prize, base),
        source,
        link: '',
        recipient: '',
      });
      continue;
    }
    const own =
      prize.sex === 'male' || prize.sex === 'female'
        ? groups.filter((g) => g.key === prize.sex)
        : [];
    for (const group of own.length > 0 ? own : groups) {
      const base = reserve ? R : (perCategoryBudget ?? group.bonusPot);
      rows.push({
        name: several ? `${prize.name} ${group.label}` : prize.name,
        amount: amountAgainst(prize, base),
        source,
        link: `${group.key}:${prize.rank}`,
        recipient: '',
      });
    }
  }
  return rows;
}
