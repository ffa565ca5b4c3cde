import { resolveProvince } from '../../components/provinces';
import { joinList, rules, splitList, type Athlete, type Sex } from '../../rules';
import { ERRORS, TEXT } from './strings';

/** The athlete form, every field as typed. */
export interface AthleteForm {
  name: string;
  age: string;
  sex: Sex;
  address: string;
  province: string;
  phone: string;
  idCard: string;
  medicalCondition: string;
  matchTypes: string[];
}

export function emptyAthleteForm(): AthleteForm {
  return {
    name: '',
    age: '',
    sex: 'male',
    address: '',
    province: '',
    phone: '',
    idCard: '',
    medicalCondition: '',
    matchTypes: [],
  };
}

/** The form filled from a stored athlete, for editing. */
export function athleteFormFrom(athlete: Athlete): AthleteForm {
  return {
    name: athlete.name,
    age: String(athlete.age),
    sex: athlete.sex === 'female' ? 'female' : 'male',
    address: athlete.address ?? '',
    province: athlete.province,
    phone: athlete.phone ?? '',
    idCard: athlete.idCard ?? '',
    medicalCondition: athlete.medicalCondition,
    matchTypes: splitList(athlete.matchType),
  };
}

/** Keeps the digits 0-9 only: the age, phone and ID card inputs. */
export function digitsOnly(text: string): string {
  return text.replace(/[^0-9]/g, '');
}

/** The name as the core stores it: white space trimmed and every run of it one space. */
export function collapseSpaces(text: string): string {
  return text
    .trim()
    .split(/\s+/u)
    .filter((piece) => piece !== '')
    .join(' ');
}

/** Ticks or unticks a match type; a newly ticked type goes last. */
export function toggleMatchType(types: readonly string[], type: string): string[] {
  return types.includes(type) ? types.filter((t) => t !== type) : [...types, type];
}

/** The tick boxes of the edit form: the configured types, then any other type the athlete has. */
export function matchTypeChoices(ticked: readonly string[]): string[] {
  const choices = [...rules.matchTypes];
  for (const type of ticked) if (!choices.includes(type)) choices.push(type);
  return choices;
}

/** The oldest age the form sends; the youngest is 0. The core keeps the same bounds. */
export const OLDEST_AGE = 120;
/** The longest name the form sends, in characters once its spaces collapse. */
export const LONGEST_NAME = 200;

/** Characters as the core counts them: code points, not UTF-16 units. */
function characterCount(text: string): number {
  return [...text].length;
}

/** The messages shown beside the name and age fields; null where the field is fine. */
export interface AthleteFieldErrors {
  name: string | null;
  age: string | null;
}

/**
 * What is wrong with the name and age as typed, checked while typing. An empty
 * field is not an error here: the save's own check asks for it.
 */
export function athleteFieldErrors(form: AthleteForm): AthleteFieldErrors {
  const length = characterCount(collapseSpaces(form.name));
  const age = form.age === '' ? null : Number(form.age);
  return {
    name: length > LONGEST_NAME ? ERRORS.nameTooLong(LONGEST_NAME, length) : null,
    age:
      age !== null && !(Number.isSafeInteger(age) && age >= 0 && age <= OLDEST_AGE)
        ? ERRORS.ageRange(OLDEST_AGE)
        : null,
  };
}

/** What add_athlete and update_athlete receive (update adds the id). */
export interface AthleteArgs {
  tournamentId: string;
  name: string;
  age: number;
  sex: Sex;
  address: string | null;
  province: string;
  phone: string | null;
  idCard: string | null;
  matchType: string;
  medicalCondition: string;
}

export type AthleteCheck = { ok: true; args: AthleteArgs } | { ok: false; error: string };

export interface AthleteFormContext {
  tournamentId: string | null;
  athletes: readonly Athlete[];
  editingId: string | null;
  /** The match type of the selected tab: what a new athlete is registered in. */
  mode: string;
}

/** The form's checks in the order the organiser meets them, then the command arguments. */
export function checkAthleteForm(form: AthleteForm, context: AthleteFormContext): AthleteCheck {
  const { tournamentId, athletes, editingId, mode } = context;
  if (tournamentId === null) return { ok: false, error: TEXT.noTournament };
  if (form.name === '' || form.age === '' || form.province === '' || form.medicalCondition === '') {
    return { ok: false, error: ERRORS.required };
  }
  const fields = athleteFieldErrors(form);
  const fieldError = fields.name ?? fields.age;
  if (fieldError !== null) return { ok: false, error: fieldError };
  const name = collapseSpaces(form.name);
  // A name of spaces only gets the core's own message.
  if (name !== '') {
    const same = athletes.find((a) => a.id !== editingId && collapseSpaces(a.name) === name);
    if (same) return { ok: false, error: ERRORS.duplicate(same.name) };
  }
  const province = resolveProvince(form.province);
  if (province === null) return { ok: false, error: ERRORS.province(form.province) };
  const types = editingId !== null ? form.matchTypes : mode === '' ? [] : [mode];
  if (types.length === 0) return { ok: false, error: ERRORS.matchType };
  const optional = (text: string) => (text === '' ? null : text);
  return {
    ok: true,
    args: {
      tournamentId,
      name: form.name,
      age: Number(form.age),
      sex: form.sex,
      address: optional(form.address),
      province,
      phone: optional(form.phone),
      idCard: optional(form.idCard),
      matchType: joinList(types),
      medicalCondition: form.medicalCondition,
    },
  };
}
