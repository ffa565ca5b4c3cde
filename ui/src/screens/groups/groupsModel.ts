/**
 * The working model of the play-group screen: which tabs there are, who may
 * be grouped on the active tab, the stored groups cleaned up against the
 * athletes and pairs of today, and every change the screen can make. Pure
 * functions over plain records; the screen only lays out what they answer.
 */
import {
  divisionByKey,
  entersMatchType,
  fitsDivision,
  matchTypesInUse,
  rules,
  scoringKindOf,
  type AgeDivision,
  type Athlete,
  type Course,
  type GroupAssignment,
  type GroupInput,
  type Sex,
  type Team,
  type Tournament,
} from '../../rules';
import { TEXT } from './strings';

/** A column of the screen: one sex in split mode, or null for everyone. */
export type Side = Sex | null;

export function sexLabel(sex: string | null | undefined): string {
  return sex === 'male' ? TEXT.male : TEXT.female;
}

/** The sex side an athlete belongs to; anything but "male" reads as women, as its label does. */
export function sexOf(athlete: { sex: string }): Sex {
  return athlete.sex === 'male' ? 'male' : 'female';
}

export function startCourseOf(
  tournament: Pick<Tournament, 'startCourseMale' | 'startCourseFemale'> | null,
  sex: string,
): Course {
  const course = sex === 'male' ? tournament?.startCourseMale : tournament?.startCourseFemale;
  return course === 'B' ? 'B' : 'A';
}

// ---- Tabs -------------------------------------------------------------------

export interface GroupTabs {
  typesInUse: string[];
  /** The type grouped on the first tab (team players are grouped there too). */
  individualType: string;
  /** The individual type, then every type in use that is played in pairs. */
  tabs: string[];
}

export function groupTabs(athletes: readonly Athlete[]): GroupTabs {
  const typesInUse = matchTypesInUse(athletes);
  const individualType =
    typesInUse.find((t) => scoringKindOf(t).kind === 'individual') ?? typesInUse[0] ?? '';
  const pairTypes = typesInUse.filter(
    (t) => t !== individualType && scoringKindOf(t).kind === 'pair',
  );
  return { typesInUse, individualType, tabs: [individualType, ...pairTypes] };
}

export function tabLabel(type: string, tabs: Pick<GroupTabs, 'individualType'>): string {
  return type === tabs.individualType ? TEXT.individualTab : TEXT.typeTabPrefix + type;
}

/** The remembered tab when it is still offered, else the first. */
export function activeTypeOf(remembered: string, tabs: GroupTabs): string {
  return tabs.tabs.includes(remembered) ? remembered : tabs.individualType;
}

/** The remembered tab before any choice: the first configured match type. */
export function defaultTabType(): string {
  return rules.matchTypes[0] ?? '';
}

// ---- Who is grouped on the active tab ---------------------------------------

export interface Pair {
  id: string;
  name: string;
  /** Eligible members only, men first. */
  members: Athlete[];
}

export interface Working {
  activeType: string;
  tabs: GroupTabs;
  pairMode: boolean;
  splitMode: boolean;
  sides: Side[];
  teams: readonly Team[];
  byId: Map<string, Athlete>;
  eligible: Athlete[];
  eligibleIds: Set<string>;
  pairs: Pair[];
  pairOf: Map<string, Pair>;
}

export function workingFor(
  athletes: readonly Athlete[],
  teams: readonly Team[],
  activeType: string,
): Working {
  const tabs = groupTabs(athletes);
  const pairMode = scoringKindOf(activeType).kind === 'pair';
  const splitMode = !pairMode && rules.awardsGenderSplitMatchTypes.includes(activeType);
  const sides: Side[] = splitMode ? ['male', 'female'] : [null];

  const groupedKinds = new Set(tabs.typesInUse.filter((t) => scoringKindOf(t).kind !== 'pair'));
  const eligible = athletes.filter((a) =>
    pairMode
      ? entersMatchType(a, activeType)
      : [...groupedKinds].some((t) => entersMatchType(a, t)),
  );
  const eligibleIds = new Set(eligible.map((a) => a.id));
  const byId = new Map(athletes.map((a) => [a.id, a] as const));

  const pairs: Pair[] = [];
  const pairOf = new Map<string, Pair>();
  if (pairMode) {
    for (const team of teams) {
      if (team.matchType !== activeType) continue;
      const members = team.members
        .map((m) => byId.get(m.id) ?? m)
        .filter((m) => eligibleIds.has(m.id));
      // Men first; a stable sort keeps the stored order otherwise.
      members.sort((a, b) => Number(sexOf(a) !== 'male') - Number(sexOf(b) !== 'male'));
      if (members.length === 0) continue;
      const pair: Pair = { id: team.id, name: team.name, members };
      pairs.push(pair);
      for (const m of members) if (!pairOf.has(m.id)) pairOf.set(m.id, pair);
    }
  }
  return {
    activeType,
    tabs,
    pairMode,
    splitMode,
    sides,
    teams,
    byId,
    eligible,
    eligibleIds,
    pairs,
    pairOf,
  };
}

