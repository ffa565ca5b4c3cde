import { afterEach, describe, expect, it } from 'vitest';
import {
  restoreBuiltInRules,
  type Athlete,
  type GateScore,
  type MatchResult,
  type Team,
  type Tournament,
} from '../rules';
import {
  displayDay,
  displayLayout,
  headerLine,
  scaleForKey,
  stepScale,
  tickerItems,
  windowTitle,
  type DisplayData,
} from './displayModel';
import {
  displayWindowLabel,
  divisionKeysFor,
  paramsFromMessage,
  paramsFromQuery,
  type DisplayParams,
} from './displayParams';
import { loopOffset } from './motion';
import { thruNote } from './strings';
import { qrModules } from './qr';

afterEach(() => restoreBuiltInRules());

const DAY = '2024-06-01';

const tournament: Tournament = {
  id: 't1',
  name: 'ถ้วยทองคำ',
  eventDate: null,
  venue: 'สนามกลาง',
  startCourseMale: 'A',
  startCourseFemale: 'A',
  format: 'open',
};

function person(id: string, sex: string, age: number, matchType = 'บุคคล'): Athlete {
  return {
    id,
    tournamentId: 't1',
    name: `นักกีฬา ${id}`,
    age,
    sex,
    address: null,
    province: 'เชียงใหม่',
    phone: null,
    idCard: null,
    matchType,
    medicalCondition: '',
  };
}

/** A card of twelve 4s per course, the first `aGates` gates of A with `a1` at A1. */
function card(
  athleteId: string,
  opts: { event?: string; teamId?: string; a1?: number; bGates?: number; date?: string } = {},
): MatchResult {
  const gates: GateScore[] = [];
  for (let g = 1; g <= 12; g++) {
    const strokes = g === 1 ? (opts.a1 ?? 4) : 4;
    gates.push({ course: 'A', gateNumber: g, strokes, gateInOne: strokes === 1 });
  }
  for (let g = 1; g <= (opts.bGates ?? 12); g++)
    gates.push({ course: 'B', gateNumber: g, strokes: 4, gateInOne: false });
  const a = gates.filter((x) => x.course === 'A').reduce((s, x) => s + x.strokes, 0);
  const b = gates.filter((x) => x.course === 'B').reduce((s, x) => s + x.strokes, 0);
  return {
    id: `c-${athleteId}-${opts.event ?? ''}`,
    tournamentId: 't1',
    athleteId,
    matchDate: opts.date ?? DAY,
    event: opts.event ?? '',
    teamId: opts.teamId ?? null,
    courseATotal: a,
    courseBTotal: b,
    total: a + b,
    gates,
  };
}

function data(over: Partial<DisplayData> = {}): DisplayData {
  return {
    tournaments: [tournament],
    athletes: [],
    cards: [],
    dates: [DAY],
    sponsors: [],
    teams: [],
    ...over,
  };
}

const params = (over: Partial<DisplayParams> = {}): DisplayParams => ({
  tournamentId: 't1',
  date: '',
  divisions: ['all'],
  divisionsByEvent: null,
  ...over,
});

describe('individual display', () => {
  const athletes = [
    person('m1', 'male', 40),
    person('m2', 'male', 60, 'บุคคล, ทีม'),
    person('f1', 'female', 30),
    person('t1', 'male', 45, 'ทีม'), // not in an individual type: never shown
  ];
  const cards = [
    card('m1', { a1: 5 }),
    card('m2', { a1: 1 }),
    card('f1', { bGates: 6 }),
    card('t1'),
  ];

  it('shows one section with men and women and the type column', () => {
    const layout = displayLayout(data({ athletes, cards }), params(), 'บุคคล');
    expect(layout.compact).toBe(false);
    expect(layout.columns).toBe(1);
    expect(layout.sections).toHaveLength(1);
    const [section] = layout.sections;
    expect(section!.heading).toBeNull();
    const [men, women] = section!.sides;
    expect(men!.title).toBe('ชาย');
    expect(men!.columns).toEqual(['ประเภท', 'คะแนน']);
    expect(men!.rows.map((r) => [r.place, r.name, r.badge, r.values])).toEqual([
      [1, 'นักกีฬา m2', '⛳ Gate in One A1', ['บุคคล', 93]],
      [2, 'นักกีฬา m1', null, ['บุคคล', 97]],
    ]);
    expect(women!.rows.map((r) => r.note)).toEqual(['รอคอร์ส B']);
    // How far each one is: said only while gates are missing.
    expect(women!.rows.map((r) => [r.thru, thruNote(r.thru)])).toEqual([
      [{ entered: 18, of: 24 }, 'เล่นแล้ว 18/24'],
    ]);
    expect(men!.rows.map((r) => thruNote(r.thru))).toEqual([null, null]);
  });

  it('goes compact with two divisions: headings and only the score', () => {
    const layout = displayLayout(
      data({ athletes, cards }),
      params({ divisions: ['all'], divisionsByEvent: { บุคคล: ['u54', 'o55'] } }),
      'บุคคล',
    );
    expect(layout.compact).toBe(true);
    expect(layout.columns).toBe(2);
    expect(layout.sections.map((s) => s.heading)).toEqual(['รุ่นอายุ 54 ปีลงมา', 'รุ่นอายุ 55 ปีขึ้นไป']);
    const men54 = layout.sections[0]!.sides[0]!;
    expect(men54.columns).toEqual(['คะแนน']);
    expect(men54.rows.map((r) => [r.name, r.values])).toEqual([['นักกีฬา m1', [97]]]);
  });

  it('shows the latest match day unless a day is given, and notes an exact tie', () => {
    const twins = [person('a', 'male', 40), person('b', 'male', 40)];
    const later = [card('a', { date: '2024-06-03' }), card('b', { date: '2024-06-03' })];
    const d = data({ athletes: twins, cards: later, dates: [DAY, '2024-06-03'] });
    const rows = displayLayout(d, params(), 'บุคคล').sections[0]!.sides[0]!.rows;
    expect(rows.map((r) => r.note)).toEqual(['คะแนนเท่ากัน · เสมอทุกเกท', 'คะแนนเท่ากัน · เสมอทุกเกท']);
    expect(displayLayout(d, params({ date: DAY }), 'บุคคล').sections[0]!.sides[0]!.rows).toEqual([]);
  });
});

