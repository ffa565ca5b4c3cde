/**
 * What the ranking screen shows for a selection: which section, its title,
 * heading and explanation, the age-division choices with their counts, the
 * absent athletes, and the plan for the display windows. Pure functions; the
 * components only lay them out.
 */
import {
  divisionByKey,
  entersMatchType,
  fitsDivision,
  laterCourseFirst,
  rules,
  scoringKindOf,
  teamInDivision,
  type Athlete,
  type Course,
  type ScoringKind,
  type Sex,
  type TournamentFormat,
} from '../../rules';
import { compareThai, stillPlaying, type Thru } from '../../rules/ranking';
import { ALL_DIVISIONS, displayUrl, displayWindowLabel } from '../../display/displayParams';
import type { TypeDisplaySettings } from '../../display/rankingSettings';
import { DISPLAY_WINDOW, SETTING, TEXT } from './strings';

export type HatView = 'total' | 'daily';
export type SectionKind = 'team' | 'pair' | 'daily' | 'cumulative';

// ---- Remembered settings ----

export {
  displayOnByDefault,
  keyOf,
  pickDate,
  tournamentPrefix,
  typePrefix,
  type TypeDisplaySettings,
  displayMessage,
} from '../../display/rankingSettings';

export const SETTING_NAMES = SETTING;

export const isSex = (v: unknown): v is Sex => v === 'male' || v === 'female';
export const isHatView = (v: unknown): v is HatView => v === 'total' || v === 'daily';

// ---- The selection ----

export interface Selection {
  type: string;
  kind: ScoringKind;
  format: TournamentFormat;
  view: HatView;
  sex: Sex;
  /** A configured division key, or '' for every age. */
  divisionKey: string;
  date: string;
  /** The start course of the sex, or of the men for pairs and teams. */
  start: Course;
  tournamentName: string;
}

export function sectionOf(kind: ScoringKind, format: TournamentFormat, view: HatView): SectionKind {
  if (kind.kind === 'team') return 'team';
  if (kind.kind === 'pair') return 'pair';
  return format === 'open' || view === 'daily' ? 'daily' : 'cumulative';
}

export function sexWord(sex: string): string {
  return sex === 'female' ? TEXT.female : TEXT.male;
}

/** A space and the division's label, or nothing for every age. */
function divisionPart(key: string): string {
  const division = key === '' ? null : divisionByKey(key);
  return division ? ` ${division.label}` : '';
}

/** The title of the print header, the export menu and every table. */
export function titleOf(s: Selection): string {
  const D = divisionPart(s.divisionKey);
  const S = sexWord(s.sex);
  switch (sectionOf(s.kind, s.format, s.view)) {
    case 'team':
      return `อันดับ${s.type}${D}`;
    case 'pair':
      return `อันดับ${s.type}`;
    case 'daily':
      return s.format === 'open' ? `อันดับ OPEN ${S}${D}` : `อันดับรายวัน${S}${D}`;
    case 'cumulative':
      return `อันดับสะสม${S}${D}`;
  }
}

export function subtitleOf(s: Selection): string {
  const section = sectionOf(s.kind, s.format, s.view);
  const day = s.date === '' ? '' : `วันที่ ${s.date}`;
  if (section === 'team' || section === 'pair') return day;
  const parts = section === 'daily' && day !== '' ? [day] : [];
  parts.push(`เริ่มคอร์ส ${s.start}`);
  return parts.join(' · ');
}

/** The heading of the section shown. */
export function headingOf(s: Selection): string {
  const D = divisionPart(s.divisionKey);
  const S = sexWord(s.sex);
  const day = s.date === '' ? TEXT.noDay : s.date;
  switch (sectionOf(s.kind, s.format, s.view)) {
    case 'team':
      return `อันดับ${s.type}${D} — ${day}`;
    case 'pair':
      return `อันดับ${s.type} — ${day}`;
    case 'daily':
      return `${s.format === 'open' ? 'อันดับ OPEN ' : 'อันดับรายวัน'}${S}${D} — ${day}`;
    case 'cumulative':
      return `อันดับสะสม${S}${D} — ${s.tournamentName}`;
  }
}

function rulesOfTies(S: string, start: Course): string {
  const later = laterCourseFirst(start)[0];
  return `${S}เริ่มคอร์ส ${start} จึงดูคะแนนคอร์ส ${later} (คอร์สที่เล่นทีหลัง) น้อยกว่าได้อันดับดีกว่า ถ้ายังเท่ากันไล่ดูเกท 12, 11, 10 ... ทีละเกท`;
}

