import { formatLabel, utcDateText } from '../rules';
import type { Course, Tournament, TournamentFormat } from '../rules';

/** What the tournament context holds, changed only through the functions below. */
export interface TournamentState {
  tournaments: Tournament[];
  currentId: string | null;
  error: string | null;
}

/** A fresh list from the core: the current id stays if the list still holds it, else the first one. */
export function afterRefresh(state: TournamentState, list: Tournament[]): TournamentState {
  const keep = state.currentId !== null && list.some((t) => t.id === state.currentId);
  return {
    tournaments: list,
    currentId: keep ? state.currentId : (list[0]?.id ?? null),
    error: null,
  };
}

export function afterRefreshFailed(state: TournamentState, error: string): TournamentState {
  return { ...state, error };
}

/** A new tournament goes first and becomes current; the next refresh orders it by date. */
export function afterCreate(state: TournamentState, created: Tournament): TournamentState {
  return {
    ...state,
    tournaments: [created, ...state.tournaments.filter((t) => t.id !== created.id)],
    currentId: created.id,
  };
}

export function afterRemove(state: TournamentState, id: string): TournamentState {
  return {
    ...state,
    tournaments: state.tournaments.filter((t) => t.id !== id),
    currentId: state.currentId === id ? null : state.currentId,
  };
}

function changeOne(
  state: TournamentState,
  id: string,
  change: (t: Tournament) => Tournament,
): TournamentState {
  return { ...state, tournaments: state.tournaments.map((t) => (t.id === id ? change(t) : t)) };
}

export function afterFormat(
  state: TournamentState,
  id: string,
  format: TournamentFormat,
): TournamentState {
  return changeOne(state, id, (t) => ({ ...t, format }));
}

export function afterStartCourse(
  state: TournamentState,
  id: string,
  sex: string,
  course: Course,
): TournamentState {
  return changeOne(state, id, (t) =>
    sex === 'male' ? { ...t, startCourseMale: course } : { ...t, startCourseFemale: course },
  );
}

/** The values `update_tournament` receives, and which are merged into the list afterwards. */
export interface TournamentEdit {
  name: string;
  eventDate: string | null;
  venue: string | null;
}

export function normaliseEdit(
  name: string,
  eventDate: string | null,
  venue: string | null,
): TournamentEdit {
  const trimmedVenue = (venue ?? '').trim();
  return {
    name: name.trim(),
    eventDate: eventDate ? eventDate : null,
    venue: trimmedVenue === '' ? null : trimmedVenue,
  };
}

export function afterUpdate(
  state: TournamentState,
  id: string,
  edit: TournamentEdit,
): TournamentState {
  return changeOne(state, id, (t) => ({ ...t, ...edit }));
}

export function currentOf(state: TournamentState): Tournament | null {
  return state.tournaments.find((t) => t.id === state.currentId) ?? null;
}

/** "ชื่อ (2024-06-01) · เปิดหมวก" — one tournament in the bar's drop-down. */
export function tournamentOptionLabel(t: Tournament): string {
  const date = t.eventDate ? ` (${t.eventDate})` : '';
  return `${t.name}${date} · ${formatLabel(t.format)}`;
}

/** The small line under a tournament's name in the panel: date and venue, those present. */
export function tournamentDetails(t: Tournament): string {
  return [t.eventDate, t.venue].filter((part): part is string => !!part).join(' · ');
}

/**
 * A tournament name made fit for a file name: path separators and the other
 * characters that some system's file names cannot hold become "-", so the
 * proposal never names a folder that does not exist.
 */
export function fileNamePart(name: string): string {
  // eslint-disable-next-line no-control-regex -- control characters are exactly what is removed
  return name.replace(/[/\\:*?"<>|\u0000-\u001f\u007f]/g, '-');
}

/** The proposed name of a backup file: the date is today's in UTC. */
export function backupFileName(tournamentName: string, now: Date = new Date()): string {
  return `woodball-${fileNamePart(tournamentName)}-${utcDateText(now)}.db`;
}

/** The warning the tournament bar shows for a file that could not be read. */
export function unreadableFileText(f: { file: string; folder: string; error: string }): string {
  return `⚠️ อ่านไฟล์ทัวร์นาเมนต์ "${f.file}" ในโฟลเดอร์ ${f.folder} ไม่ได้ (${f.error}) — ทัวร์นาเมนต์ในไฟล์นี้จึงไม่อยู่ในรายการ ไฟล์ยังอยู่ที่เดิม`;
}
