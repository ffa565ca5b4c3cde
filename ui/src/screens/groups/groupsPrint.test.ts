import { afterEach, describe, expect, it } from 'vitest';
import { applyConfig, restoreBuiltInRules } from '../../rules';
import { normaliseGroups, viewOf, workingFor } from './groupsModel';
import { exportTables, printTitle, scoreSheetInput, signInBlocks } from './groupsPrint';
import { athlete, group, team } from './testData';

afterEach(() => restoreBuiltInRules());

const full = { name: 'ชิงถ้วย', venue: 'สนามกลาง', eventDate: '2024-06-01' };
const bare = { name: 'ชิงถ้วย', venue: null, eventDate: null };

const m1 = athlete('m1', 'male', 'คู่ผสม', { province: 'ตาก' });
const f1 = athlete('f1', 'female', 'คู่ผสม', { province: 'ตาก' });
const m2 = athlete('m2', 'male', 'คู่ผสม', { province: 'น่าน' });
const f2 = athlete('f2', 'female', 'คู่ผสม', { province: '' });
const pairTeams = [team('p1', 'คู่ที่ 1', 'คู่ผสม', [f1, m1]), team('p2', 'คู่ฟ้า', 'คู่ผสม', [m2, f2])];

function pairView() {
  const w = workingFor([m1, f1, m2, f2], pairTeams, 'คู่ผสม');
  return viewOf(normaliseGroups([group(['f1', 'm2'], { startCourse: 'B' }), group([])], w), w);
}

function splitView() {
  const athletes = [
    athlete('a', 'male', 'บุคคล', { province: 'ลำปาง' }),
    athlete('b', 'male', 'บุคคล, ทีม', { province: 'ลำปาง' }),
    athlete('c', 'female', 'บุคคล', { province: '' }),
  ];
  const w = workingFor(athletes, [], 'บุคคล');
  return viewOf(
    normaliseGroups(
      [
        group(['a', 'b'], { sex: 'male', ageDivision: 'u54', name: 'เช้า' }),
        group([], { sex: 'male' }),
        group(['c'], { sex: 'female' }),
      ],
      w,
    ),
    w,
  );
}

describe('score card inputs', () => {
  it('a pair group of 2 pairs gives 2 players of two names, men first', () => {
    const input = scoreSheetInput(pairView(), full);
    expect(input).toEqual({
      title: 'ชิงถ้วย ณ สนามกลาง',
      matchType: 'คู่ผสม',
      date: '1 มิถุนายน 2567',
      gates: 12,
      minRows: 4,
      namesPerRow: 2,
      // The empty group is left out.
      groups: [
        {
          label: 'กลุ่ม 1',
          startCourse: 'B',
          players: [
            { names: ['ชื่อm1', 'ชื่อf1'], note: 'ตาก · คู่ที่ 1' },
            { names: ['ชื่อm2', 'ชื่อf2'], note: 'น่าน · คู่ฟ้า' },
          ],
        },
      ],
    });
  });

  it('individual groups, no venue and no date', () => {
    applyConfig({ gates: 9, groupMaxSize: 6 });
    const input = scoreSheetInput(splitView(), bare);
    expect(input.title).toBe('ชิงถ้วย');
    expect(input.date).toBe('');
    expect(input.matchType).toBe('บุคคล');
    expect([input.gates, input.minRows, input.namesPerRow]).toEqual([9, 6, 1]);
    expect(input.groups).toEqual([
      {
        label: 'เช้า',
        startCourse: 'A',
        players: [
          { names: ['ชื่อa'], note: 'ลำปาง' },
          { names: ['ชื่อb'], note: 'ลำปาง' },
        ],
      },
      { label: 'กลุ่มหญิง 1', startCourse: 'A', players: [{ names: ['ชื่อc'], note: '' }] },
    ]);
  });

  it('a group with a station carries its link, asked by type and stored number', () => {
    const asked: string[] = [];
    const input = scoreSheetInput(splitView(), bare, (type, n) => {
      asked.push(`${type} ${n}`);
      return n === 3 ? 'http://192.168.1.5:8766/#s=st&k=' + 'f'.repeat(64) : null;
    });
    // The empty second group prints no sheet, yet keeps its number.
    expect(asked).toEqual(['บุคคล 1', 'บุคคล 3']);
    expect(input.groups.map((g) => g.stationLink ?? null)).toEqual([
      null,
      'http://192.168.1.5:8766/#s=st&k=' + 'f'.repeat(64),
    ]);
  });

  it('window titles while printing', () => {
    const v = pairView();
    expect(printTitle('signin', v.w, full)).toBe('ชิงถ้วย - ใบลงทะเบียนผู้มาแข่งขัน จัดคู่ผสม');
    expect(printTitle('cards', v.w, full)).toBe('ชิงถ้วย - ใบบันทึกคะแนน คู่ผสม');
    expect(printTitle('cards', splitView().w, { ...bare, name: '' })).toBe('ใบบันทึกคะแนน บุคคล');
  });
});

