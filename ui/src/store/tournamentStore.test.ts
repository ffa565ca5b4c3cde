import { describe, expect, test } from 'vitest';
import type { SendCommand } from '../platform/commands';
import type { Athlete, GateScore, MatchResult, PracticeRound, Team } from '../rules/types';
import { TournamentStore, type ListName } from './tournamentStore';

const T = 't1';

interface StoredCard {
  card: MatchResult;
  rowid: number;
  revision: number;
}

/**
 * A core holding one tournament the way the file does: every write that
 * changes something advances the revision, cards carry the revision they were
 * last written at, removed cards and days leave a tombstone, other lists are
 * named at the revision they changed. History older than `historyFrom` is gone.
 */
class FakeCore {
  epoch = 'e0';
  revision = 0;
  historyFrom = 0;
  private rowid = 0;
  private ids = 0;
  private restores = 0;
  athletes: Athlete[] = [];
  teams: Team[] = [];
  practice: PracticeRound[] = [];
  dates: string[] = [];
  cards: StoredCard[] = [];
  removedCards: { id: string; revision: number }[] = [];
  removedDates: { date: string; revision: number }[] = [];
  lists: { list: string; revision: number }[] = [];
  /** The gate-change log: only single gates are logged, as in the file. */
  log: { source: string; athleteId: string; gateNumber: number; newStrokes: number | null }[] = [];
  /** Commands asked, by name. */
  asked: string[] = [];

  private next(...lists: string[]) {
    this.revision++;
    for (const list of lists) this.lists.push({ list, revision: this.revision });
    return this.revision;
  }

  private newId(kind: string) {
    return `${kind}${++this.ids}`;
  }

  addAthlete(name: string) {
    this.next('athletes');
    const athlete = {
      id: this.newId('a'),
      tournamentId: T,
      name,
      age: 30,
      sex: 'male',
      address: null,
      province: 'ตาก',
      phone: null,
      idCard: null,
      matchType: 'ทั่วไป',
      medicalCondition: '',
      createdAt: String(this.ids),
    } as unknown as Athlete;
    this.athletes.unshift(athlete);
    return athlete.id;
  }

  deleteAthlete(id: string) {
    if (!this.athletes.some((a) => a.id === id)) return;
    const revision = this.next('athletes', 'teams', 'groups', 'practiceRounds');
    this.athletes = this.athletes.filter((a) => a.id !== id);
    this.practice = this.practice.filter((p) => p.athleteId !== id);
    for (const c of this.cards.filter((c) => c.card.athleteId === id))
      this.removedCards.push({ id: c.card.id, revision });
    this.cards = this.cards.filter((c) => c.card.athleteId !== id);
  }

  saveTeam(name: string) {
    this.next('teams');
    this.teams.unshift({ id: this.newId('team'), name, members: [] } as unknown as Team);
  }

  setPractice(athleteId: string, score: number) {
    this.next('practiceRounds');
    this.practice.push({ athleteId, roundNumber: 1, score } as unknown as PracticeRound);
  }

  createDate(date: string) {
    if (this.dates.includes(date)) return;
    this.next('matchDates');
    this.dates.push(date);
  }

  deleteDate(date: string) {
    if (!this.dates.includes(date)) return;
    const revision = this.next('matchDates');
    this.dates = this.dates.filter((d) => d !== date);
    this.removedDates.push({ date, revision });
    for (const c of this.cards.filter((c) => c.card.matchDate === date))
      this.removedCards.push({ id: c.card.id, revision });
    this.cards = this.cards.filter((c) => c.card.matchDate !== date);
  }

  private totals(card: MatchResult) {
    const sum = (course: string) =>
      card.gates.filter((g) => g.course === course).reduce((s, g) => s + g.strokes, 0);
    card.courseATotal = sum('A');
    card.courseBTotal = sum('B');
    card.total = card.courseATotal + card.courseBTotal;
  }

  private insertCard(athleteId: string, matchDate: string, gates: GateScore[]) {
    const card: MatchResult = {
      id: this.newId('c'),
      tournamentId: T,
      athleteId,
      matchDate,
      event: '',
      teamId: null,
      courseATotal: 0,
      courseBTotal: 0,
      total: 0,
      gates,
    };
    this.totals(card);
    this.cards.push({ card, rowid: ++this.rowid, revision: this.revision });
    return card;
  }

  private find(athleteId: string, matchDate: string) {
    return this.cards.find((c) => c.card.athleteId === athleteId && c.card.matchDate === matchDate);
  }

