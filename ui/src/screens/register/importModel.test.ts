import { describe, expect, it } from 'vitest';
import {
  buildPreview,
  columnLetter,
  guessColumns,
  guessHeaderRow,
  leftOutLines,
  previewCounts,
  readAge,
  readMatchTypes,
  readSex,
  recordsToImport,
  westernDigits,
  type ColumnMap,
} from './importModel';

describe('guessColumns', () => {
  it.each([
    [
      ['ลำดับ', 'ชื่อ-นามสกุล', 'อายุ', 'เพศ', 'จังหวัด', 'ประเภทการแข่งขัน'],
      { name: 1, surname: null, age: 2, sex: 3, province: 4, matchType: 5 },
    ],
    [
      ['Name', 'Age', 'Gender', 'Province', 'Event'],
      { name: 0, surname: null, age: 1, sex: 2, province: 3, matchType: 4 },
    ],
    [
      ['ชื่อ', 'นามสกุล', 'Sex', 'อายุ (ปี)'],
      { name: 0, surname: 1, age: 3, sex: 2, province: null, matchType: null },
    ],
    [
      ['ชื่อ - สกุล', 'เพศ'],
      { name: 0, surname: null, age: null, sex: 1, province: null, matchType: null },
    ],
    [
      ['Full name', 'Last name'],
      { name: 0, surname: 1, age: null, sex: null, province: null, matchType: null },
    ],
    [
      ['', 'หมายเหตุ'],
      { name: null, surname: null, age: null, sex: null, province: null, matchType: null },
    ],
  ])('%j', (header, expected) => {
    expect(guessColumns(header)).toEqual(expected);
  });
});

describe('guessHeaderRow', () => {
  it.each([
    [[['รายชื่อนักกีฬา'], [''], ['ที่', 'ชื่อ', 'อายุ'], ['1', 'ก', '30']], 2],
    [
      [
        ['ชื่อ', 'เพศ'],
        ['ก', 'ชาย'],
      ],
      0,
    ],
    [
      [
        ['a', 'b'],
        ['c', 'd'],
      ],
      0,
    ],
    [[], 0],
  ])('%j → %i', (rows, expected) => {
    expect(guessHeaderRow(rows)).toBe(expected);
  });
});

describe('readers of cell texts', () => {
  it.each([
    ['ชาย', 'male'],
    [' หญิง ', 'female'],
    ['M', 'male'],
    ['Female', 'female'],
    ['นางสาว', 'female'],
    ['นาย', 'male'],
    ['ญ', 'female'],
    ['x', null],
    ['', null],
    ['ชายหญิง', null],
  ])('sex %j → %j', (text, sex) => {
    expect(readSex(text)).toBe(sex);
  });

  it.each([
    ['45', { ok: true, age: 45 }],
    [' 45 ปี', { ok: true, age: 45 }],
    ['45.0', { ok: true, age: 45 }],
    ['๔๕', { ok: true, age: 45 }],
    ['๔๕ ปี', { ok: true, age: 45 }],
    ['0', { ok: true, age: 0 }],
    ['120', { ok: true, age: 120 }],
    ['4 5', { ok: false, reason: 'notNumber' }],
    ['สี่สิบ', { ok: false, reason: 'notNumber' }],
    ['1e2', { ok: false, reason: 'notNumber' }],
    ['', { ok: false, reason: 'empty' }],
    ['1.5', { ok: false, reason: 'notWhole' }],
    ['12.5', { ok: false, reason: 'notWhole' }],
    ['-3', { ok: false, reason: 'outOfRange' }],
    ['\u22123', { ok: false, reason: 'outOfRange' }],
    ['121', { ok: false, reason: 'outOfRange' }],
    ['1000', { ok: false, reason: 'outOfRange' }],
  ])('age %j → %j', (text, reading) => {
    expect(readAge(text)).toEqual(reading);
  });

  it('reads Thai digits as digits and leaves other text alone', () => {
    expect(westernDigits('๐๑๒๓๔๕๖๗๘๙')).toBe('0123456789');
    expect(westernDigits('อายุ ๔๕ ปี')).toBe('อายุ 45 ปี');
  });

  it.each([
    ['บุคคล, ทีม', ['บุคคล', 'ทีม'], []],
    ['ทีม/คู่ผสม', ['ทีม', 'คู่ผสม'], []],
    ['Individual; Team; team', ['บุคคล', 'ทีม'], []],
    ['บุคคล, กอล์ฟ', ['บุคคล'], ['กอล์ฟ']],
    ['', [], []],
  ])('match types %j', (text, types, unknown) => {
    expect(readMatchTypes(text)).toEqual({ types, unknown });
  });

  it('letters columns like a spreadsheet', () => {
    expect([0, 1, 25, 26, 27, 701, 702].map(columnLetter)).toEqual([
      'A',
      'B',
      'Z',
      'AA',
      'AB',
      'ZZ',
      'AAA',
    ]);
  });
});

