// The score board in headless Chromium on a large tournament (400 athletes,
// 40 pairs, 20 teams, 4 full match days), each figure beside its bare
// baseline measured in the same run:
//
//   first render of 400 rows   vs  a static table of the same cells (and the
//                                  bare load of the four lists it needs); also
//                                  timed from the lists' arrival to drawn
//   leaving a cell → stored    vs  the bare set_gate_score round trip (the
//                                  cell left once its typed digit is drawn;
//                                  left in the digit's own frame beside it)
//
// Needs the built kestrune-server and kestrune_scoring_bench (which writes the
// tournament). Run from the repository root:
//   node bench/score_board_bench.mjs
// RUNS (default 7) sets the repetitions; SCREENSHOT=<file.png> keeps a picture.
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

import { generatorPath, median, repo, startServer } from './server.mjs';

// Playwright comes with the end-to-end tests' packages.
const { chromium } = createRequire(path.join(repo, 'e2e/package.json'))('@playwright/test');

const RUNS = Number(process.env.RUNS ?? 7);
const ROWS = 400;

const fmt = (ms) => `${ms.toFixed(1)} ms`;
const verdict = (ratio, target) => `(target ≤ ${target}×: ${ratio <= target ? 'met' : 'MISSED'})`;

const dataDir = await mkdtemp(path.join(os.tmpdir(), 'kestrune-board-bench-'));
const tid = execFileSync(generatorPath, [`--generate=${dataDir}`])
  .toString()
  .trim();
const server = await startServer(dataDir);
const browser = await chromium.launch({
  executablePath: process.env.KESTRUNE_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});