  setGate(athleteId: string, matchDate: string, gateNumber: number, strokes: number) {
    if (!this.athletes.some((a) => a.id === athleteId) || !this.dates.includes(matchDate)) return;
    const revision = this.next();
    this.log.push({ source: 'board', athleteId, gateNumber, newStrokes: strokes });
    const held = this.find(athleteId, matchDate);
    if (!held) {
      this.insertCard(athleteId, matchDate, [
        { gateNumber, course: 'A', strokes, gateInOne: strokes === 1 },
      ]);
      return;
    }
    const gate = held.card.gates.find((g) => g.gateNumber === gateNumber && g.course === 'A');
    if (gate) gate.strokes = strokes;
    else held.card.gates.push({ gateNumber, course: 'A', strokes, gateInOne: strokes === 1 });
    this.totals(held.card);
    held.revision = revision;
  }

  deleteGate(athleteId: string, matchDate: string, gateNumber: number) {
    const held = this.find(athleteId, matchDate);
    if (!held || !held.card.gates.some((g) => g.gateNumber === gateNumber)) return;
    held.revision = this.next();
    this.log.push({ source: 'board', athleteId, gateNumber, newStrokes: null });
    held.card.gates = held.card.gates.filter((g) => g.gateNumber !== gateNumber);
    this.totals(held.card);
  }

  /** A whole card saved over the one there: a new card, the old one removed. */
  saveWhole(athleteId: string, matchDate: string, strokes: number) {
    if (!this.athletes.some((a) => a.id === athleteId) || !this.dates.includes(matchDate)) return;
    const revision = this.next();
    const held = this.find(athleteId, matchDate);
    if (held) {
      this.cards = this.cards.filter((c) => c !== held);
      this.removedCards.push({ id: held.card.id, revision });
    }
    this.insertCard(athleteId, matchDate, [
      { gateNumber: 1, course: 'A', strokes, gateInOne: false },
      { gateNumber: 1, course: 'B', strokes: strokes + 1, gateInOne: false },
    ]);
  }

  deleteCard(athleteId: string, matchDate: string) {
    const held = this.find(athleteId, matchDate);
    if (!held) return;
    this.removedCards.push({ id: held.card.id, revision: this.next() });
    this.cards = this.cards.filter((c) => c !== held);
  }

  /** A restored file: another epoch from revision 0, its own contents. */
  restore() {
    this.epoch = `e${++this.restores}`;
    this.revision = 0;
    this.historyFrom = 0;
    this.removedCards = [];
    this.removedDates = [];
    this.lists = [];
    this.athletes = this.athletes.slice(1);
    for (const c of this.cards) c.revision = 0;
  }

  /** The history before now dropped, as the file does past its tombstone limit. */
  forgetHistory() {
    this.historyFrom = this.revision;
  }

  private answer(command: string, args: Record<string, unknown>): unknown {
    switch (command) {
      case 'get_revision':
        return { epoch: this.epoch, revision: this.revision };
      case 'get_changes_since': {
        const since = args.revision as number;
        const head = { epoch: this.epoch, revision: this.revision };
        if (args.epoch !== this.epoch || since < this.historyFrom || since > this.revision)
          return { ...head, full: true };
        return {
          ...head,
          full: false,
          cards: this.ordered()
            .filter((c) => c.revision > since)
            .map((c) => c.card),
          removedCards: this.removedCards.filter((r) => r.revision > since).map((r) => r.id),
          removedDates: [
            ...new Set(
              this.removedDates
                .filter((r) => r.revision > since && !this.dates.includes(r.date))
                .map((r) => r.date),
            ),
          ].sort(),
          lists: [
            ...new Set(this.lists.filter((l) => l.revision > since).map((l) => l.list)),
          ].sort(),
        };
      }
      case 'get_athletes':
        return this.athletes;
      case 'get_teams':
        return this.teams;
      case 'get_practice_rounds':
        return this.practice;
      case 'list_match_dates':
        return [...this.dates].sort();
      case 'get_match_results':
        return this.ordered().map((c) => c.card);
      case 'list_tournaments':
        return [{ id: T, name: 'ทดสอบ' }];
      case 'list_gate_changes':
        return this.log;
      case 'list_stations':
      case 'get_groups':
      case 'get_sponsors':
      case 'get_prizes':
      case 'list_prize_configs':
        return [];
      default:
        throw new Error(`unexpected ${command}`);
    }
  }

  private ordered() {
    return [...this.cards].sort((a, b) =>
      a.card.matchDate === b.card.matchDate
        ? a.rowid - b.rowid
        : a.card.matchDate < b.card.matchDate
          ? -1
          : 1,
    );
  }

