import { afterEach, describe, expect, it } from 'vitest';
import { divisionsFromBoundaries, restoreBuiltInRules, setAgeDivisions } from '../../rules';
import {
  duplicateNames,
  filterAthletes,
  filterSuffix,
  searchAthletes,
  tableLabels,
  type AthleteFilters,
} from './athleteTable';
import { makeAthlete } from './testData';

afterEach(restoreBuiltInRules);

const somchai = makeAthlete({
  name: 'สมชาย ใจดี',
  age: 54,
  sex: 'male',
  province: 'ลำปาง',
  phone: '0811111111',
  matchType: 'บุคคล, ทีม',
});
const manee = makeAthlete({ name: 'มานี มีนา', age: 70, sex: 'female', matchType: 'คู่ผสม' });
const somsri = makeAthlete({ name: 'สมศรี', age: 55, sex: 'female', matchType: 'บุคคล' });
const athletes = [somchai, manee, somsri];
const none: AthleteFilters = { type: '', sex: '', division: '' };

describe('filterAthletes', () => {
  it.each<[Partial<AthleteFilters>, string[]]>([
    [{}, ['สมชาย ใจดี', 'มานี มีนา', 'สมศรี']],
    [{ type: 'บุคคล' }, ['สมชาย ใจดี', 'สมศรี']],
    [{ type: 'ทีม' }, ['สมชาย ใจดี']],
    [{ sex: 'female' }, ['มานี มีนา', 'สมศรี']],
    [{ division: 'u54' }, ['สมชาย ใจดี']],
    [{ division: 'o55', sex: 'female', type: 'บุคคล' }, ['สมศรี']],
    [{ division: 'gone' }, ['สมชาย ใจดี', 'มานี มีนา', 'สมศรี']],
  ])('%j', (filters, names) => {
    expect(filterAthletes(athletes, { ...none, ...filters }).map((a) => a.name)).toEqual(names);
  });

  it('reads the divisions in force now', () => {
    setAgeDivisions(divisionsFromBoundaries([55, 70]));
    expect(filterAthletes(athletes, { ...none, division: 'div-2' }).map((a) => a.name)).toEqual([
      'สมศรี',
    ]);
  });
});

describe('searchAthletes', () => {
  it.each([
    ['', 3],
    ['  สมศรี ', 1],
    ['สม', 3], // คู่ผสม holds it too
    ['ลำปาง', 1],
    ['คู่', 1],
    ['0811', 1],
    ['zzz', 0],
  ])('%j finds %i', (search, count) =>
    expect(searchAthletes(athletes, search)).toHaveLength(count),
  );
});

describe('duplicateNames', () => {
  it('counts names across the whole tournament after collapsing spaces', () => {
    const again = makeAthlete({ name: 'มานี  มีนา ' });
    expect([...duplicateNames([...athletes, again])]).toEqual(['มานี มีนา']);
    expect(duplicateNames(athletes).size).toBe(0);
  });
});

describe('labels', () => {
  it('joins the sex and the division label', () => {
    expect(filterSuffix('male', 'o55')).toBe('ชาย รุ่นอายุ 55 ปีขึ้นไป');
    expect(filterSuffix('', 'o55')).toBe('รุ่นอายุ 55 ปีขึ้นไป');
    expect(filterSuffix('female', 'nope')).toBe('หญิง');
    expect(filterSuffix('', '')).toBe('');
  });

  it('titles, heading and subtitle follow the filters and the search', () => {
    expect(tableLabels({ type: 'บุคคล', sex: 'male', division: 'o55' }, '', 12, 12)).toEqual({
      heading: 'นักกีฬาที่ลง บุคคล ชาย รุ่นอายุ 55 ปีขึ้นไป (12)',
      printTitle: 'รายชื่อนักกีฬา — บุคคล ชาย รุ่นอายุ 55 ปีขึ้นไป',
      exportTitle: 'รายชื่อนักกีฬา บุคคล ชาย รุ่นอายุ 55 ปีขึ้นไป',
      sheetTitle: 'นักกีฬา บุคคล',
      subtitle: '12 คน',
      empty: 'ไม่มีนักกีฬาบุคคล ชาย รุ่นอายุ 55 ปีขึ้นไป',
    });
    const all = tableLabels(none, ' สม ', 12, 3);
    expect(all.heading).toBe('นักกีฬาทุกประเภท (3/12)');
    expect(all.printTitle).toBe('รายชื่อนักกีฬา — ทุกประเภท');
  });

  it.each<[AthleteFilters, string, number, string]>([
    [none, 'xyz', 5, 'ไม่พบนักกีฬาที่ตรงกับ "xyz"'],
    [{ ...none, sex: 'female' }, '', 0, 'ไม่มีนักกีฬาทุกประเภท หญิง'],
    [{ ...none, type: 'ทีม' }, '', 0, 'ยังไม่มีนักกีฬาที่ลงประเภท ทีม'],
    [none, '', 0, 'ยังไม่มีนักกีฬา'],
    [{ ...none, type: 'ทีม' }, 'xyz', 0, 'ยังไม่มีนักกีฬาที่ลงประเภท ทีม'],
  ])('empty table message for %j, search %j, %i filtered', (filters, search, count, message) => {
    expect(tableLabels(filters, search, count, 0).empty).toBe(message);
  });
});
