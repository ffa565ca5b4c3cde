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

function isAbsolute(path: string): boolean {
  return path.startsWith('/') || /^[A-Za-z]:[\\/]/.test(path) || path.startsWith('\\\\');
}

/** The folder part of a full path, with its trailing separator; '' when there is none. */
export function directoryOf(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut >= 0 ? path.slice(0, cut + 1) : '';
}

/**
 * What the path field starts with: a proposed bare file name is placed in the
 * folder the user chose last time, so a second backup needs no retyping.
 */
export function proposedPath(lastDirectory: string, defaultPath: string): string {
  if (defaultPath === '' || isAbsolute(defaultPath) || lastDirectory === '') return defaultPath;
  return lastDirectory + defaultPath;
}
