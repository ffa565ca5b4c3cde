// Live views in headless Chromium against kestrune-server, on the
// benchmark's tournaments (4 match days, every card full) of 400 and 2,000
// athletes, each figure beside a floor measured in the same run:
//
//   display window tick, nothing changed   server time (request sent → first byte
//                                          of the answer, an upper bound) and
//                                          bytes on the wire (both ways, headers
//                                          included); floor: the page's own bare
//                                          fetch of the same command
//   display window tick, one gate changed  bytes the tick moves, and tick start →
//                                          the athlete's row redrawn (absolute
//                                          targets: ≤ 10 KB, ≤ 50 ms); beside it
//                                          a blank page's bare fetch of the tick's
//                                          two commands, one text written and the
//                                          next frame
//   ranking screen, score board:           click → drawn, in a page fresh from the
//     click → drawn                        home page; floor: a bare fetch of what
//                                          the click fetched + a static table of
//                                          the same rows' text (target ≤ 1.5×)
//   leaving a score cell → stored          until the answer is in and the status
//                                          line shows "saved"; floor: the same
//                                          page, after the same typing, asking
//                                          the bare loopback server that only
//                                          commits the update and marking its
//                                          answer (in turns; target ≤ 1.3×)
//
// Needs the built kestrune-server and kestrune_scoring_bench (which writes the
// tournaments and is the bare server). From the repository root:
//   node bench/live_views_bench.mjs
// SIZES (default "400,2000") sets the athlete counts, RUNS (default 5) the
// repetitions of each figure, TICKS (default 4) the display ticks of each kind,
// PARTS (default "display,ranking,board,leave") which figures are taken.
import { execFileSync, spawn } from 'node:child_process';
import { copyFile, mkdir, mkdtemp, readdir, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

import { generatorPath, median, repo, startServer } from './server.mjs';

const { chromium } = createRequire(path.join(repo, 'e2e/package.json'))('@playwright/test');

const SIZES = (process.env.SIZES ?? '400,2000').split(',').map(Number);
const RUNS = Number(process.env.RUNS ?? 5);
const TICKS = Number(process.env.TICKS ?? 4);
const PARTS = new Set((process.env.PARTS ?? 'display,ranking,board,leave').split(','));
// Longer than a check (5 s) and its answers on a loaded machine.
const TICK_WAIT_MS = 15_000;

const ms = (x) => `${x.toFixed(1)} ms`;
const kb = (bytes) => `${(bytes / 1024).toFixed(2)} KB`;
const verdict = (ok) => (ok ? 'met' : 'MISSED');
const sleep = (t) => new Promise((r) => setTimeout(r, t));

/** The bare loopback server: this request's strokes written to one gate, committed. */
function startBareServer(file) {
  return new Promise((resolve, reject) => {
    const child = spawn(generatorPath, [`--bare-server=${file}`], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk.toString('utf8');
      const m = /http:\/\/127\.0\.0\.1:\d+/.exec(out);
      if (m) resolve({ child, origin: m[0] });
    });
    child.on('exit', (code) => reject(new Error(`bare server ended (${code})`)));
  });
}

async function stop(child) {
  const ended = new Promise((r) => child.once('exit', r));
  child.kill('SIGTERM');
  await ended;
}

/** The invoke requests a page sends, with their sizes once finished. */
function recordRequests(page) {
  const done = [];
  page.on('requestfinished', async (request) => {
    const { pathname } = new URL(request.url());
    if (!pathname.startsWith('/invoke/')) return;
    const sizes = await request.sizes().catch(() => null);
    done.push({
      command: pathname.slice('/invoke/'.length),
      at: Date.now(),
      bytes: sizes
        ? sizes.requestHeadersSize +
          sizes.requestBodySize +
          sizes.responseHeadersSize +
          sizes.responseBodySize
        : NaN,
    });
  });
  return done;
}

const nextFrames = () =>
  new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r())));

/**
 * Clicks `link` in a page fresh from the home page and resolves when `rows`
 * rows matching `selector` are drawn: the time from the click and the
 * commands sent meanwhile. rows 0: waits until the count settles.
 */
