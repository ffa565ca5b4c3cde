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

  set(change: Partial<SaveProgress>): void {
    this.snapshot = { ...this.snapshot, ...change };
    for (const listener of this.listeners) listener();
  }
}

/** The status after a save has landed. */
export const savedText = (at: Date) => TEXT.savedPrefix + at.toLocaleTimeString('th-TH');

/** The status line: a failure first, then saves in flight, then the last save. */
export function statusOf(
  error: string | null,
  progress: SaveProgress,
): { tone: 'failed' | 'saving' | 'saved'; text: string } | null {
  if (error !== null) return { tone: 'failed', text: TEXT.saveFailed };
  if (progress.inFlight > 0) return { tone: 'saving', text: TEXT.saving };
  if (progress.savedAt) return { tone: 'saved', text: savedText(progress.savedAt) };
  return null;
}
