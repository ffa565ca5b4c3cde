// The memory kestrune-server holds while display windows poll a large
// tournament (2,000 athletes × 4 days, every card full): three windows each
// ask get_match_results every 5 seconds, as a ranking display window does,
// for a bounded time. The server's resident memory is sampled every second.
//
// The floor is the memory of one full read: a fresh server's resident
// memory once it has answered get_match_results once. Reported:
//   held:   the largest resident memory after the first minute, against that floor
//           (target ≤ 3×)
//   growth: the median of the last minute against the median of the second
//           minute (target: no growth, ≤ 1.05×)
//
// DURATION_S (default 180: three minutes, so that a run of every benchmark
// stays short; an hour is DURATION_S=3600), POLL_MS (default 5000) and
// ATHLETES (default 2000) set the run. Needs the built kestrune-server and
// kestrune_scoring_bench (which writes the tournament). From the repository root:
//   node bench/memory_bench.mjs
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';

import { generatorPath, median, startServer } from './server.mjs';

const DURATION_S = Number(process.env.DURATION_S ?? 180);
const POLL_MS = Number(process.env.POLL_MS ?? 5000);
const ATHLETES = Number(process.env.ATHLETES ?? 2000);
const WINDOWS = 3;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const mb = (kb) => `${(kb / 1024).toFixed(1)} MB`;

function rssKb(pid) {
  const m = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) : NaN;
}

async function stop(server) {
  const ended = new Promise((r) => server.child.once('exit', r));
  server.child.kill('SIGTERM');
  await ended;
}

// One read as a window makes it; answers the size of the answer in bytes.
async function read(server, tid) {
  const res = await fetch(`${server.origin}/invoke/get_match_results`, {
    method: 'POST',
    headers: { 'X-Kestrune-Token': server.token, 'Content-Type': 'application/json' },
    body: JSON.stringify({ tournamentId: tid }),
  });
  const body = await res.arrayBuffer();
  if (res.status !== 200) throw new Error(`get_match_results answered ${res.status}`);
  return body.byteLength;
}

const dataDir = await mkdtemp(path.join(os.tmpdir(), 'kestrune-memory-bench-'));
try {
  const tid = execFileSync(generatorPath, [`--generate=${dataDir}`, `--athletes=${ATHLETES}`])
    .toString()
    .trim();

  // The floor: a fresh server after one full read.
  let floorKb;
  let answerBytes;
  {
    const server = await startServer(dataDir);
    try {
      answerBytes = await read(server, tid);
      await sleep(500);
      floorKb = rssKb(server.child.pid);
    } finally {
      await stop(server);
    }
  }

  const server = await startServer(dataDir);
  const samples = []; // [seconds since start, kB]
  let reads = 0;
  try {
    const start = performance.now();
    const end = start + DURATION_S * 1000;
    const sampler = (async () => {
      while (performance.now() < end) {
        samples.push([(performance.now() - start) / 1000, rssKb(server.child.pid)]);
        await sleep(1000);
      }
    })();
    // The windows start a little apart, as windows opened one after another do.
    const windows = Array.from({ length: WINDOWS }, async (_, w) => {
      await sleep((w * POLL_MS) / WINDOWS);
      while (performance.now() < end) {
        const t0 = performance.now();
        await read(server, tid);
        reads++;
        await sleep(Math.max(0, POLL_MS - (performance.now() - t0)));
      }
    });
    await Promise.all([sampler, ...windows]);
  } finally {
    await stop(server);
  }

  const after = (from, to) => samples.filter(([t]) => t >= from && t < to).map(([, kb]) => kb);
  const settled = after(60, Infinity);
  const second = after(60, 120);
  const last = after(DURATION_S - 60, Infinity);
  const held = Math.max(...(settled.length ? settled : samples.map(([, kb]) => kb)));
  const heldRatio = held / floorKb;
  console.log(
    `${ATHLETES} athletes, answer ${(answerBytes / 1048576).toFixed(1)} MB; ${WINDOWS} windows every ${POLL_MS} ms for ${DURATION_S} s (${reads} reads)`,
  );
  console.log(`one full read (floor): ${mb(floorKb)} resident`);
  console.log(
    `held after the first minute: ${mb(held)}, ${heldRatio.toFixed(2)}× the floor (target ≤ 3×: ${heldRatio <= 3 ? 'met' : 'MISSED'})`,
  );
  if (DURATION_S >= 180 && second.length && last.length) {
    const growth = median(last) / median(second);
    console.log(
      `growth: last minute ${mb(median(last))} vs second minute ${mb(median(second))}, ${growth.toFixed(3)}× (target ≤ 1.05×: ${growth <= 1.05 ? 'met' : 'MISSED'})`,
    );
  } else {
    console.log('growth: not measured (needs DURATION_S ≥ 180)');
  }
} finally {
  await rm(dataDir, { recursive: true, force: true });
}
