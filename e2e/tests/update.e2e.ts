import { expect, test, type RunningApp } from '../fixtures';
import { keyPair, NEW_VERSION, NOTES, startUpdateSite } from '../updateSite';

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