describe('team and pair display', () => {
  const members = (ids: string[]) => ids.map((id) => person(id, 'male', 40, 'ทีม'));
  const team = (id: string, name: string, ids: string[], matchType = 'ทีม'): Team => ({
    id,
    tournamentId: 't1',
    name,
    matchType,
    members: members(ids),
  });

  it('leaves out teams without cards and marks teams short of members', () => {
    const teams = [
      team('full', 'ทีมเต็ม', ['a', 'b', 'c', 'd']),
      team('short', 'ทีมขาด', ['e', 'f', 'g', 'h']),
      team('none', 'ทีมไม่มา', ['i', 'j', 'k', 'l']),
    ];
    const cards = ['a', 'b', 'c', 'd', 'e', 'f'].map((id) => card(id, { event: 'ทีม' }));
    const layout = displayLayout(data({ teams, cards }), params(), 'ทีม');
    const side = layout.sections[0]!.sides[0]!;
    expect([side.title, side.unit, side.columns]).toEqual(['ทีม', 'ทีม', ['คะแนนทีม']]);
    expect(side.rows.map((r) => [r.place, r.name, r.note, r.values])).toEqual([
      [1, 'ทีมเต็ม', null, [384]],
      [null, 'ทีมขาด', 'คะแนนไม่ครบ 4 คน', ['-']],
    ]);
    // Over every member's card: two of four members have played.
    expect(side.rows.map((r) => thruNote(r.thru))).toEqual([null, 'เล่นแล้ว 48/96']);
  });

  it('ranks pairs on their shared card with members and notes', () => {
    const pairs = [team('p1', 'คู่ที่ 1', ['a', 'b'], 'คู่ผสม'), team('p2', 'คู่ที่ 2', ['c', 'd'], 'คู่ผสม')];
    const cards = [
      card('a', { event: 'คู่ผสม', teamId: 'p1', bGates: 3 }),
      card('c', { event: 'คู่ผสม', teamId: 'p2' }),
    ];
    const layout = displayLayout(
      data({ teams: pairs, cards }),
      params({ divisions: ['u54', 'o55'] }),
      'คู่ผสม',
    );
    expect(layout.compact).toBe(false);
    expect(layout.sections).toHaveLength(1);
    const side = layout.sections[0]!.sides[0]!;
    expect(side.columns).toEqual(['คอร์ส A', 'คอร์ส B', 'คะแนน']);
    expect(side.rows.map((r) => [r.place, r.name, r.note, r.values])).toEqual([
      [1, 'คู่ที่ 2', 'นักกีฬา c / นักกีฬา d', [48, 48, 96]],
      [2, 'คู่ที่ 1', 'นักกีฬา a / นักกีฬา b · รอคอร์ส B', [48, 12, 60]],
    ]);
    // The shared card is the pair's one card.
    expect(side.rows.map((r) => thruNote(r.thru))).toEqual([null, 'เล่นแล้ว 15/24']);
  });
});

describe('the gates-entered note', () => {
  it.each([
    [{ entered: 18, of: 24 }, 'เล่นแล้ว 18/24'],
    [{ entered: 0, of: 24 }, 'เล่นแล้ว 0/24'],
    [{ entered: 95, of: 96 }, 'เล่นแล้ว 95/96'],
    [{ entered: 24, of: 24 }, null],
    [null, null],
    [undefined, null],
  ])('%j reads %s', (thru, text) => {
    expect(thruNote(thru)).toBe(text);
  });
});

