import { afterEach, describe, expect, it } from 'vitest';
import { applyConfig, restoreBuiltInRules, type Athlete, type Team } from '../../rules';
import {
  blocksOf,
  buildBoard,
  buildScoreGrid,
  cardKeyOf,
  defaultSexFilter,
  digitsOnly,
  filledNote,
  moveTarget,
  resolveDate,
  rowSums,
  scoreColumns,
  sexCounts,
  sidewaysScroll,
  storedStrokes,
  textColumnRem,
  withStoredCell,
  type BoardLine,
  type CellPosition,
  type MoveKey,
  typedMatchDay,
} from './scoreBoardModel';

afterEach(() => restoreBuiltInRules());

function athlete(id: string, name: string, sex: string, matchType: string): Athlete {
  return {
    id,
    tournamentId: 't',
    name,
    age: 40,
    sex,
    address: null,
    province: '',
    phone: null,
    idCard: null,
    matchType,
    medicalCondition: '',
  };
}

function team(id: string, name: string, matchType: string, members: Athlete[]): Team {
  return { id, tournamentId: 't', name, matchType, members };
}

const gate = (course: string, gateNumber: number, strokes: number) => ({
  course,
  gateNumber,
  strokes,
  gateInOne: strokes === 1,
});

describe('card keys and the grid', () => {
  it.each([
    [{ athleteId: 'a1', event: '', teamId: null }, 'a1'],
    [{ athleteId: 'a1', event: 'ทีม', teamId: null }, 'ทีม:a1'],
    [{ athleteId: 'a1', event: 'คู่ผสม', teamId: 'p1' }, 'pair:p1'],
    [{ athleteId: null, event: 'คู่ผสม', teamId: 'p1' }, 'pair:p1'],
  ])('%j has key %s', (card, key) => {
    expect(cardKeyOf(card)).toBe(key);
  });

  it('keeps one athlete’s cards of different kinds apart and changes one cell at a time', () => {
    const grid = buildScoreGrid([
      { athleteId: 'a1', matchDate: 'd1', event: '', teamId: null, gates: [gate('A', 3, 4)] },
      { athleteId: 'a1', matchDate: 'd1', event: 'ทีม', teamId: null, gates: [gate('A', 3, 5)] },
      { athleteId: 'a1', matchDate: 'd1', event: 'คู่ผสม', teamId: 'p1', gates: [gate('B', 1, 1)] },
      { athleteId: 'a1', matchDate: 'd2', event: '', teamId: null, gates: [] },
    ]);
    expect(storedStrokes(grid, 'd1', 'a1', 'A-3')).toBe(4);
    expect(storedStrokes(grid, 'd1', 'ทีม:a1', 'A-3')).toBe(5);
    expect(storedStrokes(grid, 'd1', 'pair:p1', 'B-1')).toBe(1);
    expect(storedStrokes(grid, 'd2', 'a1', 'A-3')).toBeUndefined();

    const next = withStoredCell(grid, 'd1', 'a1', 'A-4', 2);
    expect(storedStrokes(next, 'd1', 'a1', 'A-4')).toBe(2);
    expect(storedStrokes(grid, 'd1', 'a1', 'A-4')).toBeUndefined(); // the old grid is untouched
    expect(next.get('d1')!.get('pair:p1')).toBe(grid.get('d1')!.get('pair:p1'));
    expect(next.get('d2')).toBe(grid.get('d2'));
    const cleared = withStoredCell(next, 'd1', 'a1', 'A-3', null);
    expect([...cleared.get('d1')!.get('a1')!.keys()]).toEqual(['A-4']);
  });
});

