import { resolveProvince } from '../../components/provinces';
import { rules, splitList, joinList } from '../../rules';
import type { NewAthlete, Sex } from '../../rules';

/** What a column of the sheet can hold. A separate surname column is joined to the name. */
export type ImportField = 'name' | 'surname' | 'age' | 'sex' | 'province' | 'matchType';
export const IMPORT_FIELDS: readonly ImportField[] = [
  'name',
  'surname',
  'age',
  'sex',
  'province',
  'matchType',
];

/** The column index of each field, or null when the sheet has none. */
export type ColumnMap = Record<ImportField, number | null>;

export const IMPORT_TEXT = {
  open: 'นำเข้าจาก Excel',
  title: 'นำเข้านักกีฬาจากไฟล์ Excel',
  chooseFile: 'เลือกไฟล์…',
  reading: 'กำลังอ่านไฟล์…',
  fileFilter: 'Excel',
  sheet: 'ชีต',
  headerRow: 'แถวหัวตาราง',
  columnsTitle: 'คอลัมน์',
  noColumn: '— ไม่มี —',
  defaultTypes: 'ประเภทการแข่งขัน (เมื่อไฟล์ไม่มีคอลัมน์ประเภท)',
  previewTitle: 'ตรวจสอบก่อนนำเข้า',
  emptySheet: 'ชีตนี้ไม่มีข้อมูลใต้แถวหัวตาราง',
  line: 'แถว',
  problems: 'ปัญหา',
  ok: 'พร้อม',
  importButton: (n: number) => `นำเข้า ${n} คน`,
  importing: 'กำลังนำเข้า…',
  cancel: 'ยกเลิก',
  close: 'ปิด',
  /** The rows without a name that the import passes over, by sheet row number. */
  blankNames: (lines: readonly number[]) =>
    `ข้าม ${lines.length} แถวที่ไม่มีชื่อ (แถว ${lines.join(', ')})`,
  summary: (ready: number, bad: number, dup: number) =>
    `พร้อมนำเข้า ${ready} คน` +
    (bad > 0 ? ` · มีปัญหา ${bad} แถว (จะไม่นำเข้า)` : '') +
    (dup > 0 ? ` · ชื่อซ้ำ ${dup} คน (จะข้าม)` : ''),
  added: (n: number) => `นำเข้าแล้ว ${n} คน`,
  skipped: (names: readonly string[]) => `ข้ามชื่อซ้ำ ${names.length} คน: ${names.join(', ')}`,
  leftOut: (lines: readonly number[]) =>
    `ไม่ได้นำเข้า ${lines.length} แถวที่มีปัญหา (แถว ${lines.join(', ')})`,
  failed: (message: string) => `นำเข้าไม่สำเร็จ: ${message}`,
  readFailed: (message: string) => `อ่านไฟล์ไม่สำเร็จ: ${message}`,
} as const;

export const FIELD_LABEL: Record<ImportField, string> = {
  name: 'ชื่อ-นามสกุล',
  surname: 'นามสกุล (ถ้าแยกคอลัมน์)',
  age: 'อายุ',
  sex: 'เพศ',
  province: 'จังหวัด',
  matchType: 'ประเภทการแข่งขัน',
};

/** The ages a registration accepts, in whole years; the registration form keeps to the same. */
export const AGE_RANGE = { min: 0, max: 120 } as const;

export const PROBLEM = {
  noSex: 'ไม่ได้ระบุเพศ',
  badSex: (text: string) => `อ่านเพศ "${text}" ไม่ได้ (ใช้ ชาย/หญิง หรือ male/female)`,
  noAge: 'ไม่ได้ระบุอายุ',
  badAge: (text: string) => `อายุ "${text}" ไม่ใช่ตัวเลข`,
  fractionalAge: (text: string) => `อายุ "${text}" ไม่ใช่จำนวนเต็ม`,
  ageOutOfRange: (text: string) => `อายุ "${text}" อยู่นอกช่วง ${AGE_RANGE.min}-${AGE_RANGE.max} ปี`,
  badProvince: (text: string) => `ไม่พบจังหวัด "${text}" — แก้ชื่อจังหวัดในไฟล์`,
  badType: (text: string) => `ไม่รู้จักประเภท "${text}"`,
  duplicateInFile: 'ชื่อซ้ำกับแถวก่อนหน้า — จะข้าม',
  duplicateRegistered: 'มีชื่อนี้ลงทะเบียนแล้ว — จะข้าม',
} as const;

// Header words, compared in lower case after trimming. The order of the
// fields matters: "นามสกุล" must be claimed before "ชื่อ" can take it.
const HEADER_WORDS: [ImportField, string[]][] = [
  ['surname', ['นามสกุล', 'surname', 'last name', 'lastname', 'family name']],
  ['name', ['ชื่อ', 'name', 'athlete', 'นักกีฬา']],
  ['age', ['อายุ', 'age']],
  ['sex', ['เพศ', 'sex', 'gender']],
  ['province', ['จังหวัด', 'province']],
  ['matchType', ['ประเภท', 'match type', 'event', 'category', 'type']],
];