async function clickToDrawn(context, address, link, selector, rows) {
  const page = await context.newPage();
  await page.goto(address);
  await page.waitForSelector('.banner-title');
  await page.waitForLoadState('networkidle');
  const sent = [];
  page.on('request', (r) => {
    const { pathname } = new URL(r.url());
    if (pathname.startsWith('/invoke/')) sent.push(pathname.slice('/invoke/'.length));
  });
  const elapsed = await page.evaluate(
    ({ link, selector, rows }) =>
      new Promise((resolve) => {
        const t0 = performance.now();
        let last = -1;
        let stableSince = 0;
        const frames = () =>
          requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - t0)));
        const check = () => {
          const n = document.querySelectorAll(selector).length;
          if (rows > 0) {
            if (n >= rows) return frames();
          } else if (n > 0 && n === last) {
            if (performance.now() - stableSince > 1500) return resolve(performance.now() - t0);
          } else {
            last = n;
            stableSince = performance.now();
          }
          requestAnimationFrame(check);
        };
        document.querySelector(link).click();
        requestAnimationFrame(check);
      }),
    { link, selector, rows },
  );
  return { page, elapsed, sent: [...sent] };
}

/** The floor of a screen: a bare fetch of `commands` + a static table of the rows' text. */
async function screenFloor(page, tid, commands, selector) {
  const cells = await page.evaluate(
    (selector) =>
      Array.from(document.querySelectorAll(selector)).map((tr) =>
        Array.from(tr.children).map((c) => c.textContent),
      ),
    selector,
  );
  const fetchMs = await page.evaluate(
    async ({ tid, commands }) => {
      const t0 = performance.now();
      await Promise.all(
        commands.map((c) =>
          fetch(`/invoke/${c}`, {
            method: 'POST',
            body: JSON.stringify({ tournamentId: tid }),
            headers: { 'Content-Type': 'application/json' },
          }).then((r) => r.json()),
        ),
      );
      return performance.now() - t0;
    },
    { tid, commands },
  );
  const tableMs = await page.evaluate(
    (rows) =>
      new Promise((resolve) => {
        const t0 = performance.now();
        const host = document.createElement('div');
        host.style.cssText = 'position:fixed;inset:0;overflow:auto;background:#fff;z-index:99';
        let html = '<table><tbody>';
        for (const r of rows) html += `<tr>${r.map((v) => `<td>${v}</td>`).join('')}</tr>`;
        host.innerHTML = html + '</tbody></table>';
        document.body.appendChild(host);
        void host.offsetHeight;
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            const t = performance.now() - t0;
            host.remove();
            resolve(t);
          }),
        );
      }),
    cells,
  );
  return { fetchMs, tableMs, rows: cells.length };
}

async function screenFigure(context, server, tid, name, link, selector) {
  // The first opening learns how many rows the screen draws and what it fetches.
  const first = await clickToDrawn(context, server.address, link, selector, 0);
  const rows = await first.page.locator(selector).count();
  await first.page.close();
  const drawn = [];
  const floors = [];
  const fetches = [];
  const tables = [];
  let sent = [];
  for (let i = 0; i < RUNS; i++) {
    const run = await clickToDrawn(context, server.address, link, selector, rows);
    sent = run.sent;
    const lists = [
      ...new Set(run.sent.filter((c) => c.startsWith('get_') || c.startsWith('list_'))),
    ];
    const floor = await screenFloor(run.page, tid, lists, selector);
    await run.page.close();
    drawn.push(run.elapsed);
    floors.push(floor.fetchMs + floor.tableMs);
    fetches.push(floor.fetchMs);
    tables.push(floor.tableMs);
  }
  const ratio = median(drawn.map((d, i) => d / floors[i]));
  console.log(`${name}, click → drawn, ${rows} rows: ${ms(median(drawn))}`);
  console.log(
    `  floor: bare fetch ${ms(median(fetches))} + static table ${ms(median(tables))} = ${ms(median(floors))}` +
      `  → ${ratio.toFixed(2)}× (target ≤ 1.5×: ${verdict(ratio <= 1.5)})`,
  );
  console.log(`  the click fetched: ${[...new Set(sent)].join(', ') || 'nothing'}`);
}

/** The request's send → first byte of its answer, from the page's resource timing. */
const serverTimes = (page, command) =>
  page.evaluate((command) => {
    const entries = performance
      .getEntriesByType('resource')
      .filter((e) => e.name.endsWith(`/invoke/${command}`));
    performance.clearResourceTimings();
    return entries.map((e) => ({ start: e.startTime, wait: e.responseStart - e.requestStart }));
  }, command);

