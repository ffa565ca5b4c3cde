import { describe, expect, it } from 'vitest';
import type { GateChange, Station } from '../../platform/commands';
import type { Athlete, Team } from '../../rules';
import { buildScoreGrid } from './scoreBoardModel';
import { gateLogRows, lastContactText, scopeText, stationMarks } from './stationsModel';

describe('a station’s last contact', () => {
  const now = new Date(2025, 2, 2, 14, 30, 0);
  const at = (h: number, m: number, s = 0, day = 2) =>
    new Date(2025, 2, day, h, m, s).toISOString();
  it.each<[string | null, string]>([
    [null, 'ยังไม่เคยติดต่อ'],
    ['not a time', 'ยังไม่เคยติดต่อ'],
    [at(14, 29, 30), 'เมื่อสักครู่'],
    // A clock a little ahead on the laptop still reads as just now.
    [at(14, 30, 5), 'เมื่อสักครู่'],
    [at(14, 29, 0), '1 นาทีที่แล้ว'],
    [at(13, 31, 0), '59 นาทีที่แล้ว'],
    [at(13, 30, 0), 'วันนี้ 13:30 น.'],
    [at(8, 5, 0), 'วันนี้ 08:05 น.'],
    [at(23, 50, 0, 1), '1 มี.ค. 2568 23:50 น.'],
  ])('%s', (iso, text) => {
    expect(lastContactText(iso, now)).toBe(text);
  });
});

const change = (over: Partial<GateChange>): GateChange => ({
  changedAt: '2025-03-02T07:00:00.000Z',
  source: 'board',
  matchDate: '2025-03-02',
  event: '',
  athleteId: 'a1',
  teamId: null,
  course: 'A',
  gateNumber: 1,
  oldStrokes: null,
  newStrokes: 3,
  ...over,
});

const card = (athleteId: string, gates: [string, number, number][], over = {}) => ({
  athleteId,
  matchDate: '2025-03-02',
  event: '',
  teamId: null,
  gates: gates.map(([course, gateNumber, strokes]) => ({
    course: course as 'A' | 'B',
    gateNumber,
    strokes,
    gateInOne: strokes === 1,
  })),
  ...over,
});

describe('cells marked as a station’s entry', () => {
  const marked = (changes: GateChange[], cards: ReturnType<typeof card>[]) => {
    const marks = stationMarks(changes, buildScoreGrid(cards));
    return [...marks].flatMap(([day, cardsOf]) =>
      [...cardsOf].flatMap(([key, cells]) =>
        [...cells].map(([cell, station]) => `${day} ${key} ${cell} ${station}`),
      ),
    );
  };

  it.each<[string, GateChange[], ReturnType<typeof card>[], string[]]>([
    [
      'a station’s entry still held',
      [change({ source: 's1', newStrokes: 4 })],
      [card('a1', [['A', 1, 4]])],
      ['2025-03-02 a1 A-1 s1'],
    ],
    [
      'typed over at the board afterwards',
      [change({ source: 's1', newStrokes: 4 }), change({ oldStrokes: 4, newStrokes: 5 })],
      [card('a1', [['A', 1, 5]])],
      [],
    ],
    [
      'the board first, the station last',
      [change({ newStrokes: 5 }), change({ source: 's2', oldStrokes: 5, newStrokes: 2 })],
      [card('a1', [['A', 1, 2]])],
      ['2025-03-02 a1 A-1 s2'],
    ],
    [
      'cleared by the station: nothing to mark',
      [change({ source: 's1', newStrokes: 4 }), change({ source: 's1', newStrokes: null })],
      [],
      [],
    ],
    [
      // A whole card saved since is not logged gate by gate.
      'the cell holds another value than the station left',
      [change({ source: 's1', newStrokes: 4 })],
      [card('a1', [['A', 1, 6]])],
      [],
    ],
    [
      'same gate on the other course and another athlete stay apart',
      [
        change({ source: 's1', course: 'B', newStrokes: 3 }),
        change({ source: 's1', athleteId: 'a2', newStrokes: 2 }),
      ],
      [
        card('a1', [
          ['A', 1, 3],
          ['B', 1, 3],
        ]),
        card('a2', [['A', 1, 2]]),
      ],
      ['2025-03-02 a1 B-1 s1', '2025-03-02 a2 A-1 s1'],
    ],
    [
      'a pair’s shared card by the pair',
      [change({ source: 's1', teamId: 'p1', event: 'คู่ผสม', newStrokes: 3 })],
      [card('a1', [['A', 1, 3]], { teamId: 'p1', event: 'คู่ผสม' })],
      ['2025-03-02 pair:p1 A-1 s1'],
    ],
  ])('%s', (_name, changes, cards, expected) => {
    expect(marked(changes, cards)).toEqual(expected);
  });
});

