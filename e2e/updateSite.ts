// A local update server for the tests that need a newer version on offer.
import { createHash, generateKeyPairSync, randomBytes, sign, type KeyObject } from 'node:crypto';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

// The manifest names this machine's packages.
const PLATFORM = process.arch === 'arm64' ? 'linux-aarch64' : 'linux-x86_64';
export const NEW_VERSION = '99.0.0';
export const NOTES = 'แก้การพิมพ์ใบคะแนน';

export interface UpdateSite {
  url: string;
  publicKey: string;
  manifestRequests: number;
  /** Holds manifest answers back until release() (a slow network). */
  hold: () => void;
  release: () => void;
  stop: () => Promise<void>;
}

export function keyPair(): { publicKey: string; privateKey: KeyObject } {
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  const raw = Buffer.from(publicKey.export({ format: 'jwk' }).x ?? '', 'base64url');
  return { publicKey: raw.toString('base64'), privateKey };
}

/**
 * A local update server on 127.0.0.1: the manifest signed by signer, and a
 * package that the network cuts short after half its bytes.
 */
export async function startUpdateSite(signer: KeyObject, publicKey: string): Promise<UpdateSite> {
  const zip = Buffer.concat([Buffer.from('PK\x03\x04'), randomBytes(256 * 1024)]);
  const payload = Buffer.from(
    JSON.stringify({
      v: 1,
      version: NEW_VERSION,
      date: '2025-03-01',
      notes: NOTES,
      platforms: {
        [PLATFORM]: {
          url: 'download/Kestrune-99.0.0.zip',
          size: zip.length,
          sha256: createHash('sha256').update(zip).digest('hex'),
        },
      },
    }),
  );
  const manifest = JSON.stringify({
    payload: payload.toString('base64'),
    signature: sign(null, payload, signer).toString('base64'),
  });
  const site = { manifestRequests: 0 } as UpdateSite;
  let held: (() => void)[] | null = null;
  site.hold = () => {
    held = [];
  };
  site.release = () => {
    const waiting = held ?? [];
    held = null;
    for (const answer of waiting) answer();
  };
  const server: Server = createServer((req, res) => {
    // The page runs on another origin (kestrune-server's).
    res.setHeader('Access-Control-Allow-Origin', '*');
    if (req.url === '/download/update.json') {
      site.manifestRequests++;
      const answer = () => res.writeHead(200, { 'Content-Type': 'application/json' }).end(manifest);
      if (held) held.push(answer);
      else answer();
    } else if (req.url === '/download/Kestrune-99.0.0.zip') {
      res.writeHead(200, {
        'Content-Type': 'application/zip',
        'Content-Length': String(zip.length),
      });
      res.write(zip.subarray(0, zip.length / 2), () => res.destroy());
    } else {
      res.writeHead(404).end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  site.url = `http://127.0.0.1:${port}`;
  site.publicKey = publicKey;
  site.stop = () =>
    new Promise<void>((resolve) => {
      server.closeAllConnections();
      server.close(() => resolve());
    });
  return site;
}
