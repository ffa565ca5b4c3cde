import { afterEach, describe, expect, it } from 'vitest';
import {
  restoreBuiltInRules,
  type Athlete,
  type GateScore,
  type MatchResult,
  type Team,
  type Tournament,
} from '../rules';
import { displayLayout, type DisplayData } from '../display/displayModel';
import type { TypeDisplaySettings } from '../display/rankingSettings';
import { liveSnapshot, type LiveInput, type LiveSnapshot } from './snapshot';

afterEach(() => restoreBuiltInRules());

const DAY1 = '2024-06-01';
const DAY2 = '2024-06-02';

const PRIVATE = {
  phone: '081-234-5678',
  idCard: '3500100123456',
  address: '99 หมู่ 4 ต.สันทราย',
  medicalCondition: 'แพ้ยาเพนิซิลลิน',
};

const open: Tournament = {
  id: 't1',
  name: 'ถ้วยทองคำ',
  eventDate: DAY1,
  venue: 'สนามกลาง',
  startCourseMale: 'A',
  startCourseFemale: 'A',
  format: 'open',
};

/** The stored id of the athlete labelled `label`. */
const idOf = (label: string) => `8c1f${label}-7d2e-4a51-9b3c`;

function person(label: string, sex: string, province: string, matchType = 'บุคคล'): Athlete {
  return {
    id: idOf(label),
    tournamentId: 't1',
    name: `นักกีฬา ${label}`,
    age: 40,
    sex,
    province,
    matchType,
    ...PRIVATE,
  };
}

/** Twelve 4s per course (course B up to gate `bGates`); `a1` at A1, `b12` at B12. */
function card(
  label: string,
  opts: {
    a1?: number;
    b12?: number;
    bGates?: number;
    date?: string;
    event?: string;
    teamId?: string;
  } = {},
): MatchResult {
  const gates: GateScore[] = [];
  for (const course of ['A', 'B'])
    for (let g = 1; g <= (course === 'B' ? (opts.bGates ?? 12) : 12); g++) {
      const strokes =
        course === 'A' && g === 1
          ? (opts.a1 ?? 4)
          : course === 'B' && g === 12
            ? (opts.b12 ?? 4)
            : 4;
      gates.push({ course, gateNumber: g, strokes, gateInOne: strokes === 1 });
    }
  const sum = (c: string) => gates.filter((x) => x.course === c).reduce((s, x) => s + x.strokes, 0);
  return {
    id: `c-${label}-${opts.date ?? DAY1}-${opts.event ?? ''}`,
    tournamentId: 't1',
    athleteId: idOf(label),
    matchDate: opts.date ?? DAY1,
    event: opts.event ?? '',
    teamId: opts.teamId ?? null,
    courseATotal: sum('A'),
    courseBTotal: sum('B'),
    total: sum('A') + sum('B'),
    gates,
  };
}

const men = [
  person('m1', 'male', 'เชียงใหม่'),
  person('m2', 'male', 'ลำพูน'),
  person('m3', 'male', ''),
];
const women = [person('f1', 'female', 'ลำปาง')];

function data(over: Partial<DisplayData> = {}): DisplayData {
  return {
    tournaments: [open],
    athletes: [...men, ...women],
    cards: [card('m1', { b12: 5 }), card('m2'), card('m3'), card('f1', { a1: 1 })],
    dates: [DAY1],
    sponsors: [{ name: 'ร้านไม้ตีทอง', amount: 5000 }],
    teams: [],
    ...over,
  };
}

const settings =
  (on: Record<string, boolean>, divisions: string[] = ['all']) =>
  (type: string): TypeDisplaySettings => ({ on: on[type] ?? false, divisions });

function input(over: Partial<LiveInput> = {}): LiveInput {
  return {
    tournamentId: 't1',
    data: data(),
    storedDate: '',
    settingsOf: settings({ บุคคล: true }),
    ...over,
  };
}

/** Every key anywhere in a JSON value. */
function keysOf(value: unknown, into = new Set<string>()): Set<string> {
  if (Array.isArray(value)) value.forEach((v) => keysOf(v, into));
  else if (typeof value === 'object' && value !== null)
    for (const [k, v] of Object.entries(value)) {
      into.add(k);
      keysOf(v, into);
    }
  return into;
}