// A header cell that names the whole person ("ชื่อ-นามสกุล", "ชื่อ - สกุล",
// "full name") is the name column, not the surname column.
const FULL_NAME = /ชื่อ\s*[-–]?\s*(นาม)?สกุล|full\s*name/i;

function fieldOfHeader(text: string): ImportField | null {
  const t = text.trim().toLowerCase();
  if (!t) return null;
  if (FULL_NAME.test(t)) return 'name';
  for (const [field, words] of HEADER_WORDS) {
    if (words.some((w) => t.includes(w))) return field;
  }
  return null;
}

/** Columns guessed from a header row: each field takes the first column naming it. */
export function guessColumns(header: readonly string[]): ColumnMap {
  const map: ColumnMap = {
    name: null,
    surname: null,
    age: null,
    sex: null,
    province: null,
    matchType: null,
  };
  header.forEach((text, col) => {
    const field = fieldOfHeader(text);
    if (field && map[field] === null) map[field] = col;
  });
  return map;
}

/** The header row: the first of the top rows that names at least two fields, else the first row. */
export function guessHeaderRow(rows: readonly (readonly string[])[]): number {
  const limit = Math.min(rows.length, 20);
  for (let r = 0; r < limit; r++) {
    const fields = new Set((rows[r] ?? []).map(fieldOfHeader).filter((f) => f !== null));
    if (fields.size >= 2) return r;
  }
  return 0;
}

/** "A", "B", …, "Z", "AA", … for a 0-based column. */
export function columnLetter(col: number): string {
  let n = col + 1;
  let out = '';
  while (n > 0) {
    const rem = (n - 1) % 26;
    out = String.fromCharCode(65 + rem) + out;
    n = Math.floor((n - 1) / 26);
  }
  return out;
}

const MALE = ['ชาย', 'ช', 'ช.', 'เพศชาย', 'นาย', 'ด.ช.', 'male', 'm', 'man', 'men', 'boy'];
const FEMALE = [
  'หญิง',
  'ญ',
  'ญ.',
  'เพศหญิง',
  'นาง',
  'นางสาว',
  'น.ส.',
  'ด.ญ.',
  'female',
  'f',
  'woman',
  'women',
  'girl',
];

/** A sex word in Thai or English as "male"/"female"; null when it is neither. */
export function readSex(text: string): Sex | null {
  const t = text.trim().toLowerCase();
  if (MALE.includes(t)) return 'male';
  if (FEMALE.includes(t)) return 'female';
  return null;
}

/** Thai digits (๐-๙) as the digits 0-9, every other character kept. */
export function westernDigits(text: string): string {
  return text.replace(/[\u0E50-\u0E59]/gu, (d) => String(d.charCodeAt(0) - 0x0e50));
}

/** An age cell read: the age, or why it cannot be one. */
export type AgeReading =
  | { ok: true; age: number }
  | { ok: false; reason: 'empty' | 'notNumber' | 'notWhole' | 'outOfRange' };

/**
 * An age in whole years: "45", "45 ปี", "45.0", "๔๕". A number that is not
 * whole (1.5) or lies outside the accepted ages (-3, 130) is told apart from
 * a text that is no number at all.
 */
export function readAge(text: string): AgeReading {
  const t = westernDigits(text.trim())
    .replace(/\s*ปี$/u, '')
    .replace(/^\u2212/u, '-');
  if (t === '') return { ok: false, reason: 'empty' };
  if (!/^[-+]?(\d+(\.\d*)?|\.\d+)$/.test(t)) return { ok: false, reason: 'notNumber' };
  const value = Number(t);
  if (!Number.isInteger(value)) return { ok: false, reason: 'notWhole' };
  if (value < AGE_RANGE.min || value > AGE_RANGE.max) return { ok: false, reason: 'outOfRange' };
  return { ok: true, age: value };
}

function ageProblem(text: string, reading: AgeReading): string | null {
  if (reading.ok) return null;
  switch (reading.reason) {
    case 'empty':
      return PROBLEM.noAge;
    case 'notNumber':
      return PROBLEM.badAge(text);
    case 'notWhole':
      return PROBLEM.fractionalAge(text);
    case 'outOfRange':
      return PROBLEM.ageOutOfRange(text);
  }
}

// English names of the usual match types, for lists typed in English.
const TYPE_ALIASES: Record<string, string> = {
  individual: 'บุคคล',
  single: 'บุคคล',
  singles: 'บุคคล',
  เดี่ยว: 'บุคคล',
  team: 'ทีม',
  'mixed pair': 'คู่ผสม',
  mixed: 'คู่ผสม',
  pair: 'คู่ผสม',
  คู่: 'คู่ผสม',
};

/** Match type names of a cell as configured; the unknown ones separately. */
export function readMatchTypes(text: string): { types: string[]; unknown: string[] } {
  const types: string[] = [];
  const unknown: string[] = [];
  for (const piece of splitList(text.replace(/[/;]/g, ','))) {
    const lower = piece.toLowerCase();
    const alias = TYPE_ALIASES[lower];
    const known =
      rules.matchTypes.find((t) => t.toLowerCase() === lower) ??
      (alias !== undefined && rules.matchTypes.includes(alias) ? alias : undefined);
    if (known === undefined) unknown.push(piece);
    else if (!types.includes(known)) types.push(known);
  }
  return { types, unknown };
}

