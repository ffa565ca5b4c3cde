import { describe, expect, it } from 'vitest';
import type { Tournament } from '../rules';
import {
  afterCreate,
  afterFormat,
  afterRefresh,
  afterRefreshFailed,
  afterRemove,
  afterStartCourse,
  afterUpdate,
  backupFileName,
  currentOf,
  normaliseEdit,
  tournamentDetails,
  tournamentOptionLabel,
  unreadableFileText,
  type TournamentState,
} from './tournaments';

const t = (id: string, extra: Partial<Tournament> = {}): Tournament => ({
  id,
  name: `ทัวร์ ${id}`,
  eventDate: null,
  venue: null,
  startCourseMale: 'A',
  startCourseFemale: 'A',
  format: 'hat',
  ...extra,
});

const state = (currentId: string | null, ...ids: string[]): TournamentState => ({
  tournaments: ids.map((id) => t(id)),
  currentId,
  error: null,
});

describe('refresh', () => {
  it.each([
    ['keeps a current id that is still listed', 'b', ['a', 'b'], 'b'],
    ['falls back to the first tournament', 'gone', ['a', 'b'], 'a'],
    ['picks the first when none was current', null, ['a', 'b'], 'a'],
    ['has none for an empty list', 'a', [], null],
  ])('%s', (_name, currentId, ids, expected) => {
    const next = afterRefresh(
      { ...state(currentId), error: 'old' },
      ids.map((id) => t(id)),
    );
    expect(next.currentId).toBe(expected);
    expect(next.tournaments.map((x) => x.id)).toEqual(ids);
    expect(next.error).toBeNull();
  });

  it('keeps list and current id when the refresh fails', () => {
    const before = state('b', 'a', 'b');
    const after = afterRefreshFailed(before, 'ผิดพลาด');
    expect(after).toEqual({ ...before, error: 'ผิดพลาด' });
  });
});

describe('local changes', () => {
  it('puts a created tournament first and makes it current', () => {
    const next = afterCreate(state('a', 'a', 'b'), t('new', { eventDate: '2020-01-01' }));
    expect(next.tournaments.map((x) => x.id)).toEqual(['new', 'a', 'b']);
    expect(next.currentId).toBe('new');
  });

  it.each([
    ['the current one', 'a', null],
    ['another one', 'b', 'a'],
    ['an unknown id', 'zz', 'a'],
  ])('removing %s', (_name, id, expectedCurrent) => {
    const next = afterRemove(state('a', 'a', 'b'), id);
    expect(next.currentId).toBe(expectedCurrent);
    expect(next.tournaments.some((x) => x.id === id)).toBe(false);
  });

  it('sets the format of one tournament only', () => {
    const next = afterFormat(state('a', 'a', 'b'), 'b', 'open');
    expect(next.tournaments.map((x) => x.format)).toEqual(['hat', 'open']);
  });

  it.each([
    ['male', { startCourseMale: 'B', startCourseFemale: 'A' }],
    ['female', { startCourseMale: 'A', startCourseFemale: 'B' }],
  ])('start course for %s', (sex, expected) => {
    const next = afterStartCourse(state('a', 'a'), 'a', sex, 'B');
    expect(next.tournaments[0]).toMatchObject(expected);
  });

  it.each([
    [
      '  ชื่อใหม่  ',
      '2024-06-01',
      '  สนามกลาง ',
      { name: 'ชื่อใหม่', eventDate: '2024-06-01', venue: 'สนามกลาง' },
    ],
    ['ก', '', '   ', { name: 'ก', eventDate: null, venue: null }],
    ['ก', null, null, { name: 'ก', eventDate: null, venue: null }],
  ])('normaliseEdit(%j, %j, %j)', (name, date, venue, expected) => {
    expect(normaliseEdit(name, date, venue)).toEqual(expected);
  });

  it('merges an edit into the tournament', () => {
    const before = { ...state('a'), tournaments: [t('a', { venue: 'เก่า', format: 'open' })] };
    const next = afterUpdate(before, 'a', { name: 'ใหม่', eventDate: null, venue: null });
    expect(next.tournaments[0]).toEqual(t('a', { name: 'ใหม่', format: 'open' }));
  });

  it('finds the current tournament', () => {
    expect(currentOf(state('b', 'a', 'b'))?.id).toBe('b');
    expect(currentOf(state(null, 'a'))).toBeNull();
  });
});

describe('labels', () => {
  it.each([
    [
      t('a', { name: 'ชิงแชมป์', eventDate: '2024-06-01', format: 'open' }),
      'ชิงแชมป์ (2024-06-01) · OPEN',
    ],
    [t('a', { name: 'ซ้อม' }), 'ซ้อม · เปิดหมวก'],
  ])('drop-down label %#', (tournament, expected) => {
    expect(tournamentOptionLabel(tournament)).toBe(expected);
  });

  it.each([
    [t('a', { eventDate: '2024-06-01', venue: 'สนามกลาง' }), '2024-06-01 · สนามกลาง'],
    [t('a', { venue: 'สนามกลาง' }), 'สนามกลาง'],
    [t('a', { eventDate: '2024-06-01' }), '2024-06-01'],
    [t('a'), ''],
  ])('details %#', (tournament, expected) => {
    expect(tournamentDetails(tournament)).toBe(expected);
  });

  it.each([
    ['ชิงแชมป์', '2024-06-01T10:00:00Z', 'woodball-ชิงแชมป์-2024-06-01.db'],
    // 3 a.m. on 2 June in Thailand is still 1 June in UTC.
    ['ก', '2024-06-01T20:00:00Z', 'woodball-ก-2024-06-01.db'],
    // Separators and characters that file names cannot hold never reach the proposal.
    ['รุ่น 1/2 ชาย\\หญิง', '2024-06-01T10:00:00Z', 'woodball-รุ่น 1-2 ชาย-หญิง-2024-06-01.db'],
    ['a:b*c?"d"<e>|f\tg', '2024-06-01T10:00:00Z', 'woodball-a-b-c--d--e--f-g-2024-06-01.db'],
  ])('backup name of %j at %s', (name, now, expected) => {
    expect(backupFileName(name, new Date(now))).toBe(expected);
  });

  it('names an unreadable file and where it is', () => {
    expect(
      unreadableFileText({
        file: 'abc.db',
        folder: '/home/u/data/tournaments',
        error: 'file is not a database',
      }),
    ).toBe(
      '⚠️ อ่านไฟล์ทัวร์นาเมนต์ "abc.db" ในโฟลเดอร์ /home/u/data/tournaments ไม่ได้ (file is not a database) — ทัวร์นาเมนต์ในไฟล์นี้จึงไม่อยู่ในรายการ ไฟล์ยังอยู่ที่เดิม',
    );
  });
});
