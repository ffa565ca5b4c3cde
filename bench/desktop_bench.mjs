// The desktop application under a virtual screen, beside a bare WebKitGTK
// window (bench/desktop/bare_window.cpp) started the same way, in turns:
//
//   start to interactive home page  vs  the bare window's start to a painted blank page
//   resident memory, large tournament open on the home page  vs  the bare window's
//
// Resident memory is that of the process and every process it started (the
// web content and network processes), read from /proc once both have settled.
// Needs a build with KESTRUNE_BUILD_DESKTOP=ON. Run from the repository root:
//   node bench/desktop_bench.mjs
// RUNS (default 5) sets the turns of each; SETTLE_MS (default 8000) how long
// each runs before its memory is read.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = process.env.KESTRUNE_BUILD_DIR ?? path.join(repo, 'build');
const RUNS = Number(process.env.RUNS ?? 5);
const SETTLE_MS = Number(process.env.SETTLE_MS ?? 8000);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const work = mkdtempSync(path.join(os.tmpdir(), 'kestrune-desktop-bench-'));
const children = [];

// An installed copy keeps its data in data/ beside Kestrune.app.
execFileSync('cmake', ['--install', build, '--prefix', path.join(work, 'install')], {
  stdio: 'ignore',
});
const app = path.join(work, 'install/Kestrune.app/kestrune');
const bare = path.join(build, 'bench/kestrune_bare_window');
execFileSync(path.join(build, 'bench/kestrune_scoring_bench'), [
  `--generate=${path.join(work, 'install/data')}`,
]);

// A private home and session, as the desktop tests use; the virtual screen
// has no GPU and a container gives the web processes no sandbox.
const home = path.join(work, 'home');
const env = {
  ...process.env,
  HOME: home,
  XDG_DATA_HOME: path.join(home, '.local/share'),
  XDG_CACHE_HOME: path.join(home, '.cache'),
  XDG_CONFIG_HOME: path.join(home, '.config'),
  XDG_RUNTIME_DIR: path.join(work, 'run'),
  GDK_BACKEND: 'x11',
  NO_AT_BRIDGE: '1',
  GSETTINGS_BACKEND: 'memory',
  WEBKIT_DISABLE_COMPOSITING_MODE: '1',
  WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1',
  LIBGL_ALWAYS_SOFTWARE: '1',
  KESTRUNE_REPORT_READY: '1',
};
delete env.WAYLAND_DISPLAY;
delete env.DBUS_SESSION_BUS_ADDRESS;
for (const d of [env.XDG_DATA_HOME, env.XDG_CACHE_HOME, env.XDG_CONFIG_HOME, env.XDG_RUNTIME_DIR])
  mkdirSync(d, { recursive: true, mode: 0o700 });

function startScreen() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn(
      'Xvfb',
      ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] },
    );
    children.push(xvfb);
    let out = '';
    xvfb.stdio[3].on('data', (chunk) => {
      out += chunk.toString();
      if (out.includes('\n')) resolve(`:${out.trim()}`);
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
    xvfb.on('error', (e) =>
      reject(new Error(`Xvfb could not be started (${e.message}); install the xvfb package`)),
    );
  });
}

/** Every process in the tree under pid, pid included. */
function tree(pid) {
  const parent = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parent.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // the process ended meanwhile
    }
  }
  const found = [pid];
  for (let i = 0; i < found.length; i++)
    for (const [child, ppid] of parent) if (ppid === found[i]) found.push(child);
  return found;
}

function residentKiB(pid) {
  let sum = 0;
  for (const p of tree(pid)) {
    try {
      const m = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${p}/status`, 'utf8'));
      if (m) sum += Number(m[1]);
    } catch {
      // the process ended meanwhile
    }
  }
  return sum;
}

/** Starts a program, times it to its "ready" line, lets it settle, reads its memory, ends it. */
async function run(program) {
  const t0 = performance.now();
  const child = spawn(program, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  children.push(child);
  let err = '';
  child.stderr.on('data', (c) => (err += c.toString()));
  const ms = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk.toString();
      if (out.includes('ready\n')) resolve(performance.now() - t0);
    });
    child.on('exit', (code) =>
      reject(new Error(`${program} ended (${code}) before it was ready: ${err}`)),
    );
    setTimeout(() => reject(new Error(`${program}: not ready within 120 s`)), 120_000);
  });
  await sleep(SETTLE_MS);
  const kib = residentKiB(child.pid);
  child.removeAllListeners('exit');
  const ended = new Promise((r) => child.once('exit', r));
  child.kill('SIGTERM');
  await ended;
  // The web processes end with their window; wait until they have.
  for (let i = 0; i < 100 && tree(child.pid).length > 1; i++) await sleep(50);
  return { ms, kib };
}

try {
  env.DISPLAY = await startScreen();
  const appRuns = [];
  const bareRuns = [];
  // One of each first to fill the disk cache, not counted.
  await run(bare);
  await run(app);
  for (let i = 0; i < RUNS; i++) {
    bareRuns.push(await run(bare));
    appRuns.push(await run(app));
  }
  const startApp = median(appRuns.map((r) => r.ms));
  const startBare = median(bareRuns.map((r) => r.ms));
  const memApp = median(appRuns.map((r) => r.kib)) / 1024;
  const memBare = median(bareRuns.map((r) => r.kib)) / 1024;
  const line = (label, a, b, unit, target) => {
    const ratio = a / b;
    console.log(
      `${label}: ${a.toFixed(0)} ${unit} vs ${b.toFixed(0)} ${unit} → ${ratio.toFixed(2)}× ` +
        `(target ≤ ${target}×: ${ratio <= target ? 'met' : 'MISSED'})`,
    );
  };
  console.log(`runs: ${RUNS} of each, in turns (medians); memory read after ${SETTLE_MS} ms`);
  line('desktop start → interactive home page vs bare window', startApp, startBare, 'ms', 1.5);
  line('resident memory, large tournament open vs bare window', memApp, memBare, 'MiB', 1.3);
} finally {
  for (const c of children.reverse()) if (c.exitCode === null) c.kill('SIGTERM');
  await sleep(200);
  rmSync(work, { recursive: true, force: true });
}
