/** The save mark, the list of unsaved categories and the save button, shared by two tabs. */
import { PRINT_HIDDEN_CLASS } from '../../export';
import { TEXT } from './strings';

export interface SaveStateProps {
  savedMark: boolean;
  changed: readonly string[];
  saving: boolean;
  onSave: () => void;
}

export function SaveState({ savedMark, changed, saving, onSave }: SaveStateProps) {
  const nothingChanged = changed.length === 0;
  return (
    <span className={'awards-save ' + PRINT_HIDDEN_CLASS}>
      {savedMark && nothingChanged && (
        <span className="awards-saved" role="status">
          {TEXT.saved}
        </span>
      )}
      {!nothingChanged && (
        <span className="awards-unsaved">
          {TEXT.unsavedPrefix + changed.join(TEXT.unsavedSeparator)}
        </span>
      )}
      <button
        type="button"
        className="btn btn-primary"
        disabled={saving || nothingChanged}
        onClick={onSave}
      >
        {saving ? TEXT.saving : TEXT.save}
      </button>
    </span>
  );
}
