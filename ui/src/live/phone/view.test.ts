import { describe, expect, it } from 'vitest';
import type { LiveRow, LiveSide, LiveSnapshot } from '../snapshot';
import {
  chosenBoard,
  detailLine,
  INITIAL,
  mainValue,
  matchingRows,
  nextState,
  noticeOf,
  readAnswer,
  stampOf,
  stampParts,
  subParts,
  type PhoneState,
} from './view';

const side: LiveSide = {
  title: 'คู่ผสม',
  unit: 'คู่',
  columns: ['คอร์ส A', 'คอร์ส B', 'คะแนน'],
  emphasised: 2,
  rows: [
    {
      place: 1,
      name: 'คู่ฟ้า',
      province: 'ตาก',
      badge: null,
      note: 'สมชาย / สมหญิง',
      thru: { entered: 24, of: 24 },
      values: [47, 48, 95],
    },
    {
      place: 2,
      name: 'คู่ดิน',
      province: null,
      badge: '⛳ Gate in One B3',
      note: null,
      thru: null,
      values: [48, 48, 96],
    },
  ],
};

const snapshot: LiveSnapshot = {
  tournament: 'ถ้วยทองคำ',
  message: null,
  boards: [
    { type: 'บุคคล', line: 'OPEN · บุคคล', sections: [] },
    { type: 'คู่ผสม', line: 'OPEN · คู่ผสม', sections: [{ heading: null, sides: [side] }] },
  ],
  sponsors: [],
};

const NOW = Date.UTC(2024, 5, 1, 3, 0, 0);

describe('reading an answer of the live port', () => {
  it.each([
    ['not an object', 'hello'],
    ['null', null],
    ['an unknown state', { state: 'other' }],
    ['live without a snapshot', { state: 'live', age: 1 }],
    ['a snapshot without boards', { state: 'live', snapshot: { tournament: 'x' } }],
  ])('%s counts as a failed poll', (_name, body) => {
    expect(readAnswer(body)).toEqual({ kind: 'failed' });
  });

  it('reads waiting, and live with its age (a bad age counts as new)', () => {
    expect(readAnswer({ state: 'waiting' })).toEqual({ kind: 'waiting' });
    expect(readAnswer({ state: 'live', age: 3, snapshot })).toEqual({
      kind: 'live',
      age: 3,
      snapshot,
    });
    expect(readAnswer({ state: 'live', age: -5, snapshot })).toMatchObject({ age: 0 });
  });
});

describe('what the page says', () => {
  const live = nextState(INITIAL, { kind: 'live', snapshot, age: 2 }, NOW);

  it('walks through loading, waiting, live, failure and back', () => {
    expect(noticeOf(INITIAL, NOW)).toBe('กำลังโหลด...');
    const waiting = nextState(INITIAL, { kind: 'waiting' }, NOW);
    expect(noticeOf(waiting, NOW)).toBe('ยังไม่มีอันดับให้ดู — รอผู้จัดเปิดแสดงอันดับ');
    expect(live.madeAt).toBe(NOW - 2000);
    expect(noticeOf(live, NOW)).toBeNull();
    expect(stampOf(live)).toMatch(/^อัปเดต \d\d:\d\d:\d\d · อัปเดตเองทุก 5 วินาที$/);
    // The time on its own, to be drawn large.
    expect(stampParts(live)?.[1]).toMatch(/^\d\d:\d\d:\d\d$/);
    expect(stampParts(INITIAL)).toBeNull();

    // Switched off: the port is gone. The last ranking stays, under a notice.
    const failed = nextState(live, { kind: 'failed' }, NOW + 5000);
    expect(failed.snapshot).toBe(snapshot);
    expect(noticeOf(failed, NOW + 5000)).toContain('ผู้จัดอาจปิดการแสดงอันดับบนมือถือแล้ว');

    // Switched on again, nothing published yet: the old ranking is not shown as current.
    const again = nextState(failed, { kind: 'waiting' }, NOW + 10000);
    expect(again.snapshot).toBeNull();
    expect(noticeOf(again, NOW + 10000)).toContain('ยังไม่มีอันดับให้ดู');
  });

  it('says when the ranking has not changed hands for a while, and passes on a notice', () => {
    expect(noticeOf(live, NOW + 25_000)).toBeNull();
    expect(noticeOf(live, NOW + 40_000)).toMatch(/^อันดับยังไม่ได้อัปเดตตั้งแต่ /);
    const told: PhoneState = {
      ...live,
      snapshot: { ...snapshot, message: 'ผู้จัดยังไม่ได้เลือกประเภทที่จะแสดง' },
    };
    expect(noticeOf(told, NOW)).toBe('ผู้จัดยังไม่ได้เลือกประเภทที่จะแสดง');
  });
});

describe('boards and rows', () => {
  it('keeps the chosen tab while it is published, else shows the first', () => {
    expect(chosenBoard(snapshot, 'คู่ผสม')?.type).toBe('คู่ผสม');
    expect(chosenBoard(snapshot, 'ทีม')?.type).toBe('บุคคล');
    expect(chosenBoard(snapshot, '')?.type).toBe('บุคคล');
    expect(chosenBoard({ ...snapshot, boards: [] }, 'บุคคล')).toBeNull();
    expect(chosenBoard(null, 'บุคคล')).toBeNull();
  });

  it.each([
    ['', ['คู่ฟ้า', 'คู่ดิน']],
    ['  ', ['คู่ฟ้า', 'คู่ดิน']],
    ['ดิน', ['คู่ดิน']],
    ['ตาก', ['คู่ฟ้า']],
    ['สมหญิง', ['คู่ฟ้า']],
    ['ไม่มี', []],
  ])('search %j', (query, names) => {
    expect(matchingRows(side.rows, query).map((r) => r.name)).toEqual(names);
  });

  it.each([
    ['a complete card says nothing of its gates', {}, []],
    [
      'a card still open says how far it is, after the note',
      { note: 'รอคอร์ส B', thru: { entered: 18, of: 24 } },
      [
        ['note', 'รอคอร์ส B'],
        ['thru', 'เล่นแล้ว 18/24'],
      ],
    ],
    [
      'a team with the badge of a member',
      { badge: '⛳ Gate in One A3', thru: { entered: 55, of: 96 } },
      [
        ['badge', '⛳ Gate in One A3'],
        ['thru', 'เล่นแล้ว 55/96'],
      ],
    ],
    ['a row of an older publisher, without a count', { thru: undefined }, []],
  ])('%s', (_name, over, parts) => {
    const row = {
      ...side.rows[1]!,
      badge: null,
      note: null,
      thru: { entered: 24, of: 24 },
      ...over,
    };
    expect(subParts(row as LiveRow).map((p) => [p.kind, p.text])).toEqual(parts);
  });

  it('puts the emphasised column at the right and the others under the name', () => {
    expect(mainValue(side, side.rows[0]!)).toBe('95');
    expect(detailLine(side, side.rows[0]!)).toBe('ตาก · คอร์ส A 47 · คอร์ส B 48');
    expect(detailLine(side, side.rows[1]!)).toBe('คอร์ส A 48 · คอร์ส B 48');
    expect(mainValue({ ...side, emphasised: -1 }, side.rows[0]!)).toBeNull();
  });
});
