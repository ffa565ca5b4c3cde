import { afterEach, describe, expect, it } from 'vitest';
import { restoreBuiltInRules, rules } from '../../rules';
import {
  athleteFieldErrors,
  athleteFormFrom,
  checkAthleteForm,
  collapseSpaces,
  digitsOnly,
  emptyAthleteForm,
  matchTypeChoices,
  toggleMatchType,
  type AthleteForm,
  type AthleteFormContext,
} from './athleteForm';
import { makeAthlete } from './testData';

afterEach(restoreBuiltInRules);

describe('input helpers', () => {
  it.each([
    ['12a3', '123'],
    ['๑๒', ''],
    ['08-1234 5678', '0812345678'],
    ['0', '0'],
  ])('digitsOnly(%j) = %j', (text, digits) => expect(digitsOnly(text)).toBe(digits));

  it.each([
    ['  สมชาย   ใจดี\t', 'สมชาย ใจดี'],
    ['สมชาย\u00a0ใจดี', 'สมชาย ใจดี'],
    ['   ', ''],
  ])('collapseSpaces(%j) = %j', (text, collapsed) => expect(collapseSpaces(text)).toBe(collapsed));

  it('ticks a type at the end and unticks it', () => {
    expect(toggleMatchType(['บุคคล'], 'คู่ผสม')).toEqual(['บุคคล', 'คู่ผสม']);
    expect(toggleMatchType(['บุคคล', 'คู่ผสม'], 'บุคคล')).toEqual(['คู่ผสม']);
  });

  it('offers the configured types, then the athlete’s other ones', () => {
    expect(matchTypeChoices(['มินิ', 'ทีม'])).toEqual(['บุคคล', 'ทีม', 'คู่ผสม', 'มินิ']);
  });
});

describe('athleteFormFrom', () => {
  it('fills every field as text and splits the match types', () => {
    const athlete = makeAthlete({
      name: 'มานี',
      age: 0,
      sex: 'female',
      address: null,
      phone: '0812345678',
      matchType: 'บุคคล, คู่ผสม',
    });
    expect(athleteFormFrom(athlete)).toEqual({
      name: 'มานี',
      age: '0',
      sex: 'female',
      address: '',
      province: 'น่าน',
      phone: '0812345678',
      idCard: '',
      medicalCondition: 'ไม่มี',
      matchTypes: ['บุคคล', 'คู่ผสม'],
    });
  });
});

