import { afterEach, describe, expect, it } from 'vitest';
import {
  applyConfig,
  boundariesFromDivisions,
  builtInConfig,
  coursePar,
  divisionByKey,
  divisionsFromBoundaries,
  entersMatchType,
  eventKeyOf,
  fitsDivision,
  gateNumbers,
  individualCards,
  isMultiMemberType,
  joinList,
  matchTypesInUse,
  nextPairName,
  registrationModeOf,
  restoreBuiltInRules,
  roundedMean,
  rules,
  scoringKindOf,
  setAgeDivisions,
  splitList,
  teamNameOf,
  type RegistrationMode,
} from './index';

afterEach(() => restoreBuiltInRules());

describe('splitList / joinList', () => {
  it.each([
    [' บุคคล, ,ทีม ,', ['บุคคล', 'ทีม']],
    ['', []],
    [',,  ,', []],
    ['บุคคล', ['บุคคล']],
    ['ทีม,คู่ผสม', ['ทีม', 'คู่ผสม']],
    ['  มินิ  ,  ทีม', ['มินิ', 'ทีม']],
  ])('splitList(%j) → %j', (text, expected) => {
    expect(splitList(text)).toEqual(expected);
  });

  it.each([
    [['บุคคล', 'ทีม'], 'บุคคล, ทีม'],
    [['บุคคล'], 'บุคคล'],
    [[], ''],
  ])('joinList(%j) → %j', (items, expected) => {
    expect(joinList(items)).toBe(expected);
  });

  it('reads back what it writes', () => {
    const items = ['บุคคล', 'ทีม', 'คู่ผสม'];
    expect(splitList(joinList(items))).toEqual(items);
  });
});

describe('entersMatchType', () => {
  it.each([
    ['บุคคล, ทีม', 'ทีม', true],
    ['บุคคล, ทีมชาย', 'ทีม', false],
    ['', 'บุคคล', false],
    [' คู่ผสม ', 'คู่ผสม', true],
  ])('%j enters %j: %s', (matchType, type, expected) => {
    expect(entersMatchType({ matchType }, type)).toBe(expected);
  });
});

describe('matchTypesInUse', () => {
  it.each([
    [[], ['บุคคล', 'ทีม', 'คู่ผสม']],
    [
      [{ matchType: 'ทีม, มินิ' }, { matchType: 'มินิ' }],
      ['บุคคล', 'ทีม', 'คู่ผสม', 'มินิ'],
    ],
    [
      [{ matchType: 'ข, ก' }, { matchType: 'ก, บุคคล, ค' }],
      ['บุคคล', 'ทีม', 'คู่ผสม', 'ข', 'ก', 'ค'],
    ],
  ])('%j → %j', (athletes, expected) => {
    expect(matchTypesInUse(athletes)).toEqual(expected);
  });

  it('follows the configured order', () => {
    applyConfig({ matchTypes: ['คู่ผสม', 'บุคคล'] });
    expect(matchTypesInUse([{ matchType: 'ทีม' }])).toEqual(['คู่ผสม', 'บุคคล', 'ทีม']);
  });
});

