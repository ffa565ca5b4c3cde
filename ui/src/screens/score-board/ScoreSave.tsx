/** The score board's save button and the line that tells how the saves went. */
import { useSyncExternalStore } from 'react';
import { CELL_SELECTOR } from './ScoreRow';
import { savedText, statusOf, type SaveProgressStore } from './saveStatus';
import { TEXT } from './strings';

interface SaveProps {
  error: string | null;
  progress: SaveProgressStore;
}

export function ScoreSave({ error, progress }: SaveProps) {
  // The save button keeps the focus where it is.
  const pressSave = () => {
    const active = document.activeElement;
    if (active instanceof HTMLInputElement && active.matches(CELL_SELECTOR)) active.blur();
    else progress.set({ savedAt: new Date() });
  };

  return (
    <div className="score-save">
      <SaveStatusLine error={error} progress={progress} />
      <button
        type="button"
        className="btn"
        onMouseDown={(e) => e.preventDefault()}
        onClick={pressSave}
      >
        {TEXT.save}
      </button>
    </div>
  );
}

function SaveStatusLine({ error, progress }: SaveProps) {
  const now = useSyncExternalStore(progress.subscribe, progress.get);
  const tone = statusOf(error, now)?.tone;
  // Always there, in a box of its own size, with every text in it and only
  // the one that holds shown: the status changes twice with every saved
  // cell, and a change of text would make the browser lay the page out again
  // in the very frame the save's answer waits behind. Only the time of the
  // last save changes as text, once its answer is in.
  const texts = [
    ['saving', TEXT.saving],
    ['saved', now.savedAt ? savedText(now.savedAt) : ''],
    ['failed', TEXT.saveFailed],
  ] as const;
  return (
    <span className="save-status" role="status">
      {texts.map(([t, text]) => (
        <span key={t} className={`status-text is-${t}` + (t === tone ? ' is-shown' : '')}>
          {text}
        </span>
      ))}
    </span>
  );
}