// ---- Normalised groups --------------------------------------------------------

function courseOf(value: string): Course {
  return value === 'B' ? 'B' : 'A';
}

/**
 * The stored list of the active type as the screen works with it: every
 * athlete (or pair) at most once, only people who belong on this tab, whole
 * pairs, and in split mode a sex on every group.
 */
export function normaliseGroups(
  stored: readonly (GroupInput | GroupAssignment)[],
  w: Working,
): GroupInput[] {
  const placed = new Set<string>();
  const placedPairs = new Set<string>();
  return stored.map((g) => {
    const ids: string[] = [];
    for (const id of g.athleteIds) {
      if (w.pairMode) {
        const pair = w.pairOf.get(id);
        if (!pair || placedPairs.has(pair.id)) continue;
        placedPairs.add(pair.id);
        for (const m of pair.members) {
          ids.push(m.id);
          placed.add(m.id);
        }
      } else {
        if (!w.eligibleIds.has(id) || placed.has(id)) continue;
        placed.add(id);
        ids.push(id);
      }
    }
    let sex: Sex | null = null;
    if (w.splitMode) {
      if (g.sex === 'male' || g.sex === 'female') sex = g.sex;
      else {
        const first = ids.length > 0 ? w.byId.get(ids[0]!) : undefined;
        sex = first ? sexOf(first) : 'male';
      }
    }
    return {
      startCourse: courseOf(g.startCourse),
      startGate: g.startGate,
      sex,
      ageDivision: g.ageDivision,
      name: g.name,
      athleteIds: ids,
    };
  });
}

// ---- What the screen shows ------------------------------------------------------

export interface SizeRange {
  min: number;
  max: number;
  unit: string;
}

export function sizeRange(pairMode: boolean): SizeRange {
  return pairMode
    ? { min: 3, max: 4, unit: TEXT.unitPairs }
    : { min: rules.groupMinSize, max: rules.groupMaxSize, unit: TEXT.unitPeople };
}

export function rangeText(range: SizeRange): string {
  return `${range.min}${range.max !== range.min ? '-' + range.max : ''} ${range.unit}`;
}

export function autoName(sex: Side, number: number): string {
  return sex === null
    ? `${TEXT.groupWord} ${number}`
    : `${TEXT.groupWord}${sexLabel(sex)} ${number}`;
}

export function shownName(group: Pick<GroupInput, 'name'>, automatic: string): string {
  const custom = group.name?.trim() ?? '';
  return custom !== '' ? custom : automatic;
}

export interface ShownGroup {
  /** Position in the active type's list. */
  index: number;
  group: GroupInput;
  side: Side;
  /** 1-based within its side. */
  number: number;
  autoName: string;
  shownName: string;
  members: Athlete[];
  /** Pair mode: the group's pairs in order. */
  pairs: Pair[];
  size: number;
  outOfRange: boolean;
  division: AgeDivision | null;
  /** Members outside the group's age division. */
  unfit: number;
}

export interface SideView {
  side: Side;
  groups: ShownGroup[];
  eligible: Athlete[];
  /** Athletes in this side's groups. */
  placed: number;
  unplaced: Athlete[];
}

export interface GroupsView {
  w: Working;
  groups: GroupInput[];
  shown: ShownGroup[];
  sides: SideView[];
  placedIds: Set<string>;
  unplaced: Athlete[];
  unplacedPairs: Pair[];
  /** Pair mode: unplaced eligible athletes who belong to no pair. */
  unpaired: Athlete[];
  range: SizeRange;
  rangeText: string;
  outOfRange: number;
}

