/**
 * Everything the awards screen shows for one category, worked out in one
 * place from the loaded records and the unsaved edits: the budget, the prize
 * rows and sheets in force, the Gate in One hits, how every claim is paid,
 * the winner lists, and the texts and tables built from them.
 */
import type { PageSheet } from '../../export';
import {
  divisionByKey,
  formatAmount,
  gateInOneNote,
  roundTo,
  waitingCoursesNote,
  type Athlete,
  type MatchResult,
  type Prize,
  type PrizeConfig,
  type PrizeInput,
  type Team,
  type Tournament,
} from '../../rules';
import {
  decodeGateInOne,
  describeGates,
  encodeGateInOne,
  gateInOneClaims,
  gateInOneCounts,
  gateInOneHits,
  gateInOnePayouts,
  sameGateInOne,
  storedGateInOneRows,
  type GateInOneCounts,
  type GateInOneHit,
  type GateInOnePayout,
  type GateInOnePrize,
} from './gateInOne';
import {
  awardGroupsFor,
  categoryMoney,
  categoryTraits,
  computeCategoryBudget,
  fundingTotal,
  groupLabelFor,
  linkTargetsFor,
  parseLink,
  parseRankGroupKey,
  perCategoryBudget,
  splitFunding,
  type CategoryBudget,
  type CategoryMoney,
  type CategoryTraits,
  type Claim,
  type Funding,
  type FundingSplit,
  type GroupBudget,
} from './money';
import {
  activeSheetOf,
  amountOf,
  categoryPrizeInputs,
  currentSheetList,
  prizeInputOfStored,
  prizesOfCategory,
  rowsOfSheet,
  sameList,
  sameRows,
  sheetDisplayName,
  storedPrizeRows,
  storedSheetList,
  type PrizeRow,
} from './prizeList';
import { TEXT } from './strings';
import { winnersLookup, type WinnerEntry } from './winners';

// ---- Unsaved edits ----

/** The unsaved edits of one tournament, by category. */
export interface AwardsEdits {
  rows: Record<string, PrizeRow[]>;
  gio: Record<string, GateInOnePrize[]>;
  sheets: Record<string, string[]>;
  active: Record<string, string>;
}

export function noEdits(): AwardsEdits {
  return { rows: {}, gio: {}, sheets: {}, active: {} };
}

/** Whether a category's prize rows or sheet list differ from what is stored. */
export function prizeRowsChanged(edits: AwardsEdits, prizes: readonly Prize[], category: string) {
  const stored = prizesOfCategory(prizes, category);
  const rows = edits.rows[category];
  const sheets = edits.sheets[category];
  return (
    (rows !== undefined && !sameRows(rows, storedPrizeRows(stored))) ||
    (sheets !== undefined && !sameList(sheets, storedSheetList(stored)))
  );
}

export function gateInOneChanged(edits: AwardsEdits, prizes: readonly Prize[], category: string) {
  const list = edits.gio[category];
  return (
    list !== undefined && !sameGateInOne(list, decodeGateInOne(prizesOfCategory(prizes, category)))
  );
}

/** The categories with unsaved changes, in category order. */
export function changedCategories(
  edits: AwardsEdits,
  prizes: readonly Prize[],
  categories: readonly string[],
): string[] {
  const keys = new Set([
    ...Object.keys(edits.rows),
    ...Object.keys(edits.gio),
    ...Object.keys(edits.sheets),
  ]);
  const extra = [...keys].filter((k) => !categories.includes(k));
  return [...categories, ...extra].filter(
    (c) =>
      keys.has(c) && (prizeRowsChanged(edits, prizes, c) || gateInOneChanged(edits, prizes, c)),
  );
}

/** The prize rows, sheets and active sheet of a category: edited, else stored. */
export function prizeListOf(edits: AwardsEdits, prizes: readonly Prize[], category: string) {
  const stored = prizesOfCategory(prizes, category);
  const rows = edits.rows[category] ?? storedPrizeRows(stored);
  const sheets = currentSheetList(edits.sheets[category] ?? storedSheetList(stored), rows);
  return { rows, sheets, active: activeSheetOf(edits.active[category], sheets) };
}

/**
 * The `prizes` argument of one category's save. A Gate in One list that was
 * not changed goes back exactly as stored, its "none" marker included, so
 * saving ordinary prizes never brings the default prize back.
 */
