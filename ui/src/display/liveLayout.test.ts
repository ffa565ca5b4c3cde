import { afterEach, describe, expect, it } from 'vitest';
import {
  freezeCards,
  freezeEntrants,
  restoreBuiltInRules,
  type Athlete,
  type Course,
  type GateScore,
  type MatchResult,
  type Tournament,
} from '../rules';
import { applyCardChanges } from '../store/tournamentStore';
import { displayLayout, type DisplayData } from './displayModel';
import type { DisplayParams } from './displayParams';
import { DisplayLayoutKeeper } from './liveLayout';

afterEach(() => restoreBuiltInRules());

/** A small seeded generator (mulberry32): every run makes the same changes. */
function random(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const DAYS = ['2024-06-01', '2024-06-02'];

const tournament = (startCourseFemale: Course): Tournament => ({
  id: 't1',
  name: 'ถ้วยทดสอบ',
  eventDate: null,
  venue: null,
  startCourseMale: 'A',
  startCourseFemale,
  format: 'open',
});

function cardOf(
  id: string,
  athleteId: string,
  matchDate: string,
  event: string,
  gates: GateScore[],
) {
  const sum = (course: string) =>
    gates.filter((g) => g.course === course).reduce((s, g) => s + g.strokes, 0);
  const a = sum('A');
  const b = sum('B');
  return {
    id,
    tournamentId: 't1',
    athleteId,
    matchDate,
    event,
    teamId: null,
    courseATotal: a,
    courseBTotal: b,
    total: a + b,
    gates,
  } satisfies MatchResult;
}

/**
 * Strokes of 3 or 4 only, a few cards copied gate for gate and some courses
 * cut short: ties on the total, ties decided at every kind of position, ties
 * at every gate, and incomplete cards ranked after complete ones.
 */
function world(next: () => number, athleteCount: number) {
  const athletes: Athlete[] = Array.from({ length: athleteCount }, (_, i) => ({
    id: `a${i}`,
    tournamentId: 't1',
    name: `นักกีฬา ${i % 7}`,
    age: 20 + Math.floor(next() * 60),
    sex: next() < 0.55 ? 'male' : 'female',
    address: null,
    province: 'ตาก',
    phone: null,
    idCard: null,
    matchType: i % 9 === 0 ? 'ทีม' : i % 4 === 0 ? 'บุคคล, ทีม' : 'บุคคล',
    medicalCondition: '',
  }));
  const gates = () => {
    const list: GateScore[] = [];
    const bGates = next() < 0.15 ? Math.floor(next() * 12) : 12;
    for (const course of ['A', 'B'] as const)
      for (let g = 1; g <= (course === 'A' ? 12 : bGates); g++) {
        const strokes = next() < 0.03 ? 1 : 3 + Math.floor(next() * 2);
        list.push({ course, gateNumber: g, strokes, gateInOne: strokes === 1 });
      }
    return list;
  };
  let ids = 0;
  const cards: MatchResult[] = [];
  for (const day of DAYS)
    for (const athlete of athletes) {
      if (next() < 0.1) continue;
      const previous = cards.at(-1);
      const copied = previous && next() < 0.1 ? previous.gates.map((g) => ({ ...g })) : gates();
      cards.push(cardOf(`c${ids++}`, athlete.id, day, '', copied));
      if (athlete.matchType.includes('ทีม'))
        cards.push(cardOf(`c${ids++}`, athlete.id, day, 'ทีม', gates()));
    }
  const newCard = (athleteId: string, day: string, event: string) =>
    cardOf(`c${ids++}`, athleteId, day, event, gates());
  return { athletes, cards, newCard };
}

/** One random change set, as the store receives them from the core. */
function randomChange(
  next: () => number,
  cards: readonly MatchResult[],
  athletes: readonly Athlete[],
  newCard: (athleteId: string, day: string, event: string) => MatchResult,
) {
  const pick = <T>(list: readonly T[]) => list[Math.floor(next() * list.length)]!;
  const changed: MatchResult[] = [];
  const removed: string[] = [];
  const count = next() < 0.8 ? 1 : 2 + Math.floor(next() * 4);
  for (let k = 0; k < count; k++) {
    const roll = next();
    const card = pick(cards);
    if (roll < 0.55) {
      // A gate typed again, sometimes the very same strokes.
      const gates = card.gates.map((g) => ({ ...g }));
      const gate = pick(gates);
      gate.strokes = next() < 0.2 ? gate.strokes : 1 + Math.floor(next() * 5);
      gate.gateInOne = gate.strokes === 1;
      changed.push(cardOf(card.id, card.athleteId, card.matchDate, card.event, gates));
    } else if (roll < 0.7) {
      // A gate entered on a course still open, or one taken back.
      const gates = card.gates.map((g) => ({ ...g }));
      const onB = gates.filter((g) => g.course === 'B').length;
      if (onB < 12 && next() < 0.6)
        gates.push({ course: 'B', gateNumber: onB + 1, strokes: 3, gateInOne: false });
      else gates.pop();
      changed.push(cardOf(card.id, card.athleteId, card.matchDate, card.event, gates));
    } else if (roll < 0.82) {
      removed.push(card.id);
    } else {
      changed.push(newCard(pick(athletes).id, pick(DAYS), next() < 0.8 ? '' : 'ทีม'));
    }
  }
  return { cards: changed, removedCards: removed, removedDates: [] };
}

const params = (divisions: string[]): DisplayParams => ({
  tournamentId: 't1',
  date: '',
  divisions,
  divisionsByEvent: null,
});

describe('the kept display layout', () => {
  it.each([
    [1, ['all'], 'A' as const, 40],
    [2, ['all'], 'B' as const, 120],
    [3, ['u54', 'o55'], 'A' as const, 80],
    [4, ['all', 'u69', 'o70'], 'B' as const, 60],
  ])(
    'equals a fresh one after every random change (seed %i, divisions %j, women start %s)',
    (seed, divisions, womenStart, athleteCount) => {
      const next = random(seed);
      const { athletes, cards: initial, newCard } = world(next, athleteCount);
      const p = params(divisions);
      const keeper = new DisplayLayoutKeeper();
      const frozenAthletes = freezeEntrants(athletes);
      let data: DisplayData = {
        tournaments: [tournament(womenStart)],
        athletes: frozenAthletes,
        cards: freezeCards(initial),
        dates: DAYS,
        sponsors: [],
        teams: [],
      };
      expect(keeper.layout(data, p, 'บุคคล')).toEqual(displayLayout(data, p, 'บุคคล'));
      for (let step = 0; step < 150; step++) {
        const change = randomChange(next, data.cards, athletes, newCard);
        data = { ...data, cards: applyCardChanges(data.cards, change) };
        const kept = keeper.layout(data, p, 'บุคคล');
        expect(kept, `step ${step}`).toEqual(displayLayout(data, p, 'บุคคล'));
      }
    },
  );

  it('keeps what a change did not touch: the layout, the sides and the rows far from it', () => {
    const next = random(7);
    const { athletes, cards } = world(next, 200);
    const p = params(['all']);
    const keeper = new DisplayLayoutKeeper();
    const data: DisplayData = {
      tournaments: [tournament('A')],
      athletes: freezeEntrants(athletes),
      cards: freezeCards(cards),
      dates: DAYS,
      sponsors: [],
      teams: [],
    };
    const before = keeper.layout(data, p, 'บุคคล');

    // A team card or a card of another day: nothing the window shows.
    const team = data.cards.find((c) => c.event === 'ทีม')!;
    const teamEdit = cardOf(team.id, team.athleteId, team.matchDate, 'ทีม', team.gates.slice(1));
    const afterTeam = { ...data, cards: applyCardChanges(data.cards, { cards: [teamEdit] }) };
    expect(keeper.layout(afterTeam, p, 'บุคคล')).toBe(before);

    // The last place among the men scores one stroke better at one gate.
    const men = before.sections[0]!.sides[0]!;
    const women = before.sections[0]!.sides[1]!;
    const last = men.rows.at(-1)!;
    const card = afterTeam.cards.find(
      (c) => c.athleteId === last.key && c.event === '' && c.matchDate === DAYS[1],
    )!;
    const gates = card.gates.map((g, i) => (i === 0 ? { ...g, strokes: g.strokes + 1 } : g));
    const edited = cardOf(card.id, card.athleteId, card.matchDate, '', gates);
    const after = keeper.layout(
      { ...afterTeam, cards: applyCardChanges(afterTeam.cards, { cards: [edited] }) },
      p,
      'บุคคล',
    );
    expect(after).not.toBe(before);
    expect(after.sections[0]!.sides[1]).toBe(women);
    const menAfter = after.sections[0]!.sides[0]!;
    expect(menAfter.rows[0]).toBe(men.rows[0]);
    expect(menAfter.rows.filter((row, i) => row !== men.rows[i]).length).toBeLessThanOrEqual(2);
  });
});
