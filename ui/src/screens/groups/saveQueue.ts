/**
 * The screen saves after every change, and changes come faster than saves
 * finish. Saves therefore run one after another in the order of the changes,
 * so an earlier list can never overwrite a later one. When a save fails, the
 * changes queued behind it were made on top of the refused list: they are
 * dropped, and the screen goes back to what was last stored.
 */
import type { GroupInput } from '../../rules';

export type GroupLists = Record<string, GroupInput[]>;

export type SendSave = (
  tournamentId: string,
  matchType: string,
  groups: GroupInput[],
) => Promise<unknown>;

/** Told about a refused save: the message and the lists last stored for that tournament. */
export type OnRefused = (tournamentId: string, message: string, stored: GroupLists) => void;

export class GroupSaveQueue {
  private chain: Promise<void> = Promise.resolve();
  private readonly stored = new Map<string, GroupLists>();
  /** Bumped by a failure: saves queued before it for that tournament are dropped. */
  private readonly generation = new Map<string, number>();

  constructor(
    private readonly send: SendSave,
    private readonly onRefused: OnRefused,
    private readonly messageOf: (error: unknown) => string,
  ) {}

  /** The lists just loaded from the core: what a refused save goes back to. */
  setStored(tournamentId: string, lists: GroupLists): void {
    this.stored.set(tournamentId, { ...lists });
  }

  /** Queues the save of one match type's new list. */
  enqueue(tournamentId: string, matchType: string, groups: GroupInput[]): Promise<void> {
    const generation = this.generation.get(tournamentId) ?? 0;
    this.chain = this.chain.then(async () => {
      if ((this.generation.get(tournamentId) ?? 0) !== generation) return;
      try {
        await this.send(tournamentId, matchType, groups);
        this.stored.set(tournamentId, { ...this.stored.get(tournamentId), [matchType]: groups });
      } catch (error) {
        this.generation.set(tournamentId, generation + 1);
        this.onRefused(tournamentId, this.messageOf(error), { ...this.stored.get(tournamentId) });
      }
    });
    return this.chain;
  }

  /** Resolves once every queued save has finished (loads wait for it). */
  idle(): Promise<void> {
    return this.chain;
  }
}
