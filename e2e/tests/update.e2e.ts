import { createHash, generateKeyPairSync, randomBytes, sign, type KeyObject } from 'node:crypto';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { expect, test, type RunningApp } from '../fixtures';

// The manifest names this machine's packages.
const PLATFORM = process.arch === 'arm64' ? 'linux-aarch64' : 'linux-x86_64';
const NEW_VERSION = '99.0.0';
const NOTES = 'แก้การพิมพ์ใบคะแนน';

interface UpdateSite {
  url: string;
  publicKey: string;
  manifestRequests: number;
  /** Holds manifest answers back until release() (a slow network). */
  hold: () => void;
  release: () => void;
  stop: () => Promise<void>;
}

function keyPair(): { publicKey: string; privateKey: KeyObject } {
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  const raw = Buffer.from(publicKey.export({ format: 'jwk' }).x ?? '', 'base64url');
  return { publicKey: raw.toString('base64'), privateKey };
}

/**
 * A local update server on 127.0.0.1: the manifest signed by signer, and a
 * package that the network cuts short after half its bytes.
 */
async function startUpdateSite(signer: KeyObject, publicKey: string): Promise<UpdateSite> {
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

const banner = (app: RunningApp) => app.page.locator('.update-banner');
const checkButton = (app: RunningApp) => app.page.getByRole('button', { name: 'ตรวจหาอัปเดต' });
const checkMessage = (app: RunningApp) => app.page.locator('.update-check-message');

test('a newer version is offered, put off, found again and refused when its package arrives cut short', async ({
  page,
  start,
}) => {
  const keys = keyPair();
  const site = await startUpdateSite(keys.privateKey, keys.publicKey);
  try {
    await page.clock.install();
    const app = await start({
      args: ['--update-server', site.url, '--update-public-key', site.publicKey],
    });

    // The check made when the frame first shows finds the new version.
    await expect(banner(app)).toContainText(`มีเวอร์ชันใหม่ ${NEW_VERSION} — ${NOTES}`);
    await expect(page.locator('.version-line')).toHaveText('เวอร์ชัน 0.7.6');

    // "Later" hides it, also through the next automatic check. While that
    // check waits for the server, the side-bar button says so and cannot
    // start a second one.
    await page.getByRole('button', { name: 'ไว้ทีหลัง' }).click();
    await expect(banner(app)).toHaveCount(0);
    const before = site.manifestRequests;
    site.hold();
    await page.clock.fastForward('30:00');
    await expect.poll(() => site.manifestRequests).toBe(before + 1);
    const busy = page.getByRole('button', { name: 'กำลังตรวจ...' });
    await expect(busy).toBeDisabled();
    await busy.click({ force: true });
    site.release();
    await expect(checkButton(app)).toBeEnabled();
    expect(site.manifestRequests).toBe(before + 1);
    await expect(checkMessage(app)).toHaveCount(0);
    await expect(banner(app)).toHaveCount(0);

    // A manual check brings it back.
    await checkButton(app).click();
    await expect(checkMessage(app)).toHaveText(
      `มีเวอร์ชันใหม่ ${NEW_VERSION} — กด "อัปเดตเลย" ที่แถบสีน้ำเงินด้านบน`,
    );
    await expect(banner(app)).toBeVisible();

    // Accepting downloads the package; the network cuts it short and the core refuses it.
    let asked = '';
    page.once('dialog', (dialog) => {
      asked = dialog.message();
      void dialog.accept();
    });
    await page.getByRole('button', { name: 'อัปเดตเลย' }).click();
    await expect(banner(app).locator('.update-banner-error')).toHaveText(
      'ไฟล์อัปเดตโหลดมาไม่ครบหรือเสีย — ลองอัปเดตใหม่อีกครั้ง',
    );
    expect(asked).toBe(
      `อัปเดตเป็นเวอร์ชัน ${NEW_VERSION}?\n\nโปรแกรมจะปิดแล้วเปิดใหม่เอง — ข้อมูลไม่หาย แต่ช่องที่พิมพ์ค้างไว้และยังไม่ได้บันทึกจะหาย`,
    );
    await expect(page.getByRole('button', { name: 'อัปเดตเลย' })).toBeVisible();
    await expect(page.getByRole('button', { name: 'ไว้ทีหลัง' })).toBeVisible();

    // With the update server gone, the page starts without a banner and a
    // manual check names the connection.
    await site.stop();
    await page.reload();
    await expect(page.locator('.sidebar')).toBeVisible();
    await expect(checkButton(app)).toBeEnabled();
    await expect(banner(app)).toHaveCount(0);
    await checkButton(app).click();
    await expect(checkMessage(app)).toHaveText('ต่ออินเทอร์เน็ตไม่ได้ — ตรวจการเชื่อมต่อแล้วลองใหม่');
    await expect(banner(app)).toHaveCount(0);
  } finally {
    await site.stop();
  }
});

test('a manifest signed by another key is refused, and without an update server nothing is asked', async ({
  start,
}) => {
  const signer = keyPair();
  const trusted = keyPair();
  const site = await startUpdateSite(signer.privateKey, trusted.publicKey);
  try {
    const app = await start({
      args: ['--update-server', site.url, '--update-public-key', trusted.publicKey],
    });
    await expect.poll(() => site.manifestRequests).toBe(1);
    await expect(checkButton(app)).toBeEnabled();
    await expect(banner(app)).toHaveCount(0);
    await checkButton(app).click();
    await expect(checkMessage(app)).toHaveText('ไฟล์อัปเดตไม่ได้มาจาก Kestrune — ไม่ติดตั้ง');
    await expect(banner(app)).toHaveCount(0);

    const requests = site.manifestRequests;
    const plain = await start();
    await plain.page.reload();
    await checkButton(plain).click();
    await expect(checkMessage(plain)).toHaveText('เป็นเวอร์ชันล่าสุดแล้ว');
    expect(site.manifestRequests).toBe(requests);
  } finally {
    await site.stop();
  }
});
