import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { expect, screenshotDir, test } from '../fixtures';
import { createTournament, expectOptions } from '../app';

test('a broken config.json warns on every screen and the built-in rules are used', async ({
  start,
}) => {
  const { page, dataDir } = await start({
    prepare: (dir) => writeFile(path.join(dir, 'config.json'), '{ "gates": 9, oops'),
  });
  const warning = page.locator('.config-warning');
  await expect(warning).toHaveText(/^⚠️ อ่านไฟล์ config\.json ไม่ได้ \(.+\) \(ตอนนี้ใช้ค่าเริ่มต้นแทน\)$/);

  await page.getByRole('link', { name: 'วิธีใช้', exact: true }).click();
  await expect(page.getByRole('heading', { level: 1, name: 'วิธีใช้งาน' })).toBeVisible();
  await expect(warning).toBeVisible();
  await expect(page.getByText('(พาร์สนาม 48 = 12 ประตู × พาร์ 4)')).toBeVisible();
  await expect(page.getByText('ประตู 1-12', { exact: false })).toBeVisible();
  await page.screenshot({ path: path.join(screenshotDir, 'help-with-config-warning.png') });

  await page.getByRole('link', { name: 'กระดานคะแนน', exact: true }).click();
  await expect(warning).toBeVisible();

  // The rest of the application keeps working.
  await createTournament(page, { name: 'ยังใช้งานได้' });
  await expectOptions(page, ['ยังใช้งานได้ · เปิดหมวก']);

  // The file is left as the organiser wrote it.
  expect(await readFile(path.join(dataDir, 'config.json'), 'utf8')).toBe('{ "gates": 9, oops');
});

test('a configuration of 9 gates with par 3 reaches the help texts', async ({ start }) => {
  const { page } = await start({
    prepare: (dir) =>
      writeFile(path.join(dir, 'config.json'), JSON.stringify({ gates: 9, gatePar: 3 })),
  });
  await page.getByRole('link', { name: 'วิธีใช้', exact: true }).click();
  await expect(page.getByText('(พาร์สนาม 27 = 9 ประตู × พาร์ 3)')).toBeVisible();
  await expect(page.getByText(/ประตู 1-9/)).toBeVisible();
  await expect(page.getByText(/ประตู 1-12/)).toHaveCount(0);
  await expect(page.locator('.config-warning')).toHaveCount(0);
  await expect(page.locator('.help-panel h2')).toHaveText([
    '🔄 อัปเดตโปรแกรม',
    '🏟️ ทัวร์นาเมนต์',
    '📋 ลงทะเบียนนักกีฬา',
    '👥 จัดกลุ่ม',
    '📊 แฮนดิแคป (รอบซ้อม)',
    '⛳ บันทึกผลการแข่งขัน',
    '🏆 ผลการแข่งขัน/อันดับ',
    '📱 อันดับสดบนมือถือ',
    '📶 สถานีบันทึกคะแนน',
    '💰 งบประมาณ',
    '🥇 รางวัล',
    '💾 สำรองข้อมูล',
  ]);
});
