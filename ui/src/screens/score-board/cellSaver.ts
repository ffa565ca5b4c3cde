/**
 * Saving score cells one at a time. Three promises the officials rely on:
 *
 * - Saves of one cell reach the core in the order they were made: each waits
 *   for the one before it, so a quick 3-then-4 can never end as 3.
 * - The decision to send is made before anything is counted in flight, so a
 *   text that is not sent (an unchanged cell, a 0) never leaves the status
 *   reading "saving".
 * - A cell is compared with what it will hold once the saves already on their
 *   way have landed, not with the last value that came back: typing 3, then
 *   clearing the cell before the 3 landed, still deletes it.
 */
import { errorText, type SendCommandUnread } from '../../platform';
import type { Course } from '../../rules';
import { cellKey } from './scoreBoardModel';
import { TEXT } from './strings';

/** Everything a save needs, captured when the cell is left. */
export interface CellTarget {
  tournamentId: string;
  matchDate: string;
  event: string;
  /** null for a pair without members: such a row cannot be saved. */
  athleteId: string | null;
  teamId: string | null;
  rowName: string;
  cardKey: string;
  course: Course;
  gate: number;
}

export type SaveOutcome = 'sent' | 'unchanged' | 'not-a-score' | 'no-members';

export interface SaverEvents {
  /** The stored strokes of a cell as the screen holds them now. */
  storedOf: (target: CellTarget) => number | undefined;
  /** A save landed: the cell now holds these strokes (null: cleared). */
  onStored: (target: CellTarget, strokes: number | null) => void;
  /** A save succeeded: the error goes and the last-save time is now. */
  onSaved: () => void;
  onError: (text: string) => void;
  onInFlight: (count: number) => void;
}

export function cellId(t: CellTarget): string {
  return [t.tournamentId, t.matchDate, t.cardKey, cellKey(t.course, t.gate)].join('\u0000');
}

interface Pending {
  seq: number;
  strokes: number | null;
}

export class CellSaver {
  private readonly pending = new Map<string, Pending>();
  private readonly chains = new Map<string, Promise<void>>();
  private inFlight = 0;
  private seq = 0;

  constructor(
    private readonly invoke: SendCommandUnread,
    private readonly events: SaverEvents,
  ) {}

  /** What the cell will hold once every save already made has landed. */
  expected(target: CellTarget): number | undefined {
    const id = cellId(target);
    const pending = this.pending.get(id);
    if (pending) return pending.strokes ?? undefined;
    return this.events.storedOf(target);
  }

  /** Whether leaving the cell with this text would send a save. */
  wouldSend(target: CellTarget, text: string): boolean {
    return target.athleteId !== null && this.decide(target, text) !== null;
  }

  private decide(target: CellTarget, text: string): { strokes: number | null } | null {
    const expected = this.expected(target);
    const blank = text.trim() === '';
    if (blank) return expected === undefined ? null : { strokes: null };
    const strokes = Number(text);
    if (strokes === expected) return null;
    if (!Number.isFinite(strokes) || strokes <= 0) return null;
    return { strokes };
  }

  /** Leaving a cell with its typed text. */
  save(target: CellTarget, text: string): SaveOutcome {
    const athleteId = target.athleteId;
    if (athleteId === null) {
      this.events.onError(TEXT.pairWithoutMembers(target.rowName));
      return 'no-members';
    }
    const decision = this.decide(target, text);
    if (decision === null) {
      const blank = text.trim() === '';
      const strokes = Number(text);
      return blank || strokes === this.expected(target) ? 'unchanged' : 'not-a-score';
    }

    const id = cellId(target);
    const seq = ++this.seq;
    this.pending.set(id, { seq, strokes: decision.strokes });
    this.inFlight++;

    // With nothing of this cell on its way the request leaves at once, before
    // the screen redraws its status; otherwise it waits for the one before.
    const send = () => this.send(target, athleteId, decision.strokes, id, seq);
    const previous = this.chains.get(id);
    const chain = previous ? previous.then(send) : send();
    this.chains.set(id, chain);
    void chain.then(() => {
      if (this.chains.get(id) === chain) this.chains.delete(id);
    });
    this.events.onInFlight(this.inFlight);
    return 'sent';
  }

  /** Settles when every save made so far has landed or failed. */
  async idle(): Promise<void> {
    while (this.chains.size > 0) await Promise.all([...this.chains.values()]);
  }

  get savesInFlight(): number {
    return this.inFlight;
  }

  private async send(
    target: CellTarget,
    athleteId: string,
    strokes: number | null,
    id: string,
    seq: number,
  ) {
    const args = {
      tournamentId: target.tournamentId,
      athleteId,
      matchDate: target.matchDate,
      event: target.event,
      teamId: target.teamId,
      course: target.course,
      gateNumber: target.gate,
    };
    try {
      if (strokes === null) await this.invoke('delete_gate_score', args);
      else await this.invoke('set_gate_score', { ...args, strokes });
      this.events.onStored(target, strokes);
      this.events.onSaved();
    } catch (error) {
      this.events.onError(errorText(error));
    } finally {
      // The latest save of the cell settles what it is expected to hold; a
      // failed one leaves the stored value, so leaving the cell again retries.
      if (this.pending.get(id)?.seq === seq) this.pending.delete(id);
      this.inFlight--;
      this.events.onInFlight(this.inFlight);
    }
  }
}