try {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 860 },
    locale: 'th-TH',
    timezoneId: 'Asia/Bangkok',
  });
  // The tournament is current and the individual grid shows both sexes: 400 rows.
  // The page notes when the text of each of the four lists the board loads
  // has come in, so that its render can also be timed from there.
  await context.addInitScript((id) => {
    window.localStorage.setItem('woodball.currentTournamentId', id);
    window.localStorage.setItem(`scoreboard:${id}:บุคคล:gender`, '"all"');
    const lists = /\/invoke\/(get_athletes|get_match_results|list_match_dates|get_teams)$/;
    const text = Response.prototype.text;
    Response.prototype.text = async function () {
      const body = await text.call(this);
      if (lists.test(new URL(this.url).pathname)) window.__listsAt = performance.now();
      return body;
    };
  }, tid);
  const page = await context.newPage();
  await page.goto(server.address);
  await page.waitForSelector('.banner-title');

  // ---- First render ----
  const boardRender = [];
  const boardAfterLists = [];
  for (let i = 0; i < RUNS; i++) {
    await page.click('a.nav-link[href="/"]');
    await page.waitForSelector('.banner-title');
    const [whole, afterLists] = await page.evaluate(
      (rows) =>
        new Promise((resolve) => {
          const link = document.querySelector('a.nav-link[href="/score-board"]');
          const t0 = performance.now();
          window.__listsAt = 0;
          const done = () =>
            requestAnimationFrame(() =>
              requestAnimationFrame(() => {
                const t = performance.now();
                resolve([t - t0, t - window.__listsAt]);
              }),
            );
          const observer = new MutationObserver(() => {
            if (document.querySelectorAll('tr.score-row').length >= rows) {
              observer.disconnect();
              done();
            }
          });
          observer.observe(document.body, { childList: true, subtree: true });
          link.click();
        }),
      ROWS,
    );
    boardRender.push(whole);
    boardAfterLists.push(afterLists);
  }
  if (process.env.SCREENSHOT) await page.screenshot({ path: process.env.SCREENSHOT });

  // Bare: the four lists the screen loads, fetched together.
  const bareLoad = [];
  for (let i = 0; i < RUNS; i++) {
    bareLoad.push(
      await page.evaluate(async (id) => {
        const t0 = performance.now();
        await Promise.all(
          ['get_athletes', 'get_match_results', 'list_match_dates', 'get_teams'].map((c) =>
            fetch(`/invoke/${c}`, {
              method: 'POST',
              body: JSON.stringify({ tournamentId: id }),
              headers: { 'Content-Type': 'application/json' },
            }).then((r) => r.json()),
          ),
        );
        return performance.now() - t0;
      }, tid),
    );
  }

  // Bare: a static table of the same cells (names and 24 values per row), built as text,
  // each value as plain text, as the board draws every cell not open for typing.
  const cells = await page.evaluate(() =>
    Array.from(document.querySelectorAll('tr.score-row')).map((tr) => ({
      name: tr.querySelector('th').textContent,
      values: Array.from(tr.querySelectorAll('.score-cell')).map((c) => c.textContent),
      sums: Array.from(tr.querySelectorAll('td.sum-cell, td.col-total')).map((t) => t.textContent),
    })),
  );
  const staticTable = [];
  for (let i = 0; i < RUNS; i++) {
    staticTable.push(
      await page.evaluate(
        (rows) =>
          new Promise((resolve) => {
            const t0 = performance.now();
            const host = document.createElement('div');
            host.style.cssText = 'position:fixed;inset:0;overflow:auto;background:#fff;z-index:99';
            let html = '<table><tbody>';
            for (const r of rows) {
              html += `<tr><th>${r.name}</th>`;
              for (const v of r.values) html += `<td>${v}</td>`;
              for (const s of r.sums) html += `<td>${s}</td>`;
              html += '</tr>';
            }
            host.innerHTML = html + '</tbody></table>';
            document.body.appendChild(host);
            void host.offsetHeight;
            requestAnimationFrame(() =>
              requestAnimationFrame(() => {
                const ms = performance.now() - t0;
                host.remove();
                resolve(ms);
              }),
            );
          }),
        cells,
      ),
    );
  }

  // ---- Leaving a cell until its value is stored ----
  await page.evaluate(() => {
    const original = window.fetch;
    window.fetch = async (input, init) => {
      if (String(input).endsWith('/set_gate_score')) window.__sent?.(performance.now());
      const response = await original(input, init);
      if (String(input).endsWith('/set_gate_score')) window.__stored?.(performance.now());
      return response;
    };
  });
  const cell = page.locator('.score-cell[data-row="0"][data-course="B"][data-gate="12"]');
  // An official types a digit and leaves the cell a moment later, never in
  // the frame that draws the digit; so the figure leaves once the typed digit
  // is drawn. Leaving in that same frame, as a script can, is timed beside it
  // in turns: its frame then also draws the digit.
  const leaveToStored = [];
  const leaveToSent = [];
  const leaveSameFrame = [];
  for (let i = 0; i < RUNS * 4; i++) {
    // 8 and 9 in turn: never what the card holds, so every leave sends a save.
    await cell.click();
    await cell.fill(String(8 + (i % 2)));
    const drawn = (i >> 1) % 2 === 0;
    if (drawn)
      await page.evaluate(
        () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))),
      );
    const [stored, sent] = await page.evaluate(
      () =>
        new Promise((resolve, reject) => {
          const el = document.activeElement;
          let sentAt = 0;
          const t0 = performance.now();
          window.__sent = (t) => (sentAt = t);
          window.__stored = (t) => resolve([t - t0, sentAt - t0]);
          setTimeout(() => reject(new Error('no save within 30 s')), 30_000);
          el.blur();
        }),
    );
    if (drawn) {
      leaveToStored.push(stored);
      leaveToSent.push(sent);
    } else {
      leaveSameFrame.push(stored);
    }
  }
  await page.waitForFunction(
    () => document.querySelector('.save-status .is-saved.is-shown') !== null,
  );

  // Bare: the same command on another gate of a card, straight through fetch.
  const athleteId = await page.evaluate(async (id) => {
    const r = await fetch('/invoke/get_athletes', {
      method: 'POST',
      body: JSON.stringify({ tournamentId: id }),
      headers: { 'Content-Type': 'application/json' },
    });
    return (await r.json())[0].id;
  }, tid);
  const bareSave = [];
  for (let i = 0; i < RUNS * 2; i++) {
    bareSave.push(
      await page.evaluate(
        async (args) => {
          const t0 = performance.now();
          const r = await fetch('/invoke/set_gate_score', {
            method: 'POST',
            body: JSON.stringify(args),
            headers: { 'Content-Type': 'application/json' },
          });
          await r.text();
          return performance.now() - t0;
        },
        {
          tournamentId: tid,
          athleteId,
          matchDate: '2024-06-01',
          event: '',
          teamId: null,
          course: 'B',
          gateNumber: 11,
          strokes: 2 + (i % 2),
        },
      ),
    );
  }

  const board = median(boardRender);
  const afterLists = median(boardAfterLists);
  const load = median(bareLoad);
  const table = median(staticTable);
  const leave = median(leaveToStored);
  const save = median(bareSave);
  console.log(
    `machine: ${os.cpus().length} × ${os.cpus()[0].model}, load ${os.loadavg()[0].toFixed(1)}`,
  );
  console.log(`runs: ${RUNS} (medians)`);
  console.log(`score board first render, ${ROWS} rows: ${fmt(board)}`);
  console.log(
    `  static table of the same cells:     ${fmt(table)}  → ${(board / table).toFixed(2)}× ${verdict(board / table, 2)}`,
  );
  console.log(
    `  from the lists in to drawn:         ${fmt(afterLists)}  → ${(afterLists / table).toFixed(2)}× ${verdict(afterLists / table, 2)}`,
  );
  console.log(`  bare load of the four lists:        ${fmt(load)}`);
  console.log(
    `  load + static table:                ${fmt(load + table)}  → ${(board / (load + table)).toFixed(2)}×`,
  );
  console.log(`leaving a cell → stored:             ${fmt(leave)}`);
  console.log(`  of which leaving → request sent:    ${fmt(median(leaveToSent))}`);
  console.log(`  left in the frame that draws the digit: ${fmt(median(leaveSameFrame))}`);
  console.log(
    `  bare set_gate_score round trip:     ${fmt(save)}  → ${(leave / save).toFixed(2)}× ${verdict(leave / save, 1.5)}` +
      ` (left in the digit's frame: ${(median(leaveSameFrame) / save).toFixed(2)}×)`,
  );
} finally {
  await browser.close();
  server.child.kill('SIGTERM');
  await new Promise((r) => server.child.once('exit', r));
  await rm(dataDir, { recursive: true, force: true });
}
