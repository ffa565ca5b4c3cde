/**
 * The desktop shell's services: native file dialogs, windows and application
 * events. Each is a POST to a route of the shell, on the interface's own
 * origin, with a JSON body; the answer is JSON, a failure one JSON string.
 */
import type { FileFilter } from './dialogPaths';
import { postJson, type FetchLike } from './postJson';

/** The DOM event the shell dispatches in every window for an application event. */
export const DESKTOP_EVENT = 'kestrune-event';

export interface DesktopOpenOptions {
  title?: string;
  filters: FileFilter[];
  multiple?: boolean;
}

export interface DesktopSaveOptions {
  title?: string;
  defaultPath: string;
  filters: FileFilter[];
}

export interface DesktopWindowOptions {
  label: string;
  /** A page of the interface, e.g. "/?view=ranking-display&tournament=…". */
  url: string;
  title: string;
  width: number;
  height: number;
  x?: number;
  y?: number;
}

interface EventDetail {
  event?: unknown;
  payload?: unknown;
}

/** Builds the services over the given fetch and event target (the page's own by default). */
export function makeDesktop(fetchImpl: FetchLike, target: () => EventTarget = () => globalThis) {
  const ask = (route: string, body: object) => postJson(fetchImpl, route, body);

  const pathOrNull = (value: unknown) => (typeof value === 'string' && value !== '' ? value : null);

  return {
    /** The chosen file, or null when the user cancelled. */
    async openFile(options: DesktopOpenOptions): Promise<string | null> {
      const value = await ask('/platform/dialog/open', { ...options, multiple: false });
      return pathOrNull(Array.isArray(value) ? value[0] : value);
    },

    /** Where to write, or null when the user cancelled. */
    async saveFile(options: DesktopSaveOptions): Promise<string | null> {
      return pathOrNull(await ask('/platform/dialog/save', options));
    },

    /** Opens a window; one that already has the label is brought to the front instead. */
    async openWindow(options: DesktopWindowOptions): Promise<void> {
      await ask('/platform/window/open', options);
    },

    async findWindow(label: string): Promise<boolean> {
      return (await ask('/platform/window/find', { label })) === true;
    },

    /** Without a label: the window this page is in. */
    async focusWindow(label?: string): Promise<boolean> {
      return (await ask('/platform/window/focus', { label: label ?? null })) === true;
    },

    async closeWindow(label?: string): Promise<boolean> {
      return (await ask('/platform/window/close', { label: label ?? null })) === true;
    },

    async setFullscreen(fullscreen: boolean, label?: string): Promise<boolean> {
      return (
        (await ask('/platform/window/fullscreen', { label: label ?? null, fullscreen })) === true
      );
    },

    /** Null when there is no such window. */
    async isFullscreen(label?: string): Promise<boolean | null> {
      const value = await ask('/platform/window/is-fullscreen', { label: label ?? null });
      return typeof value === 'boolean' ? value : null;
    },

    /** Delivers the event to every open window of the application, this one included. */
    async emit(event: string, payload: unknown): Promise<void> {
      await ask('/platform/event/emit', { event, payload: payload ?? null });
    },

    /** Calls handler with the payload of each such event; answers the function that stops listening. */
    listen(event: string, handler: (payload: unknown) => void): () => void {
      const listener = (e: Event) => {
        const detail = (e as CustomEvent<EventDetail>).detail;
        if (detail && detail.event === event) handler(detail.payload);
      };
      const t = target();
      t.addEventListener(DESKTOP_EVENT, listener);
      return () => t.removeEventListener(DESKTOP_EVENT, listener);
    },
  };
}

export type Desktop = ReturnType<typeof makeDesktop>;

/** The services of the shell this page runs in (only meaningful in the desktop shell). */
export const desktop: Desktop = makeDesktop((input, init) => fetch(input, init));