function sideOfGroup(group: GroupInput, w: Working): Side {
  return w.splitMode ? (group.sex ?? 'male') : null;
}

function pairsIn(ids: readonly string[], w: Working): Pair[] {
  const out: Pair[] = [];
  for (const id of ids) {
    const pair = w.pairOf.get(id);
    if (pair && !out.includes(pair)) out.push(pair);
  }
  return out;
}

/** Everything the screen shows for a normalised list. */
export function viewOf(groups: GroupInput[], w: Working): GroupsView {
  const range = sizeRange(w.pairMode);
  const numbers = new Map<Side, number>();
  const shown: ShownGroup[] = groups.map((group, index) => {
    const side = sideOfGroup(group, w);
    const number = (numbers.get(side) ?? 0) + 1;
    numbers.set(side, number);
    const automatic = autoName(group.sex, number);
    const members = group.athleteIds
      .map((id) => w.byId.get(id))
      .filter((a): a is Athlete => a !== undefined);
    const pairs = w.pairMode ? pairsIn(group.athleteIds, w) : [];
    const size = w.pairMode ? pairs.length : members.length;
    const division = group.ageDivision ? divisionByKey(group.ageDivision) : null;
    return {
      index,
      group,
      side,
      number,
      autoName: automatic,
      shownName: shownName(group, automatic),
      members,
      pairs,
      size,
      outOfRange: size < range.min || size > range.max,
      division,
      unfit: members.filter((m) => !fitsDivision(m, division)).length,
    };
  });

  const placedIds = new Set(groups.flatMap((g) => g.athleteIds));
  const unplaced = w.eligible.filter((a) => !placedIds.has(a.id));
  const unplacedPairs = w.pairs.filter((p) => p.members.every((m) => !placedIds.has(m.id)));
  const unpaired = w.pairMode ? unplaced.filter((a) => !w.pairOf.has(a.id)) : [];
  const inSide = (a: Athlete, side: Side) => side === null || sexOf(a) === side;

  const sides: SideView[] = w.sides.map((side) => {
    const sideGroups = shown.filter((g) => g.side === side);
    return {
      side,
      groups: sideGroups,
      eligible: w.eligible.filter((a) => inSide(a, side)),
      placed: sideGroups.reduce((n, g) => n + g.members.length, 0),
      unplaced: unplaced.filter((a) => inSide(a, side)),
    };
  });

  return {
    w,
    groups,
    shown,
    sides,
    placedIds,
    unplaced,
    unplacedPairs,
    unpaired,
    range,
    rangeText: rangeText(range),
    outOfRange: shown.filter((g) => g.outOfRange).length,
  };
}

/** Unplaced athletes who may join an individual group: its sex (if any) and its age division. */
export function candidatesFor(
  view: GroupsView,
  sex: Side,
  division: AgeDivision | null,
): Athlete[] {
  return view.unplaced.filter(
    (a) => (sex === null || sexOf(a) === sex) && fitsDivision(a, division),
  );
}

// ---- Texts built from the view ------------------------------------------------------

export function summaryText(view: GroupsView): { text: string; warning: string | null } {
  return {
    text: TEXT.summary(
      view.placedIds.size,
      view.w.eligible.length,
      view.groups.length,
      view.rangeText,
    ),
    warning: view.outOfRange > 0 ? TEXT.summaryOutOfRange(view.outOfRange, view.rangeText) : null,
  };
}

export function noEligibleText(w: Working): string {
  const teamTypes = w.tabs.typesInUse.filter((t) => scoringKindOf(t).kind === 'team');
  return TEXT.noEligible(
    w.pairMode ? w.activeType : [w.tabs.individualType, ...teamTypes].join(' / '),
  );
}

/** The add control's label without its arrow. */
export function addLabel(pairMode: boolean, side: Side): string {
  return pairMode || side === null ? TEXT.addGroup : TEXT.addGroup + sexLabel(side);
}

export function deleteConfirmation(group: ShownGroup, unit: string): string {
  return TEXT.confirmDelete(group.shownName, group.size, unit);
}

// ---- Changes ---------------------------------------------------------------------------
// Each answers the new list, or null when nothing changes.

