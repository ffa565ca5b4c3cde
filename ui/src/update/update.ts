/**
 * The update notice's working parts: fetching the manifest, downloading the
 * package with progress, and the one update state that the banner and the
 * side-bar foot share for the life of the window. Network and commands come
 * in as functions, so everything here runs in tests without either.
 */
import { BYTES_PER_MB, MANIFEST_PATH, UPDATE_TEXT } from './strings';

/** What `check_update` answers about a newer version. */
export interface UpdateInfo {
  version: string;
  date: string;
  notes: string | null;
  url: string;
  size: number;
}

export type FetchLike = (input: string, init?: RequestInit) => Promise<Response>;

/** "12.3 MB": bytes ÷ 1048576 with one decimal. */
export function megabytes(bytes: number): string {
  return `${(bytes / BYTES_PER_MB).toFixed(1)} MB`;
}

/** An address on the update server: its base, a "/" and the path. */
export function serverAddress(base: string, path: string): string {
  return base.replace(/\/+$/, '') + '/' + path.replace(/^\/+/, '');
}

/** The manifest text, or an Error with the message to show. */
export async function fetchManifest(server: string, fetchImpl: FetchLike): Promise<string> {
  let response: Response;
  try {
    response = await fetchImpl(serverAddress(server, MANIFEST_PATH), { cache: 'no-store' });
  } catch {
    throw new Error(UPDATE_TEXT.manifestUnreachable);
  }
  if (!response.ok) throw new Error(UPDATE_TEXT.manifestStatus(response.status));
  try {
    return await response.text();
  } catch {
    throw new Error(UPDATE_TEXT.manifestUnreachable);
  }
}

/**
 * The package, read piece by piece into a buffer of the announced size with
 * progress (0 to 1) after each piece. A body cut short by the network gives
 * the bytes received, which the core then refuses as incomplete; one longer
 * than announced is refused here.
 */
export async function downloadPackage(
  address: string,
  size: number,
  fetchImpl: FetchLike,
  onProgress: (fraction: number) => void,
): Promise<Uint8Array> {
  let response: Response;
  try {
    response = await fetchImpl(address, { cache: 'no-store' });
  } catch {
    throw new Error(UPDATE_TEXT.packageUnreachable);
  }
  if (!response.ok || response.body === null) {
    throw new Error(UPDATE_TEXT.packageStatus(response.status));
  }
  const buffer = new Uint8Array(size);
  let received = 0;
  const reader = response.body.getReader();
  for (;;) {
    let piece: ReadableStreamReadResult<Uint8Array>;
    try {
      piece = await reader.read();
    } catch {
      break;
    }
    if (piece.done) break;
    if (received + piece.value.length > size) {
      void reader.cancel().catch(() => {});
      throw new Error(UPDATE_TEXT.packageTooLarge);
    }
    buffer.set(piece.value, received);
    received += piece.value.length;
    onProgress(size > 0 ? received / size : 1);
  }
  return buffer.subarray(0, received);
}

export interface UpdateState {
  info: UpdateInfo | null;
  checking: boolean;
  dismissedVersion: string | null;
}

export interface UpdateDeps {
  /** The update server's base address; "" when none is configured. */
  server: () => Promise<string>;
  fetch: FetchLike;
  /** The core's `check_update`. */
  checkUpdate: (manifest: string) => Promise<UpdateInfo | null>;
}

/** The update state shared by the banner and the side-bar foot. */
export class UpdateStore {
  private state: UpdateState = { info: null, checking: false, dismissedVersion: null };
  private readonly listeners = new Set<() => void>();

  constructor(private readonly deps: UpdateDeps) {}

  getState = (): UpdateState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(change: Partial<UpdateState>) {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }

  /** The manifest checked by the core; null without a server or a newer version. */
  private async fetchAndCheck(): Promise<UpdateInfo | null> {
    const server = await this.deps.server();
    if (server === '') return null;
    const manifest = await fetchManifest(server, this.deps.fetch);
    return this.deps.checkUpdate(manifest);
  }

  /**
   * Looks for a newer version. A check already running is not doubled: its
   * caller gets the current info. A manual check clears "later" and passes
   * its failure on; an automatic one keeps what it had and says nothing.
   */
  check = async (manual: boolean): Promise<UpdateInfo | null> => {
    if (this.state.checking) return this.state.info;
    this.set({ checking: true });
    try {
      const info = await this.fetchAndCheck();
      this.set(manual ? { info, dismissedVersion: null } : { info });
      return info;
    } catch (error) {
      if (manual) throw error;
      return this.state.info;
    } finally {
      this.set({ checking: false });
    }
  };

  /** "Later": hides the banner for this version until a manual check. */
  dismiss = () => {
    if (this.state.info) this.set({ dismissedVersion: this.state.info.version });
  };
}

/** What the banner shows on its right. */
export type BannerPhase =
  { kind: 'idle' } | { kind: 'downloading'; progress: number } | { kind: 'installing' };

/** Whether the banner is shown at all. */
export function bannerVisible(state: UpdateState, phase: BannerPhase): boolean {
  if (state.info === null) return false;
  return state.info.version !== state.dismissedVersion || phase.kind !== 'idle';
}

/** "มีเวอร์ชันใหม่ 0.7.7 — notes" */
export function bannerHeadline(info: UpdateInfo): string {
  const notes =
    info.notes !== null && info.notes !== '' ? UPDATE_TEXT.notesSeparator + info.notes : '';
  return UPDATE_TEXT.available + info.version + notes;
}

/** "กำลังดาวน์โหลด 42% (12.3 MB)" */
export function downloadingText(progress: number, size: number): string {
  return `${UPDATE_TEXT.downloading}${Math.floor(progress * 100)}% (${megabytes(size)})`;
}

/** The message under the side-bar button after a manual check. */
export function manualCheckMessage(info: UpdateInfo | null): string {
  return info === null ? UPDATE_TEXT.upToDate : UPDATE_TEXT.found(info.version);
}