describe('the gate-change log as a table', () => {
  const stations = [{ id: 's1', name: 'กลุ่มชาย 1' } as Station];
  const athletes = [{ id: 'a1', name: 'สมชาย' } as Athlete, { id: 'a2', name: 'สมหญิง' } as Athlete];
  const teams = [{ id: 'p1', name: 'คู่ที่ 1' } as Team];

  it('lists the newest first with source, card and both values', () => {
    const at = (m: number) => new Date(2025, 2, 2, 9, m, 7).toISOString();
    const rows = gateLogRows(
      [
        change({ changedAt: at(1), newStrokes: 3 }),
        change({ changedAt: at(2), source: 's1', oldStrokes: 3, newStrokes: 4 }),
        change({ changedAt: at(3), athleteId: 'a2', event: 'ทีม', course: 'B', gateNumber: 7 }),
        change({ changedAt: at(4), teamId: 'p1', event: 'คู่ผสม', newStrokes: null, oldStrokes: 2 }),
        change({ changedAt: at(5), source: 'gone', athleteId: 'nobody' }),
      ],
      { stations, athletes, teams },
    );
    expect(
      rows.map((r) => [r.timeValue, r.source, r.card, r.course, r.gate, r.old, r.new]),
    ).toEqual([
      ['2025-03-02 09:05:07', 'สถานีที่ไม่พบแล้ว', '(ไม่พบชื่อ)', 'A', 1, 'ว่าง', '3'],
      ['2025-03-02 09:04:07', 'กระดานคะแนน', 'คู่ที่ 1', 'A', 1, '2', 'ว่าง'],
      ['2025-03-02 09:03:07', 'กระดานคะแนน', 'สมหญิง (ทีม)', 'B', 7, 'ว่าง', '3'],
      ['2025-03-02 09:02:07', 'สถานี กลุ่มชาย 1', 'สมชาย', 'A', 1, '3', '4'],
      ['2025-03-02 09:01:07', 'กระดานคะแนน', 'สมชาย', 'A', 1, 'ว่าง', '3'],
    ]);
    expect(rows[0]!.time).toBe('2 มี.ค. 2568 09:05:07');
  });
});

describe('what a station covers', () => {
  const groups = [
    { id: 'g1', matchType: 'บุคคล', groupNumber: 1, name: null },
    { id: 'g2', matchType: 'บุคคล', groupNumber: 2, name: ' เช้า ' },
  ] as never[];
  const athletes = ['ก', 'ข', 'ค', 'ง', 'จ'].map((name, i) => ({ id: `a${i}`, name })) as Athlete[];
  it.each<[Pick<Station, 'scopeKind' | 'scopeIds'>, string]>([
    [{ scopeKind: 'groups', scopeIds: ['g2', 'g1'] }, 'กลุ่ม: บุคคล กลุ่มที่ 2 (เช้า), บุคคล กลุ่มที่ 1'],
    [{ scopeKind: 'groups', scopeIds: ['gone'] }, 'กลุ่ม: (กลุ่มที่ถูกลบ)'],
    [{ scopeKind: 'athletes', scopeIds: ['a1', 'a0'] }, 'นักกีฬา 2 คน: ข, ก'],
    [
      { scopeKind: 'athletes', scopeIds: ['a0', 'a1', 'a2', 'a3', 'a4'] },
      'นักกีฬา 5 คน: ก, ข, ค, ง, …',
    ],
  ])('%j', (station, text) => {
    expect(scopeText(station, groups, athletes)).toBe(text);
  });
});
