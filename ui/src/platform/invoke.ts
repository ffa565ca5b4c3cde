/**
 * The one road from the interface to the core: every command is a POST to
 * /invoke/<command> on the interface's own origin, in both shells.
 */

/** A failed command; `message` is the core's error text, unchanged. */
export class CommandError extends Error {
  constructor(
    message: string,
    readonly command: string,
  ) {
    super(message);
    this.name = 'CommandError';
  }
}

export const NETWORK_FAILURE = 'ติดต่อโปรแกรมหลักไม่ได้ — ตรวจว่าโปรแกรมยังเปิดอยู่ แล้วลองใหม่อีกครั้ง';
const UNREADABLE_ANSWER = 'คำตอบจากโปรแกรมหลักอ่านไม่ได้';

type FetchLike = (input: string, init?: RequestInit) => Promise<Response>;

const doneListeners = new Set<(command: string) => void>();

/**
 * Calls listener with the name of every command that succeeded in this
 * window (the live page uses it to pass a new score on without waiting for
 * its next round), in a task after the command's caller got its answer;
 * answers the function that stops listening.
 */
export function onCommandDone(listener: (command: string) => void): () => void {
  doneListeners.add(listener);
  return () => doneListeners.delete(listener);
}

function commandDone(command: string) {
  for (const listener of doneListeners) {
    try {
      listener(command);
    } catch {
      // A listener's failure is its own; the command's caller still gets its answer.
    }
  }
}

/** The text to show for any failure: a command's message stays exactly as the core wrote it. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  return String(error);
}

function failureFromBody(command: string, status: number, body: string): CommandError {
  try {
    const value: unknown = JSON.parse(body);
    if (typeof value === 'string') return new CommandError(value, command);
  } catch {
    // Not the core's answer (for example a refusal by the shell itself): fall through.
  }
  // The command and what was answered are for the developer's console; the
  // organiser is told in plain words, with the code to quote when asking for help.
  console.error(`${command}: ${status}`, body.trim());
  return new CommandError(`ทำรายการไม่สำเร็จ (รหัส ${status})`, command);
}

/** Builds an `invoke` over the given fetch; the interface uses the browser's own. */
export function makeInvoke(fetchImpl: FetchLike) {
  return async function invoke<T = unknown>(command: string, args?: object): Promise<T> {
    let response: Response;
    let body: string;
    try {
      response = await fetchImpl('/invoke/' + command, {
        method: 'POST',
        body: JSON.stringify(args ?? {}),
        headers: { 'Content-Type': 'application/json' },
      });
      body = await response.text();
    } catch {
      throw new CommandError(NETWORK_FAILURE, command);
    }
    if (response.status !== 200) throw failureFromBody(command, response.status, body);
    // After the caller has taken its answer (and drawn it): what follows a
    // write sends requests of its own, which are not to stand between a
    // saved cell and its "saved".
    setTimeout(() => commandDone(command), 0);
    if (body.trim() === '') return null as T;
    try {
      return JSON.parse(body) as T;
    } catch {
      throw new CommandError(`${UNREADABLE_ANSWER} (${command})`, command);
    }
  };
}

/**
 * Builds a sender for a caller that does not read the answer (a saved
 * cell): it settles as soon as the status says how the command went. A
 * success is answered only once the core has done it (a save, once
 * committed), so its body, the same few bytes every time, is not waited
 * for; a failure's body is read for the core's message, as `invoke` reads it.
 */
export function makeInvokeUnread(fetchImpl: FetchLike) {
  return async function invokeUnread(command: string, args?: object): Promise<unknown> {
    let response: Response;
    try {
      response = await fetchImpl('/invoke/' + command, {
        method: 'POST',
        body: JSON.stringify(args ?? {}),
        headers: { 'Content-Type': 'application/json' },
      });
    } catch {
      throw new CommandError(NETWORK_FAILURE, command);
    }
    if (response.status !== 200) {
      let body: string;
      try {
        body = await response.text();
      } catch {
        throw new CommandError(NETWORK_FAILURE, command);
      }
      throw failureFromBody(command, response.status, body);
    }
    // Taken off the connection all the same, so it serves the next request.
    response.arrayBuffer().catch(() => {});
    setTimeout(() => commandDone(command), 0);
    return null;
  };
}

/**
 * Builds the sender of a command whose request body is raw bytes rather than
 * a JSON object (the update package of `install_update`). Answers and
 * failures read as those of `invoke`.
 */
export function makeInvokeBytes(fetchImpl: FetchLike) {
  return async function invokeBytes<T = unknown>(command: string, bytes: Uint8Array): Promise<T> {
    let response: Response;
    let body: string;
    try {
      response = await fetchImpl('/invoke/' + command, {
        method: 'POST',
        body: bytes as Uint8Array<ArrayBuffer>,
        headers: { 'Content-Type': 'application/octet-stream' },
      });
      body = await response.text();
    } catch {
      throw new CommandError(NETWORK_FAILURE, command);
    }
    if (response.status !== 200) throw failureFromBody(command, response.status, body);
    if (body.trim() === '') return null as T;
    try {
      return JSON.parse(body) as T;
    } catch {
      throw new CommandError(`${UNREADABLE_ANSWER} (${command})`, command);
    }
  };
}

/** Sends raw bytes as a command's request body. */
export const invokeBytes = makeInvokeBytes((input, init) => fetch(input, init));

/** Runs a named command of the core with its JSON arguments. */
export const invoke = makeInvoke((input, init) => fetch(input, init));

/** The same, for a caller that only needs to know the command went through. */
export const invokeUnread = makeInvokeUnread((input, init) => fetch(input, init));
