export type ShellKind = 'server' | 'desktop';

export interface PlatformInfo {
  shell: ShellKind;
  version: string;
}

let cached: Promise<PlatformInfo> | null = null;

async function fetchInfo(): Promise<PlatformInfo> {
  const response = await fetch('/platform/info');
  if (!response.ok) throw new Error(`platform info: ${response.status}`);
  const value = (await response.json()) as Partial<PlatformInfo> | null;
  return {
    shell: value?.shell === 'desktop' ? 'desktop' : 'server',
    version: typeof value?.version === 'string' ? value.version : '',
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