describe('registration modes and scoring kinds', () => {
  it.each([
    ['บุคคล', { kind: 'individual' }, ''],
    ['ทีม', { kind: 'team', countBest: 4 }, 'ทีม'],
    ['คู่ผสม', { kind: 'pair' }, 'คู่ผสม'],
    ['ไม่มีในระบบ', { kind: 'individual' }, ''],
  ])('built-in %j scores as %j with event %j', (type, kind, event) => {
    expect(scoringKindOf(type)).toEqual(kind);
    expect(eventKeyOf(type)).toBe(event);
  });

  const mode = (m: Partial<RegistrationMode>): RegistrationMode => ({
    matchType: 'X',
    label: 'X',
    minMembers: 1,
    maxMembers: 1,
    ...m,
  });

  it.each([
    [
      'one member',
      mode({ maxMembers: 1, sharedScorecard: true, countBest: 3 }),
      { kind: 'individual' },
    ],
    ['two members, nothing set', mode({ minMembers: 2, maxMembers: 2 }), { kind: 'pair' }],
    [
      'two members, shared false',
      mode({ minMembers: 2, maxMembers: 2, sharedScorecard: false }),
      { kind: 'team', countBest: 2 },
    ],
    [
      'three members, shared true',
      mode({ minMembers: 3, maxMembers: 3, sharedScorecard: true }),
      { kind: 'pair' },
    ],
    [
      'team without countBest, min 6',
      mode({ minMembers: 6, maxMembers: 8 }),
      { kind: 'team', countBest: 4 },
    ],
    [
      'team without countBest, min 3',
      mode({ minMembers: 3, maxMembers: 5 }),
      { kind: 'team', countBest: 3 },
    ],
    [
      'team with countBest',
      mode({ minMembers: 5, maxMembers: 7, countBest: 5 }),
      { kind: 'team', countBest: 5 },
    ],
  ])('%s', (_name, m, expected) => {
    applyConfig({ registrationModes: [m] });
    expect(scoringKindOf('X')).toEqual(expected);
  });

  it('takes the first mode of a type and makes up one for an unknown type', () => {
    applyConfig({
      registrationModes: [
        { matchType: 'X', label: 'first', minMembers: 4, maxMembers: 6 },
        { matchType: 'X', label: 'second', minMembers: 1, maxMembers: 1 },
      ],
    });
    expect(registrationModeOf('X').label).toBe('first');
    expect(isMultiMemberType('X')).toBe(true);
    expect(registrationModeOf('Y')).toEqual({
      matchType: 'Y',
      label: 'Y',
      minMembers: 1,
      maxMembers: 1,
    });
    expect(isMultiMemberType('Y')).toBe(false);
  });
});

describe('cards and teams', () => {
  it('keeps only the individual cards', () => {
    const cards = [{ event: '' }, { event: 'ทีม' }, { event: '' }, { event: 'คู่ผสม' }];
    expect(individualCards(cards)).toHaveLength(2);
  });

  const teams = [
    { name: 'คู่ที่ 2', matchType: 'คู่ผสม', members: [{ id: 'a' }, { id: 'b' }] },
    { name: 'คู่ที่7', matchType: 'คู่ผสม', members: [{ id: 'c' }] },
    { name: 'Alpha', matchType: 'คู่ผสม', members: [] },
    { name: 'คู่ที่ 30', matchType: 'ทีม', members: [{ id: 'a' }] },
    { name: '  คู่ที่ 9x', matchType: 'คู่ผสม', members: [] },
  ];

  it.each([
    [teams, 'คู่ผสม', 'คู่ที่ 8'],
    [teams, 'ทีม', 'คู่ที่ 31'],
    [teams, 'มินิ', 'คู่ที่ 1'],
    [[{ name: '  คู่ที่   12  ', matchType: 'คู่ผสม' }], 'คู่ผสม', 'คู่ที่ 13'],
    [[{ name: 'คู่ที่ 0', matchType: 'คู่ผสม' }], 'คู่ผสม', 'คู่ที่ 1'],
  ])('nextPairName case %#', (list, type, expected) => {
    expect(nextPairName(list, type)).toBe(expected);
  });

  it.each([
    ['a', 'คู่ผสม', 'คู่ที่ 2'],
    ['a', 'ทีม', 'คู่ที่ 30'],
    ['c', 'ทีม', null],
    ['z', 'คู่ผสม', null],
  ])('teamNameOf(%j, %j) → %j', (athleteId, type, expected) => {
    expect(teamNameOf(teams, athleteId, type)).toBe(expected);
  });
});

describe('course and gates', () => {
  it('uses the built-in course of 12 gates with par 4', () => {
    expect(coursePar()).toBe(48);
    expect(gateNumbers()).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
  });

  it('follows a configuration of 9 gates with par 3', () => {
    applyConfig({ ...builtInConfig(), gates: 9, gatePar: 3 });
    expect(coursePar()).toBe(27);
    expect(rules.coursePar).toBe(27);
    expect(gateNumbers()).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9]);
  });
});

