// Small records for the play-group tests.
import type { Athlete, GroupInput, Team } from '../../rules';

export function athlete(
  id: string,
  sex: 'male' | 'female' | '',
  matchType: string,
  extra: Partial<Athlete> = {},
): Athlete {
  return {
    id,
    tournamentId: 't',
    name: 'ชื่อ' + id,
    age: 40,
    sex,
    address: null,
    province: 'จังหวัด' + id,
    phone: null,
    idCard: null,
    matchType,
    medicalCondition: 'ไม่มี',
    ...extra,
  };
}

export function team(id: string, name: string, matchType: string, members: Athlete[]): Team {
  return { id, tournamentId: 't', name, matchType, members };
}

export function group(athleteIds: string[], extra: Partial<GroupInput> = {}): GroupInput {
  return {
    startCourse: 'A',
    startGate: 1,
    sex: null,
    ageDivision: null,
    name: null,
    athleteIds,
    ...extra,
  };
}
