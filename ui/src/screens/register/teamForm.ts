import {
  nextPairName,
  registrationModeOf,
  scoringKindOf,
  type Athlete,
  type Sex,
  type Team,
} from '../../rules';
import { TEAM_TEXT, TEXT } from './strings';

/** The label of a mode without its leading "แบบ": "ทีม" from "แบบทีม", "คู่" from "แบบคู่". */
export function kindLabel(mode: string): string {
  return registrationModeOf(mode).label.replace('แบบ', '');
}

/** "4-6" or "2": the member sizes a mode allows. */
export function memberRange(mode: string): string {
  const { minMembers, maxMembers } = registrationModeOf(mode);
  return minMembers === maxMembers ? String(minMembers) : `${minMembers}-${maxMembers}`;
}

/** The badge of a registration tab: a team or pair mode says how many members it takes. */
export function tabBadge(type: string): string {
  const m = registrationModeOf(type);
  return m.maxMembers > 1 ? `${type} ${memberRange(type)}${TEXT.people}` : type;
}

export function isPairMode(mode: string): boolean {
  return scoringKindOf(mode).kind === 'pair';
}

/** A mixed pair type ("คู่ผสม"): a pair type whose name says it is mixed. */
export function isMixedPairMode(mode: string): boolean {
  return isPairMode(mode) && mode.includes('ผสม');
}

/**
 * The sex both members share when a mixed pair is two men or two women, else
 * null (a man and a woman, a pair not yet complete, or a type that is not a
 * mixed pair). Such a pair may still be saved: the organiser is only warned.
 */
export function unmixedPairSex(members: readonly Pick<Athlete, 'sex'>[], mode: string): Sex | null {
  if (!isMixedPairMode(mode) || members.length !== 2) return null;
  const [a, b] = members;
  const sex = a!.sex;
  return sex === b!.sex && (sex === 'male' || sex === 'female') ? sex : null;
}

/** The slots on show: the chosen ones, padded with empty slots up to the smallest size. */
export function shownSlots(slots: readonly string[], mode: string): string[] {
  const shown = [...slots];
  while (shown.length < registrationModeOf(mode).minMembers) shown.push('');
  return shown;
}

/**
 * Who a slot may offer: whoever is in it now, and everyone who is neither in
 * another team of this match type (the team being edited does not count) nor
 * chosen in another slot.
 */
export function slotChoices(
  athletes: readonly Athlete[],
  teams: readonly Team[],
  mode: string,
  editingId: string | null,
  slots: readonly string[],
  index: number,
): Athlete[] {
  const taken = new Set<string>();
  for (const team of teams) {
    if (team.matchType !== mode || team.id === editingId) continue;
    for (const member of team.members) taken.add(member.id);
  }
  slots.forEach((id, i) => {
    if (i !== index && id !== '') taken.add(id);
  });
  const own = slots[index] ?? '';
  return athletes.filter((a) => a.id === own || !taken.has(a.id));
}

export interface TeamArgs {
  tournamentId: string;
  id: string | null;
  name: string;
  matchType: string;
  athleteIds: string[];
}

export type TeamCheck = { ok: true; args: TeamArgs } | { ok: false; error: string };

export interface TeamFormState {
  editingId: string | null;
  name: string;
  slots: string[];
}

export function emptyTeamForm(): TeamFormState {
  return { editingId: null, name: '', slots: [] };
}

/** The team form's checks in order, then the save_team arguments. */
export function checkTeamForm(
  form: TeamFormState,
  mode: string,
  teams: readonly Team[],
  tournamentId: string | null,
): TeamCheck {
  if (tournamentId === null) return { ok: false, error: TEXT.noTournament };
  const members = shownSlots(form.slots, mode).filter((id) => id !== '');
  let name = form.name.trim();
  if (name === '' && isPairMode(mode)) name = nextPairName(teams, mode);
  if (name === '') return { ok: false, error: TEAM_TEXT.nameRequired(kindLabel(mode)) };
  const { minMembers, maxMembers } = registrationModeOf(mode);
  if (members.length < minMembers || members.length > maxMembers) {
    return {
      ok: false,
      error: TEAM_TEXT.memberCount(mode, memberRange(mode), members.length),
    };
  }
  if (new Set(members).size !== members.length) return { ok: false, error: TEAM_TEXT.repeated };
  return {
    ok: true,
    args: { tournamentId, id: form.editingId, name, matchType: mode, athleteIds: members },
  };
}

/** A member as the list shows it: the name and "ช" or "ญ". */
export function memberChip(athlete: Athlete): string {
  return `${athlete.name} (${athlete.sex === 'male' ? TEAM_TEXT.male : TEAM_TEXT.female})`;
}
