/**
 * The money of one category on the awards screen: who is counted in which
 * award group, how the pot splits into each group's prize budget and refund,
 * cash rounding, and how the prize claims are paid from the prize budget and
 * the reserve. Everything here is pure.
 */
import {
  divisionByKey,
  entersMatchType,
  eventKeyOf,
  rules,
  scoringKindOf,
  specialBucket,
  specialBucketPercent,
  type Athlete,
  type PrizeBucket,
  type ScoringKind,
} from '../../rules';
import { TEXT } from './strings';

// ---- The category ----

/** What the awards need to know about a category (a match type). */
export interface CategoryTraits {
  category: string;
  /** Prizes are split by sex: one award group per sex. */
  genderSplit: boolean;
  kind: ScoringKind;
  /** The `event` its scorecards carry. */
  event: string;
  /** Has winner lists and Gate in One prizes. */
  grouped: boolean;
  /** Offers age divisions in the winners view. */
  hasDivisions: boolean;
}

export function categoryTraits(category: string): CategoryTraits {
  const genderSplit = rules.awardsGenderSplitMatchTypes.includes(category);
  const kind = scoringKindOf(category);
  return {
    category,
    genderSplit,
    kind,
    event: eventKeyOf(category),
    grouped: genderSplit || kind.kind !== 'individual',
    hasDivisions: genderSplit || kind.kind === 'team',
  };
}

// ---- Award groups ----

export interface AwardGroup {
  key: string;
  label: string;
  count: number;
}

export const ALL_GROUP = 'all';

/**
 * The award groups of a category: men and women when it is split by sex, one
 * group otherwise, each counting the athletes entered in the category now.
 */
export function awardGroupsFor(
  category: string,
  athletes: readonly Pick<Athlete, 'sex' | 'matchType'>[],
): AwardGroup[] {
  const entered = athletes.filter((a) => entersMatchType(a, category));
  if (!rules.awardsGenderSplitMatchTypes.includes(category)) {
    return [{ key: ALL_GROUP, label: TEXT.groupAll, count: entered.length }];
  }
  return [
    { key: 'male', label: TEXT.groupMale, count: entered.filter((a) => a.sex === 'male').length },
    {
      key: 'female',
      label: TEXT.groupFemale,
      count: entered.filter((a) => a.sex === 'female').length,
    },
  ];
}

// ---- Rank group keys and links ----

/** A rank group key: an award group, optionally inside an age division ("male@o55"). */
export interface RankGroupKey {
  group: string;
  division: string | null;
}

export function parseRankGroupKey(key: string): RankGroupKey {
  const at = key.indexOf('@');
  if (at < 0) return { group: key, division: null };
  return { group: key.slice(0, at), division: key.slice(at + 1) };
}

export function rankGroupKey(group: string, division: string | null | undefined): string {
  return division ? `${group}@${division}` : group;
}

/** A prize row's link: a rank group key and a place of 1 or more. */
export interface PrizeLink {
  key: string;
  place: number;
}

/** Reads "key:place"; anything else (no key, no place above 0) counts as no link. */
export function parseLink(link: string): PrizeLink | null {
  const colon = link.lastIndexOf(':');
  if (colon < 0) return null;
  const key = link.slice(0, colon);
  const placeText = link.slice(colon + 1).trim();
  if (key === '' || !/^\d+$/.test(placeText)) return null;
  const place = Number(placeText);
  if (!Number.isSafeInteger(place) || place < 1) return null;
  return { key, place };
}

export function formatLink(key: string, place: number): string {
  return `${key}:${place}`;
}

/**
 * The places a row can be linked to: the group keys, then, for categories
 * with divisions, every group inside every division, in division order.
 */
export function linkTargetsFor(traits: CategoryTraits, groups: readonly AwardGroup[]): string[] {
  const targets = groups.map((g) => g.key);
  if (traits.hasDivisions) {
    for (const division of rules.ageDivisions) {
      for (const g of groups) targets.push(rankGroupKey(g.key, division.key));
    }
  }
  return targets;
}

function divisionLabelOf(key: string): string {
  return divisionByKey(key)?.label ?? key;
}

/** "ชาย", "หญิง รุ่นอายุ 55 ปีขึ้นไป": the group's label, then the division's. */
export function groupLabelFor(key: string, groups: readonly Pick<AwardGroup, 'key' | 'label'>[]) {
  const { group, division } = parseRankGroupKey(key);
  const label = groups.find((g) => g.key === group)?.label ?? group;
  return division === null ? label : `${label} ${divisionLabelOf(division)}`;
}

/**
 * How a link target reads in the recipient selector. With one award group the
 * group's own label says nothing, but a division still must be told apart.
 */
export function targetOptionLabel(key: string, groups: readonly AwardGroup[]): string {
  if (groups.length > 1) return `${TEXT.placeWord} ${groupLabelFor(key, groups)}`;
  const { division } = parseRankGroupKey(key);
  return division === null ? TEXT.placeWord : `${TEXT.placeWord} ${divisionLabelOf(division)}`;
}

/** "อันดับ 3", or "อันดับ 3 ชาย" when the category has several groups. */
export function placeLabel(key: string, place: number, groups: readonly AwardGroup[]): string {
  const base = `${TEXT.placeWord} ${place}`;
  return groups.length > 1 ? `${base} ${groupLabelFor(key, groups)}` : base;
}

