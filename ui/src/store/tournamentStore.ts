/**
 * One tournament's lists as this window holds them: each read from the core
 * once, then kept current by the file's revision. A check asks the revision
 * (one row, no card read); only when it moved are the changes since asked
 * for, the cards changed or removed applied in place and the other lists the
 * answer names read again. Another epoch, or a revision the file's history no
 * longer covers, reads every held list again.
 *
 * Cards that did not change stay the very same frozen objects, and every list
 * is frozen: the rankings keep what they work out of a card beside it, and
 * frozen lists need no looking through before each recompute.
 *
 * Loads and checks run one after another. A list loaded lazily is read after
 * the revision the store holds, so the next check may hand it a change it
 * already has: applying a change set twice gives the same lists.
 */
import type {
  ChangesSince,
  GateChange,
  Revision,
  SendCommand,
  Station,
} from '../platform/commands';
import { freezeCards, freezeEntrants } from '../rules/ranking';
import { rules } from '../rules/constants';
import type {
  Athlete,
  GroupAssignment,
  MatchResult,
  PracticeRound,
  Prize,
  PrizeConfig,
  Sponsor,
  Team,
  Tournament,
} from '../rules/types';

/** Every list a store can hold, under the names the core's changes give them. */
export interface Lists {
  /** Every tournament's header (`list_tournaments`): its name, date and venue are this one's. */
  tournament: readonly Tournament[];
  athletes: readonly Athlete[];
  teams: readonly Team[];
  groups: readonly GroupAssignment[];
  /** Sorted as text. */
  matchDates: readonly string[];
  practiceRounds: readonly PracticeRound[];
  /** The configurations listed under the first match type as the primary category. */
  prizeConfigs: readonly PrizeConfig[];
  sponsors: readonly Sponsor[];
  prizes: readonly Prize[];
  /** In the order `get_match_results` gives them: by day, then as first stored. */
  cards: readonly MatchResult[];
  /** The scoring stations, revoked ones too, as first added. */
  stations: readonly Station[];
  /** Every gate change on record, oldest first: read again whenever a card changed. */
  gateChanges: readonly GateChange[];
}

export type ListName = keyof Lists;

export interface StoreState {
  readonly tournamentId: string;
  readonly lists: Readonly<Partial<Lists>>;
  /** Why the last load or check failed; null once one succeeds. */
  readonly error: string | null;
  /** When the held lists were last known to be the file's. */
  readonly checkedAt: Date | null;
}

const asList = <T>(value: T[] | null | undefined): T[] => (Array.isArray(value) ? value : []);
const frozenList = <T>(value: T[] | null | undefined): readonly T[] => Object.freeze(asList(value));

type Loader<K extends ListName> = (send: SendCommand, tournamentId: string) => Promise<Lists[K]>;

const LOADERS: { [K in ListName]: Loader<K> } = {
  tournament: async (send) => frozenList(await send('list_tournaments', {})),
  athletes: async (send, tournamentId) =>
    freezeEntrants(asList(await send('get_athletes', { tournamentId }))),
  teams: async (send, tournamentId) =>
    freezeEntrants(asList(await send('get_teams', { tournamentId }))),
  groups: async (send, tournamentId) => frozenList(await send('get_groups', { tournamentId })),
  matchDates: async (send, tournamentId) =>
    Object.freeze([...asList(await send('list_match_dates', { tournamentId }))].sort()),
  practiceRounds: async (send, tournamentId) =>
    frozenList(await send('get_practice_rounds', { tournamentId })),
  prizeConfigs: async (send, tournamentId) =>
    frozenList(
      await send('list_prize_configs', {
        tournamentId,
        primaryCategory: rules.matchTypes[0] ?? '',
      }),
    ),
  sponsors: async (send, tournamentId) => frozenList(await send('get_sponsors', { tournamentId })),
  prizes: async (send, tournamentId) => frozenList(await send('get_prizes', { tournamentId })),
  cards: async (send, tournamentId) =>
    freezeCards(asList(await send('get_match_results', { tournamentId }))),
  stations: async (send, tournamentId) => frozenList(await send('list_stations', { tournamentId })),
  gateChanges: async (send, tournamentId) =>
    frozenList(await send('list_gate_changes', { tournamentId })),
};

