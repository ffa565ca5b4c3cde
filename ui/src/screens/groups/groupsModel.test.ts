import { afterEach, describe, expect, it } from 'vitest';
import { applyConfig, restoreBuiltInRules, type GroupAssignment } from '../../rules';
import {
  activeTypeOf,
  addAthlete,
  addGroup,
  addLabel,
  addPair,
  candidatesFor,
  deleteConfirmation,
  deleteGroup,
  groupsByType,
  groupTabs,
  moveUnit,
  noEligibleText,
  normaliseGroups,
  rangeText,
  removeAthletes,
  renameGroup,
  setAgeDivision,
  setStartCourse,
  sizeRange,
  startCourseOf,
  summaryText,
  tabLabel,
  unitsOf,
  viewOf,
  workingFor,
} from './groupsModel';
import { athlete, group, team } from './testData';

afterEach(() => restoreBuiltInRules());

const tournament = { startCourseMale: 'A', startCourseFemale: 'B' } as const;

describe('tabs', () => {
  it.each([
    {
      what: 'built-in types, nobody registered',
      types: [] as string[],
      tabs: ['บุคคล', 'คู่ผสม'],
      individual: 'บุคคล',
    },
    {
      what: 'an unknown type is individual and comes after the configured ones',
      types: ['มินิ'],
      tabs: ['บุคคล', 'คู่ผสม'],
      individual: 'บุคคล',
    },
  ])('$what', ({ types, tabs, individual }) => {
    const t = groupTabs(types.map((m, i) => athlete(String(i), 'male', m)));
    expect(t.tabs).toEqual(tabs);
    expect(t.individualType).toBe(individual);
  });

  it('without an individual type the first type in use takes the first tab', () => {
    applyConfig({ matchTypes: ['ทีม', 'คู่ผสม'] });
    const t = groupTabs([]);
    expect(t.individualType).toBe('ทีม');
    expect(t.tabs).toEqual(['ทีม', 'คู่ผสม']);
  });

  it('labels and the remembered tab', () => {
    const t = groupTabs([]);
    expect(tabLabel('บุคคล', t)).toBe('จัดกลุ่มแข่ง');
    expect(tabLabel('คู่ผสม', t)).toBe('จัดคู่ผสม');
    expect(activeTypeOf('คู่ผสม', t)).toBe('คู่ผสม');
    // A team type has no tab of its own; anything not offered falls back.
    expect(activeTypeOf('ทีม', t)).toBe('บุคคล');
    expect(activeTypeOf('ไม่มี', t)).toBe('บุคคล');
  });
});

describe('start course and ranges', () => {
  it.each([
    [tournament, 'male', 'A'],
    [tournament, 'female', 'B'],
    [null, 'female', 'A'],
  ] as const)('%o %s → %s', (t, sex, course) => {
    expect(startCourseOf(t, sex)).toBe(course);
  });

  it('range texts', () => {
    expect(rangeText(sizeRange(false))).toBe('3-5 คน');
    expect(rangeText(sizeRange(true))).toBe('3-4 คู่');
    applyConfig({ groupMinSize: 4, groupMaxSize: 4 });
    expect(rangeText(sizeRange(false))).toBe('4 คน');
  });
});

describe('eligible athletes', () => {
  const athletes = [
    athlete('solo', 'male', 'บุคคล'),
    athlete('pairOnly', 'male', 'คู่ผสม'),
    athlete('teamOnly', 'female', 'ทีม'),
    athlete('both', 'female', 'บุคคล, คู่ผสม'),
    athlete('other', 'male', 'มินิ'),
  ];
  it.each([
    // Pair-only athletes are not grouped on the individual tab; team and other
    // individual-kind players are.
    ['บุคคล', ['solo', 'teamOnly', 'both', 'other']],
    ['คู่ผสม', ['pairOnly', 'both']],
  ])('%s', (type, ids) => {
    expect(workingFor(athletes, [], type).eligible.map((a) => a.id)).toEqual(ids);
  });

  it('says who is missing when nobody can be grouped', () => {
    expect(noEligibleText(workingFor([], [], 'บุคคล'))).toBe('ยังไม่มีนักกีฬาที่ลงประเภท บุคคล / ทีม');
    expect(noEligibleText(workingFor([], [], 'คู่ผสม'))).toBe('ยังไม่มีนักกีฬาที่ลงประเภท คู่ผสม');
  });
});