describe('window parameters', () => {
  it('reads the address, with defaults for what is missing', () => {
    expect(
      paramsFromQuery(
        '?view=ranking-display&tournament=t1&date=2024-06-01&divisions=u54,o55&event=ทีม',
      ),
    ).toEqual({
      params: {
        tournamentId: 't1',
        date: '2024-06-01',
        divisions: ['u54', 'o55'],
        divisionsByEvent: null,
      },
      event: 'ทีม',
    });
    expect(paramsFromQuery('?view=ranking-display')).toEqual({
      params: { tournamentId: '', date: '', divisions: ['all'], divisionsByEvent: null },
      event: 'บุคคล',
    });
  });

  it('takes a message and prefers its entry for the window type', () => {
    const p = paramsFromMessage({
      tournamentId: 't2',
      date: '',
      divisions: ['all'],
      divisionsByEvent: { ทีม: ['o70'], บุคคล: 'bad' },
    });
    expect(p).toEqual({
      tournamentId: 't2',
      date: '',
      divisions: ['all'],
      divisionsByEvent: { ทีม: ['o70'] },
    });
    expect(divisionKeysFor(p!, 'ทีม')).toEqual(['o70']);
    expect(divisionKeysFor(p!, 'บุคคล')).toEqual(['all']);
    expect(divisionKeysFor(params({ divisions: [] }), 'บุคคล')).toEqual(['all']);
    expect(paramsFromMessage(null)).toBeNull();
    expect(paramsFromMessage({ date: '2024-06-01' })).toBeNull();
  });

  it('labels windows by position', () => {
    expect([0, 1, 4].map(displayWindowLabel)).toEqual([
      'ranking-display',
      'ranking-display-1',
      'ranking-display-4',
    ]);
  });
});

describe('header, scale, ticker and motion', () => {
  it('writes the header line and the window title', () => {
    expect(headerLine(tournament, 'บุคคล', DAY)).toBe('สนามกลาง · OPEN · บุคคล · วันที่ 2024-06-01');
    expect(headerLine({ ...tournament, venue: null, format: 'hat' }, 'ทีม', '')).toBe(
      'เปิดหมวก · ทีม · ยังไม่มีวันแข่ง',
    );
    expect(headerLine(null, 'บุคคล', '')).toBe('บุคคล · ยังไม่มีวันแข่ง');
    expect(windowTitle('บุคคล', tournament)).toBe('อันดับบุคคล — ถ้วยทองคำ');
    expect(windowTitle('บุคคล', null)).toBe('อันดับบุคคล');
    expect(displayDay({ date: '' }, ['2024-06-02', '2024-06-10', '2024-05-01'])).toBe('2024-06-10');
  });

  it.each([
    [1, 1, 1.1],
    [1.5, 1, 1.5],
    [0.6, -1, 0.6],
    [0.7, -1, 0.6],
    [3, 1, 1.1],
  ] as const)('stepScale(%d, %d) = %d', (from, direction, to) => {
    expect(stepScale(from, direction)).toBe(to);
  });

  it.each([
    ['+', false, 1.2],
    ['=', false, 1.2],
    ['-', false, 1],
    ['_', false, 1],
    ['0', false, 1],
    ['+', true, null],
    ['a', false, null],
  ] as const)('key %j (ctrl %s) at 1.1 gives %j', (key, ctrlKey, expected) => {
    expect(scaleForKey(key, { ctrlKey, metaKey: false, altKey: false }, 1.1)).toBe(expected);
  });

  it('thanks the sponsors, largest first', () => {
    expect(
      tickerItems([
        { name: 'ร้านเล็ก', amount: 0 },
        { name: 'บริษัทใหญ่', amount: 15000 },
        { name: 'ชมรม', amount: 2500 },
      ]),
    ).toEqual(['1. บริษัทใหญ่ 15,000 บาท ✦', '2. ชมรม 2,500 บาท ✦', '3. ร้านเล็ก ✦']);
  });

  it.each([
    [0, 40, 100, 0],
    [1000, 40, 100, 40],
    [3000, 40, 100, 20],
    [500, 80, 0, 0],
  ])('loopOffset(%i ms, %i px/s, cycle %i) = %i', (ms, speed, cycle, offset) => {
    expect(loopOffset(ms, speed, cycle)).toBeCloseTo(offset);
  });

  it('draws a 33 × 33 QR code for the download address', () => {
    const qr = qrModules('https://kestrune.app/download');
    expect(qr?.size).toBe(33);
    // The three finder patterns sit in their corners.
    for (const [r, c] of [
      [0, 0],
      [0, 32],
      [32, 0],
    ])
      expect(qr?.dark(r!, c!)).toBe(true);
    expect(qrModules('x'.repeat(200))?.size).toBeGreaterThan(33);
  });
});
