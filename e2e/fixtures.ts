import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test as base, expect, type Page } from '@playwright/test';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const serverPath =
  process.env.KESTRUNE_SERVER ?? path.join(repo, 'build/shell/server/kestrune-server');
export const screenshotDir = path.join(repo, 'e2e/screenshots');

const ADDRESS = /http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/;
const START_TIMEOUT_MS = 20_000;

export interface StartOptions {
  /** Runs on the fresh data directory before the server starts (e.g. to write config.json). */
  prepare?: (dataDir: string) => void | Promise<void>;
  /** Start on an existing data directory instead of a fresh one. */
  dataDir?: string;
  /** More command-line options for kestrune-server (e.g. --update-server URL). */
  args?: string[];
}

export interface RunningApp {
  page: Page;
  dataDir: string;
  /** The tokened address the server printed. */
  address: string;
  /** The plain origin, e.g. http://127.0.0.1:40123 */
  origin: string;
}

interface Started {
  child: ChildProcess;
  dataDir: string;
  ownsDir: boolean;
}

function waitForAddress(child: ChildProcess): Promise<string> {
  return new Promise((resolve, reject) => {
    let out = '';
    let err = '';
    const timer = setTimeout(
      () =>
        finish(
          new Error(
            `kestrune-server printed no address within ${START_TIMEOUT_MS} ms\n${out}\n${err}`,
          ),
        ),
      START_TIMEOUT_MS,
    );
    let settled = false;
    const finish = (result: string | Error) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      child.off('exit', onExit);
      if (typeof result === 'string') resolve(result);
      else reject(result);
    };
    // Output keeps being read after the address is found so that the pipe never fills up.
    const onOut = (chunk: Buffer) => {
      out += chunk.toString('utf8');
      const match = ADDRESS.exec(out);
      if (match) finish(match[0]);
    };
    const onExit = (code: number | null) =>
      finish(
        new Error(
          `kestrune-server ended (code ${code}) before printing its address\n${out}\n${err}`,
        ),
      );
    child.stdout?.on('data', onOut);
    child.stderr?.on('data', (chunk: Buffer) => {
      err += chunk.toString('utf8');
    });
    child.on('exit', onExit);
  });
}

async function stop(started: Started): Promise<void> {
  const { child } = started;
  if (child.exitCode === null && child.signalCode === null) {
    const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
    child.kill('SIGTERM');
    const timer = setTimeout(() => child.kill('SIGKILL'), 5_000);
    await exited;
    clearTimeout(timer);
  }
  if (started.ownsDir) await rm(started.dataDir, { recursive: true, force: true });
}

export const test = base.extend<{
  /** Starts kestrune-server on a data directory and opens the interface in `page`. */
  start: (options?: StartOptions) => Promise<RunningApp>;
}>({
  start: async ({ page }, use) => {
    if (!existsSync(serverPath)) {
      throw new Error(
        `kestrune-server not found at ${serverPath} (build it, or set KESTRUNE_SERVER)`,
      );
    }
    const running: Started[] = [];
    await use(async (options = {}) => {
      const ownsDir = options.dataDir === undefined;
      const dataDir = options.dataDir ?? (await mkdtemp(path.join(tmpdir(), 'kestrune-e2e-')));
      if (options.prepare) await options.prepare(dataDir);
      const child = spawn(
        serverPath,
        ['--port', '0', '--data-dir', dataDir, ...(options.args ?? [])],
        { stdio: ['ignore', 'pipe', 'pipe'] },
      );
      const started: Started = { child, dataDir, ownsDir };
      running.push(started);
      const address = await waitForAddress(child);
      const origin = new URL(address).origin;
      await page.goto(address);
      await expect(page).toHaveURL(`${origin}/`);
      return { page, dataDir, address, origin };
    });
    for (const started of running.reverse()) await stop(started);
  },
});

export interface SharedServer {
  dataDir: string;
  /** The tokened address the server printed; opening it signs the page in. */
  address: string;
  origin: string;
  /** Calls a core command directly (e.g. to set up data a test does not type in). */
  invoke: <T = unknown>(command: string, args?: Record<string, unknown>) => Promise<T>;
  stop: () => Promise<void>;
}

/** An athlete a test sets up directly; what it leaves out is blank or a plain default. */
export interface AthleteSetup {
  name: string;
  sex: string;
  matchType: string;
  age?: number;
  province?: string;
}

/** Registers an athlete through the core, as the form would, and answers its id. */
export async function addAthlete(
  server: Pick<SharedServer, 'invoke'>,
  tournamentId: string,
  athlete: AthleteSetup,
): Promise<string> {
  const added = await server.invoke<{ id: string }>('add_athlete', {
    tournamentId,
    name: athlete.name,
    age: athlete.age ?? 40,
    sex: athlete.sex,
    address: null,
    province: athlete.province ?? 'เชียงใหม่',
    phone: null,
    idCard: null,
    matchType: athlete.matchType,
    medicalCondition: '',
  });
  return added.id;
}

/**
 * One kestrune-server for a whole test file, for tests that can share a data
 * directory (each using its own tournament): start it in `test.beforeAll`,
 * open `address` in each test's page, stop it in `test.afterAll`.
 */
export async function startSharedServer(options: StartOptions = {}): Promise<SharedServer> {
  if (!existsSync(serverPath)) {
    throw new Error(
      `kestrune-server not found at ${serverPath} (build it, or set KESTRUNE_SERVER)`,
    );
  }
  const ownsDir = options.dataDir === undefined;
  const dataDir = options.dataDir ?? (await mkdtemp(path.join(tmpdir(), 'kestrune-e2e-')));
  if (options.prepare) await options.prepare(dataDir);
  const child = spawn(serverPath, ['--port', '0', '--data-dir', dataDir, ...(options.args ?? [])], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const started: Started = { child, dataDir, ownsDir };
  const address = await waitForAddress(child);
  const url = new URL(address);
  const token = url.searchParams.get('token') ?? '';
  const invoke = async <T = unknown>(command: string, args: Record<string, unknown> = {}) => {
    const response = await fetch(`${url.origin}/invoke/${command}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Kestrune-Token': token },
      body: JSON.stringify(args),
    });
    const body: unknown = await response.json();
    if (!response.ok) throw new Error(String(body));
    return body as T;
  };
  return { dataDir, address, origin: url.origin, invoke, stop: () => stop(started) };
}

export { expect };
