import { useEffect, useRef, useState, type FormEvent } from 'react';
import { filterDescription, isAbsolute, type FileFilter } from './dialogPaths';

export const PATH_PROMPT_TEXT = {
  openTitle: 'เปิดไฟล์',
  saveTitle: 'บันทึกไฟล์',
  pathLabel: 'ตำแหน่งไฟล์ (พิมพ์แบบเต็ม)',
  pathHint: 'เช่น /home/ชื่อผู้ใช้/Desktop/ไฟล์.db',
  notFull: 'ต้องเป็นตำแหน่งแบบเต็ม เริ่มจาก / เช่น /home/ชื่อผู้ใช้/Desktop/ไฟล์.db',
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
 * path of the file. A modal <dialog>, so keyboard focus stays inside it while
 * it is open; Escape or "ยกเลิก" answers nothing.
 */
export function PathPrompt({ mode, title, initialPath, filters, onDone }: PathPromptProps) {
  const [path, setPath] = useState(initialPath);
  const dialog = useRef<HTMLDialogElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const heading =
    title ?? (mode === 'open' ? PATH_PROMPT_TEXT.openTitle : PATH_PROMPT_TEXT.saveTitle);
  const chosen = path.trim();
  const full = isAbsolute(chosen);

  useEffect(() => {
    const box = dialog.current;
    if (box && !box.open) box.showModal();
    const field = input.current;
    if (!field) return;
    field.focus();
    // The cursor at the end: after the proposed folder, or after the proposed name.
    field.setSelectionRange(field.value.length, field.value.length);
  }, []);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (full) onDone(chosen);
  };

  return (
    <dialog
      ref={dialog}
      className="modal path-prompt"
      aria-label={heading}
      onCancel={(e) => {
        e.preventDefault();
        onDone(null);
      }}
    >
      <form onSubmit={submit}>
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
            aria-invalid={chosen !== '' && !full}
            onChange={(e) => setPath(e.target.value)}
          />
        </label>
        {chosen !== '' && !full && (
          <p className="error-text small" role="alert">
            {PATH_PROMPT_TEXT.notFull}
          </p>
        )}
        {filters.length > 0 && (
          <p className="muted small">
            {PATH_PROMPT_TEXT.filterLabel} {filters.map(filterDescription).join(', ')}
          </p>
        )}
        <div className="modal-actions">
          <button type="button" className="btn" onClick={() => onDone(null)}>
            {PATH_PROMPT_TEXT.cancel}
          </button>
          <button type="submit" className="btn btn-primary" disabled={!full}>
            {PATH_PROMPT_TEXT.ok}
          </button>
        </div>
      </form>
    </dialog>
  );
}