async function displayFigures(context, server, tid) {
  const display = await context.newPage();
  await display.goto(server.address);
  await display.goto(`${server.origin}/index.html?view=ranking-display&tournament=${tid}`);
  await display.waitForSelector('[data-side="male"] .display-name-text', { timeout: 60_000 });
  await display.evaluate(() => performance.setResourceTimingBufferSize(10_000));
  const requests = recordRequests(display);
  const waitTick = async (since) => {
    const t0 = Date.now();
    while (Date.now() - t0 < TICK_WAIT_MS) {
      const tick = requests.find((r) => r.at > since && r.command === 'get_revision');
      if (tick) return tick;
      await sleep(50);
    }
    throw new Error('no display tick within 15 s');
  };

  // Nothing changed.
  await serverTimes(display, 'get_revision');
  let since = (await waitTick(0)).at;
  const idleBytes = [];
  for (let i = 0; i < TICKS; i++) {
    const tick = await waitTick(since);
    since = tick.at;
    await sleep(1000);
    idleBytes.push(
      requests
        .filter((r) => r.at >= tick.at - 5 && r.at < tick.at + 1000)
        .reduce((s, r) => s + r.bytes, 0),
    );
  }
  const idleWaits = (await serverTimes(display, 'get_revision')).map((e) => e.wait);
  // Floor: the page's own bare fetch of the same command, with the same measures.
  const bareBytes = [];
  for (let i = 0; i < TICKS; i++) {
    const before = requests.length;
    await display.evaluate(async (tid) => {
      await fetch('/invoke/get_revision', {
        method: 'POST',
        body: JSON.stringify({ tournamentId: tid }),
        headers: { 'Content-Type': 'application/json' },
      }).then((r) => r.text());
    }, tid);
    await sleep(100);
    bareBytes.push(requests.slice(before).reduce((s, r) => s + r.bytes, 0));
  }
  const bareWaits = (await serverTimes(display, 'get_revision')).map((e) => e.wait);
  // Those bare fetches are not ticks: the next tick is one the window sends.
  since = Date.now();

  // One gate changed between two ticks, by another window (here: this script).
  const cards = await server.invoke('get_match_results', { tournamentId: tid });
  const athletes = await server.invoke('get_athletes', { tournamentId: tid });
  const dates = [...new Set(cards.map((c) => c.matchDate))].sort();
  const men = new Map(athletes.filter((a) => a.sex === 'male').map((a) => [a.id, a]));
  const card = cards.find(
    (c) => c.event === '' && c.matchDate === dates.at(-1) && men.has(c.athleteId),
  );
  const gate = card.gates.find((g) => g.course === 'B' && g.gateNumber === 12);
  const name = men.get(card.athleteId).name;
  const changedBytes = [];
  const redrawn = [];
  const floors = [];
  // The server answers an unknown path with a short text page: nothing to draw.
  const floorPage = await context.newPage();
  await floorPage.goto(`${server.origin}/bench-floor`);
  await display.bringToFront();
  for (let i = 0; i < TICKS; i++) {
    const tick = await waitTick(since);
    since = tick.at;
    await sleep(500);
    // Watches the athlete's row from now on, frame by frame.
    await display.evaluate((name) => {
      const rowText = () => {
        for (const el of document.querySelectorAll('[data-side="male"] .display-name-text'))
          if (el.textContent === name) return el.closest('.display-row')?.textContent ?? '';
        return '';
      };
      const before = rowText();
      window.__redrawnAt = new Promise((resolve) => {
        const look = () =>
          rowText() !== before ? resolve(performance.now()) : requestAnimationFrame(look);
        requestAnimationFrame(look);
      });
    }, name);
    const held = await server.invoke('get_revision', { tournamentId: tid });
    await server.invoke('set_gate_score', {
      tournamentId: tid,
      athleteId: card.athleteId,
      matchDate: card.matchDate,
      event: '',
      teamId: null,
      course: 'B',
      gateNumber: 12,
      strokes: gate.strokes + ((i + 1) % 2),
    });
    await serverTimes(display, 'get_revision');
    const seen = await waitTick(since);
    since = seen.at;
    const at = await display.evaluate(() =>
      Promise.race([window.__redrawnAt, new Promise((r) => setTimeout(() => r(null), 5000))]),
    );
    const [start] = await serverTimes(display, 'get_revision');
    await sleep(1000);
    changedBytes.push(
      requests
        .filter((r) => r.at >= seen.at - 5 && r.at < seen.at + 1000)
        .reduce((s, r) => s + r.bytes, 0),
    );
    redrawn.push(at === null || !start ? Infinity : at - start.start);
    // Floor: a page of the same origin that shows nothing else asks the same
    // two questions from the revision held, writes one row's text and waits
    // for the next frame, the least a window must do to show the change.
    // Each page is brought to the front for its own measure: a page behind
    // another has its frames throttled.
    await floorPage.bringToFront();
    floors.push(
      await floorPage.evaluate(
        async ({ tid, held }) => {
          const ask = (command, args) =>
            fetch(`/invoke/${command}`, {
              method: 'POST',
              body: JSON.stringify({ tournamentId: tid, ...args }),
              headers: { 'Content-Type': 'application/json' },
            }).then((r) => r.json());
          const t0 = performance.now();
          await ask('get_revision', {});
          const changes = await ask('get_changes_since', {
            epoch: held.epoch,
            revision: held.revision,
          });
          document.body.textContent = `${changes.cards?.[0]?.total ?? ''}`;
          await new Promise((r) => requestAnimationFrame(() => r()));
          return performance.now() - t0;
        },
        { tid, held },
      ),
    );
    await display.bringToFront();
  }
  await floorPage.close();
  await display.close();

  const idleWait = median(idleWaits);
  const idleSize = median(idleBytes);
  console.log(
    `display tick, nothing changed: request → first byte ${ms(idleWait)} (target ≤ 2 ms: ${verdict(idleWait <= 2)}),` +
      ` ${kb(idleSize)} on the wire (target ≤ 1 KB: ${verdict(idleSize <= 1024)})`,
  );
  console.log(
    `  floor, the page's bare fetch of get_revision: ${ms(median(bareWaits))}, ${kb(median(bareBytes))}` +
      `  → ${(idleWait / median(bareWaits)).toFixed(2)}×, ${(idleSize / median(bareBytes)).toFixed(2)}×`,
  );
  const changed = median(changedBytes);
  const redraw = median(redrawn);
  console.log(
    `display tick, one gate changed: ${kb(changed)} moved (target ≤ 10 KB: ${verdict(changed <= 10240)}),` +
      ` tick start → row redrawn ${ms(redraw)} (target ≤ 50 ms: ${verdict(redraw <= 50)})`,
  );
  console.log(`  redrawn in each tick: ${redrawn.map((x) => x.toFixed(0)).join(', ')} ms`);
  console.log(
    `  floor, a blank page's bare fetch of get_revision + get_changes_since, one text written, next frame: ${ms(median(floors))}` +
      `  → ${(redraw / median(floors)).toFixed(2)}×`,
  );
}

