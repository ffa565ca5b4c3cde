// What the node benchmarks that drive kestrune-server share: where the built
// programs are, the median of a run's figures, and a server started on a free
// loopback port.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const serverPath =
  process.env.KESTRUNE_SERVER ?? path.join(repo, 'build/shell/server/kestrune-server');
export const generatorPath =
  process.env.KESTRUNE_SCORING_BENCH ?? path.join(repo, 'build/bench/kestrune_scoring_bench');

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// Resolves once the server prints its address: the child, the address with
// its token (what a page opens), the origin and the token alone.
export function startServer(dataDir) {
  return new Promise((resolve, reject) => {
    const child = spawn(serverPath, ['--port', '0', '--data-dir', dataDir], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk.toString('utf8');
      const m = /http:\/\/127\.0\.0\.1:\d+\/\?token=([0-9a-f]+)/.exec(out);
      if (m) resolve({ child, address: m[0], origin: new URL(m[0]).origin, token: m[1] });
    });
    child.on('exit', (code) => reject(new Error(`kestrune-server ended (${code}): ${out}`)));
  });
}
