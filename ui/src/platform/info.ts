export type ShellKind = 'server' | 'desktop';

export interface PlatformInfo {
  shell: ShellKind;
  version: string;
  /** The user's home folder, or '' when the shell does not know it. */
  homeDir: string;
  /** The application's data folder, or '' when it cannot be prepared. */
  dataDir: string;
  /** Base address of the update server; "" when this build checks nowhere. */
  updateServer: string;
}

/** A tournament file the last listing could not read, named on the tournament bar. */
export interface UnreadableFile {
  file: string;
  folder: string;
  error: string;
}

let cached: Promise<PlatformInfo> | null = null;

async function fetchInfo(): Promise<PlatformInfo> {
  const response = await fetch('/platform/info');
  if (!response.ok) throw new Error(`platform info: ${response.status}`);
  const value = (await response.json()) as Partial<PlatformInfo> | null;
  const text = (v: unknown) => (typeof v === 'string' ? v : '');
  return {
    shell: value?.shell === 'desktop' ? 'desktop' : 'server',
    version: text(value?.version),
    homeDir: text(value?.homeDir),
    dataDir: text(value?.dataDir),
    updateServer: text(value?.updateServer),
  };
}

/** Which shell the interface runs in and the application's version (asked once per window). */
export function platformInfo(): Promise<PlatformInfo> {
  if (!cached) {
    cached = fetchInfo();
    // A failed query may be retried later rather than remembered.
    cached.catch(() => {
      cached = null;
    });
  }
  return cached;
}

function isUnreadableFile(v: unknown): v is UnreadableFile {
  if (typeof v !== 'object' || v === null) return false;
  const r = v as Record<string, unknown>;
  return typeof r.file === 'string' && typeof r.folder === 'string' && typeof r.error === 'string';
}

/**
 * The tournament files that the last `list_tournaments` could not read (a
 * route of the shells beside the commands, so the command's own answer stays
 * a plain list of tournaments). Any failure here counts as none.
 */
export async function unreadableTournamentFiles(): Promise<UnreadableFile[]> {
  try {
    const response = await fetch('/platform/unreadable-files');
    if (!response.ok) return [];
    const value: unknown = await response.json();
    return Array.isArray(value) ? value.filter(isUnreadableFile) : [];
  } catch {
    return [];
  }
}
