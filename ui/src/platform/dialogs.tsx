import { createRoot } from 'react-dom/client';
import { desktop } from './desktop';
import { directoryOf, proposedFolder, proposedPath, type FileFilter } from './dialogPaths';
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
    root.render(
      <PathPrompt
        mode={mode}
        title={title}
        initialPath={initialPath}
        filters={filters}
        onDone={done}
      />,
    );
  });
}

/** The folder to propose: the last one chosen, else the home folder, else the data folder. */
async function startFolder(): Promise<string> {
  try {
    const info = await platformInfo();
    return proposedFolder(lastDirectory, info.homeDir, info.dataDir);
  } catch {
    return proposedFolder(lastDirectory, '', '');
  }
}

const browserDialogs: DialogBackend = {
  open: async (options) =>
    showPathPrompt('open', options.title, await startFolder(), options.filters),
  save: async (options) =>
    showPathPrompt(
      'save',
      options.title,
      proposedPath(await startFolder(), options.defaultPath),
      options.filters,
    ),
};

// ---- Desktop shell: native dialogs. ----

const desktopDialogs: DialogBackend = {
  open: (options) => desktop.openFile(options),
  save: (options) => desktop.saveFile(options),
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
