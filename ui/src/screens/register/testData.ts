import type { Athlete, Team } from '../../rules';

let counter = 0;

/** An athlete with plain defaults; tests give only what they look at. */
export function makeAthlete(fields: Partial<Athlete> = {}): Athlete {
  counter += 1;
  return {
    id: `a${counter}`,
    tournamentId: 't1',
    name: `นักกีฬา ${counter}`,
    age: 50,
    sex: 'male',
    address: null,
    province: 'น่าน',
    phone: null,
    idCard: null,
    matchType: 'บุคคล',
    medicalCondition: 'ไม่มี',
    ...fields,
  };
}

export function makeTeam(fields: Partial<Team> & Pick<Team, 'name' | 'matchType'>): Team {
  counter += 1;
  return { id: `t${counter}`, tournamentId: 't1', members: [], ...fields };
}
