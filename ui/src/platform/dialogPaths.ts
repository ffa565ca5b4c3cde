/** A named group of file extensions offered by an open or save dialog. */
export interface FileFilter {
  name: string;
  extensions: string[];
}

/** "Woodball Database (*.db)" — how a filter is shown to the user. */
export function filterDescription(filter: FileFilter): string {
  const patterns = filter.extensions.map((ext) => `*.${ext}`).join('; ');
  return patterns ? `${filter.name} (${patterns})` : filter.name;
}

/** Whether a typed path is a full one (the core refuses any other). */
export function isAbsolute(path: string): boolean {
  return path.startsWith('/') || /^[A-Za-z]:[\\/]/.test(path) || path.startsWith('\\\\');
}

/** The folder part of a full path, with its trailing separator; '' when there is none. */
export function directoryOf(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut >= 0 ? path.slice(0, cut + 1) : '';
}

/** A folder with exactly one trailing separator; '' stays ''. */
function asFolder(dir: string): string {
  if (dir === '' || dir.endsWith('/') || dir.endsWith('\\')) return dir;
  return dir + '/';
}

/**
 * The folder the path field proposes: the one the user chose last time, else
 * the user's home folder, else the data folder; '' when none is known.
 */
export function proposedFolder(lastDirectory: string, homeDir: string, dataDir: string): string {
  return asFolder(lastDirectory || homeDir || dataDir);
}

/**
 * What the path field starts with: a proposed bare file name is placed in the
 * proposed folder (see proposedFolder), so the field always holds a full path
 * and a second backup needs no retyping.
 */
export function proposedPath(folder: string, defaultPath: string): string {
  if (defaultPath === '' || isAbsolute(defaultPath) || folder === '') return defaultPath;
  return asFolder(folder) + defaultPath;
}