async function leaveFigure(context, server, tid, dataDir) {
  // The bare server on its own copy of the file, asked by the same page the
  // same request: no-cors with a text body needs no preflight, and it waits
  // for the answer.
  const bareDir = path.join(dataDir, 'bare');
  await mkdir(bareDir, { recursive: true });
  const file = (await readdir(path.join(dataDir, 'tournaments'))).find((f) => f.endsWith('.db'));
  await copyFile(path.join(dataDir, 'tournaments', file), path.join(bareDir, file));
  const bare = await startBareServer(path.join(bareDir, file));

  const page = await context.newPage();
  await page.goto(server.address);
  await page.waitForSelector('.banner-title');
  await page.click('a.nav-link[href="/score-board"]');
  const cell = page.locator('.score-cell[data-row="0"][data-course="B"][data-gate="12"]');
  await cell.waitFor({ timeout: 60_000 });
  // The page notes when each save's answer is in and when the status line
  // next shows "saved" after it: the cell's value is stored and the official
  // sees so.
  await page.evaluate(() => {
    const original = window.fetch;
    window.fetch = async (input, init) => {
      const response = await original(input, init);
      if (String(input).endsWith('/set_gate_score')) window.__answered?.(performance.now());
      return response;
    };
    const status = document.querySelector('.save-status');
    new MutationObserver(() => {
      if (status.querySelector('.is-saved.is-shown')) window.__shownSaved?.(performance.now());
    }).observe(status, { subtree: true, attributes: true, attributeFilter: ['class'] });
  });
  const leave = [];
  const answered = [];
  const floor = [];
  try {
    // In turns, each after the same steps (the cell clicked, a digit typed
    // and drawn): the cell left, timed until the answer is in and "saved" is
    // shown; or, in the very state the cell would be left in, the bare
    // server asked and its answer shown in one class change, then the cell
    // left untimed. Both wait alike on a browser that has been idle between
    // keystrokes, which a request sent right after the last one does not.
    for (let i = 0; i < RUNS * 4; i++) {
      await cell.click();
      await cell.fill(String(8 + (i % 2)));
      await page.evaluate(
        () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))),
      );
      const figure = i % 2 === 0;
      const times = await page.evaluate(
        ({ figure, origin, body }) =>
          new Promise((resolve, reject) => {
            setTimeout(() => reject(new Error('no save within 30 s')), 30_000);
            const el = document.activeElement;
            if (figure) {
              let answerAt = 0;
              const t0 = performance.now();
              window.__answered = (t) => (answerAt = t);
              window.__shownSaved = (t) => {
                if (answerAt === 0) return;
                window.__shownSaved = null;
                resolve([t - t0, answerAt - t0]);
              };
              el.blur();
              return;
            }
            const mark = document.createElement('span');
            document.body.appendChild(mark);
            let t0 = 0;
            new MutationObserver(() => {
              const t = performance.now();
              mark.remove();
              // Leaving the cell now saves it: waited for, not timed.
              window.__answered = null;
              window.__shownSaved = () => {
                window.__shownSaved = null;
                resolve([t - t0, 0]);
              };
              el.blur();
            }).observe(mark, { attributes: true });
            t0 = performance.now();
            fetch(`${origin}/invoke/set_gate_score`, {
              method: 'POST',
              mode: 'no-cors',
              body,
              headers: { 'Content-Type': 'text/plain' },
            }).then(() => mark.classList.add('is-saved'), reject);
          }),
        {
          figure,
          origin: bare.origin,
          body: JSON.stringify({
            tournamentId: tid,
            course: 'B',
            gateNumber: 7,
            // A value other than the bare copy holds: an update to the same
            // value writes no page, and its commit would flush nothing.
            strokes: 2 + (Math.floor(i / 2) % 2),
          }),
        },
      );
      if (figure) {
        leave.push(times[0]);
        answered.push(times[1]);
      } else {
        floor.push(times[0]);
      }
    }
  } finally {
    await stop(bare.child);
    await page.close();
  }
  const stored = median(leave);
  const bareMs = median(floor);
  console.log(
    `leaving a score cell → stored and shown saved: ${ms(stored)} (answer in at ${ms(median(answered))});` +
      ` floor, the bare loopback server that only commits, its answer shown: ${ms(bareMs)}` +
      `  → ${(stored / bareMs).toFixed(2)}× (target ≤ 1.3×: ${verdict(stored / bareMs <= 1.3)})`,
  );
}