/** Lists the core never names in a change set: each is read again with the cards it follows. */
const FOLLOWS_CARDS: readonly ListName[] = ['gateChanges'];

const movesCards = (changes: ChangesSince) =>
  asList(changes.cards).length > 0 ||
  asList(changes.removedCards).length > 0 ||
  asList(changes.removedDates).length > 0;

export const LIST_NAMES = Object.keys(LOADERS) as ListName[];

const isListName = (name: string): name is ListName => Object.hasOwn(LOADERS, name);

const byDay = (a: MatchResult, b: MatchResult) =>
  a.matchDate < b.matchDate ? -1 : a.matchDate > b.matchDate ? 1 : 0;

/**
 * The cards after a change set: removed ones and those of removed days go,
 * changed ones take their old place (the core keeps a card's place when it is
 * written again), new ones follow the others of their day. Unchanged cards
 * stay the same objects; the list itself is new only when something changed.
 */
export function applyCardChanges(
  cards: readonly MatchResult[],
  changes: Pick<ChangesSince, 'cards' | 'removedCards' | 'removedDates'>,
): readonly MatchResult[] {
  const changed = asList(changes.cards);
  const removedIds = asList(changes.removedCards);
  const removedDays = asList(changes.removedDates);
  if (changed.length === 0 && removedIds.length === 0 && removedDays.length === 0) return cards;
  const fresh = new Map<string, MatchResult>();
  for (const card of freezeCards([...changed])) fresh.set(card.id, card);
  const removed = new Set(removedIds);
  const days = new Set(removedDays);
  const out: MatchResult[] = [];
  const placed = new Set<string>();
  for (const card of cards) {
    const now = fresh.get(card.id);
    if (now !== undefined) {
      out.push(now);
      placed.add(card.id);
    } else if (!removed.has(card.id) && !days.has(card.matchDate)) {
      out.push(card);
    }
  }
  let added = false;
  for (const [id, card] of fresh) {
    if (placed.has(id)) continue;
    out.push(card);
    added = true;
  }
  // A stable sort: within a day the held order stays and new cards come last.
  if (added) out.sort(byDay);
  return Object.freeze(out);
}

export class TournamentStore {
  private state: StoreState;
  private readonly listeners = new Set<() => void>();
  /** The revision the held lists are at; null until the first load. */
  private at: Revision | null = null;
  private queue: Promise<unknown> = Promise.resolve();
  /** A check waiting its turn: it will see every change made before it starts. */
  private waitingCheck: Promise<void> | null = null;
  /** Every list ever asked for: a check reads again one whose load failed. */
  private readonly wanted = new Set<ListName>();

  constructor(
    readonly tournamentId: string,
    private readonly send: SendCommand,
    private readonly now: () => Date = () => new Date(),
  ) {
    this.state = { tournamentId, lists: {}, error: null, checkedAt: null };
  }

  readonly getState = (): StoreState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  get listenerCount(): number {
    return this.listeners.size;
  }

  /** Whether anything was ever loaded: only then is there something to keep current. */
  get loaded(): boolean {
    return this.at !== null;
  }

  /** The named lists, reading from the core only those not held yet. */
  load<K extends ListName>(names: readonly K[]): Promise<Pick<Lists, K>> {
    const held = this.pick(names);
    if (held !== null) return Promise.resolve(held);
    for (const name of names) this.wanted.add(name);
    return this.enqueue(async () => {
      try {
        await this.readMissing();
      } catch (e) {
        this.fail(e);
        throw e;
      }
    }).then(() => {
      const lists = this.pick(names);
      if (lists === null) throw new Error('lists missing after their load');
      return lists;
    });
  }

  /**
   * The named lists, brought up to the file's revision first (one small
   * question when nothing changed): for a screen about to edit them. A failed
   * check leaves the lists held.
   */
  async loadCurrent<K extends ListName>(names: readonly K[]): Promise<Pick<Lists, K>> {
    if (this.loaded) await this.refresh().catch(() => {});
    return this.load(names);
  }

