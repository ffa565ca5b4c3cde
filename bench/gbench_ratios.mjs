// Reads a Google Benchmark JSON report (run with --benchmark_repetitions and
// random interleaving) and prints each figure beside its bare baseline:
// medians over the repetitions, wall time first, processor time after.
//   node bench/gbench_ratios.mjs report.json "label=BM_Figure/BM_Baseline/1.5" ...
// A target of "-" prints the ratio without judging it.
// A fourth part "wall" ("label=BM_Figure/BM_Baseline/1.5/wall") leaves the
// processor time out: a figure whose work runs in another process (the
// server) would otherwise be compared by this process's share alone.
import { readFileSync } from 'node:fs';

const [file, ...pairs] = process.argv.slice(2);
const report = JSON.parse(readFileSync(file, 'utf8'));

const runs = new Map();
for (const b of report.benchmarks) {
  if (b.run_type !== 'iteration') continue;
  const name = b.run_name.replace(/\/real_time$/, '');
  const toMs = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[b.time_unit];
  const list = runs.get(name) ?? [];
  list.push({ real: b.real_time * toMs, cpu: b.cpu_time * toMs });
  runs.set(name, list);
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (ms) => (ms >= 10 ? `${ms.toFixed(1)} ms` : `${ms.toFixed(2)} ms`);

let missed = 0;
let absent = 0;
for (const pair of pairs) {
  const [label, spec] = pair.split('=');
  const [figure, baseline, target, only] = spec.split('/');
  const a = runs.get(figure);
  const b = runs.get(baseline);
  if (!a || !b) {
    console.log(`${label}: not measured (${!a ? figure : baseline} missing)`);
    absent++;
    continue;
  }
  const real = median(a.map((r) => r.real)) / median(b.map((r) => r.real));
  const cpu = median(a.map((r) => r.cpu)) / median(b.map((r) => r.cpu));
  // A target of "-" marks a figure shown for what it explains, not judged.
  const judged = target !== '-';
  const ok = !judged || real <= Number(target);
  if (!ok) missed++;
  console.log(
    `${label}: ${fmt(median(a.map((r) => r.real)))} vs ${fmt(median(b.map((r) => r.real)))}` +
      ` → ${real.toFixed(2)}× (${only === 'wall' ? '' : `processor time ${cpu.toFixed(2)}×; `}` +
      (judged ? `target ≤ ${target}×: ${ok ? 'met' : 'MISSED'})` : 'not a target)'),
  );
}
// A figure above its target is a result; a figure missing from the report is a failure.
process.exitCode = absent ? 1 : 0;
if (missed) console.log(`(${missed} figure(s) above their target)`);
