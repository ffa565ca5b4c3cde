import { afterEach, describe, expect, it } from 'vitest';
import { restoreBuiltInRules, rules } from '../../rules';
import {
  checkTeamForm,
  emptyTeamForm,
  kindLabel,
  memberChip,
  memberRange,
  shownSlots,
  slotChoices,
  unmixedPairSex,
} from './teamForm';
import { makeAthlete, makeTeam } from './testData';

afterEach(restoreBuiltInRules);

describe('mode texts', () => {
  it('derives the kind label and the member range', () => {
    expect([kindLabel('ทีม'), kindLabel('คู่ผสม'), kindLabel('บุคคล')]).toEqual(['ทีม', 'คู่', 'เดี่ยว']);
    expect([memberRange('ทีม'), memberRange('คู่ผสม')]).toEqual(['4-6', '2']);
  });

  it('writes a member with the first letter of the sex', () => {
    expect(memberChip(makeAthlete({ name: 'ก', sex: 'male' }))).toBe('ก (ช)');
    expect(memberChip(makeAthlete({ name: 'ข', sex: 'female' }))).toBe('ข (ญ)');
  });

  it('shows at least the smallest number of slots', () => {
    expect(shownSlots([], 'ทีม')).toEqual(['', '', '', '']);
    expect(shownSlots(['a', 'b', 'c', 'd', 'e'], 'ทีม')).toHaveLength(5);
  });
});

describe('slotChoices', () => {
  const [a, b, c, d] = [makeAthlete(), makeAthlete(), makeAthlete(), makeAthlete()];
  const athletes = [a, b, c, d];
  const pair = makeTeam({ name: 'คู่ที่ 1', matchType: 'คู่ผสม', members: [a, b] });
  const team = makeTeam({ name: 'ทีม', matchType: 'ทีม', members: [c] });
  const ids = (list: { id: string }[]) => list.map((x) => x.id);

  it('hides members of other teams of the type and athletes chosen elsewhere', () => {
    expect(ids(slotChoices(athletes, [pair, team], 'คู่ผสม', null, ['', d.id], 0))).toEqual([c.id]);
  });

  it('keeps the slot’s own athlete and the team being edited', () => {
    expect(ids(slotChoices(athletes, [pair, team], 'คู่ผสม', pair.id, [a.id, b.id], 0))).toEqual([
      a.id,
      c.id,
      d.id,
    ]);
  });
});

describe('checkTeamForm', () => {
  const [a, b, c, d] = ['a', 'b', 'c', 'd'];
  const pairs = [
    makeTeam({ name: 'คู่ที่ 1', matchType: 'คู่ผสม' }),
    makeTeam({ name: 'คู่ที่ 2', matchType: 'คู่ผสม' }),
  ];

  it.each<[string, string, string[], string | null, string]>([
    ['no tournament', 'ทีม', [a], null, 'กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อน'],
    ['a team without a name', 'ทีม', [a, b, c, d], 't1', 'กรุณาตั้งชื่อทีม'],
    ['too few members', 'ทีม', [a, '', b], 't1', 'ทีม ต้องมีสมาชิก 4-6 คน (ตอนนี้เลือกไว้ 2 คน)'],
    ['a pair of one', 'คู่ผสม', [a, ''], 't1', 'คู่ผสม ต้องมีสมาชิก 2 คน (ตอนนี้เลือกไว้ 1 คน)'],
    ['the same athlete twice', 'คู่ผสม', [a, a], 't1', 'มีนักกีฬาซ้ำกัน กรุณาเลือกคนละคน'],
  ])('refuses %s', (_, mode, slots, tournamentId, message) => {
    const form = { ...emptyTeamForm(), slots, name: mode === 'ทีม' && slots.length < 4 ? 'x' : '' };
    expect(checkTeamForm(form, mode, pairs, tournamentId)).toEqual({ ok: false, error: message });
  });

  it('names a new pair after the highest number', () => {
    expect(checkTeamForm({ ...emptyTeamForm(), slots: [b, a] }, 'คู่ผสม', pairs, 't1')).toEqual({
      ok: true,
      args: { tournamentId: 't1', id: null, name: 'คู่ที่ 3', matchType: 'คู่ผสม', athleteIds: [b, a] },
    });
  });

  it('drops empty slots and trims the name when editing', () => {
    const check = checkTeamForm(
      { editingId: 'team-1', name: '  ทีมน่าน ', slots: [a, '', b, c, d] },
      'ทีม',
      [],
      't1',
    );
    expect(check).toEqual({
      ok: true,
      args: {
        tournamentId: 't1',
        id: 'team-1',
        name: 'ทีมน่าน',
        matchType: 'ทีม',
        athleteIds: [a, b, c, d],
      },
    });
  });

  it('follows the configured sizes', () => {
    rules.registrationModes = [
      { matchType: 'สาม', label: 'แบบสามคน', minMembers: 3, maxMembers: 3, countBest: 3 },
    ];
    expect(checkTeamForm({ ...emptyTeamForm(), slots: [a, b] }, 'สาม', [], 't1')).toEqual({
      ok: false,
      error: 'กรุณาตั้งชื่อสามคน',
    });
  });
});

describe('unmixedPairSex', () => {
  const man = makeAthlete({ sex: 'male' });
  const woman = makeAthlete({ sex: 'female' });
  it.each([
    ['two men', [man, man], 'คู่ผสม', 'male'],
    ['two women', [woman, woman], 'คู่ผสม', 'female'],
    ['a man and a woman', [woman, man], 'คู่ผสม', null],
    ['one member so far', [man], 'คู่ผสม', null],
    ['a team of men', [man, man], 'ทีม', null],
  ])('%s', (_name, members, mode, sex) => {
    expect(unmixedPairSex(members, mode)).toBe(sex);
  });

  it('leaves a pair type that is not mixed alone', () => {
    restoreBuiltInRules();
    rules.registrationModes = [
      ...rules.registrationModes,
      { matchType: 'คู่ชาย', label: 'แบบคู่ชาย', minMembers: 2, maxMembers: 2, sharedScorecard: true },
    ];
    expect(unmixedPairSex([man, man], 'คู่ชาย')).toBeNull();
  });
});