  /** The core over the wire: every answer a copy, as JSON carries it. */
  readonly send = ((command: string, args: Record<string, unknown>) => {
    this.asked.push(command);
    const answer = this.answer(command, args);
    return Promise.resolve(JSON.parse(JSON.stringify(answer)) as unknown);
  }) as unknown as SendCommand;
}

function seeded(seed: number) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const HELD: ListName[] = ['athletes', 'teams', 'matchDates', 'practiceRounds', 'cards'];
const DAYS = ['2025-03-01', '2025-03-02', '2025-03-03'];

/** What a store made now and loaded whole holds. */
async function fullLoad(core: FakeCore) {
  const fresh = new TournamentStore(T, core.send);
  return fresh.load(HELD);
}

function startingCore() {
  const core = new FakeCore();
  for (const day of DAYS.slice(0, 2)) core.createDate(day);
  for (let i = 0; i < 4; i++) core.addAthlete(`นักกีฬา ${i}`);
  for (const a of core.athletes)
    for (let g = 1; g <= 3; g++) core.setGate(a.id, DAYS[0]!, g, g + 1);
  return core;
}

describe('tournament store', () => {
  type Edit = (core: FakeCore, pick: <T>(items: T[]) => T | undefined, n: number) => void;
  const athlete = (core: FakeCore, pick: <T>(items: T[]) => T | undefined) =>
    pick(core.athletes)?.id ?? 'none';
  // Gates typed and typed again weigh most, as on the day.
  const edits: [string, number, Edit][] = [
    ['gate', 8, (c, p, n) => c.setGate(athlete(c, p), p(c.dates) ?? '', 1 + (n % 4), 2 + (n % 3))],
    ['cleared gate', 2, (c, p, n) => c.deleteGate(athlete(c, p), p(c.dates) ?? '', 1 + (n % 4))],
    ['whole card', 1, (c, p, n) => c.saveWhole(athlete(c, p), p(c.dates) ?? '', 3 + (n % 2))],
    ['deleted card', 1, (c, p) => c.deleteCard(athlete(c, p), p(c.dates) ?? '')],
    ['new day', 1, (c, p) => c.createDate(p(DAYS)!)],
    ['deleted day', 1, (c, p) => c.deleteDate(p(DAYS)!)],
    ['new athlete', 1, (c, _p, n) => c.addAthlete(`ใหม่ ${n}`)],
    ['deleted athlete', 1, (c, p) => c.deleteAthlete(athlete(c, p))],
    ['team', 1, (c, _p, n) => c.saveTeam(`ทีม ${n}`)],
    ['practice', 1, (c, p, n) => c.setPractice(athlete(c, p), 40 + n)],
    ['restore', 0.3, (c) => c.restore()],
    ['history dropped', 0.3, (c) => c.forgetHistory()],
  ];
  const weight = edits.reduce((s, [, w]) => s + w, 0);

  test.each(Array.from({ length: 40 }, (_, i) => [i + 1]))(
    'seed %i: the lists after every change set are those of a full load',
    async (seed) => {
      const random = seeded(seed);
      const pick = <T>(items: T[]) =>
        items.length === 0 ? undefined : items[Math.floor(random() * items.length)];
      const core = startingCore();
      const store = new TournamentStore(T, core.send);
      await store.load(HELD);
      for (let step = 0; step < 60; step++) {
        // Several edits may land between two checks, as between two ticks.
        const burst = 1 + Math.floor(random() * 3);
        for (let k = 0; k < burst; k++) {
          let r = random() * weight;
          const edit = edits.find(([, w]) => (r -= w) < 0) ?? edits[0]!;
          edit[2](core, pick, step * 7 + k);
        }
        await store.refresh();
        expect(store.pick(HELD)).toEqual(await fullLoad(core));
      }
    },
  );

  test('a check with nothing changed asks the revision only; a gate asks no whole list', async () => {
    const core = startingCore();
    const store = new TournamentStore(T, core.send);
    await store.load(HELD);
    core.asked = [];
    await store.refresh();
    expect(core.asked).toEqual(['get_revision']);
    core.setGate(core.athletes[0]!.id, DAYS[0]!, 1, 5);
    core.asked = [];
    await store.refresh();
    expect(core.asked).toEqual(['get_revision', 'get_changes_since']);
    // A list loaded already is never read again for a second screen.
    core.asked = [];
    await store.load(['cards', 'athletes']);
    expect(core.asked).toEqual([]);
  });

  test('the gate log is read again when a card moved, and only then', async () => {
    const core = startingCore();
    const store = new TournamentStore(T, core.send);
    await store.load(['cards', 'gateChanges', 'athletes']);
    const a = core.athletes[0]!.id;
    const cases: [string, () => void, boolean][] = [
      ['a gate typed', () => core.setGate(a, DAYS[0]!, 4, 3), true],
      ['an athlete added', () => core.addAthlete('ใหม่'), false],
      ['a gate cleared', () => core.deleteGate(a, DAYS[0]!, 4), true],
      ['a day removed with its cards', () => core.deleteDate(DAYS[0]!), true],
      ['nothing', () => {}, false],
    ];
    for (const [, edit, reads] of cases) {
      edit();
      core.asked = [];
      await store.refresh();
      expect(core.asked.includes('list_gate_changes')).toBe(reads);
      expect(store.pick(['gateChanges'])!.gateChanges).toEqual(core.log);
    }
  });

  test('cards not changed stay the same frozen objects; the changed one is new', async () => {
    const core = startingCore();
    const store = new TournamentStore(T, core.send);
    const { cards: before } = await store.load(['cards']);
    const target = core.athletes[1]!.id;
    core.setGate(target, DAYS[0]!, 2, 6);
    await store.refresh();
    const after = store.pick(['cards'])!.cards;
    expect(after).not.toBe(before);
    expect(Object.isFrozen(after)).toBe(true);
    for (const card of after) {
      const old = before.find((c) => c.id === card.id)!;
      expect(card === old).toBe(card.athleteId !== target);
      expect(Object.isFrozen(card) && Object.isFrozen(card.gates)).toBe(true);
    }
    // A check that finds nothing keeps even the list.
    await store.refresh();
    expect(store.pick(['cards'])!.cards).toBe(after);
  });

  test('a list loaded after the others is kept current too', async () => {
    const core = startingCore();
    const store = new TournamentStore(T, core.send);
    await store.load(['cards']);
    core.addAthlete('ภายหลัง');
    const { athletes } = await store.load(['athletes']);
    expect(athletes.map((a) => a.name)).toContain('ภายหลัง');
    // The change is handed to the check as well: applied again, it changes nothing.
    await store.refresh();
    core.deleteAthlete(athletes[0]!.id);
    await store.refresh();
    expect(store.pick(['athletes', 'cards'])).toEqual(
      await new TournamentStore(T, core.send).load(['athletes', 'cards']),
    );
  });

  test('checks asked while one waits share it; a failure is kept and the next check mends', async () => {
    const core = startingCore();
    let failing = false;
    let holdNext = false;
    let held: (() => void) | null = null;
    const send = (async (command: string, args: never) => {
      if (failing && command === 'get_changes_since') throw new Error('ติดต่อไม่ได้');
      if (holdNext && command === 'get_revision') {
        holdNext = false;
        await new Promise<void>((resolve) => (held = resolve));
      }
      return (core.send as (c: string, a: never) => Promise<unknown>)(command, args);
    }) as SendCommand;
    const store = new TournamentStore(T, send);
    await store.load(HELD);
    core.asked = [];
    holdNext = true;
    const running = store.refresh();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(held).not.toBeNull();
    // Asked while one runs: one more check, after it, shared by all who ask meanwhile.
    const second = store.refresh();
    expect(store.refresh()).toBe(second);
    expect(second).not.toBe(running);
    held!();
    await Promise.all([running, second]);
    expect(core.asked.filter((c) => c === 'get_revision')).toHaveLength(2);

    core.setGate(core.athletes[0]!.id, DAYS[1]!, 1, 3);
    failing = true;
    await expect(store.refresh()).rejects.toThrow('ติดต่อไม่ได้');
    expect(store.getState().error).toBe('ติดต่อไม่ได้');
    failing = false;
    await store.refresh();
    expect(store.getState().error).toBeNull();
    expect(store.pick(HELD)).toEqual(await fullLoad(core));
  });

  test('a failed first load is read by the next check', async () => {
    const core = startingCore();
    let down = true;
    const send = ((command: string, args: never) =>
      down
        ? Promise.reject(new Error('ติดต่อไม่ได้'))
        : (core.send as (c: string, a: never) => Promise<unknown>)(command, args)) as SendCommand;
    const store = new TournamentStore(T, send);
    await expect(store.load(['cards', 'athletes'])).rejects.toThrow('ติดต่อไม่ได้');
    expect(store.pick(['cards'])).toBeNull();
    down = false;
    await store.refresh();
    expect(store.pick(['cards', 'athletes'])).toEqual(
      await new TournamentStore(T, core.send).load(['cards', 'athletes']),
    );
    expect(store.getState().error).toBeNull();
  });
});