describe('checkAthleteForm', () => {
  const filled = (fields: Partial<AthleteForm> = {}): AthleteForm => ({
    ...emptyAthleteForm(),
    name: 'สมชาย ใจดี',
    age: '61',
    province: 'จ. เชียงใหม่',
    medicalCondition: 'ไม่มี',
    ...fields,
  });
  const existing = makeAthlete({ id: 'x', name: 'มานี  มีนา' });
  const context = (fields: Partial<AthleteFormContext> = {}): AthleteFormContext => ({
    tournamentId: 't1',
    athletes: [existing],
    editingId: null,
    mode: 'บุคคล',
    ...fields,
  });

  it.each<[string, Partial<AthleteForm>, Partial<AthleteFormContext>, string]>([
    ['no tournament', {}, { tournamentId: null }, 'กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อน'],
    ['no age', { age: '' }, {}, 'กรุณากรอกชื่อ, อายุ, จังหวัด และโรคประจำตัว (ถ้าไม่มีให้ใส่ "ไม่มี")'],
    [
      'no medical condition',
      { medicalCondition: '', province: 'xyz' },
      {},
      'กรุณากรอกชื่อ, อายุ, จังหวัด และโรคประจำตัว (ถ้าไม่มีให้ใส่ "ไม่มี")',
    ],
    [
      'a name differing only in spaces',
      { name: ' มานี มีนา ', province: 'xyz' },
      {},
      'มีชื่อ "มานี  มีนา" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ',
    ],
    ['an unclear province', { province: 'เชียง' }, {}, 'ไม่พบจังหวัด "เชียง" — พิมพ์แล้วเลือกจากรายการ'],
    [
      'editing with every type unticked',
      { matchTypes: [] },
      { editingId: 'y' },
      'กรุณาเลือกประเภทการแข่งขันอย่างน้อย 1 ประเภท',
    ],
    ['adding without a mode', {}, { mode: '' }, 'กรุณาเลือกประเภทการแข่งขันอย่างน้อย 1 ประเภท'],
    ['an age above 120', { age: '121' }, {}, 'อายุต้องอยู่ระหว่าง 0 ถึง 120 ปี'],
    // 24 digits: Number() gives 1e23, which JSON sends as a fraction.
    ['an age of 24 digits', { age: '1'.padEnd(24, '0') }, {}, 'อายุต้องอยู่ระหว่าง 0 ถึง 120 ปี'],
    [
      'a name of 5,000 letters',
      { name: 'ก'.repeat(5000) },
      {},
      'ชื่อยาวเกิน 200 ตัวอักษร (ตอนนี้ 5000 ตัวอักษร)',
    ],
  ])('refuses %s', (_, form, ctx, message) => {
    expect(checkAthleteForm(filled(form), context(ctx))).toEqual({ ok: false, error: message });
  });

  it('adds in the current mode with the canonical province and nulls for blank options', () => {
    expect(checkAthleteForm(filled({ name: ' สมชาย  ใจดี ' }), context())).toEqual({
      ok: true,
      args: {
        tournamentId: 't1',
        name: ' สมชาย  ใจดี ',
        age: 61,
        sex: 'male',
        address: null,
        province: 'เชียงใหม่',
        phone: null,
        idCard: null,
        matchType: 'บุคคล',
        medicalCondition: 'ไม่มี',
      },
    });
  });

  it('keeps one’s own name and the ticked types when editing', () => {
    const check = checkAthleteForm(
      filled({ name: 'มานี มีนา', matchTypes: ['คู่ผสม', 'บุคคล'], phone: '0812345678' }),
      context({ editingId: 'x', mode: 'ทีม' }),
    );
    expect(check.ok && check.args.matchType).toBe('คู่ผสม, บุคคล');
    expect(check.ok && check.args.phone).toBe('0812345678');
  });

  it('leaves a name of spaces to the core', () => {
    expect(checkAthleteForm(filled({ name: '   ' }), context()).ok).toBe(true);
  });

  it('registers in a configured mode of another name', () => {
    rules.registrationModes = [{ matchType: 'มินิ', label: 'แบบมินิ', minMembers: 1, maxMembers: 1 }];
    const check = checkAthleteForm(filled(), context({ mode: 'มินิ' }));
    expect(check.ok && check.args.matchType).toBe('มินิ');
  });
});

describe('athleteFieldErrors', () => {
  const form = (name: string, age: string): AthleteForm => ({ ...emptyAthleteForm(), name, age });

  it.each<[string, string, string, string | null, string | null]>([
    ['empty fields', '', '', null, null],
    ['the bounds themselves', 'ก'.repeat(200), '120', null, null],
    ['age 0', 'สมชาย', '0', null, null],
    // Spaces that collapse do not count, as in the core.
    ['spaces beyond 200 that collapse', ' '.repeat(50) + 'ก'.repeat(200) + '   ', '30', null, null],
    // A letter outside the basic plane is one character, not two.
    ['200 characters of two UTF-16 units', '😀'.repeat(200), '30', null, null],
    ['201 letters', 'ก'.repeat(201), '30', 'ชื่อยาวเกิน 200 ตัวอักษร (ตอนนี้ 201 ตัวอักษร)', null],
    ['age 121', 'สมชาย', '121', null, 'อายุต้องอยู่ระหว่าง 0 ถึง 120 ปี'],
    ['an age past any whole number', 'สมชาย', '9'.repeat(400), null, 'อายุต้องอยู่ระหว่าง 0 ถึง 120 ปี'],
  ])('%s', (_, name, age, nameError, ageError) => {
    expect(athleteFieldErrors(form(name, age))).toEqual({ name: nameError, age: ageError });
  });
});
