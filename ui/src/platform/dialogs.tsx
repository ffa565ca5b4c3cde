import { createRoot } from 'react-dom/client';
import { directoryOf, proposedPath, type FileFilter } from './dialogPaths';
import { platformInfo } from './info';
import { PathPrompt } from './PathPrompt';

export type { FileFilter } from './dialogPaths';

export interface OpenDialogOptions {
  title?: string;
  filters: FileFilter[];
  /** Only single-file choice exists. */
  multiple?: false;
}

export interface SaveDialogOptions {
  title?: string;
  /** The proposed file name (or full path). */
  defaultPath: string;
  filters: FileFilter[];
}

/** One way of asking the user for a file; each shell supplies its own. */
interface DialogBackend {
  open(options: OpenDialogOptions): Promise<string | null>;
  save(options: SaveDialogOptions): Promise<string | null>;
}

// ---- Browser (kestrune-server): an in-page prompt for a full path. ----

/** The folder of the last chosen path, proposed again for the next file. */
let lastDirectory = '';

function showPathPrompt(
  mode: 'open' | 'save',
  title: string | undefined,
  initialPath: string,
  filters: FileFilter[],
): Promise<string | null> {
  return new Promise((resolve) => {
    const host = document.createElement('div');
    document.body.appendChild(host);
    const root = createRoot(host);
    const done = (path: string | null) => {
      root.unmount();
      host.remove();
      if (path !== null) lastDirectory = directoryOf(path);
      resolve(path);
    };
    root.render(<PathPrompt mode={mode} title={title} initialPath={initialPath} filters={filters} onDone={done} />);
  });
}

const browserDialogs: DialogBackend = {
  open: (options) => showPathPrompt('open', options.title, lastDirectory, options.filters),
  save: (options) =>
    showPathPrompt('save', options.title, proposedPath(lastDirectory, options.defaultPath), options.filters),
};

// ---- Desktop shell: native dialogs. ----
// The desktop shell answers these routes with its native open/save dialogs:
// the body is the options object, the answer the chosen path as a JSON string,
// or null when the user cancelled. Plug any change of that contract in here;
// callers only ever see openFileDialog / saveFileDialog.

async function askShell(route: string, options: object): Promise<string | null> {
  const response = await fetch(route, {
    method: 'POST',
    body: JSON.stringify(options),
    headers: { 'Content-Type': 'application/json' },
  });
  if (!response.ok) throw new Error(await response.text());
  const value: unknown = await response.json();
  return typeof value === 'string' && value !== '' ? value : null;
}

const desktopDialogs: DialogBackend = {
  open: (options) => askShell('/platform/dialog/open', options),
  save: (options) => askShell('/platform/dialog/save', options),
};

// ---- Choice of backend. ----

async function backend(): Promise<DialogBackend> {
  try {
    return (await platformInfo()).shell === 'desktop' ? desktopDialogs : browserDialogs;
  } catch {
    return browserDialogs;
  }
}

/** Asks the user for one existing file; null when cancelled. */
export async function openFileDialog(options: OpenDialogOptions): Promise<string | null> {
  return (await backend()).open(options);
}

/** Asks the user where to write a file; null when cancelled. */
export async function saveFileDialog(options: SaveDialogOptions): Promise<string | null> {
  return (await backend()).save(options);
}