/** The explanation under the heading; `absent` is the number of absent athletes listed. */
export function explanationOf(s: Selection, absent = 0): string {
  const S = sexWord(s.sex);
  const later = laterCourseFirst(s.start)[0];
  switch (sectionOf(s.kind, s.format, s.view)) {
    case 'team': {
      const N = s.kind.kind === 'team' ? s.kind.countBest : 0;
      return (
        `คะแนนทีม = ผลรวม ${N} คนที่คะแนนน้อยที่สุดของทีม (จากใบคะแนนรายการ${s.type} ไม่ใช่คะแนนบุคคล) น้อยกว่าชนะ — ` +
        `เสมอกันตามกติกา IWbF: เทียบผู้เล่นที่ดีที่สุดของแต่ละทีม คะแนนรวม A + B น้อยกว่าชนะ → เท่ากันดูคอร์ส ${later} (แข่งหลังสุด) → ` +
        `ไล่เกท 12, 11, 10 ... ถ้าเท่ากันทุกขั้นเทียบคนถัดไป — ทีมที่คะแนนยังไม่ครบ ${N} คนไม่จัดอันดับ อยู่ท้ายตาราง · ` +
        `ชายหญิงอยู่ทีมเดียวกันได้ (ไม่แยกทีมชาย/หญิง) · รุ่นอายุ: ทีมอยู่ในรุ่นเมื่อสมาชิกทุกคนอายุเข้ารุ่น`
      );
    }
    case 'pair':
      return `ทั้งคู่ตีใบคะแนนเดียวกัน เรียงจากคะแนนรวมน้อยไปมาก — เสมอกันตามกติกาสมาคม (ใช้คอร์สเริ่มของชาย: เริ่มคอร์ส ${s.start})`;
    case 'daily': {
      const order =
        s.format === 'open'
          ? 'เรียงจากคะแนนรวม (คอร์ส A + คอร์ส B) น้อยไปมาก ไม่มีแฮนดิแคป'
          : 'เรียงจากคะแนนสุทธิ (คะแนนรวม − แต้มต่อ) น้อยไปมาก แต้มต่อมาจากค่าเฉลี่ยเกมซ้อม (หน้าแฮนดิแคป) ไม่มีคะแนนซ้อม = 0';
      const absentPart = absent > 0 ? ` · ไม่มาแข่งขัน ${absent} คน (อยู่ท้ายตาราง)` : '';
      return `${order} — เสมอกันตามกติกาสมาคม:${rulesOfTies(S, s.start)}${absentPart}`;
    }
    case 'cumulative':
      return `ค่าเฉลี่ยคิดเฉพาะวันที่ลงแข่งจริง เรียงจากค่าเฉลี่ยน้อยไปมาก — เสมอกันตามกติกาสมาคม:${rulesOfTies(S, s.start)} (คอร์สเริ่มที่ตั้งตรงนี้ใช้กับหน้ารางวัลด้วย)`;
  }
}

/** What an empty table says. */
export function emptyTextOf(s: Selection): string {
  const D = divisionPart(s.divisionKey);
  const S = sexWord(s.sex);
  switch (sectionOf(s.kind, s.format, s.view)) {
    case 'team':
      return `ยังไม่มี${s.type}${D}`;
    case 'pair':
      return `ยังไม่มีคะแนน${s.type}ในวันที่ ${s.date}`;
    case 'daily':
      return `ยังไม่มีคะแนนของนักกีฬา${S}${D}${s.date === '' ? '' : `ในวันที่ ${s.date}`}`;
    case 'cumulative':
      return `ยังไม่มีนักกีฬา${S}${D}ในทัวร์นาเมนต์นี้`;
  }
}

// ---- Age divisions ----

export interface DivisionChoice {
  key: string;
  label: string;
}

interface TeamOfType {
  matchType: string;
  members: readonly { age: number }[];
}

/**
 * The age-division choices with their counts: for team kinds the teams of the
 * type in each division, otherwise the athletes of the sex whose age fits.
 */
export function divisionChoices(
  type: string,
  sex: Sex,
  athletes: readonly Pick<Athlete, 'sex' | 'age'>[],
  teams: readonly TeamOfType[],
): DivisionChoice[] {
  const isTeam = scoringKindOf(type).kind === 'team';
  const ofType = teams.filter((t) => t.matchType === type);
  const ofSex = athletes.filter((a) => a.sex === sex);
  const count = (key: string) => {
    const division = key === '' ? null : divisionByKey(key);
    return isTeam
      ? ofType.filter((t) => teamInDivision(t, division)).length
      : ofSex.filter((a) => fitsDivision(a, division)).length;
  };
  return [
    { key: '', label: `${TEXT.allDivisions} (${count('')})` },
    ...rules.ageDivisions.map((d) => ({ key: d.key, label: `${d.label} (${count(d.key)})` })),
  ];
}

/** The stored division key when it still names a division, else every age. */
export function effectiveDivisionKey(stored: string): string {
  return stored !== '' && divisionByKey(stored) ? stored : '';
}

/**
 * The athletes of the sex (already limited to the division) who enter the
 * type but have no card that day, by name: one registered for teams or pairs
 * only never plays the type, so is not absent from it. They are listed only
 * under a table with ranked rows.
 */