const browser = await chromium.launch({
  executablePath: process.env.KESTRUNE_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
try {
  console.log(
    `machine: ${os.cpus().length} × ${os.cpus()[0].model}, runs: ${RUNS}, ticks: ${TICKS} (medians)`,
  );
  for (const size of SIZES) {
    const dataDir = await mkdtemp(path.join(os.tmpdir(), 'kestrune-live-bench-'));
    const tid = execFileSync(generatorPath, [`--generate=${dataDir}`, `--athletes=${size}`])
      .toString()
      .trim();
    const server = await startServer(dataDir);
    server.invoke = async (command, args) => {
      const res = await fetch(`${server.origin}/invoke/${command}`, {
        method: 'POST',
        headers: { 'X-Kestrune-Token': server.token, 'Content-Type': 'application/json' },
        body: JSON.stringify(args),
      });
      const text = await res.text();
      if (res.status !== 200) throw new Error(`${command} answered ${res.status}: ${text}`);
      return JSON.parse(text);
    };
    try {
      // The display window shows open tournaments only.
      await server.invoke('set_tournament_format', { tournamentId: tid, format: 'open' });
      const context = await browser.newContext({
        viewport: { width: 1280, height: 860 },
        locale: 'th-TH',
        timezoneId: 'Asia/Bangkok',
      });
      await context.addInitScript((id) => {
        window.localStorage.setItem('woodball.currentTournamentId', id);
        window.localStorage.setItem(`scoreboard:${id}:บุคคล:gender`, '"all"');
      }, tid);
      console.log(`\n-- ${size} athletes, load ${os.loadavg()[0].toFixed(1)} --`);
      if (PARTS.has('display')) await displayFigures(context, server, tid);
      if (PARTS.has('ranking'))
        await screenFigure(
          context,
          server,
          tid,
          'ranking screen',
          'a.nav-link[href="/ranking"]',
          '.ranking-section table tbody tr',
        );
      if (PARTS.has('board'))
        await screenFigure(
          context,
          server,
          tid,
          'score board',
          'a.nav-link[href="/score-board"]',
          'tr.score-row',
        );
      if (PARTS.has('leave')) await leaveFigure(context, server, tid, dataDir);
      await context.close();
    } finally {
      await stop(server.child);
      await rm(dataDir, { recursive: true, force: true });
    }
  }
} finally {
  await browser.close();
}
