import { useEffect, useRef, useState, type FormEvent } from 'react';
import { filterDescription, type FileFilter } from './dialogPaths';

export const PATH_PROMPT_TEXT = {
  openTitle: 'เปิดไฟล์',
  saveTitle: 'บันทึกไฟล์',
  pathLabel: 'ตำแหน่งไฟล์ (พิมพ์แบบเต็ม)',
  pathHint: 'เช่น /home/ชื่อผู้ใช้/Desktop/ไฟล์.db',
  filterLabel: 'ชนิดไฟล์:',
  ok: 'ตกลง',
  cancel: 'ยกเลิก',
} as const;

export interface PathPromptProps {
  mode: 'open' | 'save';
  title?: string | undefined;
  initialPath: string;
  filters: FileFilter[];
  onDone: (path: string | null) => void;
}

/**
 * The browser stand-in for the native file dialogs: the user types the full
 * path of the file. Escape or "ยกเลิก" answers nothing.
 */
export function PathPrompt({ mode, title, initialPath, filters, onDone }: PathPromptProps) {
  const [path, setPath] = useState(initialPath);
  const input = useRef<HTMLInputElement>(null);
  const heading =
    title ?? (mode === 'open' ? PATH_PROMPT_TEXT.openTitle : PATH_PROMPT_TEXT.saveTitle);

  useEffect(() => {
    const field = input.current;
    if (!field) return;
    field.focus();
    // Select the file name so that typing a folder in front of it is quick.
    field.setSelectionRange(field.value.length, field.value.length);
  }, []);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const chosen = path.trim();
    if (chosen !== '') onDone(chosen);
  };

  return (
    <div
      className="modal-backdrop"
      role="presentation"
      onKeyDown={(e) => e.key === 'Escape' && onDone(null)}
    >
      <form
        className="modal path-prompt"
        role="dialog"
        aria-modal="true"
        aria-label={heading}
        onSubmit={submit}
      >
        <h2>{heading}</h2>
        <label className="field">
          <span>{PATH_PROMPT_TEXT.pathLabel}</span>
          <input
            ref={input}
            type="text"
            name="path"
            value={path}
            placeholder={PATH_PROMPT_TEXT.pathHint}
            spellCheck={false}
            autoComplete="off"
            onChange={(e) => setPath(e.target.value)}
          />
        </label>
        {filters.length > 0 && (
          <p className="muted small">
            {PATH_PROMPT_TEXT.filterLabel} {filters.map(filterDescription).join(', ')}
          </p>
        )}
        <div className="modal-actions">
          <button type="button" className="btn" onClick={() => onDone(null)}>
            {PATH_PROMPT_TEXT.cancel}
          </button>
          <button type="submit" className="btn btn-primary" disabled={path.trim() === ''}>
            {PATH_PROMPT_TEXT.ok}
          </button>
        </div>
      </form>
    </div>
  );
}
