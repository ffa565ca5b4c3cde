import { existsSync } from 'node:fs';
import { mkdir, readdir, writeFile } from 'node:fs/promises';
import { homedir } from 'node:os';
import path from 'node:path';
import { expect, screenshotDir, test } from '../fixtures';
import {
  answerDialogs,
  createTournament,
  expectOptions,
  openPanel,
  panel,
  pathPrompt,
  row,
} from '../app';

const todayUtc = () => new Date().toISOString().slice(0, 10);
// The server runs with this process's environment, so its home folder is ours.
const home = process.env.HOME ?? homedir();

test('backup, change, restore brings the tournament back', async ({ start }) => {
  const { page, dataDir } = await start({ prepare: (dir) => mkdir(path.join(dir, 'backups')) });
  const backups = path.join(dataDir, 'backups');
  const asked = answerDialogs(page);

  await createTournament(page, { name: 'ชิงแชมป์', date: '2024-06-01', venue: 'สนามกลาง' });
  const p = await openPanel(page);
  await expect(p.getByText('สำรอง / นำเข้าทัวร์นาเมนต์')).toBeVisible();

  // Save dialog: a full path in the home folder, the name carrying the
  // tournament and today's UTC date.
  await p.getByRole('button', { name: 'สำรองข้อมูล' }).click();
  const save = pathPrompt(page);
  await expect(save).toBeVisible();
  await expect(save).toContainText('Woodball Database (*.db)');
  const proposed = `woodball-ชิงแชมป์-${todayUtc()}.db`;
  await expect(save.getByRole('textbox')).toHaveValue(path.join(home, proposed));
  await page.screenshot({ path: path.join(screenshotDir, 'save-dialog.png') });
  const backupFile = path.join(backups, proposed);
  await save.getByRole('textbox').fill(backupFile);
  await save.getByRole('button', { name: 'ตกลง' }).click();
  await expect(save).toHaveCount(0);
  await expect.poll(() => existsSync(backupFile)).toBe(true);
  await expect(page.locator('.tournament-bar .error-text')).toHaveCount(0);

  // Change the tournament after the backup.
  await row(page, 'ชิงแชมป์').getByRole('button', { name: 'แก้ไข' }).click();
  const edit = panel(page).locator('form.edit-form');
  await edit.getByPlaceholder('ชื่อทัวร์นาเมนต์').fill('ชื่อที่เปลี่ยน');
  await edit.getByRole('button', { name: 'บันทึก' }).click();
  await expectOptions(page, ['ชื่อที่เปลี่ยน (2024-06-01) · เปิดหมวก']);

  // The next save dialog proposes the folder chosen last time.
  await panel(page).getByRole('button', { name: 'สำรองข้อมูล' }).click();
  await expect(pathPrompt(page).getByRole('textbox')).toHaveValue(
    path.join(backups, `woodball-ชื่อที่เปลี่ยน-${todayUtc()}.db`),
  );
  await pathPrompt(page).getByRole('button', { name: 'ยกเลิก' }).click();
  await expect(pathPrompt(page)).toHaveCount(0);

  // Restore: open dialog, confirmation, then the whole interface starts again.
  await panel(page).getByRole('button', { name: 'นำเข้าไฟล์' }).click();
  const open = pathPrompt(page);
  await open.getByRole('textbox').fill(backupFile);
  await open.getByRole('button', { name: 'ตกลง' }).click();
  await expectOptions(page, ['ชิงแชมป์ (2024-06-01) · เปิดหมวก']);
  expect(asked).toEqual([
    'นำเข้าไฟล์ทัวร์นาเมนต์ — ถ้ามีทัวร์นาเมนต์เดียวกันอยู่แล้ว ข้อมูลของทัวร์นั้นจะถูกแทนที่ด้วยไฟล์ที่เลือก ดำเนินการต่อ?',
  ]);
  await expect(page.locator('.banner-title')).toHaveText('ชิงแชมป์');
});