export function saveInputsFor(
  prizes: readonly Prize[],
  edits: AwardsEdits,
  category: string,
): PrizeInput[] {
  const { rows, sheets } = prizeListOf(edits, prizes, category);
  const gio = gateInOneChanged(edits, prizes, category)
    ? encodeGateInOne(gateInOneListOf(edits, prizes, category))
    : storedGateInOneRows(prizesOfCategory(prizes, category)).map(prizeInputOfStored);
  return categoryPrizeInputs(sheets, rows, gio);
}

export function gateInOneListOf(edits: AwardsEdits, prizes: readonly Prize[], category: string) {
  return edits.gio[category] ?? decodeGateInOne(prizesOfCategory(prizes, category));
}

// ---- One category worked out ----

export interface AwardsData {
  athletes: readonly Athlete[];
  teams: readonly Team[];
  cards: readonly MatchResult[];
  configs: readonly PrizeConfig[];
  prizes: readonly Prize[];
  handicaps: ReadonlyMap<string, number>;
}

export interface CategoryAwards {
  category: string;
  traits: CategoryTraits;
  /** The saved configuration, or null: then no money comes in and there are no buckets. */
  config: PrizeConfig | null;
  sponsor: number;
  fee: number;
  budget: CategoryBudget;
  groups: GroupBudget[];
  money: CategoryMoney;
  perCategory: number | null;
  rows: PrizeRow[];
  sheets: string[];
  active: string;
  gio: GateInOnePrize[];
  hits: GateInOneHit[];
  payouts: GateInOnePayout[];
  gioCounts: GateInOneCounts;
  funding: FundingSplit;
  /** How each prize row is paid, in row order. */
  rowFunding: Funding[];
  /** How the day's Gate in One cash is paid. */
  gioFunding: Funding;
  targets: string[];
  lookup: (key: string) => WinnerEntry[] | null;
  /** Every award group has a ranked list (false for individual play not split by sex). */
  listed: boolean;
}

export interface CategoryInput {
  category: string;
  tournament: Pick<Tournament, 'format' | 'startCourseMale' | 'startCourseFemale'>;
  data: AwardsData;
  edits: AwardsEdits;
  date: string;
  competingText: string;
}

export function categoryAwards({
  category,
  tournament,
  data,
  edits,
  date,
  competingText,
}: CategoryInput): CategoryAwards {
  const traits = categoryTraits(category);
  const config = data.configs.find((c) => c.category === category) ?? null;
  const sponsor = config?.sponsorAmount ?? 0;
  const fee = config?.feePerPerson ?? 0;
  const buckets = config?.buckets ?? [];
  const budget = computeCategoryBudget(
    sponsor,
    fee,
    buckets,
    awardGroupsFor(category, data.athletes),
  );
  const money = categoryMoney(budget, buckets);
  const { rows, sheets, active } = prizeListOf(edits, data.prizes, category);
  const gio = traits.grouped ? gateInOneListOf(edits, data.prizes, category) : [];
  const hits = gateInOneHits(traits, date, data.cards, data.athletes, data.teams);
  const payouts = gateInOnePayouts(hits, gio);
  const prizeClaims: Claim[] = rows.map((r) => ({ amount: amountOf(r), source: r.source }));
  const gioClaims = gateInOneClaims(hits, gio);
  const funding = splitFunding([...prizeClaims, ...gioClaims], money.prizeBudget);
  const lookup = winnersLookup({
    traits,
    tournament,
    athletes: data.athletes,
    teams: data.teams,
    cards: data.cards,
    date,
    handicaps: data.handicaps,
  });
  return {
    category,
    traits,
    config,
    sponsor,
    fee,
    budget,
    groups: budget.groups,
    money,
    perCategory: perCategoryBudget(money.prizeBudget, competingText),
    rows,
    sheets,
    active,
    gio,
    hits,
    payouts,
    gioCounts: gateInOneCounts(payouts),
    funding,
    rowFunding: funding.claims.slice(0, rows.length),
    gioFunding: fundingTotal(funding.claims.slice(rows.length)),
    targets: linkTargetsFor(traits, budget.groups),
    lookup,
    listed: budget.groups.every((g) => lookup(g.key) !== null),
  };
}

// ---- Texts ----

export const money = (x: number) => formatAmount(x);

export function severalSheets(a: Pick<CategoryAwards, 'sheets'>): boolean {
  return a.sheets.length > 1;
}

