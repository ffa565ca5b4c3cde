/**
 * Prize money rules shared by the budget and awards screens: which categories
 * have a budget, the configuration of a category that has none saved, the
 * special buckets found by their configured labels, pots, and the amount ⇄
 * percentage conversions with their rounding. Everything here is pure.
 */
import { rules } from './constants';
import type { PrizeBucket, PrizeConfig } from './types';

/**
 * The categories that get a budget: the configured match types in their
 * order, then the category of every saved configuration that is not among
 * them, in the order the configurations were listed.
 */
export function prizeCategories(configs: readonly { category: string }[]): string[] {
  const result = [...rules.matchTypes];
  const seen = new Set(result);
  for (const config of configs) {
    if (!seen.has(config.category)) {
      seen.add(config.category);
      result.push(config.category);
    }
  }
  return result;
}

/** What a category without a saved configuration works with: no money, the default buckets. */
export function blankPrizeConfig(tournamentId: string, category: string): PrizeConfig {
  return {
    id: '',
    tournamentId,
    category,
    sponsorAmount: 0,
    feePerPerson: 0,
    registrationFeeTotal: 0,
    athleteCount: 0,
    buckets: rules.defaultBuckets.map((b) => ({
      id: '',
      label: b.label,
      percentage: b.percentage,
      editable: true,
      removable: false,
    })),
  };
}

/** The saved configuration of a category, else the blank one. */
export function prizeConfigFor(
  configs: readonly PrizeConfig[],
  tournamentId: string,
  category: string,
): PrizeConfig {
  return configs.find((c) => c.category === category) ?? blankPrizeConfig(tournamentId, category);
}

/** The first bucket whose label contains `label` ("คืนเงินทุก ๆ คน" contains "คืนเงิน"). */
export function findBucketByLabel<T extends { label: string }>(
  buckets: readonly T[],
  label: string,
): T | null {
  return buckets.find((b) => b.label.includes(label)) ?? null;
}

/** Position of the first bucket whose label contains `label`, or -1. */
export function bucketIndexByLabel(buckets: readonly { label: string }[], label: string): number {
  return buckets.findIndex((b) => b.label.includes(label));
}

/** Percentage of the first bucket whose label contains `label`; 0 when none does. */
export function bucketPercentByLabel(
  buckets: readonly Pick<PrizeBucket, 'label' | 'percentage'>[],
  label: string,
): number {
  return findBucketByLabel(buckets, label)?.percentage ?? 0;
}

/** The three buckets the rest of the program acts on; every other bucket is only shown. */
export type SpecialBucket = 'bonus' | 'refund' | 'reserve';

/** The configured label that finds a special bucket. */
export function specialBucketLabel(kind: SpecialBucket): string {
  switch (kind) {
    case 'bonus':
      return rules.awardsBonusBucketLabel;
    case 'refund':
      return rules.awardsRefundBucketLabel;
    case 'reserve':
      return rules.awardsReserveBucketLabel;
  }
}

export function specialBucket<T extends { label: string }>(
  buckets: readonly T[],
  kind: SpecialBucket,
): T | null {
  return findBucketByLabel(buckets, specialBucketLabel(kind));
}

export function specialBucketPercent(
  buckets: readonly Pick<PrizeBucket, 'label' | 'percentage'>[],
  kind: SpecialBucket,
): number {
  return bucketPercentByLabel(buckets, specialBucketLabel(kind));
}

/** A category's pot: its sponsorship plus the entry fee of every athlete counted in it. */
export function categoryPot(sponsorAmount: number, feePerPerson: number, count: number): number {
  return sponsorAmount + feePerPerson * count;
}

export function sumOf(values: readonly number[]): number {
  let total = 0;
  for (const v of values) total += v;
  return total;
}

/** How much of the sponsor fund the categories took, and what is left (negative: too much). */
export function allocationSummary(
  fund: number,
  allocations: readonly number[],
): { allocated: number; unallocated: number } {
  const allocated = sumOf(allocations);
  return { allocated, unallocated: fund - allocated };
}

// ---- Typed amounts and percentages ----

/** Keeps the digits 0 to 9 only: no sign, no point, no grouping. */
export function digitsOnly(text: string): string {
  return text.replace(/[^0-9]/g, '');
}

/** Keeps the digits and the first point; every later point is dropped. */
export function decimalOnly(text: string): string {
  let seenPoint = false;
  let out = '';
  for (const ch of text) {
    if (ch >= '0' && ch <= '9') {
      out += ch;
    } else if (ch === '.' && !seenPoint) {
      seenPoint = true;
      out += ch;
    }
  }
  return out;
}

const PLAIN_DECIMAL = /^-?(\d+\.?\d*|\.\d+)$/;

/** The number an amount or percentage text stands for; empty or non-numeric text counts 0. */
export function numberOfText(text: string): number {
  const trimmed = text.trim();
  if (!PLAIN_DECIMAL.test(trimmed)) return 0;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : 0;
}

/**
 * Rounds half away from zero on the decimal digits as written, so 1.005
 * becomes 1.01 rather than the 1 that binary arithmetic would give.
 */
export function roundTo(value: number, decimals: number): number {
  if (!Number.isFinite(value)) return value;
  const text = String(Math.abs(value));
  const sign = value < 0 ? -1 : 1;
  if (text.includes('e')) {
    const factor = 10 ** decimals;
    return (sign * Math.round(Math.abs(value) * factor)) / factor;
  }
  const shifted = Math.round(Number(`${text}e${decimals}`));
  const result = sign * Number(`${shifted}e-${decimals}`);
  return result === 0 ? 0 : result;
}

/** Baht of a bucket: its share of the pot, to 2 decimals. */
export function bucketAmount(pot: number, percentage: number): number {
  return roundTo((pot * percentage) / 100, 2);
}

/** The percentage a typed bucket amount stands for, to 4 decimals; 0 without a pot. */
export function percentOfAmount(amount: number, pot: number): number {
  if (pot <= 0) return 0;
  return roundTo((amount / pot) * 100, 4);
}

/** Sum of bucket percentages as shown, to 2 decimals. */
export function percentTotal(percentages: readonly number[]): number {
  return roundTo(sumOf(percentages), 2);
}

/** Whether a percentage total misses 100 by a visible amount. */
export function percentTotalIsOff(total: number): boolean {
  return Math.abs(total - 100) >= 0.01;
}

const AMOUNT_FORMAT = new Intl.NumberFormat('en-US', { maximumFractionDigits: 2 });

/** Money as shown: digit grouping, at most two decimals. */
export function formatAmount(value: number): string {
  if (!Number.isFinite(value)) return '-';
  const text = AMOUNT_FORMAT.format(value);
  return text === '-0' ? '0' : text;
}

/**
 * Whether an amount of whole baht reaches the core exactly. Larger integers
 * lose digits on their way through JSON numbers, so they are refused before
 * anything is sent.
 */
export function fitsMoney(value: number): boolean {
  return Number.isSafeInteger(value);
}