/** Names compare as the core stores them: white space runs are one space, none at the ends. */
export function normalizeName(text: string): string {
  return text.split(/\s+/u).filter(Boolean).join(' ');
}

export interface PreviewRow {
  /** Row number in the sheet's grid, from 1. */
  line: number;
  name: string;
  ageText: string;
  sexText: string;
  /** The province as it will be stored: the canonical name when the text names one. */
  province: string;
  /** The province as the sheet has it. */
  provinceText: string;
  matchType: string;
  /** What stops the row from being imported. */
  problems: string[];
  /** The name is taken (registered or an earlier row): the import skips it. */
  duplicate: boolean;
  /** The record sent to the core; null when the row has problems. */
  record: NewAthlete | null;
}

/** What the preview found: the rows to show, and the rows passed over for a blank name. */
export interface Preview {
  rows: PreviewRow[];
  /** Sheet row numbers (from 1) of rows that hold something but no name. */
  blankNames: number[];
}

/**
 * Every row under the header as the import will see it. A row without a
 * name cannot be imported (the core would pass over it without a word), so
 * it is counted and named by its row number instead; a row with no text at
 * all is simply not part of the list.
 */
export function buildPreview(
  rows: readonly (readonly string[])[],
  headerRow: number,
  columns: ColumnMap,
  registeredNames: readonly string[],
  defaultTypes: readonly string[],
): Preview {
  const cell = (row: readonly string[], field: ImportField) => {
    const col = columns[field];
    return col === null ? '' : (row[col] ?? '').trim();
  };
  const taken = new Set(registeredNames.map(normalizeName));
  const seen = new Set<string>();
  const out: PreviewRow[] = [];
  const blankNames: number[] = [];
  for (let r = headerRow + 1; r < rows.length; r++) {
    const row = rows[r] ?? [];
    const name = normalizeName(`${cell(row, 'name')} ${cell(row, 'surname')}`);
    if (!name) {
      if (row.some((text) => text.trim() !== '')) blankNames.push(r + 1);
      continue;
    }
    const problems: string[] = [];

    const sexText = cell(row, 'sex');
    const sex = readSex(sexText);
    if (!sexText) problems.push(PROBLEM.noSex);
    else if (sex === null) problems.push(PROBLEM.badSex(sexText));

    const ageText = cell(row, 'age');
    const age = readAge(ageText);
    const badAge = ageProblem(ageText, age);
    if (badAge !== null) problems.push(badAge);

    // The province as the registration form takes it: short forms and
    // "จ." resolved, a name of no province refused. A sheet without the
    // column (or a blank cell) leaves it empty, as the core allows.
    const provinceText = cell(row, 'province');
    const resolved = resolveProvince(provinceText);
    if (provinceText !== '' && resolved === null) problems.push(PROBLEM.badProvince(provinceText));

    let types: string[] = [...defaultTypes];
    if (columns.matchType !== null) {
      const read = readMatchTypes(cell(row, 'matchType'));
      read.unknown.forEach((u) => problems.push(PROBLEM.badType(u)));
      if (read.types.length > 0) types = read.types;
    }

    let duplicate = false;
    if (taken.has(name)) {
      duplicate = true;
      problems.push(PROBLEM.duplicateRegistered);
    } else if (seen.has(name)) {
      duplicate = true;
      problems.push(PROBLEM.duplicateInFile);
    }
    seen.add(name);

    const blocking = problems.length > (duplicate ? 1 : 0);
    const province = resolved ?? provinceText;
    const matchType = joinList(types);
    out.push({
      line: r + 1,
      name,
      ageText,
      sexText,
      province,
      provinceText,
      matchType,
      problems,
      duplicate,
      record:
        blocking || sex === null || !age.ok
          ? null
          : { name, age: age.age, sex, province, matchType },
    });
  }
  return { rows: out, blankNames };
}

export interface PreviewCounts {
  ready: number;
  bad: number;
  duplicates: number;
}

export function previewCounts(preview: readonly PreviewRow[]): PreviewCounts {
  let ready = 0;
  let bad = 0;
  let duplicates = 0;
  for (const p of preview) {
    if (p.record === null) bad++;
    else if (p.duplicate) duplicates++;
    else ready++;
  }
  return { ready, bad, duplicates };
}

/**
 * The records sent to the core: every row without a blocking problem. Rows
 * with a taken name go too, so that the core's answer lists them as skipped.
 */
export function recordsToImport(preview: readonly PreviewRow[]): NewAthlete[] {
  return preview.flatMap((p) => (p.record ? [p.record] : []));
}

/** The rows left out for their problems, by sheet row number. */
export function leftOutLines(preview: readonly PreviewRow[]): number[] {
  return preview.filter((p) => p.record === null).map((p) => p.line);
}