const ALLOWED_KEYS = new Set([
  'tournament',
  'message',
  'boards',
  'sponsors',
  'type',
  'line',
  'sections',
  'heading',
  'sides',
  'title',
  'unit',
  'columns',
  'emphasised',
  'rows',
  'place',
  'name',
  'province',
  'badge',
  'note',
  'thru',
  'entered',
  'of',
  'values',
]);

function expectNothingPrivate(snapshot: LiveSnapshot, ids: string[]) {
  const text = JSON.stringify(snapshot);
  for (const key of keysOf(JSON.parse(text) as unknown)) expect(ALLOWED_KEYS).toContain(key);
  for (const secret of [...Object.values(PRIVATE), ...ids]) expect(text).not.toContain(secret);
}

describe('the phones copy what the display shows', () => {
  it('carries the display rows with their provinces, the header line and the ticker', () => {
    const snapshot = liveSnapshot(input());
    expect(snapshot.tournament).toBe('ถ้วยทองคำ');
    expect(snapshot.message).toBeNull();
    expect(snapshot.sponsors).toEqual(['1. ร้านไม้ตีทอง 5,000 บาท ✦']);
    expect(snapshot.boards).toHaveLength(1);
    const [board] = snapshot.boards;
    expect(board!.type).toBe('บุคคล');
    expect(board!.line).toBe(`สนามกลาง · OPEN · บุคคล · วันที่ ${DAY1}`);

    // Same order, places, notes and values as the display window.
    const shown = displayLayout(
      data(),
      { tournamentId: 't1', date: DAY1, divisions: ['all'], divisionsByEvent: null },
      'บุคคล',
    );
    const displayed = shown.sections[0]!.sides.map((s) =>
      s.rows.map((r) => [r.place, r.name, r.badge, r.note, r.values]),
    );
    const copied = board!.sections[0]!.sides.map((s) =>
      s.rows.map((r) => [r.place, r.name, r.badge, r.note, r.values]),
    );
    expect(copied).toEqual(displayed);

    const [menSide, womenSide] = board!.sections[0]!.sides;
    expect(menSide!.rows.map((r) => [r.place, r.name, r.province, r.note])).toEqual([
      [1, 'นักกีฬา m2', 'ลำพูน', 'คะแนนเท่ากัน · เสมอทุกเกท'],
      [2, 'นักกีฬา m3', null, 'คะแนนเท่ากัน · เสมอทุกเกท'],
      [3, 'นักกีฬา m1', 'เชียงใหม่', null],
    ]);
    expect(womenSide!.rows[0]).toEqual({
      place: 1,
      name: 'นักกีฬา f1',
      province: 'ลำปาง',
      badge: '⛳ Gate in One A1',
      note: null,
      thru: { entered: 24, of: 24 },
      values: ['บุคคล', 93],
    });
    expectNothingPrivate(snapshot, ['m1', 'm2', 'm3', 'f1'].map(idOf));
  });

  it('gives one board per chosen type, in the order of the types, teams and pairs included', () => {
    const t1 = person('x1', 'male', 'น่าน', 'ทีม');
    const t2 = person('x2', 'female', 'แพร่', 'ทีม');
    const team: Team = {
      id: 'team-1',
      tournamentId: 't1',
      name: 'ทีมเหนือ',
      matchType: 'ทีม',
      members: [t1, t2, person('x3', 'male', 'น่าน', 'ทีม')],
    };
    const pair: Team = {
      id: 'pair-1',
      tournamentId: 't1',
      name: 'คู่ฟ้า',
      matchType: 'คู่ผสม',
      members: [person('p1', 'male', 'ตาก'), person('p2', 'female', 'ตาก')],
    };
    const snapshot = liveSnapshot(
      input({
        data: data({
          athletes: [...men, t1, t2, { ...pair.members[0]!, matchType: 'คู่ผสม' }],
          teams: [team, pair],
          cards: [
            card('m1'),
            card('x1', { event: 'ทีม' }),
            card('p1', { event: 'คู่ผสม', teamId: 'pair-1' }),
          ],
        }),
        settingsOf: settings({ บุคคล: true, ทีม: true, คู่ผสม: true }),
      }),
    );
    expect(snapshot.boards.map((b) => b.type)).toEqual(['บุคคล', 'ทีม', 'คู่ผสม']);
    const teamRow = snapshot.boards[1]!.sections[0]!.sides[0]!.rows[0]!;
    expect(teamRow).toMatchObject({ name: 'ทีมเหนือ', province: 'น่าน / แพร่', place: null });
    const pairRow = snapshot.boards[2]!.sections[0]!.sides[0]!.rows[0]!;
    expect(pairRow).toMatchObject({ name: 'คู่ฟ้า', province: 'ตาก', place: 1 });
    expect(pairRow.note).toContain('นักกีฬา p1 / นักกีฬา p2');
    // Gates entered, as the display counts them: a team over its three members' cards.
    expect(teamRow.thru).toEqual({ entered: 24, of: 72 });
    expect(pairRow.thru).toEqual({ entered: 24, of: 24 });
    expectNothingPrivate(snapshot, ['team-1', 'pair-1', idOf('x1'), idOf('p1')]);
  });

  it('carries the gates entered of a card still open, as the display counts them', () => {
    const playing = data({ cards: [card('m1', { bGates: 5 }), card('m2')] });
    const snapshot = liveSnapshot(input({ data: playing }));
    const rows = snapshot.boards[0]!.sections[0]!.sides[0]!.rows;
    expect(rows.map((r) => [r.name, r.note, r.thru])).toEqual([
      ['นักกีฬา m2', null, { entered: 24, of: 24 }],
      ['นักกีฬา m1', 'รอคอร์ส B', { entered: 17, of: 24 }],
    ]);
    const shown = displayLayout(
      playing,
      { tournamentId: 't1', date: DAY1, divisions: ['all'], divisionsByEvent: null },
      'บุคคล',
    );
    expect(rows.map((r) => r.thru)).toEqual(shown.sections[0]!.sides[0]!.rows.map((r) => r.thru));
  });

  it('follows the remembered day when it is a match day, else the latest', () => {
    const two = data({ dates: [DAY1, DAY2], cards: [card('m1'), card('m2', { date: DAY2 })] });
    const names = (s: LiveSnapshot) => s.boards[0]!.sections[0]!.sides[0]!.rows.map((r) => r.name);
    expect(names(liveSnapshot(input({ data: two, storedDate: DAY1 })))).toEqual(['นักกีฬา m1']);
    expect(names(liveSnapshot(input({ data: two, storedDate: '2020-01-01' })))).toEqual([
      'นักกีฬา m2',
    ]);
  });

  it('shows the display divisions chosen for the type', () => {
    const snapshot = liveSnapshot(
      input({ settingsOf: settings({ บุคคล: true }, ['all', 'no-such-division']) }),
    );
    expect(snapshot.boards[0]!.sections.map((s) => s.heading)).toEqual(['ทุกรุ่น', 'ทุกรุ่น']);
  });
});

