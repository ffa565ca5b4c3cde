// Runs the ranking benchmark: bundles the TypeScript with the interface's own
// Vite into a temporary folder, then runs it under node.
//   node bench/ranking/run.mjs
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const ui = path.resolve(here, '../../ui');
const require = createRequire(path.join(ui, 'package.json'));
const vitePackage = require.resolve('vite/package.json');
const { exports } = JSON.parse(await readFile(vitePackage, 'utf8'));
// The entry is either a path or an object of conditions.
const main = exports['.'];
const entry =
  typeof main === 'string' ? main : (main.import?.default ?? main.import ?? main.default);
const { build } = await import(pathToFileURL(path.join(path.dirname(vitePackage), entry)).href);

const out = await mkdtemp(path.join(tmpdir(), 'kestrune-ranking-bench-'));
try {
  await build({
    configFile: false,
    root: ui,
    logLevel: 'warn',
    // Everything in one file, so that it runs from the temporary folder.
    ssr: { noExternal: true },
    build: {
      ssr: path.join(here, process.env.BENCH_ENTRY ?? 'rankingBench.ts'),
      outDir: out,
      emptyOutDir: true,
      minify: false,
      rollupOptions: { output: { format: 'es', entryFileNames: 'ranking-bench.mjs' } },
    },
  });
  if (process.env.BENCH_KEEP) console.log('bundle:', out);
  await import(pathToFileURL(path.join(out, 'ranking-bench.mjs')).href);
} finally {
  if (!process.env.BENCH_KEEP) await rm(out, { recursive: true, force: true });
}