export function absentAthletes<A extends Pick<Athlete, 'id' | 'sex' | 'name' | 'matchType'>>(
  athletes: readonly A[],
  type: string,
  sex: Sex,
  rankedIds: ReadonlySet<string>,
): A[] {
  if (rankedIds.size === 0) return [];
  return athletes
    .filter((a) => a.sex === sex && !rankedIds.has(a.id) && entersMatchType(a, type))
    .sort((a, b) => compareThai(a.name, b.name));
}

/** The distinct provinces of some members, in member order, leaving out one equal to `except`. */
export function distinctProvinces(
  members: readonly { province: string | null }[],
  except?: string,
): string[] {
  const seen: string[] = [];
  for (const m of members) {
    const p = (m.province ?? '').trim();
    if (p !== '' && p !== except && !seen.includes(p)) seen.push(p);
  }
  return seen;
}

/** The note parts under a name (badge, tie note, waiting note), without the empty ones. */
export function nameNotes(
  badge: string | null,
  tieNote: string | null,
  waiting: string | null,
): string[] {
  const notes: string[] = [];
  if (badge) notes.push(badge);
  if (tieNote) notes.push(TEXT.tiePrefix + tieNote);
  if (waiting) notes.push(waiting);
  return notes;
}

// ---- Gates entered ----

/**
 * Whether a table shows the "เล่นแล้ว" column: while one of its entrants is
 * still playing. Once every card is in, the table is the final ranking and
 * prints and exports as it always did.
 */
export function showsThru(counts: readonly (Thru | null)[]): boolean {
  return counts.some(stillPlaying);
}

/**
 * The cell of the column: "18/24" while gates are missing, empty once all are
 * in (as the waiting note, it speaks only of what is missing), "-" without a
 * card. The export says "18 จาก 24": a spreadsheet would read "3/24" as a date.
 */
export function thruCell(thru: Thru | null): { text: string; exported: string } {
  if (thru === null) return { text: '-', exported: '-' };
  if (!stillPlaying(thru)) return { text: '', exported: '' };
  return { text: `${thru.entered}/${thru.of}`, exported: `${thru.entered} จาก ${thru.of}` };
}

// ---- Display windows ----

export const DISPLAY_CHOICES_ALL: DivisionChoice = { key: ALL_DIVISIONS, label: TEXT.allDivisions };

/** "all" and every configured division, in the order the ticked list keeps. */
export function displayChoices(): DivisionChoice[] {
  return [DISPLAY_CHOICES_ALL, ...rules.ageDivisions.map((d) => ({ key: d.key, label: d.label }))];
}

/**
 * Ticks or unticks a display division. The list keeps the order of the
 * choices and never becomes empty: unticking the last one changes nothing.
 */
export function toggleDisplayDivision(
  current: readonly string[],
  key: string,
  checked: boolean,
): string[] {
  const order = displayChoices().map((c) => c.key);
  const next = checked ? [...current, key] : current.filter((k) => k !== key);
  if (next.length === 0) return [...current];
  const ordered = order.filter((k) => next.includes(k));
  // Keys no longer configured stay, after the known ones, so nothing is lost silently.
  const unknown = next.filter((k, i) => !order.includes(k) && next.indexOf(k) === i);
  return [...ordered, ...unknown];
}

export type WindowStep =
  | { kind: 'close'; type: string; label: string }
  | { kind: 'show'; type: string; label: string }
  | {
      kind: 'open';
      type: string;
      label: string;
      url: string;
      title: string;
      width: number;
      height: number;
      x: number;
      y: number;
    };

/**
 * What the display button does for each type in use, in order: close the
 * window of a type switched off, bring an open one to the front, or open a
 * new one. `isOpen` says whether a window with the label exists.
 */
export function displayWindowSteps(
  types: readonly string[],
  settingsOf: (type: string) => TypeDisplaySettings,
  isOpen: (label: string) => boolean,
  tournament: { id: string; name: string },
  date: string,
): WindowStep[] {
  return types.flatMap((type, i): WindowStep[] => {
    const label = displayWindowLabel(i);
    const settings = settingsOf(type);
    if (!settings.on) return isOpen(label) ? [{ kind: 'close', type, label }] : [];
    if (isOpen(label)) return [{ kind: 'show', type, label }];
    const offset = DISPLAY_WINDOW.origin + DISPLAY_WINDOW.step * i;
    return [
      {
        kind: 'open',
        type,
        label,
        url: displayUrl({
          tournamentId: tournament.id,
          date,
          divisions: settings.divisions,
          event: type,
        }),
        title: `อันดับ${type} — ${tournament.name}`,
        width: DISPLAY_WINDOW.width,
        height: DISPLAY_WINDOW.height,
        x: offset,
        y: offset,
      },
    ];
  });
}

/** The display button's text for n chosen windows. */
export function displayButtonText(n: number): string {
  return n > 1 ? `${TEXT.displayButton} (${n} จอ)` : TEXT.displayButton;
}

/** The line under the display panel. */
export function displayPlanText(chosen: readonly string[]): string {
  return chosen.length === 0 ? TEXT.noDisplayType : TEXT.displayPlan(chosen.length, chosen);
}