describe('buildPreview', () => {
  const columns: ColumnMap = {
    name: 0,
    surname: null,
    age: 1,
    sex: 2,
    province: 3,
    matchType: null,
  };
  const rows = [
    ['ชื่อ', 'อายุ', 'เพศ', 'จังหวัด'],
    ['  สมชาย   ใจดี ', '45', 'ชาย', 'เชียงใหม่'],
    ['สมชาย ใจดี', '46', 'ชาย', ''],
    ['มี อยู่แล้ว', '50', 'หญิง', ''],
    ['เพศแปลก', '30', 'อื่น ๆ', ''],
    ['', '30', 'ชาย', ''],
    ['ไม่มีอายุ', '', 'f', ''],
    ['Jane Doe', '33', 'Female', 'ลำปาง'],
  ];
  const { rows: preview, blankNames } = buildPreview(rows, 0, columns, ['มี  อยู่แล้ว'], ['บุคคล']);

  it('shows every named row with its problems, and names the rows without a name', () => {
    expect(preview.map((p) => [p.line, p.name, p.problems])).toEqual([
      [2, 'สมชาย ใจดี', []],
      [3, 'สมชาย ใจดี', ['ชื่อซ้ำกับแถวก่อนหน้า — จะข้าม']],
      [4, 'มี อยู่แล้ว', ['มีชื่อนี้ลงทะเบียนแล้ว — จะข้าม']],
      [5, 'เพศแปลก', ['อ่านเพศ "อื่น ๆ" ไม่ได้ (ใช้ ชาย/หญิง หรือ male/female)']],
      [7, 'ไม่มีอายุ', ['ไม่ได้ระบุอายุ']],
      [8, 'Jane Doe', []],
    ]);
    expect(previewCounts(preview)).toEqual({ ready: 2, bad: 2, duplicates: 2 });
    expect(leftOutLines(preview)).toEqual([5, 7]);
    expect(blankNames).toEqual([6]);
  });

  it('sends the good rows and the duplicates, for the core to skip', () => {
    expect(recordsToImport(preview)).toEqual([
      { name: 'สมชาย ใจดี', age: 45, sex: 'male', province: 'เชียงใหม่', matchType: 'บุคคล' },
      { name: 'สมชาย ใจดี', age: 46, sex: 'male', province: '', matchType: 'บุคคล' },
      { name: 'มี อยู่แล้ว', age: 50, sex: 'female', province: '', matchType: 'บุคคล' },
      { name: 'Jane Doe', age: 33, sex: 'female', province: 'ลำปาง', matchType: 'บุคคล' },
    ]);
  });

  it('checks ages and provinces as the registration form does', () => {
    const { rows: p, blankNames: blank } = buildPreview(
      [
        ['ชื่อ', 'อายุ', 'เพศ', 'จังหวัด'],
        ['ก', '-3', 'ชาย', 'ตาก'],
        ['ข', '1.5', 'ชาย', 'ตาก'],
        ['ค', 'สี่สิบ', 'ชาย', 'ตาก'],
        ['ง', '๔๕', 'ชาย', 'จ.ขอนแก่น'],
        ['จ', '50', 'หญิง', 'กทม.'],
        ['ฉ', '51', 'หญิง', 'โคราช'],
        ['ช', '52', 'หญิง', 'เมืองลับแล'],
        ['ซ', '53', 'หญิง', ''],
        ['', '', '', ''],
        ['', '54', 'ชาย', 'ตาก'],
      ],
      0,
      columns,
      [],
      ['บุคคล'],
    );
    expect(p.map((r) => [r.name, r.problems, r.record?.age ?? null, r.province])).toEqual([
      ['ก', ['อายุ "-3" อยู่นอกช่วง 0-120 ปี'], null, 'ตาก'],
      ['ข', ['อายุ "1.5" ไม่ใช่จำนวนเต็ม'], null, 'ตาก'],
      ['ค', ['อายุ "สี่สิบ" ไม่ใช่ตัวเลข'], null, 'ตาก'],
      ['ง', [], 45, 'ขอนแก่น'],
      ['จ', [], 50, 'กรุงเทพมหานคร'],
      ['ฉ', [], 51, 'นครราชสีมา'],
      ['ช', ['ไม่พบจังหวัด "เมืองลับแล" — แก้ชื่อจังหวัดในไฟล์'], null, 'เมืองลับแล'],
      ['ซ', [], 53, ''],
    ]);
    // What is sent is the resolved name, never the text as typed.
    expect(recordsToImport(p).map((r) => r.province)).toEqual([
      'ขอนแก่น',
      'กรุงเทพมหานคร',
      'นครราชสีมา',
      '',
    ]);
    // An empty line is no row; a row with an age but no name is.
    expect(blank).toEqual([11]);
  });

  it('counts nobody new as nothing to import', () => {
    const { rows: p } = buildPreview(
      [
        ['ชื่อ', 'อายุ', 'เพศ', 'จังหวัด'],
        ['มี อยู่แล้ว', '40', 'ชาย', 'ตาก'],
      ],
      0,
      columns,
      ['มี อยู่แล้ว'],
      ['บุคคล'],
    );
    expect(previewCounts(p)).toEqual({ ready: 0, bad: 0, duplicates: 1 });
  });

  it('joins a separate surname column and reads match types per row', () => {
    const { rows: p } = buildPreview(
      [
        ['ชื่อ', 'นามสกุล', 'อายุ', 'เพศ', 'ประเภท'],
        ['สมหญิง', 'รักดี', '40', 'หญิง', 'ทีม, คู่ผสม'],
        ['สมศรี', '', '41', 'หญิง', 'โบว์ลิ่ง'],
        ['สมใจ', 'ดี', '42', 'หญิง', ''],
      ],
      0,
      { name: 0, surname: 1, age: 2, sex: 3, province: null, matchType: 4 },
      [],
      ['บุคคล'],
    );
    expect(p.map((r) => [r.name, r.matchType, r.problems])).toEqual([
      ['สมหญิง รักดี', 'ทีม, คู่ผสม', []],
      ['สมศรี', 'บุคคล', ['ไม่รู้จักประเภท "โบว์ลิ่ง"']],
      ['สมใจ ดี', 'บุคคล', []],
    ]);
  });

  it('marks missing sex and age columns on every row', () => {
    const { rows: p } = buildPreview(
      [['ชื่อ'], ['ก']],
      0,
      { ...columns, age: null, sex: null },
      [],
      [],
    );
    expect(p[0]?.problems).toEqual(['ไม่ได้ระบุเพศ', 'ไม่ได้ระบุอายุ']);
    expect(p[0]?.record).toBeNull();
  });
});
