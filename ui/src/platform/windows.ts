/**
 * Windows and application events (the ranking display). In the desktop shell
 * they are native windows and the shell's events; in a browser they are
 * window.open and a BroadcastChannel. Callers never see the difference.
 */
import { desktop, DESKTOP_EVENT, type DesktopWindowOptions } from './desktop';
import { platformInfo } from './info';

export type AppWindowOptions = DesktopWindowOptions;

export const POPUP_BLOCKED = 'เบราว์เซอร์ไม่ยอมเปิดหน้าต่างใหม่ — อนุญาตป๊อปอัปสำหรับหน้านี้แล้วลองใหม่';

async function inDesktop(): Promise<boolean> {
  try {
    return (await platformInfo()).shell === 'desktop';
  } catch {
    return false;
  }
}

/** The size and place of a browser window, as window.open takes them. */
export function windowFeatures(
  options: Pick<AppWindowOptions, 'width' | 'height' | 'x' | 'y'>,
): string {
  const parts = [`width=${Math.round(options.width)}`, `height=${Math.round(options.height)}`];
  if (options.x !== undefined && options.y !== undefined) {
    parts.push(`left=${Math.round(options.x)}`, `top=${Math.round(options.y)}`);
  }
  return parts.join(',');
}

// ---- Browser: windows this page opened, by label. ----

const opened = new Map<string, Window>();

function liveWindow(label: string): Window | null {
  const w = opened.get(label);
  if (w && !w.closed) return w;
  opened.delete(label);
  return null;
}

const CHANNEL_NAME = 'kestrune-events';
let channel: BroadcastChannel | null = null;

function eventChannel(): BroadcastChannel | null {
  if (!channel && typeof BroadcastChannel !== 'undefined')
    channel = new BroadcastChannel(CHANNEL_NAME);
  return channel;
}

// ---- The operations. ----

/** Opens a window; one that already has the label is brought to the front instead. */
export async function openAppWindow(options: AppWindowOptions): Promise<void> {
  if (await inDesktop()) return desktop.openWindow(options);
  const existing = liveWindow(options.label);
  if (existing) {
    existing.focus();
    return;
  }
  const w = window.open(options.url, options.label, windowFeatures(options));
  if (!w) throw new Error(POPUP_BLOCKED);
  opened.set(options.label, w);
}

export async function findAppWindow(label: string): Promise<boolean> {
  if (await inDesktop()) return desktop.findWindow(label);
  return liveWindow(label) !== null;
}

export async function focusAppWindow(label: string): Promise<boolean> {
  if (await inDesktop()) return desktop.focusWindow(label);
  const w = liveWindow(label);
  w?.focus();
  return w !== null;
}

export async function closeAppWindow(label: string): Promise<boolean> {
  if (await inDesktop()) return desktop.closeWindow(label);
  const w = liveWindow(label);
  w?.close();
  opened.delete(label);
  return w !== null;
}

/** Full screen for the window this page is in. */
export async function setOwnWindowFullscreen(fullscreen: boolean): Promise<void> {
  if (await inDesktop()) {
    await desktop.setFullscreen(fullscreen);
    return;
  }
  if (fullscreen && !document.fullscreenElement) await document.documentElement.requestFullscreen();
  if (!fullscreen && document.fullscreenElement) await document.exitFullscreen();
}

export async function isOwnWindowFullscreen(): Promise<boolean> {
  if (await inDesktop()) return (await desktop.isFullscreen()) === true;
  return document.fullscreenElement !== null;
}

/** Delivers an application event to every open window of the application, this one included. */
export async function emitAppEvent(event: string, payload: unknown): Promise<void> {
  if (await inDesktop()) return desktop.emit(event, payload);
  eventChannel()?.postMessage({ event, payload });
  // The channel skips its sender; the desktop shell does not, so neither does this.
  globalThis.dispatchEvent(new CustomEvent(DESKTOP_EVENT, { detail: { event, payload } }));
}

/** Calls handler with the payload of each such event; answers the function that stops listening. */
export function listenAppEvent(event: string, handler: (payload: unknown) => void): () => void {
  // Both roads are listened to: whichever shell this is, only one of them carries events.
  const stopDesktop = desktop.listen(event, handler);
  const ch = eventChannel();
  const onMessage = (m: MessageEvent) => {
    const data = m.data as { event?: unknown; payload?: unknown } | null;
    if (data && data.event === event) handler(data.payload);
  };
  ch?.addEventListener('message', onMessage);
  return () => {
    stopDesktop();
    ch?.removeEventListener('message', onMessage);
  };
}