/** The active sheet's display name where it must be named (several sheets), else null. */
export function namedActiveSheet(a: Pick<CategoryAwards, 'sheets' | 'active'>): string | null {
  return severalSheets(a) ? sheetDisplayName(a.active) : null;
}

/** "เงินคืนต่อคน 60 บาท", or per group when they differ: "เงินคืนต่อคน ชาย 60 · หญิง 40 บาท". */
export function refundLine(groups: readonly GroupBudget[]): string {
  const amounts = groups.map((g) => g.refundPerPerson);
  const same = amounts.every((x) => x === amounts[0]);
  const body = same
    ? money(amounts[0] ?? 0)
    : groups.map((g) => `${g.label} ${money(g.refundPerPerson)}`).join(TEXT.refundSeparator);
  return `${TEXT.refundPerPerson} ${body}${TEXT.baht}`;
}

function sourceName(source: string): string {
  return source === 'budget' ? TEXT.sourceBudget : TEXT.sourceReserve;
}

/** One prize of the winners view's Gate in One summary. */
export function gateInOneDescription(p: GateInOnePrize): string {
  if (p.kind === 'cash') return TEXT.gioSummaryCash(money(amountOf(p)), sourceName(p.source));
  return p.detail.trim() === '' ? TEXT.gioNoDetail : p.detail.trim();
}

export function gateInOneSummary(prizes: readonly GateInOnePrize[]): string {
  if (prizes.length === 0) return TEXT.noGateInOnePrize;
  return prizes
    .map((p) => `${describeGates(p.gates)}: ${gateInOneDescription(p)}`)
    .join(TEXT.gioSummarySeparator);
}

/** The day's Gate in One cash and where it came from; null when there is none. */
export function gateInOneTotalLine(cash: number, funding: Funding): string | null {
  if (!(cash > 0)) return null;
  const from =
    funding.budget > 0 && funding.reserve > 0
      ? TEXT.gioBothSources(money(funding.budget), money(funding.reserve))
      : funding.reserve > 0
        ? TEXT.gioFromReserve
        : TEXT.gioFromBudget;
  return TEXT.gioDayTotal(money(cash)) + from;
}

/** What a hit's row says it won, in the winners view's Gate in One table. */
export function payoutPrizeText(p: GateInOnePayout): string {
  if (p.items.length > 0) return p.items.join(', ');
  return p.cash > 0 ? TEXT.gioCashWord : TEXT.gioNothingHere;
}

/** The same on the printed announcement: the cash and the items together. */
export function printedPayoutText(p: GateInOnePayout): string {
  const parts = [...(p.cash > 0 ? [TEXT.gioSectionCash(money(p.cash))] : []), ...p.items];
  return parts.length === 0 ? TEXT.gioNothingHere : parts.join(TEXT.gioSectionJoin);
}

/**
 * The group label shown after a hitter's name: only where the category has a
 * group of that sex, since a lone group's label ("รวม") says nothing about them.
 */
export function hitterGroupLabel(sex: string, groups: readonly GroupBudget[]): string | null {
  return groups.find((g) => g.key === sex)?.label ?? null;
}

/** The name cell's notes of a listed entrant: the waiting courses, the Gate in One badge. */
export function entryNotes(entry: WinnerEntry) {
  const card = entry.gates === null ? null : { gates: entry.gates };
  return {
    waiting: card ? waitingCoursesNote(card) : null,
    gateInOne: card ? gateInOneNote(card) : null,
  };
}

/**
 * A name cell's exported text: the name and each note that is present, kept
 * apart by " · " (on screen they stand on lines of their own).
 */
export function exportedName(name: string, notes: readonly (string | null)[]): string {
  return [name, ...notes.filter((n): n is string => n !== null && n !== '')].join(' · ');
}

/** The place cell of a division row: "55 ปีขึ้นไป อันดับ 2", exported with the full label. */
export function divisionPlaceCell(division: string, place: number) {
  const label = divisionByKey(division)?.label ?? division;
  const short = label.startsWith(TEXT.divisionPrefix)
    ? label.slice(TEXT.divisionPrefix.length).trim()
    : label;
  return {
    text: place > 1 ? `${short} ${TEXT.divisionPlace(place)}` : short,
    exported: `${label} ${TEXT.divisionPlace(place)}`,
  };
}