describe('rows of a match type', () => {
  const men = [athlete('m1', 'สมชาย', 'male', 'บุคคล'), athlete('m2', 'Bob', 'male', 'บุคคล, ทีม')];
  const women = [
    athlete('w1', 'สมหญิง', 'female', 'บุคคล, ทีม'),
    athlete('w2', 'Alice', 'female', 'ทีม'),
  ];
  // Newest first, as loaded: a woman, a man, a woman, a man.
  const athletes = [women[0]!, men[0]!, women[1]!, men[1]!];
  const teams = [
    team('t2', 'ทีมข', 'ทีม', [women[0]!]),
    team('t1', 'ทีมก', 'ทีม', [men[1]!]),
    team('p2', 'คู่ที่ 2', 'คู่ผสม', []),
    team('p1', 'คู่ที่ 1', 'คู่ผสม', [men[0]!, women[1]!]),
  ];
  const lines = (view: { lines: BoardLine[] }) =>
    view.lines.map((l) => (l.kind === 'section' ? `[${l.label}]` : l.row.name));

  it('puts men first under their section, then women, keeping the loaded order', () => {
    const view = buildBoard({ type: 'บุคคล', athletes, teams, sex: 'all', search: '' });
    expect(lines(view)).toEqual(['[ชาย (2 คน)]', 'สมชาย', 'Bob', '[หญิง (1 คน)]', 'สมหญิง']);
    expect(view.rows.map((r) => r.cardKey)).toEqual(['m1', 'm2', 'w1']);
    expect(view.rows[0]).toMatchObject({ athleteId: 'm1', teamId: null, note: null });
  });

  it('filters by sex without sections', () => {
    const view = buildBoard({ type: 'บุคคล', athletes, teams, sex: 'female', search: '' });
    expect(lines(view)).toEqual(['สมหญิง']);
  });

  it('orders a team type by team name, the athletes without a team last', () => {
    const view = buildBoard({ type: 'ทีม', athletes, teams, sex: 'all', search: '' });
    expect(view.rows.map((r) => [r.name, r.note, r.noTeam, r.cardKey])).toEqual([
      ['Bob', 'ทีมก', false, 'ทีม:m2'],
      ['สมหญิง', 'ทีมข', false, 'ทีม:w1'],
      ['Alice', null, true, 'ทีม:w2'],
    ]);
    expect(view.lines.every((l) => l.kind === 'row')).toBe(true);
  });

  it('gives a pair one row by name, noted with its members, saved through its first member', () => {
    const view = buildBoard({ type: 'คู่ผสม', athletes, teams, sex: 'male', search: '' });
    expect(view.rows.map((r) => [r.name, r.note, r.athleteId, r.teamId, r.cardKey])).toEqual([
      ['คู่ที่ 1', 'สมชาย / Alice', 'm1', 'p1', 'pair:p1'],
      ['คู่ที่ 2', 'ยังไม่มีสมาชิก', null, 'p2', 'pair:p2'],
    ]);
  });

  it('searches names and notes, ignoring case and outer spaces', () => {
    expect(
      buildBoard({ type: 'ทีม', athletes, teams, sex: 'all', search: '  ALI ' }).rows.map(
        (r) => r.name,
      ),
    ).toEqual(['Alice']);
    expect(
      buildBoard({ type: 'ทีม', athletes, teams, sex: 'all', search: 'ทีมข' }).rows.map(
        (r) => r.name,
      ),
    ).toEqual(['สมหญิง']);
    expect(
      buildBoard({ type: 'คู่ผสม', athletes, teams, sex: 'all', search: 'alice' }).rows.map(
        (r) => r.name,
      ),
    ).toEqual(['คู่ที่ 1']);
  });

  it.each([
    ['คู่ผสม', 'all', '', [], 'ยังไม่มีคู่ คู่ผสม — สร้างคู่ในหน้าลงทะเบียน'],
    ['บุคคล', 'male', '', [], 'ยังไม่มีนักกีฬาชายที่ลงประเภท บุคคล'],
    ['บุคคล', 'all', '', [], 'ยังไม่มีนักกีฬาที่ลงประเภท บุคคล'],
    ['มินิ', 'female', '', null, 'ยังไม่มีนักกีฬาหญิงที่ลงประเภท มินิ'],
    ['บุคคล', 'all', ' ไม่มีใคร ', null, 'ไม่พบนักกีฬาที่ตรงกับ "ไม่มีใคร"'],
    ['คู่ผสม', 'all', 'zzz', null, 'ไม่พบนักกีฬาที่ตรงกับ "zzz"'],
  ] as const)(
    'type %s, sex %s, search %j says why the table is empty',
    (type, sex, search, list, text) => {
      const view = buildBoard({
        type,
        athletes: list ?? athletes,
        teams: list ?? teams,
        sex,
        search,
      });
      expect(view.rows).toEqual([]);
      expect(view.empty).toBe(text);
    },
  );

  it('counts the entrants of each sex and picks the default filter by type', () => {
    expect(sexCounts(athletes, 'ทีม')).toEqual({ male: 1, female: 2, all: 3 });
    expect(defaultSexFilter('ทีม')).toBe('all');
    expect(defaultSexFilter('บุคคล')).toBe('male');
    expect(defaultSexFilter('คู่ผสม')).toBe('all');
  });
});

describe('row sums', () => {
  it('adds each course, counts stored cells and notes a partial row', () => {
    const cells = new Map([
      ['A-1', 3],
      ['A-2', 1],
      ['B-12', 5],
    ]);
    expect(rowSums(cells)).toEqual({ a: 4, b: 5, total: 9, filled: 3 });
    expect(rowSums(undefined)).toEqual({ a: 0, b: 0, total: 0, filled: 0 });
    expect([0, 1, 5, 23, 24].map((n) => filledNote(n))).toEqual([
      null,
      '1/24',
      '5/24',
      '23/24',
      null,
    ]);
    applyConfig({ gates: 9 });
    expect(filledNote(5)).toBe('5/18');
  });

  it('keeps digits only and falls back to the first day', () => {
    expect(digitsOnly(' 1a2-3.4 ')).toBe('1234');
    expect(resolveDate('2024-06-02', ['2024-06-01', '2024-06-02'])).toBe('2024-06-02');
    expect(resolveDate('2024-05-01', ['2024-06-01', '2024-06-02'])).toBe('2024-06-01');
    expect(resolveDate(null, [])).toBeNull();
  });
});

