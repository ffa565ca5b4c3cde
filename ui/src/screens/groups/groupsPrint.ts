/**
 * What the play-group screen prints: the sign-in sheet, the score cards
 * handed to the score sheet, and the table that the export menu reads. Built
 * from the same view the screen shows, so paper and screen always agree.
 */
import { rules, teamNameOf, thaiLongDate, type Athlete, type Tournament } from '../../rules';
import type { ScoreSheetInput, ScoreSheetPlayer } from '../../score-sheet/scoreSheetLayout';
import {
  sexLabel,
  sizeRange,
  tabLabel,
  type GroupsView,
  type Pair,
  type ShownGroup,
  type Side,
  type Working,
} from './groupsModel';
import { PRINT_TEXT, TEXT } from './strings';

export type PrintMode = 'signin' | 'cards';

type TournamentFacts = Pick<Tournament, 'name' | 'venue' | 'eventDate'> | null;

/** The match type the documents name: the pair type in pair mode, else the individual type. */
export function typeWord(w: Working): string {
  return w.pairMode ? w.activeType : w.tabs.individualType;
}

/** The window title while a document prints; it is the proposed name of a saved PDF. */
export function printTitle(mode: PrintMode, w: Working, tournament: TournamentFacts): string {
  const document =
    mode === 'signin'
      ? `${PRINT_TEXT.signInDocument} ${tabLabel(w.activeType, w.tabs)}`
      : `${PRINT_TEXT.cardsDocument} ${w.activeType}`;
  const name = tournament?.name ?? '';
  return name !== '' ? name + PRINT_TEXT.titleSeparator + document : document;
}

function distinctProvinces(athletes: readonly Athlete[]): string[] {
  const out: string[] = [];
  for (const a of athletes) {
    const p = (a.province ?? '').trim();
    if (p !== '' && !out.includes(p)) out.push(p);
  }
  return out;
}

function playersOf(group: ShownGroup, w: Working): ScoreSheetPlayer[] {
  if (!w.pairMode) {
    return group.members.map((a) => ({
      names: [a.name],
      note: distinctProvinces([a]).join(PRINT_TEXT.subtitleSeparator),
    }));
  }
  return group.pairs.map((pair) => {
    const parts = distinctProvinces(pair.members);
    const first = pair.members[0];
    const pairName = first ? teamNameOf(w.teams, first.id, w.activeType) : null;
    if (pairName) parts.push(pairName);
    return {
      names: pair.members.map((m) => m.name),
      note: parts.join(PRINT_TEXT.subtitleSeparator),
    };
  });
}

/** Groups with members, sides in order and groups in side order. */
function printedGroups(view: GroupsView): ShownGroup[] {
  return view.sides.flatMap((s) => s.groups.filter((g) => g.members.length > 0));
}

/** A group's station link by match type and group number (null: none or stations off). */
export type StationLinkOf = (matchType: string, groupNumber: number) => string | null;

export function scoreSheetInput(
  view: GroupsView,
  tournament: TournamentFacts,
  stationLinkOf: StationLinkOf = () => null,
): ScoreSheetInput {
  const { w } = view;
  const venue = tournament?.venue?.trim() ?? '';
  const title = [tournament?.name ?? '', venue !== '' ? PRINT_TEXT.venuePrefix + venue : '']
    .filter((part) => part !== '')
    .join(' ');
  return {
    title,
    matchType: typeWord(w),
    date: tournament?.eventDate ? thaiLongDate(tournament.eventDate) : '',
    groups: printedGroups(view).map((g) => {
      // Stored groups are numbered in list order within their type.
      const stationLink = stationLinkOf(w.activeType, g.index + 1);
      return {
        label: g.shownName,
        startCourse: g.group.startCourse,
        players: playersOf(g, w),
        ...(stationLink !== null && { stationLink }),
      };
    }),
    gates: rules.gates,
    minRows: sizeRange(w.pairMode).max,
    namesPerRow: w.pairMode ? 2 : 1,
  };
}

// ---- Sign-in sheet ---------------------------------------------------------------