describe('a notice instead of a ranking', () => {
  it.each([
    [
      'no current tournament',
      input({ tournamentId: null, data: null }),
      'อันดับการแข่งขัน',
      'ผู้จัดยังไม่ได้เลือกทัวร์นาเมนต์ที่จะแสดง',
    ],
    [
      'a tournament that is gone',
      input({ tournamentId: 'gone' }),
      'อันดับการแข่งขัน',
      'ผู้จัดยังไม่ได้เลือกทัวร์นาเมนต์ที่จะแสดง',
    ],
    [
      'a hat tournament',
      input({ data: data({ tournaments: [{ ...open, format: 'hat' }] }) }),
      'ถ้วยทองคำ',
      'อันดับสดบนมือถือใช้กับทัวร์นาเมนต์แบบ OPEN เท่านั้น',
    ],
    [
      'no type chosen',
      input({ settingsOf: settings({}) }),
      'ถ้วยทองคำ',
      'ผู้จัดยังไม่ได้เลือกประเภทที่จะแสดง',
    ],
  ])('%s', (_name, given, tournament, message) => {
    const snapshot = liveSnapshot(given);
    expect(snapshot.tournament).toBe(tournament);
    expect(snapshot.message).toBe(message);
    expect(snapshot.boards).toEqual([]);
    expectNothingPrivate(snapshot, []);
  });
});
