/**
 * The save status (saves in flight, time of the last save) kept outside the
 * screen's state: it changes twice with every cell save, and only the status
 * line needs to be drawn again for that, not the grid of every row.
 */
import { TEXT } from './strings';

export interface SaveProgress {
  inFlight: number;
  savedAt: Date | null;
}

export class SaveProgressStore {
  private snapshot: SaveProgress = { inFlight: 0, savedAt: null };
  private readonly listeners = new Set<() => void>();

  readonly get = (): SaveProgress => this.snapshot;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private pending: ReturnType<typeof setTimeout> | null = null;

  /**
   * Records a change. With a delay, the listeners hear of it only after that
   * many milliseconds, unless another change is told first; whoever reads
   * the snapshot meanwhile sees it at once.
   */
  set(change: Partial<SaveProgress>, delayMs = 0): void {
    this.snapshot = { ...this.snapshot, ...change };
    if (delayMs <= 0) this.tell();
    else this.pending ??= setTimeout(() => this.tell(), delayMs);
  }

  private tell(): void {
    if (this.pending !== null) clearTimeout(this.pending);
    this.pending = null;
    for (const listener of this.listeners) listener();
  }
}

/** The status line: a failure first, then saves in flight, then the last save. */
export function statusOf(
  error: string | null,
  progress: SaveProgress,
): { tone: 'failed' | 'saving' | 'saved'; text: string } | null {
  if (error !== null) return { tone: 'failed', text: TEXT.saveFailed };
  if (progress.inFlight > 0) return { tone: 'saving', text: TEXT.saving };
  if (progress.savedAt)
    return { tone: 'saved', text: TEXT.savedPrefix + progress.savedAt.toLocaleTimeString('th-TH') };
  return null;
}
