/**
 * The budget screen's own rules: the sponsor editor rows, the edit record of
 * each category, what counts as changed, the sums of the allocation table,
 * what a save sends, and the extra export sheet of each category.
 */
import type { PageSheet } from '../../export';
import {
  bucketAmount,
  categoryPot,
  entersMatchType,
  fitsMoney,
  formatAmount,
  numberOfText,
  percentTotal,
  rules,
  scoringKindOf,
  sumOf,
  type Athlete,
  type PrizeBucketInput,
  type PrizeConfig,
  type Sponsor,
  type SponsorInput,
  type Team,
} from '../../rules';
import { TEXT } from './strings';

// ---- Sponsor editor ----

/** One row of the sponsor editor, as typed. */
export interface SponsorRow {
  name: string;
  amount: string;
}

export function sponsorRowsOf(sponsors: readonly Sponsor[]): SponsorRow[] {
  return sponsors.map((s) => ({ name: s.name, amount: String(s.amount) }));
}

/** A row counts once it has a name or an amount; blank rows are never sent. */
export function isFilledRow(row: SponsorRow): boolean {
  return row.name.trim() !== '' || row.amount !== '';
}

export function filledRows(rows: readonly SponsorRow[]): SponsorRow[] {
  return rows.filter(isFilledRow);
}

/** Whether the filled rows differ from the saved list, compared as typed texts in order. */
export function sponsorListChanged(
  rows: readonly SponsorRow[],
  saved: readonly Sponsor[],
): boolean {
  return !sameRows(filledRows(rows), sponsorRowsOf(saved));
}

export function sameRows(a: readonly SponsorRow[], b: readonly SponsorRow[]): boolean {
  return (
    a.length === b.length && a.every((r, i) => r.name === b[i]!.name && r.amount === b[i]!.amount)
  );
}

/** What `save_sponsors` receives: the filled rows, amounts as numbers (empty counts 0). */
export function sponsorInputsOf(rows: readonly SponsorRow[]): SponsorInput[] {
  return filledRows(rows).map((r) => ({ name: r.name, amount: numberOfText(r.amount) }));
}

/** The sponsorship fund: every row's amount, non-numeric or empty counting 0. */
export function fundOf(rows: readonly SponsorRow[]): number {
  return sumOf(rows.map((r) => numberOfText(r.amount)));
}

/** The question asked before a row is deleted, or null when an empty row goes without asking. */
export function deleteSponsorQuestion(row: SponsorRow): string | null {
  if (!isFilledRow(row)) return null;
  const name = row.name.trim() === '' ? TEXT.blankSponsorName : row.name.trim();
  const amount = row.amount === '' ? null : formatAmount(numberOfText(row.amount));
  return TEXT.confirmDeleteSponsor(name, amount);
}

// ---- Category edit records ----

/** The typed values of one category: the inputs hold text until they are saved. */
export interface CategoryEdit {
  sponsorAmount: string;
  feePerPerson: string;
  /** One per bucket of the saved configuration, in the same order. */
  bucketPercents: string[];
}

export function editOf(config: PrizeConfig): CategoryEdit {
  return {
    sponsorAmount: String(config.sponsorAmount),
    feePerPerson: String(config.feePerPerson),
    bucketPercents: config.buckets.map((b) => String(b.percentage)),
  };
}

export function sameEdit(a: CategoryEdit, b: CategoryEdit): boolean {
  return (
    a.sponsorAmount === b.sponsorAmount &&
    a.feePerPerson === b.feePerPerson &&
    a.bucketPercents.length === b.bucketPercents.length &&
    a.bucketPercents.every((p, i) => p === b.bucketPercents[i])
  );
}

export function categoryChanged(edit: CategoryEdit, config: PrizeConfig): boolean {
  return !sameEdit(edit, editOf(config));
}

/** A remembered edit record still fits its configuration only with one percentage per bucket. */
export function editFor(remembered: CategoryEdit | undefined, config: PrizeConfig): CategoryEdit {
  if (remembered && remembered.bucketPercents.length === config.buckets.length) return remembered;
  return editOf(config);
}

export function sponsorOf(edit: CategoryEdit): number {
  return numberOfText(edit.sponsorAmount);
}

export function feeOf(edit: CategoryEdit): number {
  return numberOfText(edit.feePerPerson);
}

export function potOf(edit: CategoryEdit, count: number): number {
  return categoryPot(sponsorOf(edit), feeOf(edit), count);
}

export function percentsOf(edit: CategoryEdit): number[] {
  return edit.bucketPercents.map(numberOfText);
}

/** The sum note's figure: the bucket percentages added up, to 2 decimals. */
export function percentSumOf(edit: CategoryEdit): number {
  return percentTotal(percentsOf(edit));
}

/** "+ ใส่ที่เหลือ": the category takes what the others left of the fund. */
export function withRemainder(edit: CategoryEdit, unallocated: number): CategoryEdit {
  return { ...edit, sponsorAmount: String(sponsorOf(edit) + unallocated) };
}

export function withBucketPercent(edit: CategoryEdit, index: number, text: string): CategoryEdit {
  const bucketPercents = [...edit.bucketPercents];
  bucketPercents[index] = text;
  return { ...edit, bucketPercents };
}