export interface SignInRow {
  /** Set on the first row of a group's block. */
  group: { name: string; division: string | null } | null;
  /** Position of the athlete, or of the pair on its first member's row; null when empty. */
  number: number | null;
  name: string;
  sex: string;
  province: string;
  /** Pair mode: this row starts a pair (a light rule above it). */
  startsPair: boolean;
}

export interface SignInBlock {
  side: Side;
  title: string;
  subtitle: string;
  /** Only the block of the side without sex shows the sex column. */
  showSex: boolean;
  /** One entry per group with members; a block is never split across pages. */
  groups: SignInRow[][];
}

function rowsOf(group: ShownGroup, w: Working): SignInRow[] {
  const head = { name: group.shownName, division: group.division?.label ?? null };
  const row = (a: Athlete, number: number | null, startsPair: boolean, first: boolean) => ({
    group: first ? head : null,
    number,
    name: a.name,
    sex: sexLabel(a.sex),
    province: a.province ?? '',
    startsPair,
  });
  if (!w.pairMode) return group.members.map((a, i) => row(a, i + 1, false, i === 0));
  const rows: SignInRow[] = [];
  group.pairs.forEach((pair: Pair, p) =>
    pair.members.forEach((a, i) =>
      rows.push(row(a, i === 0 ? p + 1 : null, i === 0, rows.length === 0)),
    ),
  );
  return rows;
}

export function signInBlocks(view: GroupsView, tournament: TournamentFacts): SignInBlock[] {
  const { w } = view;
  return view.sides
    .filter((s) => s.side === null || s.groups.some((g) => g.members.length > 0))
    .map((s) => {
      const withMembers = s.groups.filter((g) => g.members.length > 0);
      const parts: string[] = [];
      if (tournament?.eventDate)
        parts.push(PRINT_TEXT.datePrefix + thaiLongDate(tournament.eventDate));
      // Counted as printed: a group without members is not on the sheet.
      const printedAthletes = withMembers.reduce((n, g) => n + g.members.length, 0);
      parts.push(TEXT.exportSubtitle(withMembers.length, printedAthletes));
      return {
        side: s.side,
        title: PRINT_TEXT.signInTitle(typeWord(w), s.side === null ? null : sexLabel(s.side)),
        subtitle: parts.join(PRINT_TEXT.subtitleSeparator),
        showSex: s.side === null,
        groups: withMembers.map((g) => rowsOf(g, w)),
      };
    });
}

// ---- The screen's own print and export table ---------------------------------------

export interface ExportRow {
  /** First row of a group: the group cells are shown on paper; later rows carry them for the export only. */
  first: boolean;
  group: string;
  startCourse: string;
  division: string;
  order: number;
  name: string;
  sex: string;
  province: string;
  /** Pair mode only. */
  pair: string | null;
}

export interface ExportTable {
  side: Side;
  /** The print header's title and subtitle above the table. */
  heading: string;
  subtitle: string;
  /** The sheet name of the export. */
  exportTitle: string;
  rows: ExportRow[];
}

export function exportTables(view: GroupsView): ExportTable[] {
  const { w } = view;
  const tab = tabLabel(w.activeType, w.tabs);
  return view.sides
    .filter((s) => s.side === null || s.placed > 0)
    .map((s) => {
      const rows: ExportRow[] = [];
      for (const g of s.groups) {
        g.members.forEach((a, i) =>
          rows.push({
            first: i === 0,
            group: g.shownName,
            startCourse: g.group.startCourse,
            division: g.division?.label ?? TEXT.allAges,
            order: i + 1,
            name: a.name,
            sex: sexLabel(a.sex),
            province: a.province ?? '',
            pair: w.pairMode ? (teamNameOf(w.teams, a.id, w.activeType) ?? TEXT.noPair) : null,
          }),
        );
      }
      const split = s.side !== null;
      return {
        side: s.side,
        heading: split ? TEXT.printSideTitle(tab, sexLabel(s.side)) : tab,
        subtitle: split
          ? TEXT.exportSubtitle(s.groups.length, s.placed)
          : TEXT.exportSubtitle(view.groups.length, view.placedIds.size),
        exportTitle: split
          ? TEXT.exportSexTitle(sexLabel(s.side))
          : TEXT.exportTypeTitle(w.activeType),
        rows,
      };
    });
}
