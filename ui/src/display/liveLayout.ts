/**
 * A display window's layout kept from one check to the next. A check that
 * brings a changed gate hands in lists in which every other card is the very
 * same object as before, so for the individual ranking only the athletes whose
 * card of the day changed are taken out of the kept order and put back where
 * they now belong; only the rows whose place, neighbours or card changed are
 * made again, and every other row, side and section stays the same object,
 * which the window then does not draw again.
 *
 * The order is the daily ranking's (complete courses first, then the lower
 * total, then count-back, then the athletes' list order), and the tie notes
 * are worked out from the same neighbours; anything else that changed (the
 * athletes, the day, the parameters, the rules) lays everything out again
 * with `displayLayout`. The seeded test in liveLayout.test.ts holds the kept
 * layout equal to a fresh one after random changes.
 */
import {
  dailyRanking,
  individualCards,
  INDIVIDUAL_EVENT,
  rules,
  scoringKindOf,
  startCourseOf,
  type Athlete,
  type Course,
  type MatchResult,
} from '../rules';
import { completeCount } from '../rules/ranking/cards';
import {
  ALL_GATES_EQUAL,
  countbackOrder,
  countbackVectorFor,
  decidedAtNote,
  firstDifference,
  type CountbackVector,
} from '../rules/ranking/countback';
import {
  displayDay,
  displayLayout,
  gridColumns,
  inDivisionOf,
  individualEntrants,
  individualRow,
  individualSide,
  isCompact,
  sectionHeading,
  type DisplayData,
  type DisplayLayout,
  type DisplayRow,
  type DisplaySection,
  type DisplaySide,
} from './displayModel';
import { divisionKeysFor, type DisplayParams } from './displayParams';

/** One ranked athlete; its group and count-back vector are worked out when first compared. */
interface Entry {
  athlete: Athlete;
  /** The athlete's place in the division's list: the last tie-break. */
  order: number;
  card: MatchResult;
  net: number;
  group: number;
  vector: CountbackVector | null;
}

interface SideState {
  sex: 'male' | 'female';
  start: Course;
  /** The athletes of this side's sex in the division, by id, with their list places. */
  athletes: Map<string, { athlete: Athlete; order: number }>;
  entryOf: Map<string, Entry>;
  entries: Entry[];
  notes: (string | null)[];
  side: DisplaySide;
}

interface Kept {
  data: DisplayData;
  params: DisplayParams;
  event: string;
  day: string;
  gates: number;
  split: readonly string[];
  divisions: unknown;
  layout: DisplayLayout;
  /** Null when the layout is laid out afresh on every change (teams, pairs). */
  individual: {
    compact: boolean;
    /** Each athlete's first individual card of the day, as the daily ranking takes it. */
    firstCard: Map<string, MatchResult>;
    sections: SideState[][];
  } | null;
}

/**
 * Beyond this many changed athletes a fresh layout is cheaper than moving
 * each one (an import, a restored file).
 */
const MOST_MOVED = 64;

function groupOf(entry: Entry): number {
  if (entry.group < 0) entry.group = completeCount(entry.card, rules.gates);
  return entry.group;
}

function vectorOf(entry: Entry, start: Course): CountbackVector {
  return (entry.vector ??= countbackVectorFor(rules.gates, entry.card.gates, start));
}

/** The daily ranking's order: a larger group, a lower score, count-back, list order. */
function compare(a: Entry, b: Entry, start: Course): number {
  return (
    groupOf(b) - groupOf(a) ||
    a.net - b.net ||
    countbackOrder(vectorOf(a, start), vectorOf(b, start)) ||
    a.order - b.order
  );
}

