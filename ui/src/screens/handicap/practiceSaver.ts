/**
 * Saving practice game cells. As on the score board, saves of one cell go
 * out one after the other in the order they were made, and a cell is compared
 * with what it will hold once the saves already on their way have landed.
 */
import { errorText, type SendCommandUnread } from '../../platform';
import { practiceChange } from './handicapModel';
import type { ScoreMode } from './strings';

export interface PracticeCell {
  tournamentId: string;
  athleteId: string;
  game: number;
}

export interface PracticeEvents {
  storedOf: (cell: PracticeCell) => number | undefined;
  onStored: (cell: PracticeCell, score: number | null) => void;
  onSaved: (cell: PracticeCell) => void;
  onError: (text: string) => void;
}

const idOf = (c: PracticeCell) => [c.tournamentId, c.athleteId, c.game].join('\u0000');

export class PracticeSaver {
  private readonly pending = new Map<string, { seq: number; score: number | null }>();
  private readonly chains = new Map<string, Promise<void>>();
  private seq = 0;

  constructor(
    private readonly invoke: SendCommandUnread,
    private readonly events: PracticeEvents,
  ) {}

  private expected(cell: PracticeCell): number | undefined {
    const pending = this.pending.get(idOf(cell));
    if (pending) return pending.score ?? undefined;
    return this.events.storedOf(cell);
  }

  /** Leaving a game cell with its typed text; answers whether a save was sent. */
  leave(cell: PracticeCell, text: string, mode: ScoreMode): boolean {
    const change = practiceChange(text, mode, this.expected(cell));
    if (change === null) return false;
    const id = idOf(cell);
    const seq = ++this.seq;
    this.pending.set(id, { seq, score: change.score });
    const chain = (this.chains.get(id) ?? Promise.resolve()).then(() =>
      this.send(cell, change.score, id, seq),
    );
    this.chains.set(id, chain);
    void chain.then(() => {
      if (this.chains.get(id) === chain) this.chains.delete(id);
    });
    return true;
  }

  async idle(): Promise<void> {
    while (this.chains.size > 0) await Promise.all([...this.chains.values()]);
  }

  private async send(cell: PracticeCell, score: number | null, id: string, seq: number) {
    const args = {
      tournamentId: cell.tournamentId,
      athleteId: cell.athleteId,
      roundNumber: cell.game,
    };
    try {
      if (score === null) await this.invoke('delete_practice_score', args);
      else await this.invoke('set_practice_score', { ...args, score });
      this.events.onStored(cell, score);
      this.events.onSaved(cell);
    } catch (error) {
      this.events.onError(errorText(error));
    } finally {
      if (this.pending.get(id)?.seq === seq) this.pending.delete(id);
    }
  }
}