// ---- Budget ----

/** The largest floating point error a pot can carry, far below a satang. */
const ROUNDING_SLACK = 1e-9;

/**
 * Money in whole cash steps, rounded down; with no step it stays as it is. A
 * quotient a hair below a whole number (binary arithmetic on a pot shared per
 * head) still counts as that number.
 */
export function roundDownToCashStep(x: number): number {
  const step = rules.cashRoundingStep;
  if (!(step > 0)) return x;
  return Math.floor(x / step + ROUNDING_SLACK) * step;
}

export interface BucketAmount {
  label: string;
  percentage: number;
  amount: number;
}

export interface GroupBudget extends AwardGroup {
  /** The group's share of the pot: its fees plus its per-head share of the sponsorship. */
  pot: number;
  bonusPot: number;
  refundPot: number;
  refundPerPerson: number;
}

export interface CategoryBudget {
  totalCount: number;
  totalPot: number;
  bonusPercent: number;
  refundPercent: number;
  bucketAmounts: BucketAmount[];
  groups: GroupBudget[];
}

export function computeCategoryBudget(
  sponsorAmount: number,
  feePerPerson: number,
  buckets: readonly Pick<PrizeBucket, 'label' | 'percentage'>[],
  groups: readonly AwardGroup[],
): CategoryBudget {
  const totalCount = groups.reduce((sum, g) => sum + g.count, 0);
  const totalPot = totalCount * feePerPerson + sponsorAmount;
  const bonusPercent = specialBucketPercent(buckets, 'bonus');
  const refundPercent = specialBucketPercent(buckets, 'refund');
  return {
    totalCount,
    totalPot,
    bonusPercent,
    refundPercent,
    bucketAmounts: buckets.map((b) => ({
      label: b.label,
      percentage: b.percentage,
      amount: (totalPot * b.percentage) / 100,
    })),
    groups: groups.map((g) => {
      // count × S ÷ T rather than count × (S ÷ T): exact whenever the shares are whole.
      const pot =
        g.count * feePerPerson + (totalCount > 0 ? (g.count * sponsorAmount) / totalCount : 0);
      const refundPot = (pot * refundPercent) / 100;
      return {
        ...g,
        pot,
        bonusPot: (pot * bonusPercent) / 100,
        refundPot,
        refundPerPerson: g.count > 0 ? roundDownToCashStep(refundPot / g.count) : 0,
      };
    }),
  };
}

/** The prize budget P and the reserve R of a category, and the reserve bucket's share. */
export interface CategoryMoney {
  prizeBudget: number;
  reserve: number;
  /** The reserve bucket's percentage, or null when there is none. */
  reservePercent: number | null;
}

export function categoryMoney(
  budget: CategoryBudget,
  buckets: readonly Pick<PrizeBucket, 'label' | 'percentage'>[],
): CategoryMoney {
  const reserveBucket = specialBucket(buckets, 'reserve');
  return {
    prizeBudget: (budget.totalPot * budget.bonusPercent) / 100,
    reserve: reserveBucket ? (budget.totalPot * reserveBucket.percentage) / 100 : 0,
    reservePercent: reserveBucket ? reserveBucket.percentage : null,
  };
}

/** The prize budget shared equally by n prize lists; null unless n is above 0. */
export function perCategoryBudget(prizeBudget: number, competingText: string): number | null {
  const n = /^\d+$/.test(competingText) ? Number(competingText) : 0;
  return n > 0 ? prizeBudget / n : null;
}

// ---- Paying the claims ----

export type FundingSource = 'budget' | 'reserve';

export interface Claim {
  amount: number;
  source: FundingSource;
}

export interface Funding {
  budget: number;
  reserve: number;
}

export interface FundingSplit {
  /** What each claim takes from each pot, in claim order. */
  claims: Funding[];
  budgetSpent: number;
  /** The reserve's part of claims meant for the prize budget. */
  topUp: number;
  /** Claims paid from the reserve by choice. */
  reserveDirect: number;
  reserveSpent: number;
}

/**
 * Pays the claims in order: budget claims from the prize budget while it
 * lasts and the rest from the reserve, reserve claims from the reserve.
 */
export function splitFunding(claims: readonly Claim[], prizeBudget: number): FundingSplit {
  let left = Math.max(prizeBudget, 0);
  let budgetSpent = 0;
  let topUp = 0;
  let reserveDirect = 0;
  const funded = claims.map((claim): Funding => {
    if (claim.source === 'reserve') {
      reserveDirect += claim.amount;
      return { budget: 0, reserve: claim.amount };
    }
    const fromBudget = Math.min(claim.amount, left);
    left -= fromBudget;
    budgetSpent += fromBudget;
    topUp += claim.amount - fromBudget;
    return { budget: fromBudget, reserve: claim.amount - fromBudget };
  });
  return { claims: funded, budgetSpent, topUp, reserveDirect, reserveSpent: topUp + reserveDirect };
}

/** The funding of a run of claims added up (for example the Gate in One cash). */
export function fundingTotal(funding: readonly Funding[]): Funding {
  return funding.reduce(
    (sum, f) => ({ budget: sum.budget + f.budget, reserve: sum.reserve + f.reserve }),
    {
      budget: 0,
      reserve: 0,
    },
  );
}