describe('pairs', () => {
  const woman = athlete('w', 'female', 'คู่ผสม');
  const man = athlete('m', 'male', 'คู่ผสม');
  const outsider = athlete('x', 'male', 'บุคคล');
  const athletes = [woman, man, outsider, athlete('lone', 'female', 'คู่ผสม')];
  const teams = [
    team('p1', 'คู่ที่ 1', 'คู่ผสม', [woman, man]),
    team('p2', 'คู่ที่ 2', 'คู่ผสม', [outsider]),
    team('t1', 'ทีมเอ', 'ทีม', [man]),
  ];

  it('keeps eligible members, men first, and drops pairs left empty', () => {
    const w = workingFor(athletes, teams, 'คู่ผสม');
    expect(w.pairs.map((p) => [p.id, p.members.map((m) => m.id)])).toEqual([['p1', ['m', 'w']]]);
  });

  it('a stored group holding one member of a pair gets the whole pair', () => {
    const w = workingFor(athletes, teams, 'คู่ผสม');
    const groups = normaliseGroups([group(['w', 'lone', 'w', 'nobody'])], w);
    expect(groups[0]!.athleteIds).toEqual(['m', 'w']);
    expect(groups[0]!.sex).toBeNull();
  });

  it('a pair placed in an earlier group is dropped from later ones', () => {
    const w = workingFor(athletes, teams, 'คู่ผสม');
    expect(normaliseGroups([group(['m']), group(['w'])], w).map((g) => g.athleteIds)).toEqual([
      ['m', 'w'],
      [],
    ]);
  });

  it('view: pairs, unplaced pairs and athletes without a pair', () => {
    const w = workingFor(athletes, teams, 'คู่ผสม');
    const empty = viewOf(normaliseGroups([group([])], w), w);
    expect(empty.unplacedPairs.map((p) => p.id)).toEqual(['p1']);
    expect(empty.unpaired.map((a) => a.id)).toEqual(['lone']);
    expect(empty.shown[0]!.outOfRange).toBe(true);

    const placed = addPair(empty.groups, 0, w.pairs[0]!)!;
    const v = viewOf(placed, w);
    expect(v.shown[0]!.pairs.map((p) => p.id)).toEqual(['p1']);
    expect(v.shown[0]!.size).toBe(1);
    expect(v.unplacedPairs).toEqual([]);
    // A pair already placed is not added twice.
    expect(addPair(placed, 0, w.pairs[0]!)).toBeNull();
  });

  it('moving and removing work on whole pairs', () => {
    const a = [
      athlete('m1', 'male', 'คู่ผสม'),
      athlete('f1', 'female', 'คู่ผสม'),
      athlete('m2', 'male', 'คู่ผสม'),
      athlete('f2', 'female', 'คู่ผสม'),
    ];
    const t = [
      team('p1', 'คู่ที่ 1', 'คู่ผสม', [a[1]!, a[0]!]),
      team('p2', 'คู่ที่ 2', 'คู่ผสม', [a[2]!, a[3]!]),
    ];
    const w = workingFor(a, t, 'คู่ผสม');
    const groups = normaliseGroups([group(['f1', 'm2'])], w);
    expect(groups[0]!.athleteIds).toEqual(['m1', 'f1', 'm2', 'f2']);
    expect(unitsOf(groups[0]!, w)).toEqual([
      ['m1', 'f1'],
      ['m2', 'f2'],
    ]);
    expect(moveUnit(groups, 0, 1, -1, w)![0]!.athleteIds).toEqual(['m2', 'f2', 'm1', 'f1']);
    expect(moveUnit(groups, 0, 0, -1, w)).toBeNull();
    expect(moveUnit(groups, 0, 1, 1, w)).toBeNull();
    expect(removeAthletes(groups, 0, ['m1', 'f1'])[0]!.athleteIds).toEqual(['m2', 'f2']);
  });
});

