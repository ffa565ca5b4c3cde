/**
 * The paper score sheet in numbers: which sheets a group gets, how many lines
 * a sheet has and how tall they are, how big the tally squares are, and who
 * signs at the bottom. All lengths are millimetres on an A4 landscape page.
 */
import type { Course } from '../rules';
import { SHEET_TEXT } from './strings';

export interface ScoreSheetPlayer {
  /** The names on this line: one athlete, or the members of a pair. */
  names: string[];
  /** Small text under the names (provinces, the pair's name). */
  note: string;
}

export interface ScoreSheetGroup {
  label: string;
  startCourse: Course;
  players: ScoreSheetPlayer[];
  /**
   * The pairing link of the group's scoring station, printed as a QR code in
   * the heading's corner: the sheet handed to the group's scorer is its key.
   */
  stationLink?: string | null;
}

export interface ScoreSheetInput {
  title: string;
  matchType: string;
  date: string;
  groups: ScoreSheetGroup[];
  gates: number;
  minRows: number;
  namesPerRow: number;
}

export const PAGE = {
  /** A4 landscape less a 6 mm margin on every side. */
  margin: 6,
  bottomMargin: 5.7,
  width: 285,
  height: 198,
  heading: 15,
  header: 9,
  signatures: 17,
  reserve: 4,
  numberColumn: 7,
  namesColumn: 32,
  totalColumn: 13,
  /** Every table rule. */
  border: 0.35,
  maxLine: 32.5,
  maxSquare: 6.5,
  squareFactor: 0.24,
  maxDigit: 4.2,
  /** The station QR code in the heading's corner, when the group has one. */
  qr: 14,
  digitFactor: 0.62,
} as const;

/** Height left for the lines: 198 − 15 − 9 − 17 − 4 = 153 mm. */
export const LINES_HEIGHT =
  PAGE.height - PAGE.heading - PAGE.header - PAGE.signatures - PAGE.reserve;

export interface Sheet {
  group: ScoreSheetGroup;
  course: Course;
  /** 1 or 2 of the group's two sheets. */
  number: 1 | 2;
  /** Only the second sheet adds the two-course total. */
  bothCourses: boolean;
}

export function otherCourse(course: Course): Course {
  return course === 'A' ? 'B' : 'A';
}

/** Two sheets per group, in group order: its start course first, then the other. */
export function sheetsOf(groups: readonly ScoreSheetGroup[]): Sheet[] {
  return groups.flatMap((group) => {
    const first = group.startCourse === 'B' ? 'B' : 'A';
    return [
      { group, course: first, number: 1, bothCourses: false },
      { group, course: otherCourse(first), number: 2, bothCourses: true },
    ];
  });
}

export function lineCount(group: ScoreSheetGroup, minRows: number): number {
  return Math.max(minRows, group.players.length, 1);
}

/** h = min(32.5, 153 / lines). */
export function lineHeight(lines: number): number {
  return Math.min(PAGE.maxLine, LINES_HEIGHT / Math.max(1, lines));
}

/** b = min(6.5, 0.24 × h). */
export function squareSize(lineHeightMm: number): number {
  return Math.min(PAGE.maxSquare, PAGE.squareFactor * lineHeightMm);
}

/** The tally numbers' text size: min(4.2, 0.62 × b). */
export function digitSize(square: number): number {
  return Math.min(PAGE.maxDigit, PAGE.digitFactor * square);
}

/**
 * The table's box. A collapsed table's outer rules lie half inside and half
 * outside its box, so the box is one rule narrower than the sheet and its
 * columns share one rule less again.
 */
export const TABLE_WIDTH = PAGE.width - PAGE.border;
const COLUMNS_WIDTH = TABLE_WIDTH - PAGE.border;

/** Width of one gate column: what the fixed columns leave of the table, shared equally. */
export function gateColumnWidth(gates: number, bothCourses: boolean): number {
  const fixed =
    PAGE.numberColumn + PAGE.namesColumn + PAGE.totalColumn + (bothCourses ? PAGE.totalColumn : 0);
  return (COLUMNS_WIDTH - fixed) / Math.max(1, gates);
}

/**
 * The names signing at the bottom: every player name in line order, an empty
 * line standing for `namesPerRow` numbered places, then the scorer and the
 * referee.
 */
export function signaturePlaces(
  group: ScoreSheetGroup,
  lines: number,
  namesPerRow: number,
): string[] {
  const places: string[] = [];
  for (let i = 0; i < lines; i++) {
    const player = group.players[i];
    if (player) {
      places.push(...player.names);
    } else {
      const label = namesPerRow > 1 ? SHEET_TEXT.pairPlace(i + 1) : SHEET_TEXT.playerPlace(i + 1);
      for (let n = 0; n < Math.max(1, namesPerRow); n++) places.push(label);
    }
  }
  return [...places, SHEET_TEXT.scorer, SHEET_TEXT.referee];
}

/** The gap between signature places: tighter when more than six players sign. */
export function signatureGap(places: readonly string[]): number {
  const players = places.length - 2;
  return players > 6 ? 2 : 4;
}

/** The squares of one gate's tally, four to a row: 1 to 10, then the total box two wide. */
export const TALLY_NUMBERS = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10] as const;

/** Squares that start a row of four have no left border. */
export function startsTallyRow(n: number): boolean {
  return (n - 1) % 4 === 0;
}