export function addGroup(
  groups: readonly GroupInput[],
  tournament: Pick<Tournament, 'startCourseMale' | 'startCourseFemale'> | null,
  sex: Side,
  ageDivision: string | null,
): GroupInput[] {
  return [
    ...groups,
    {
      startCourse: startCourseOf(tournament, sex ?? 'male'),
      startGate: 1,
      sex,
      ageDivision,
      name: null,
      athleteIds: [],
    },
  ];
}

export function deleteGroup(groups: readonly GroupInput[], index: number): GroupInput[] {
  return groups.filter((_, i) => i !== index);
}

function withGroup(
  groups: readonly GroupInput[],
  index: number,
  change: (g: GroupInput) => GroupInput,
): GroupInput[] {
  return groups.map((g, i) => (i === index ? change(g) : g));
}

export function renameGroup(
  groups: readonly GroupInput[],
  index: number,
  text: string,
): GroupInput[] | null {
  const name = text.trim() === '' ? null : text.trim();
  const current = groups[index];
  if (!current || (current.name?.trim() || null) === name) return null;
  return withGroup(groups, index, (g) => ({ ...g, name }));
}

export function setStartCourse(
  groups: readonly GroupInput[],
  index: number,
  course: Course,
): GroupInput[] | null {
  if (groups[index]?.startCourse === course) return null;
  return withGroup(groups, index, (g) => ({ ...g, startCourse: course }));
}

export function setAgeDivision(
  groups: readonly GroupInput[],
  index: number,
  key: string | null,
): GroupInput[] | null {
  if ((groups[index]?.ageDivision ?? null) === key) return null;
  return withGroup(groups, index, (g) => ({ ...g, ageDivision: key }));
}

export function addAthlete(
  groups: readonly GroupInput[],
  index: number,
  athleteId: string,
): GroupInput[] | null {
  if (groups.some((g) => g.athleteIds.includes(athleteId))) return null;
  return withGroup(groups, index, (g) => ({ ...g, athleteIds: [...g.athleteIds, athleteId] }));
}

export function addPair(
  groups: readonly GroupInput[],
  index: number,
  pair: Pair,
): GroupInput[] | null {
  const placed = new Set(groups.flatMap((g) => g.athleteIds));
  if (pair.members.some((m) => placed.has(m.id))) return null;
  return withGroup(groups, index, (g) => ({
    ...g,
    athleteIds: [...g.athleteIds, ...pair.members.map((m) => m.id)],
  }));
}

export function removeAthletes(
  groups: readonly GroupInput[],
  index: number,
  ids: readonly string[],
): GroupInput[] {
  return withGroup(groups, index, (g) => ({
    ...g,
    athleteIds: g.athleteIds.filter((id) => !ids.includes(id)),
  }));
}

/** A group's ids cut into what moves together: whole pairs in pair mode, else single athletes. */
export function unitsOf(group: GroupInput, w: Working): string[][] {
  if (!w.pairMode) return group.athleteIds.map((id) => [id]);
  const units: string[][] = [];
  let last: Pair | undefined;
  for (const id of group.athleteIds) {
    const pair = w.pairOf.get(id);
    if (pair && pair === last) units[units.length - 1]!.push(id);
    else units.push([id]);
    last = pair;
  }
  return units;
}

/** Swaps the unit at `unit` with its neighbour above (-1) or below (+1). */
export function moveUnit(
  groups: readonly GroupInput[],
  index: number,
  unit: number,
  delta: -1 | 1,
  w: Working,
): GroupInput[] | null {
  const group = groups[index];
  if (!group) return null;
  const units = unitsOf(group, w);
  const other = unit + delta;
  if (unit < 0 || unit >= units.length || other < 0 || other >= units.length) return null;
  [units[unit], units[other]] = [units[other]!, units[unit]!];
  return withGroup(groups, index, (g) => ({ ...g, athleteIds: units.flat() }));
}

/** The stored groups of every match type, in the order the core returned them. */
export function groupsByType(stored: readonly GroupAssignment[]): Record<string, GroupInput[]> {
  const out: Record<string, GroupInput[]> = {};
  for (const g of stored) {
    const list = (out[g.matchType] ??= []);
    list.push({
      startCourse: g.startCourse,
      startGate: g.startGate,
      sex: g.sex,
      ageDivision: g.ageDivision,
      name: g.name,
      athleteIds: [...g.athleteIds],
    });
  }
  return out;
}