  /**
   * Brings the held lists up to the file's revision. Calls made while a check
   * waits share it; a failure is kept in the state and given to the caller.
   */
  refresh(): Promise<void> {
    if (this.waitingCheck !== null) return this.waitingCheck;
    const check = this.enqueue(async () => {
      this.waitingCheck = null;
      try {
        await this.catchUp();
      } catch (e) {
        this.fail(e);
        throw e;
      }
    });
    this.waitingCheck = check;
    return check;
  }

  /**
   * Reads the named lists again if held, whatever the revision says: for what
   * changes without moving it (a station's last contact).
   */
  reread(names: readonly ListName[]): Promise<void> {
    return this.enqueue(async () => {
      const held = names.filter((name) => this.state.lists[name] !== undefined);
      if (held.length === 0) return;
      const read = await this.read(held);
      this.set({ lists: { ...this.state.lists, ...read } });
    });
  }

  /** The named lists when all are held, else null. */
  pick<K extends ListName>(names: readonly K[]): Pick<Lists, K> | null {
    const out: Partial<Pick<Lists, K>> = {};
    for (const name of names) {
      const value = this.state.lists[name];
      if (value === undefined) return null;
      out[name] = value;
    }
    return out as Pick<Lists, K>;
  }

  /** Reads the lists asked for and not held, at or after the revision held. */
  private async readMissing(): Promise<void> {
    const missing = [...this.wanted].filter((name) => this.state.lists[name] === undefined);
    if (missing.length === 0) return;
    const at = this.at ?? (await this.send('get_revision', { tournamentId: this.tournamentId }));
    const read = await this.read(missing);
    this.at = at;
    this.set({ lists: { ...this.state.lists, ...read }, error: null, checkedAt: this.now() });
  }

  private async catchUp(): Promise<void> {
    const first = this.at === null;
    await this.readMissing();
    const at = this.at;
    if (at === null || first) return;
    const tournamentId = this.tournamentId;
    const now = await this.send('get_revision', { tournamentId });
    if (now.epoch === at.epoch && now.revision === at.revision) {
      this.set({ error: null, checkedAt: this.now() });
      return;
    }
    const changes = await this.send('get_changes_since', {
      tournamentId,
      epoch: at.epoch,
      revision: at.revision,
    });
    const heldNames = LIST_NAMES.filter((name) => this.state.lists[name] !== undefined);
    const next = { epoch: changes.epoch, revision: changes.revision };
    if (changes.full) {
      const read = await this.read(heldNames);
      this.at = next;
      this.set({ lists: { ...this.state.lists, ...read }, error: null, checkedAt: this.now() });
      return;
    }
    const named = new Set(
      asList(changes.lists)
        .filter(isListName)
        .filter((name) => !FOLLOWS_CARDS.includes(name)),
    );
    if (movesCards(changes)) for (const name of FOLLOWS_CARDS) named.add(name);
    const again = heldNames.filter((name) => named.has(name));
    const read = await this.read(again);
    const lists: Partial<Lists> = { ...this.state.lists, ...read };
    if (lists.cards !== undefined) lists.cards = applyCardChanges(lists.cards, changes);
    this.at = next;
    this.set({ lists, error: null, checkedAt: this.now() });
  }

  private async read(names: readonly ListName[]): Promise<Partial<Lists>> {
    const values = await Promise.all(
      names.map((name) => LOADERS[name](this.send, this.tournamentId)),
    );
    const out: Partial<Record<ListName, unknown>> = {};
    names.forEach((name, i) => (out[name] = values[i]));
    return out as Partial<Lists>;
  }

  private enqueue(job: () => Promise<void>): Promise<void> {
    const run = this.queue.then(job);
    // The next job waits for this one whether it failed or not.
    this.queue = run.catch(() => {});
    return run;
  }

  private fail(e: unknown) {
    this.set({ error: e instanceof Error ? e.message : String(e) });
  }

  private set(change: Partial<Omit<StoreState, 'tournamentId'>>) {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) {
      try {
        listener();
      } catch {
        // One listener's failure does not keep the others from hearing.
      }
    }
  }
}