test('restoring a file that is not a tournament shows the error in red', async ({ start }) => {
  const { page, dataDir } = await start();
  answerDialogs(page);
  const junk = path.join(dataDir, 'not-a-tournament.db');
  await writeFile(junk, 'this is not a database');
  await createTournament(page, { name: 'อยู่เหมือนเดิม' });

  const p = await openPanel(page);
  await p.getByRole('button', { name: 'นำเข้าไฟล์' }).click();
  await pathPrompt(page).getByRole('textbox').fill(junk);
  await pathPrompt(page).getByRole('button', { name: 'ตกลง' }).click();
  const error = page.locator('.tournament-bar .error-text');
  await expect(error).toBeVisible();
  await expect(error).not.toBeEmpty();
  // The panel is usable again and nothing changed.
  await expect(p.getByRole('button', { name: 'นำเข้าไฟล์' })).toBeEnabled();
  await expectOptions(page, ['อยู่เหมือนเดิม · เปิดหมวก']);
});

test('cancelling the open dialog restores nothing', async ({ start }) => {
  const { page } = await start();
  const asked = answerDialogs(page);
  const p = await openPanel(page);
  await p.getByRole('button', { name: 'นำเข้าไฟล์' }).click();
  await expect(pathPrompt(page)).toContainText('Woodball Database (*.db)');
  await page.keyboard.press('Escape');
  await expect(pathPrompt(page)).toHaveCount(0);
  expect(asked).toEqual([]);
  await expect(p.getByRole('button', { name: 'นำเข้าไฟล์' })).toBeEnabled();
});

test('the path prompt is modal, proposes a full path and refuses a relative one', async ({
  start,
}) => {
  const { page, dataDir } = await start();
  await createTournament(page, { name: 'รุ่น 1/2: ชาย' });
  const p = await openPanel(page);
  await p.getByRole('button', { name: 'สำรองข้อมูล' }).click();
  const prompt = pathPrompt(page);
  const field = prompt.getByRole('textbox');
  // The tournament's "/" and ":" would make another folder or an impossible name.
  await expect(field).toHaveValue(path.join(home, `woodball-รุ่น 1-2- ชาย-${todayUtc()}.db`));
  await expect(field).toBeFocused();

  // The page behind the prompt cannot take keyboard focus while it is open
  // (past its last control, focus may only leave for the browser itself).
  for (let i = 0; i < 8; i++) {
    await page.keyboard.press('Tab');
    const focusBehind = await prompt.evaluate((d) => {
      const active = document.activeElement;
      return active !== null && active !== document.body && !d.contains(active);
    });
    expect(focusBehind).toBe(false);
  }

  // A bare file name would land in whatever folder the server runs in.
  await field.fill('backup.db');
  await expect(prompt.getByRole('alert')).toHaveText(
    'ต้องเป็นตำแหน่งแบบเต็ม เริ่มจาก / เช่น /home/ชื่อผู้ใช้/Desktop/ไฟล์.db',
  );
  await expect(prompt.getByRole('button', { name: 'ตกลง' })).toBeDisabled();
  await field.press('Enter');
  await expect(prompt).toBeVisible();

  const target = path.join(dataDir, 'ok.db');
  await field.fill(target);
  await prompt.getByRole('button', { name: 'ตกลง' }).click();
  await expect(prompt).toHaveCount(0);
  await expect.poll(() => existsSync(target)).toBe(true);
});

test('a damaged tournament file is named on the bar and the others still list', async ({
  start,
}) => {
  const { page, dataDir } = await start({
    prepare: async (dir) => {
      await mkdir(path.join(dir, 'tournaments'));
      await writeFile(path.join(dir, 'tournaments', 'damaged.db'), 'x'.repeat(8192));
    },
  });
  await createTournament(page, { name: 'ยังใช้ได้' });
  await page.reload();
  await expectOptions(page, ['ยังใช้ได้ · เปิดหมวก']);
  const warning = page.locator('.tournament-bar .file-warning');
  await expect(warning).toHaveCount(1);
  await expect(warning).toContainText('"damaged.db"');
  await expect(warning).toContainText(path.join(dataDir, 'tournaments'));
  await expect(warning).toContainText('file is not a database');
  expect(await readdir(path.join(dataDir, 'tournaments'))).toContain('damaged.db');
});