// ---- Counts from registration ----

/** count(C): the athletes whose match type list holds the category. */
export function countOf(athletes: readonly Pick<Athlete, 'matchType'>[], category: string): number {
  return athletes.filter((a) => entersMatchType(a, category)).length;
}

/**
 * The rest of the count note: the split by sex for gender-split categories,
 * the teams or pairs already formed for team and pair categories.
 */
export function countNoteDetail(
  category: string,
  athletes: readonly Pick<Athlete, 'matchType' | 'sex'>[],
  teams: readonly Pick<Team, 'matchType'>[],
): string {
  let detail = '';
  if (rules.awardsGenderSplitMatchTypes.includes(category)) {
    const counted = athletes.filter((a) => entersMatchType(a, category));
    const male = counted.filter((a) => a.sex === 'male').length;
    detail += TEXT.genderSplitNote(male, counted.length - male);
  }
  const kind = scoringKindOf(category).kind;
  if (kind !== 'individual') {
    const formed = teams.filter((t) => t.matchType === category).length;
    detail += kind === 'team' ? TEXT.teamsFormed(formed) : TEXT.pairsFormed(formed);
  }
  return detail;
}

// ---- Saving ----

/** What `save_prize_config` receives for a category (the count is the one at this moment). */
export function prizeConfigArgs(
  tournamentId: string,
  category: string,
  config: PrizeConfig,
  edit: CategoryEdit,
  athleteCount: number,
): {
  tournamentId: string;
  category: string;
  sponsorAmount: number;
  feePerPerson: number;
  athleteCount: number;
  buckets: PrizeBucketInput[];
} {
  return {
    tournamentId,
    category,
    sponsorAmount: sponsorOf(edit),
    feePerPerson: feeOf(edit),
    athleteCount,
    buckets: config.buckets.map((b, i) => ({
      label: b.label,
      percentage: numberOfText(edit.bucketPercents[i] ?? ''),
      editable: b.editable,
      removable: b.removable,
    })),
  };
}

/** The message beside an amount field typed beyond what the core keeps; null when it fits. */
export function moneyFieldError(text: string): string | null {
  return text.trim() !== '' && !fitsMoney(numberOfText(text)) ? TEXT.tooLargeField : null;
}

/** An amount as shown, or a plain word when it could only be shown rounded. */
export function moneyShown(value: number): string {
  return fitsMoney(value) ? formatAmount(value) : TEXT.tooLargeShown;
}

/**
 * The first amount that would not reach the core intact, as the message to
 * show; null when everything fits. Checked before anything is sent, so a
 * refused save writes nothing at all.
 */
export function oversizedAmount(
  sponsorRows: readonly SponsorRow[] | null,
  changed: readonly { category: string; edit: CategoryEdit; count: number }[],
): string | null {
  for (const row of sponsorRows ?? []) {
    if (isFilledRow(row) && !fitsMoney(numberOfText(row.amount))) {
      return TEXT.tooLargeSponsor(row.name.trim());
    }
  }
  if (sponsorRows !== null && !fitsMoney(fundOf(sponsorRows))) return TEXT.tooLargeSponsorTotal;
  for (const { category, edit, count } of changed) {
    if (!fitsMoney(sponsorOf(edit))) return TEXT.tooLargeAllocation(category);
    const fee = feeOf(edit);
    if (!fitsMoney(fee)) return TEXT.tooLargeFee(category);
    if (!fitsMoney(fee * count)) {
      return TEXT.tooLargeFeeTotal(category, formatAmount(fee), count);
    }
  }
  return null;
}

/** "ผู้สนับสนุน" first when the sponsor list changed, then the changed categories in order. */
export function unsavedItems(
  sponsorsChanged: boolean,
  changedCategories: readonly string[],
): string[] {
  return sponsorsChanged ? [TEXT.sponsorsHeading, ...changedCategories] : [...changedCategories];
}

// ---- Export ----

/** The extra sheet of one category: where its money comes from and how it is divided. */
export function categorySheet(
  category: string,
  config: PrizeConfig,
  edit: CategoryEdit,
  count: number,
): PageSheet {
  const sponsor = sponsorOf(edit);
  const fee = feeOf(edit);
  const pot = potOf(edit, count);
  return {
    name: category,
    headers: [...TEXT.sheetHeaders],
    rows: [
      [TEXT.sheetSponsor, null, sponsor],
      [TEXT.sheetFee, null, fee],
      [TEXT.sheetCount, null, count],
      [TEXT.sheetFees(formatAmount(fee), count), null, fee * count],
      [TEXT.sheetPot(category), null, pot],
      ...config.buckets.map((b, i) => {
        const percentage = numberOfText(edit.bucketPercents[i] ?? '');
        return [b.label, percentage, bucketAmount(pot, percentage)];
      }),
    ],
  };
}

/** The remembered category when it is one of the categories, else the first. */
export function currentCategoryOf(
  remembered: unknown,
  categories: readonly string[],
): string | null {
  if (typeof remembered === 'string' && categories.includes(remembered)) return remembered;
  return categories[0] ?? null;
}