describe('sign-in sheet', () => {
  it('split type: one block per side with members, no sex column', () => {
    const blocks = signInBlocks(splitView(), full);
    // The men's empty second group is not printed and not counted.
    expect(blocks.map((b) => [b.title, b.subtitle, b.showSex])).toEqual([
      ['ใบลงทะเบียนผู้มาแข่งขัน — บุคคล ชาย', 'วันที่ 1 มิถุนายน 2567 · 1 กลุ่ม · 2 คน', false],
      ['ใบลงทะเบียนผู้มาแข่งขัน — บุคคล หญิง', 'วันที่ 1 มิถุนายน 2567 · 1 กลุ่ม · 1 คน', false],
    ]);
    expect(blocks[0]!.groups).toEqual([
      [
        {
          group: { name: 'เช้า', division: 'รุ่นอายุ 54 ปีลงมา' },
          number: 1,
          name: 'ชื่อa',
          sex: 'ชาย',
          province: 'ลำปาง',
          startsPair: false,
        },
        {
          group: null,
          number: 2,
          name: 'ชื่อb',
          sex: 'ชาย',
          province: 'ลำปาง',
          startsPair: false,
        },
      ],
    ]);
  });

  it('a women’s side without members has no block; no date starts with the group count', () => {
    const athletes = [athlete('a', 'male', 'บุคคล')];
    const w = workingFor(athletes, [], 'บุคคล');
    const v = viewOf(normaliseGroups([group(['a']), group([], { sex: 'female' })], w), w);
    const blocks = signInBlocks(v, bare);
    expect(blocks.map((b) => b.subtitle)).toEqual(['1 กลุ่ม · 1 คน']);
  });

  it('pair mode numbers pairs on their first member’s row', () => {
    const [block] = signInBlocks(pairView(), bare);
    expect(block!.showSex).toBe(true);
    expect(block!.title).toBe('ใบลงทะเบียนผู้มาแข่งขัน — คู่ผสม');
    expect(
      block!.groups[0]!.map((r) => [r.group?.name ?? null, r.number, r.name, r.startsPair]),
    ).toEqual([
      ['กลุ่ม 1', 1, 'ชื่อm1', true],
      [null, null, 'ชื่อf1', false],
      [null, 2, 'ชื่อm2', true],
      [null, null, 'ชื่อf2', false],
    ]);
  });
});

describe('export table', () => {
  it('split mode: one table per side with members, group cells carried on every row', () => {
    const tables = exportTables(splitView());
    expect(tables.map((t) => [t.heading, t.subtitle, t.exportTitle])).toEqual([
      ['จัดกลุ่มแข่ง — ชาย', '2 กลุ่ม · 2 คน', 'กลุ่มชาย'],
      ['จัดกลุ่มแข่ง — หญิง', '1 กลุ่ม · 1 คน', 'กลุ่มหญิง'],
    ]);
    expect(
      tables[0]!.rows.map((r) => [r.first, r.group, r.startCourse, r.division, r.order]),
    ).toEqual([
      [true, 'เช้า', 'A', 'รุ่นอายุ 54 ปีลงมา', 1],
      [false, 'เช้า', 'A', 'รุ่นอายุ 54 ปีลงมา', 2],
    ]);
    expect(tables[1]!.rows[0]!.division).toBe('ทุกช่วงอายุ');
    expect(tables[0]!.rows[0]!.pair).toBeNull();
  });

  it('pair mode: one table with the pair column', () => {
    const [table] = exportTables(pairView());
    expect([table!.heading, table!.subtitle, table!.exportTitle]).toEqual([
      'จัดคู่ผสม',
      '2 กลุ่ม · 4 คน',
      'กลุ่ม คู่ผสม',
    ]);
    expect(table!.rows.map((r) => [r.order, r.name, r.pair])).toEqual([
      [1, 'ชื่อm1', 'คู่ที่ 1'],
      [2, 'ชื่อf1', 'คู่ที่ 1'],
      [3, 'ชื่อm2', 'คู่ฟ้า'],
      [4, 'ชื่อf2', 'คู่ฟ้า'],
    ]);
  });
});