/** The printed title of a section of the announcement. */
export function announcementTitle(choice: string, groupLabel: string): string {
  const head = choice === 'all' ? TEXT.printAll : (divisionByKey(choice)?.label ?? choice);
  return `${head}${TEXT.separator}${groupLabel}`;
}

// ---- Printed prize list of the setup view ----

export interface PrintedPrizeLine {
  order: number;
  name: string;
  recipient: string;
  province: string;
  amount: number;
}

export interface PrintedPrizeSection {
  title: string;
  lines: PrintedPrizeLine[];
}

function sectionTitle(a: CategoryAwards, key: string): string {
  if (a.groups.length > 1) return TEXT.printedPrizes + groupLabelFor(key, a.groups);
  const { division } = parseRankGroupKey(key);
  // One group and several divisions: the division tells the sections apart.
  const suffix = division === null ? '' : ` ${divisionByKey(division)?.label ?? division}`;
  return TEXT.printedPrizesOf(a.category) + suffix;
}

/** The active sheet's prizes by target, sorted by place, then the prizes for named people. */
export function printedPrizeSections(a: CategoryAwards): PrintedPrizeSection[] {
  const rows = rowsOfSheet(a.rows, a.active);
  const keys = [...a.targets];
  for (const r of rows) {
    const link = parseLink(r.link);
    if (link && !keys.includes(link.key)) keys.push(link.key);
  }
  const sections: PrintedPrizeSection[] = [];
  for (const key of keys) {
    const linked = rows
      .map((r) => ({ r, link: parseLink(r.link) }))
      .filter((x) => x.link?.key === key)
      .sort((x, y) => x.link!.place - y.link!.place);
    if (linked.length === 0) continue;
    sections.push({
      title: sectionTitle(a, key),
      lines: linked.map(({ r, link }) => {
        const entry = a.lookup(key)?.[link!.place - 1] ?? null;
        return {
          order: link!.place,
          name: r.name,
          recipient: entry?.entrant.name ?? '-',
          province: entry?.entrant.province.trim() || '-',
          amount: amountOf(r),
        };
      }),
    });
  }
  const unlinked = rows.map((r, i) => ({ r, i })).filter(({ r }) => parseLink(r.link) === null);
  if (unlinked.length > 0) {
    sections.push({
      title: TEXT.printedSpecial,
      lines: unlinked.map(({ r, i }) => ({
        order: i + 1,
        name: r.name,
        recipient: r.recipient.trim() || '-',
        province: '-',
        amount: amountOf(r),
      })),
    });
  }
  return sections;
}

/** Who a row of a category without groups goes to, on the printed announcement. */
export function plainRecipient(a: CategoryAwards, row: PrizeRow): string {
  const link = parseLink(row.link);
  if (link) return a.lookup(link.key)?.[link.place - 1]?.entrant.name ?? '-';
  return row.recipient.trim() || '-';
}

// ---- The money sheet of the winners view's export ----

export function moneySheet(a: CategoryAwards): PageSheet {
  const r2 = (x: number) => roundTo(x, 2);
  const { budget, money: m, funding } = a;
  const rows: PageSheet['rows'] = [
    [TEXT.moneySponsor, null, a.sponsor],
    [TEXT.moneyFees(money(a.fee), budget.totalCount), null, a.fee * budget.totalCount],
    [TEXT.moneyPot, null, budget.totalPot],
  ];
  if (a.traits.grouped) rows.push([TEXT.moneyGateInOne(a.gioCounts.hits), null, a.gioCounts.cash]);
  for (const b of budget.bucketAmounts) rows.push([b.label, b.percentage, r2(b.amount)]);
  rows.push(
    [TEXT.moneyBudgetSpent, null, r2(funding.budgetSpent)],
    [TEXT.moneyBudgetLeft, null, r2(m.prizeBudget - funding.budgetSpent)],
    [TEXT.moneyTopUp, null, r2(funding.topUp)],
    [TEXT.moneyReserveDirect, null, r2(funding.reserveDirect)],
    [TEXT.moneyReserveLeft, null, r2(m.reserve - funding.reserveSpent)],
  );
  for (const g of a.groups) rows.push([TEXT.moneyRefund(g.label), null, r2(g.refundPerPerson)]);
  return { name: TEXT.moneySheet(a.category), headers: [...TEXT.moneyHeaders], rows };
}