describe('keyboard moves', () => {
  const at = (row: number, course: 'A' | 'B', gate: number): CellPosition => ({
    row,
    course,
    gate,
  });
  it.each<[string, CellPosition, MoveKey, CellPosition | 'leave' | 'stay']>([
    ['right along the row', at(0, 'A', 3), 'ArrowRight', at(0, 'A', 4)],
    ['right from A-12 to B-1', at(0, 'A', 12), 'ArrowRight', at(0, 'B', 1)],
    ['right from the row end to the next row', at(0, 'B', 12), 'ArrowRight', at(1, 'A', 1)],
    ['left back to the previous row', at(1, 'A', 1), 'ArrowLeft', at(0, 'B', 12)],
    ['left at the very first cell', at(0, 'A', 1), 'ArrowLeft', 'stay'],
    ['down keeps course and gate', at(0, 'B', 7), 'ArrowDown', at(1, 'B', 7)],
    ['down on the last row', at(2, 'B', 7), 'ArrowDown', 'stay'],
    ['up on the first row', at(0, 'B', 7), 'ArrowUp', 'stay'],
    ['Enter reads on', at(1, 'B', 12), 'Enter', at(2, 'A', 1)],
    ['Enter on the very last cell leaves it', at(2, 'B', 12), 'Enter', 'leave'],
    ['right on the very last cell stays', at(2, 'B', 12), 'ArrowRight', 'stay'],
  ])('%s', (_, from, key, to) => {
    expect(moveTarget(from, key, 3, 12)).toEqual(to);
  });

  it.each([
    ['clear of both columns', { left: 300, right: 340 }, 0],
    ['under the name column', { left: 190, right: 230 }, -18],
    ['under the total column', { left: 900, right: 940 }, 48],
    ['just 8 pixels clear', { left: 208, right: 892 }, 0],
  ])('scrolls sideways when %s', (_, cell, delta) => {
    expect(sidewaysScroll(cell, 200, 900)).toBe(delta);
  });
});

describe('blocks of rows', () => {
  const names = (blocks: BoardLine[][]) =>
    blocks.map((b) => b.map((l) => (l.kind === 'section' ? `[${l.label}]` : l.row.name)));

  it('cuts by row number, a section going with the row after it', () => {
    const men = ['m1', 'm2', 'm3'].map((id) => athlete(id, id, 'male', 'บุคคล'));
    const women = ['w1', 'w2'].map((id) => athlete(id, id, 'female', 'บุคคล'));
    const view = buildBoard({
      type: 'บุคคล',
      athletes: [...men, ...women],
      teams: [],
      sex: 'all',
      search: '',
    });
    expect(names(blocksOf(view.lines, 2))).toEqual([
      ['[ชาย (3 คน)]', 'm1', 'm2'],
      ['m3', '[หญิง (2 คน)]', 'w1'],
      ['w2'],
    ]);
    expect(names(blocksOf(view.lines, 10))).toEqual([
      ['[ชาย (3 คน)]', 'm1', 'm2', 'm3', '[หญิง (2 คน)]', 'w1', 'w2'],
    ]);
  });

  it('has no block without rows', () => {
    expect(blocksOf([])).toEqual([]);
    const section: BoardLine = { kind: 'section', sex: 'male', label: 'ชาย (0 คน)' };
    expect(blocksOf([section])).toEqual([[section]]);
  });
});

describe('a typed new match day', () => {
  it.each([
    ['2024-06-01', '2024-06-01'],
    [' 2024-6-5 ', '2024-06-05'],
    ['2024-02-29', '2024-02-29'],
    ['2023-02-29', ''], // no such day
    ['2024-13-01', ''],
    ['06/01/2024', ''], // the system's form of a date box is not the screen's
    ['1 มิถุนายน 2567', ''],
    ['', ''],
  ])('%j is read as %j', (text, day) => {
    expect(typedMatchDay(text)).toBe(day);
  });
});

describe('column widths', () => {
  const bounds = { min: 11, max: 16 };
  const perChar = (px: number) => (text: string) => text.length * px;

  it.each([
    ['short names take the narrowest width', ['ab', 'abc'], perChar(8), 11],
    ['the widest text and its padding decide', ['a'.repeat(20), 'b'], perChar(10), 13.8],
    ['long names stop at the widest width', ['a'.repeat(80)], perChar(10), 16],
    ['texts that cannot be measured take the widest width', ['ab'], () => null, 16],
  ])('%s', (_, texts, measure, rem) => {
    expect(textColumnRem(texts, measure, bounds)).toBe(rem);
  });

  it('lists the columns of a line, with the note column only when asked', () => {
    expect(scoreColumns(12, null, 12)).toBe('12rem repeat(24, 2.5rem) repeat(2, 3.7rem) 5rem');
    expect(scoreColumns(12, 8, 3)).toBe('12rem 8rem repeat(6, 2.5rem) repeat(2, 3.7rem) 5rem');
  });
});