describe('individual groups', () => {
  const men = ['m1', 'm2', 'm3'].map((id) => athlete(id, 'male', 'บุคคล'));
  const women = ['f1', 'f2'].map((id) => athlete(id, 'female', 'บุคคล', { age: 60 }));
  const athletes = [...men, ...women];
  const w = () => workingFor(athletes, [], 'บุคคล');

  it('a group stored without sex in split mode goes to its first member’s side', () => {
    const groups = normaliseGroups([group(['f1', 'm1']), group([])], w());
    expect(groups.map((g) => g.sex)).toEqual(['female', 'male']);
    const v = viewOf(groups, w());
    expect(v.sides.map((s) => [s.side, s.groups.map((g) => g.shownName)])).toEqual([
      ['male', ['กลุ่มชาย 1']],
      ['female', ['กลุ่มหญิง 1']],
    ]);
  });

  it('drops unknown, ineligible and repeated ids and keeps stored fields', () => {
    const stored: GroupAssignment[] = [
      {
        id: 'g1',
        matchType: 'บุคคล',
        groupNumber: 1,
        startCourse: 'B',
        startGate: 5,
        sex: 'male',
        ageDivision: 'o55',
        name: 'เช้า',
        athleteIds: ['m1', 'gone', 'm1', 'm2'],
      },
      { ...group(['m2', 'm3']), id: 'g2', matchType: 'บุคคล', groupNumber: 2 },
    ];
    const groups = normaliseGroups(groupsByType(stored)['บุคคล']!, w());
    expect(groups).toEqual([
      group(['m1', 'm2'], {
        startCourse: 'B',
        startGate: 5,
        sex: 'male',
        ageDivision: 'o55',
        name: 'เช้า',
      }),
      group(['m3'], { sex: 'male' }),
    ]);
  });

  it('outside split mode groups have no sex and are numbered together', () => {
    applyConfig({ awardsGenderSplitMatchTypes: [] });
    const groups = normaliseGroups([group(['f1'], { sex: 'female' }), group(['m1'])], w());
    expect(groups.map((g) => g.sex)).toEqual([null, null]);
    expect(viewOf(groups, w()).shown.map((g) => g.shownName)).toEqual(['กลุ่ม 1', 'กลุ่ม 2']);
    expect(addLabel(false, null)).toBe('+ เพิ่มกลุ่ม');
  });

  it('renaming to blank text brings back the automatic name', () => {
    let groups = normaliseGroups([group(['m1'], { name: 'เดิม' })], w());
    expect(viewOf(groups, w()).shown[0]!.shownName).toBe('เดิม');
    groups = renameGroup(groups, 0, '   ')!;
    expect(groups[0]!.name).toBeNull();
    expect(viewOf(groups, w()).shown[0]!.shownName).toBe('กลุ่มชาย 1');
    // Nothing to save when the text does not change the name.
    expect(renameGroup(groups, 0, '')).toBeNull();
    expect(renameGroup(renameGroup(groups, 0, ' ใหม่ ')!, 0, 'ใหม่')).toBeNull();
  });

  it('an over-full group stays whole and is outside the range', () => {
    const six = ['a', 'b', 'c', 'd', 'e', 'f'].map((id) => athlete(id, 'male', 'บุคคล'));
    const ww = workingFor(six, [], 'บุคคล');
    const v = viewOf(normaliseGroups([group(six.map((a) => a.id))], ww), ww);
    expect(v.shown[0]!.size).toBe(6);
    expect(v.shown[0]!.outOfRange).toBe(true);
    // The screen offers a picker only below the maximum size.
    expect(v.shown[0]!.size < sizeRange(false).max).toBe(false);
    expect(summaryText(v)).toEqual({
      text: 'จัดแล้ว 6 / 6 คน · 1 กลุ่ม (กลุ่มละ 3-5 คน)',
      warning: ' · 1 กลุ่มจำนวนคนยังไม่อยู่ในช่วง 3-5 คน',
    });
  });

  it('candidates: unplaced, of the group’s sex and age division', () => {
    const v = viewOf(normaliseGroups([group(['m1'])], w()), w());
    const ids = (sex: 'male' | 'female' | null, key: string | null) =>
      candidatesFor(v, sex, key ? { key, label: '', minAge: 55, maxAge: null } : null).map(
        (a) => a.id,
      );
    expect(ids('male', null)).toEqual(['m2', 'm3']);
    expect(ids('female', null)).toEqual(['f1', 'f2']);
    expect(ids('male', 'o55')).toEqual([]);
    expect(ids(null, 'o55')).toEqual(['f1', 'f2']);
  });

  it('members outside the division are counted', () => {
    const groups = normaliseGroups([group(['m1', 'f1'], { ageDivision: 'o55' })], w());
    expect(viewOf(groups, w()).shown[0]!.unfit).toBe(1);
  });

  it('side figures and the summary', () => {
    const v = viewOf(normaliseGroups([group(['m1', 'm2', 'm3']), group([])], w()), w());
    expect(
      v.sides.map((s) => [s.side, s.placed, s.eligible.length, s.groups.length, s.unplaced.length]),
    ).toEqual([
      ['male', 3, 3, 2, 0],
      ['female', 0, 2, 0, 2],
    ]);
    expect(summaryText(v).text).toBe('จัดแล้ว 3 / 5 คน · 2 กลุ่ม (กลุ่มละ 3-5 คน)');
    // The empty group is outside the range too.
    expect(v.outOfRange).toBe(1);
  });
});