describe('applyConfig', () => {
  it('takes every value unchanged', () => {
    const config = builtInConfig();
    config.matchTypes = ['เดี่ยว'];
    config.cashRoundingStep = 50;
    config.awardsRankPercents = [50.5, 49.5];
    applyConfig(config);
    expect(rules.matchTypes).toBe(config.matchTypes);
    expect(rules.cashRoundingStep).toBe(50);
    expect(rules.awardsRankPercents).toEqual([50.5, 49.5]);
  });

  it('keeps the current value of a key that the object lacks', () => {
    applyConfig({ gatePar: 5 });
    expect(rules.gates).toBe(12);
    expect(coursePar()).toBe(60);
  });

  it('setAgeDivisions replaces only the divisions', () => {
    setAgeDivisions(divisionsFromBoundaries([60]));
    expect(divisionByKey('div-2')?.minAge).toBe(60);
    expect(divisionByKey('u54')).toBeNull();
    expect(rules.gates).toBe(12);
  });
});

describe('age divisions', () => {
  it.each([
    [54, 'u54', true],
    [54, 'o55', false],
    [55, 'o55', true],
    [69, 'u69', true],
    [70, 'u69', false],
    [70, 'o70', true],
  ])('age %i in %s: %s', (age, key, expected) => {
    expect(fitsDivision({ age }, divisionByKey(key))).toBe(expected);
  });

  it('takes everyone when there is no division', () => {
    expect(fitsDivision({ age: 3 }, null)).toBe(true);
    expect(fitsDivision({ age: 3 }, divisionByKey('nope'))).toBe(true);
  });

  it.each([
    [
      [55],
      [
        ['div-1', 'รุ่นอายุ 54 ปีลงมา', null, 54],
        ['div-2', 'รุ่นอายุ 55 ปีขึ้นไป', 55, null],
      ],
    ],
    [
      [55, 70],
      [
        ['div-1', 'รุ่นอายุ 54 ปีลงมา', null, 54],
        ['div-2', 'รุ่นอายุ 55-69 ปี', 55, 69],
        ['div-3', 'รุ่นอายุ 70 ปีขึ้นไป', 70, null],
      ],
    ],
  ])('divisionsFromBoundaries(%j)', (boundaries, expected) => {
    const divisions = divisionsFromBoundaries(boundaries).map((d) => [
      d.key,
      d.label,
      d.minAge,
      d.maxAge,
    ]);
    expect(divisions).toEqual(expected);
  });

  const relabelled = divisionsFromBoundaries([40, 60]).map((d) => ({ ...d, label: 'ชื่ออื่น' }));
  const shifted = divisionsFromBoundaries([40, 60]).map((d, i) =>
    i === 1 ? { ...d, maxAge: 58 } : d,
  );
  const openMiddle = divisionsFromBoundaries([40, 60]).map((d, i) =>
    i === 1 ? { ...d, minAge: null } : d,
  );

  it.each([
    ['no divisions', [], []],
    ['one division', divisionsFromBoundaries([]), null],
    ['built-in divisions (keys are not div- keys)', builtInConfig().ageDivisions, null],
    ['boundaries 55 and 70', divisionsFromBoundaries([55, 70]), [55, 70]],
    ['labels are not compared', relabelled, [40, 60]],
    ['a gap between divisions', shifted, null],
    ['an open lower end after the first', openMiddle, null],
  ])('boundariesFromDivisions: %s', (_name, divisions, expected) => {
    expect(boundariesFromDivisions(divisions)).toEqual(expected);
  });
});

describe('roundedMean', () => {
  it.each([
    [[], 0],
    [[5], 5],
    [[1, 2], 1.5],
    [[1, 2, 2], 1.67],
    [[0.125], 0.13],
    [[-0.125], -0.12],
    [[1.005], 1.01],
    [[...Array<number>(39).fill(1), 2], 1.03], // 41 / 40 = 1.025
    [[50, 51, 51], 50.67],
    [[0.124], 0.12],
  ])('roundedMean(%j) = %d', (numbers, expected) => {
    expect(roundedMean(numbers)).toBe(expected);
  });
});