/** The first place in `entries` (ranked) whose entry does not come before `entry`. */
function lowerBound(entries: readonly Entry[], entry: Entry, start: Course): number {
  let lo = 0;
  let hi = entries.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (compare(entries[mid]!, entry, start) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** The tie note of the entry at `j`, compared with the one before it when tied, else the one after. */
function tieNoteAt(entries: readonly Entry[], j: number, start: Course): string | null {
  const entry = entries[j]!;
  const tied = (other: Entry | undefined) =>
    other !== undefined && other.net === entry.net && groupOf(other) === groupOf(entry);
  const neighbour = tied(entries[j - 1])
    ? entries[j - 1]!
    : tied(entries[j + 1])
      ? entries[j + 1]!
      : null;
  if (neighbour === null) return null;
  const p = firstDifference(vectorOf(entry, start), vectorOf(neighbour, start));
  return p < 0 ? ALL_GATES_EQUAL : decidedAtNote(rules.gates, start, p);
}

/** Each athlete's first individual card of `day`, in list order. */
function firstCardsOf(cards: readonly MatchResult[], day: string): Map<string, MatchResult> {
  const first = new Map<string, MatchResult>();
  for (const card of cards) {
    if (card.event === INDIVIDUAL_EVENT && card.matchDate === day && !first.has(card.athleteId))
      first.set(card.athleteId, card);
  }
  return first;
}

export class DisplayLayoutKeeper {
  private kept: Kept | null = null;

  /** The layout of `data` for match type `event`, made from the last one where it can be. */
  layout(data: DisplayData, params: DisplayParams, event: string): DisplayLayout {
    const kept = this.kept;
    if (kept !== null && this.sameFrame(kept, data, params, event)) {
      if (kept.data.cards === data.cards) {
        kept.data = data;
        return kept.layout;
      }
      if (kept.individual !== null) {
        const moved = this.move(kept, data);
        if (moved !== null) return moved;
      }
    }
    return this.fresh(data, params, event);
  }

  /** Whether everything but the cards (and the lists the layout does not read) is as kept. */
  private sameFrame(kept: Kept, data: DisplayData, params: DisplayParams, event: string): boolean {
    const same =
      kept.params === params &&
      kept.event === event &&
      kept.data.tournaments === data.tournaments &&
      kept.data.athletes === data.athletes &&
      kept.gates === rules.gates &&
      kept.split === rules.awardsGenderSplitMatchTypes &&
      kept.divisions === rules.ageDivisions &&
      kept.day === displayDay(params, data.dates);
    // Teams and pairs read the teams too.
    return same && (kept.individual !== null || kept.data.teams === data.teams);
  }

  private fresh(data: DisplayData, params: DisplayParams, event: string): DisplayLayout {
    const day = displayDay(params, data.dates);
    const base = {
      data,
      params,
      event,
      day,
      gates: rules.gates,
      split: rules.awardsGenderSplitMatchTypes,
      divisions: rules.ageDivisions,
    };
    const kind = scoringKindOf(event);
    const athletes = data.athletes;
    // Two entries of one athlete would each take a row: laid out afresh every time.
    if (kind.kind !== 'individual' || new Set(athletes.map((a) => a.id)).size !== athletes.length) {
      const layout = displayLayout(data, params, event);
      this.kept = { ...base, layout, individual: null };
      return layout;
    }
    const tournament = data.tournaments.find((t) => t.id === params.tournamentId) ?? null;
    const keys = divisionKeysFor(params, event);
    const compact = isCompact(kind, keys);
    const entrants = individualEntrants(athletes);
    const cards = individualCards(data.cards);
    const states: SideState[][] = [];
    const sections: DisplaySection[] = keys.map((key) => {
      const inDivision = inDivisionOf(entrants, key);
      const sideStates = (['male', 'female'] as const).map((sex): SideState => {
        const start = startCourseOf(tournament, sex);
        const ranked = dailyRanking(inDivision, cards, sex, day, start);
        const members = new Map<string, { athlete: Athlete; order: number }>();
        inDivision.forEach((athlete, order) => {
          if (athlete.sex === sex) members.set(athlete.id, { athlete, order });
        });
        const entries = ranked.map(({ row }): Entry => ({
          athlete: row.athlete,
          order: members.get(row.athlete.id)!.order,
          card: row.result,
          net: row.net,
          group: -1,
          vector: null,
        }));
        const notes = ranked.map((r) => r.tieNote);
        const rows = entries.map((e, i) =>
          individualRow(e.athlete, e.card, i + 1, notes[i]!, compact),
        );
        return {
          sex,
          start,
          athletes: members,
          entryOf: new Map(entries.map((e) => [e.athlete.id, e])),
          entries,
          notes,
          side: individualSide(sex, compact, rows),
        };
      });
      states.push(sideStates);
      return { key, heading: sectionHeading(key, compact), sides: sideStates.map((s) => s.side) };
    });
    const layout: DisplayLayout = {
      tournament,
      day,
      kind,
      compact,
      columns: gridColumns(kind, keys),
      sections,
    };
    this.kept = {
      ...base,
      layout,
      individual: { compact, firstCard: firstCardsOf(data.cards, day), sections: states },
    };
    return layout;
  }

  /** The kept layout with the changed athletes moved; null when a fresh one is cheaper. */
  private move(kept: Kept, data: DisplayData): DisplayLayout | null {
    const individual = kept.individual!;
    const first = firstCardsOf(data.cards, kept.day);
    const changed: string[] = [];
    for (const [id, card] of first) if (individual.firstCard.get(id) !== card) changed.push(id);
    for (const id of individual.firstCard.keys()) if (!first.has(id)) changed.push(id);
    if (changed.length > MOST_MOVED) return null;
    kept.data = data;
    individual.firstCard = first;
    if (changed.length === 0) return kept.layout;

    let sectionsChanged = false;
    const sections = kept.layout.sections.map((section, s) => {
      let sidesChanged = false;
      const sides = section.sides.map((side, k) => {
        const state = individual.sections[s]![k]!;
        if (!moveInSide(state, changed, first, individual.compact)) return side;
        sidesChanged = true;
        return state.side;
      });
      if (!sidesChanged) return section;
      sectionsChanged = true;
      return { ...section, sides };
    });
    if (sectionsChanged) kept.layout = { ...kept.layout, sections };
    return kept.layout;
  }
}

/**
 * Moves the changed athletes of one side to their new places and makes again
 * the rows that changed: those from the first to the last place that moved,
 * and a neighbour whose tie note changed. False when none is on this side.
 */
function moveInSide(
  state: SideState,
  changed: readonly string[],
  first: Map<string, MatchResult>,
  compact: boolean,
): boolean {
  const { start } = state;
  const before = state.entries;
  const entries = before.slice();
  let touched = false;
  for (const id of changed) {
    const member = state.athletes.get(id);
    if (member === undefined) continue;
    touched = true;
    const old = state.entryOf.get(id);
    if (old !== undefined) {
      let at = lowerBound(entries, old, start);
      if (entries[at] !== old) at = entries.indexOf(old);
      entries.splice(at, 1);
      state.entryOf.delete(id);
    }
    const card = first.get(id);
    if (card === undefined) continue;
    const entry: Entry = {
      athlete: member.athlete,
      order: member.order,
      card,
      net: card.total,
      group: -1,
      vector: null,
    };
    entries.splice(lowerBound(entries, entry, start), 0, entry);
    state.entryOf.set(id, entry);
  }
  if (!touched) return false;

  // Before `lo` nothing moved; after `hi` the same entries follow at the same
  // places when the count did not change.
  const n = entries.length;
  let lo = 0;
  while (lo < n && lo < before.length && entries[lo] === before[lo]) lo++;
  let hi = n - 1;
  if (n === before.length) while (hi >= lo && entries[hi] === before[hi]) hi--;
  if (lo > hi && n === before.length) return false;

  const oldRows = state.side.rows;
  const notes = state.notes.slice(0, n);
  const rows: DisplayRow[] = oldRows.slice(0, n);
  for (let i = Math.max(0, lo - 1); i <= Math.min(n - 1, hi + 1); i++) {
    const note = tieNoteAt(entries, i, start);
    if (i >= lo && i <= hi) {
      notes[i] = note;
      rows[i] = individualRow(entries[i]!.athlete, entries[i]!.card, i + 1, note, compact);
    } else if (note !== notes[i]) {
      notes[i] = note;
      rows[i] = individualRow(entries[i]!.athlete, entries[i]!.card, i + 1, note, compact);
    }
  }
  state.entries = entries;
  state.notes = notes;
  state.side = { ...state.side, rows };
  return true;
}