describe('changes', () => {
  it('adding a group uses the side’s start course, gate 1 and no name', () => {
    expect(addGroup([], tournament, 'female', 'o55')).toEqual([
      group([], { startCourse: 'B', sex: 'female', ageDivision: 'o55' }),
    ]);
    expect(addGroup([], tournament, null, null)).toEqual([group([])]);
  });

  it('simple edits answer null when nothing changes', () => {
    const groups = [group(['a'], { startGate: 9 }), group(['b'])];
    expect(setStartCourse(groups, 0, 'A')).toBeNull();
    expect(setStartCourse(groups, 0, 'B')![0]).toEqual(
      group(['a'], { startGate: 9, startCourse: 'B' }),
    );
    expect(setAgeDivision(groups, 1, null)).toBeNull();
    expect(setAgeDivision(groups, 1, 'u54')![1]!.ageDivision).toBe('u54');
    expect(addAthlete(groups, 1, 'a')).toBeNull();
    expect(addAthlete(groups, 1, 'c')![1]!.athleteIds).toEqual(['b', 'c']);
    expect(deleteGroup(groups, 0)).toEqual([group(['b'])]);
  });

  it('moving an athlete swaps neighbours and stops at the ends', () => {
    const w = workingFor([], [], 'บุคคล');
    const groups = [group(['a', 'b', 'c'])];
    expect(moveUnit(groups, 0, 2, -1, w)![0]!.athleteIds).toEqual(['a', 'c', 'b']);
    expect(moveUnit(groups, 0, 0, 1, w)![0]!.athleteIds).toEqual(['b', 'a', 'c']);
    expect(moveUnit(groups, 0, 2, 1, w)).toBeNull();
  });

  it('the delete confirmation', () => {
    const athletes = ['a', 'b'].map((id) => athlete(id, 'male', 'บุคคล'));
    const w = workingFor(athletes, [], 'บุคคล');
    const v = viewOf(normaliseGroups([group(['a', 'b'])], w), w);
    expect(deleteConfirmation(v.shown[0]!, v.range.unit)).toBe(
      'ลบกลุ่มชาย 1? (2 คนในกลุ่มจะกลับไปเป็น "ยังไม่มีกลุ่ม")',
    );
  });
});
