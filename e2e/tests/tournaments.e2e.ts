import path from 'node:path';
import { expect, screenshotDir, test } from '../fixtures';
import {
  answerDialogs,
  bar,
  createTournament,
  CURRENT_KEY,
  figure,
  openPanel,
  expectOptions,
  optionTexts,
  panel,
  row,
  selectedText,
  tournamentSelect,
} from '../app';

const storedCurrentId = (page: import('@playwright/test').Page) =>
  page.evaluate((key) => window.localStorage.getItem(key), CURRENT_KEY);

test('first start without tournaments', async ({ start }) => {
  const { page } = await start();
  await expect(page).toHaveTitle('Kestrune');
  await expect(page.locator('html')).toHaveAttribute('lang', 'th');
  await expect(bar(page)).toContainText('ทัวร์นาเมนต์:');
  await expect(bar(page).locator('em')).toHaveText('ยังไม่มีทัวร์นาเมนต์ กด "จัดการ" เพื่อสร้าง');
  await expect(tournamentSelect(page)).toHaveCount(0);
  await expect(page.getByText('ยินดีต้อนรับสู่ Kestrune')).toBeVisible();
  await expect(page.getByText('ยังไม่ได้เลือกทัวร์นาเมนต์ — เลือกหรือสร้างได้ที่แถบด้านบน')).toBeVisible();
  for (const label of ['นักกีฬาทั้งหมด', 'ชาย / หญิง', 'วันแข่ง', 'ใบคะแนนที่บันทึก']) {
    await expect(figure(page, label)).toHaveText('-');
  }
  await expect(figure(page, 'ทัวร์นาเมนต์ทั้งหมด')).toHaveText('0');
  await expect(page.locator('.card-link')).toHaveCount(8);
  // Nothing failed: no red message in the bar.
  await expect(bar(page).locator('.error-text')).toHaveCount(0);
  await page.screenshot({ path: path.join(screenshotDir, 'home-empty.png'), fullPage: true });
});

test('created tournaments come first at once, then list by date after a reload', async ({
  start,
}) => {
  const { page } = await start();
  await createTournament(page, { name: 'ก ซ้อมประจำเดือน' });
  await createTournament(page, {
    name: 'ชิงแชมป์ภาคเหนือ',
    date: '2024-06-01',
    venue: 'สนามกลางเชียงใหม่',
  });
  await createTournament(page, { name: 'ข ซ้อมพิเศษ' });
  await createTournament(page, { name: 'ถ้วยพระราชทาน', date: '2024-08-15', format: 'OPEN' });

  // Each new tournament is put first and becomes current straight away.
  await expectOptions(page, [
    'ถ้วยพระราชทาน (2024-08-15) · OPEN',
    'ข ซ้อมพิเศษ · เปิดหมวก',
    'ชิงแชมป์ภาคเหนือ (2024-06-01) · เปิดหมวก',
    'ก ซ้อมประจำเดือน · เปิดหมวก',
  ]);
  expect(await selectedText(page)).toBe('ถ้วยพระราชทาน (2024-08-15) · OPEN');
  await expect(page.locator('.banner-title')).toHaveText('ถ้วยพระราชทาน');
  await expect(page.locator('.chip')).toHaveText(['📅 15 สิงหาคม 2567', '🏁 OPEN']);
  await expect(figure(page, 'ทัวร์นาเมนต์ทั้งหมด')).toHaveText('4');
  await expect(row(page, 'ชิงแชมป์ภาคเหนือ')).toContainText('2024-06-01 · สนามกลางเชียงใหม่');
  await page.screenshot({ path: path.join(screenshotDir, 'management-panel.png'), fullPage: true });

  await page.reload();
  await expect(tournamentSelect(page)).toBeVisible();
  await expectOptions(page, [
    'ถ้วยพระราชทาน (2024-08-15) · OPEN',
    'ชิงแชมป์ภาคเหนือ (2024-06-01) · เปิดหมวก',
    'ก ซ้อมประจำเดือน · เปิดหมวก',
    'ข ซ้อมพิเศษ · เปิดหมวก',
  ]);
  expect(await selectedText(page)).toBe('ถ้วยพระราชทาน (2024-08-15) · OPEN');
  await page.screenshot({ path: path.join(screenshotDir, 'home-current.png'), fullPage: true });
});

test('the create form trims, refuses a blank name and resets its choices', async ({ start }) => {
  const { page } = await start();
  const p = await openPanel(page);
  const form = p.locator('form.create-form');
  const submit = form.getByRole('button', { name: '+ สร้างทัวร์นาเมนต์' });
  await expect(submit).toBeDisabled();
  await form.getByPlaceholder('ชื่อทัวร์นาเมนต์').fill('   ');
  await expect(submit).toBeDisabled();

  await expect(form.locator('.hint')).toHaveText(
    'เปิดหมวก: หน้าอันดับแสดงอันดับสะสมทุกวันแข่ง (ค่าเฉลี่ย / ครั้งที่ลง)',
  );
  await form.getByLabel('OPEN', { exact: true }).check();
  await expect(form.locator('.hint')).toHaveText(
    'OPEN: หน้าอันดับแสดงคะแนนคอร์ส A, คอร์ส B และคะแนนรวมของวันแข่ง',
  );

  await form.getByPlaceholder('ชื่อทัวร์นาเมนต์').fill('  ชิงแชมป์  ');
  await form.getByPlaceholder('สนามแข่งขัน').fill('  ');
  await submit.click();
  await expect(form.getByLabel('เปิดหมวก', { exact: true })).toBeChecked();
  await expectOptions(page, ['ชิงแชมป์ · OPEN']);
  // A venue of blanks is stored as none, so the row shows no detail line.
  await expect(row(page, 'ชิงแชมป์').locator('.small')).toHaveCount(0);
});

test('edit, change format and delete tournaments', async ({ start }) => {
  const { page } = await start();
  const asked = answerDialogs(page);
  await createTournament(page, { name: 'ทัวร์แรก', date: '2024-01-10' });
  await createTournament(page, { name: 'ทัวร์สอง' });

  await row(page, 'ทัวร์แรก').getByRole('button', { name: 'แก้ไข' }).click();
  const edit = panel(page).locator('form.edit-form');
  await edit.getByPlaceholder('ชื่อทัวร์นาเมนต์').fill('  ทัวร์แรก (แก้แล้ว) ');
  await edit.getByLabel('วันแข่ง').fill('');
  await edit.getByPlaceholder('สนามแข่งขัน').fill('สนามใหม่');
  await edit.getByRole('button', { name: 'บันทึก' }).click();
  await expect(edit).toHaveCount(0);
  await expect(row(page, 'ทัวร์แรก (แก้แล้ว)')).toContainText('สนามใหม่');
  await expect.poll(() => optionTexts(page)).toContain('ทัวร์แรก (แก้แล้ว) · เปิดหมวก');

  await row(page, 'ทัวร์สอง')
    .getByRole('combobox', { name: 'รูปแบบการแข่งขัน' })
    .selectOption({ label: 'OPEN' });
  await expect.poll(() => optionTexts(page)).toContain('ทัวร์สอง · OPEN');
  await expect(page.locator('.chip')).toHaveText(['🏁 OPEN']);

  // The edits were stored, not only shown.
  await page.reload();
  await openPanel(page);
  await expect(row(page, 'ทัวร์แรก (แก้แล้ว)')).toContainText('สนามใหม่');
  await expectOptions(page, ['ทัวร์สอง · OPEN', 'ทัวร์แรก (แก้แล้ว) · เปิดหมวก']);

  // Deleting the current tournament leaves none current and forgets the stored id.
  expect(await selectedText(page)).toBe('ทัวร์สอง · OPEN');
  expect(await storedCurrentId(page)).not.toBeNull();
  await row(page, 'ทัวร์สอง').getByRole('button', { name: 'ลบ' }).click();
  await expect(row(page, 'ทัวร์สอง')).toHaveCount(0);
  expect(asked).toEqual(['ลบทัวร์นาเมนต์ "ทัวร์สอง" และข้อมูลคะแนนทั้งหมดของทัวร์นี้?']);
  await expectOptions(page, ['— เลือกทัวร์นาเมนต์ —', 'ทัวร์แรก (แก้แล้ว) · เปิดหมวก']);
  await expect(page.getByText('ยังไม่ได้เลือกทัวร์นาเมนต์ — เลือกหรือสร้างได้ที่แถบด้านบน')).toBeVisible();
  await expect.poll(() => storedCurrentId(page)).toBeNull();
  await expect(panel(page).getByRole('button', { name: 'สำรองข้อมูล' })).toBeDisabled();
  await expect(figure(page, 'ทัวร์นาเมนต์ทั้งหมด')).toHaveText('1');
});

test('a declined deletion keeps the tournament', async ({ start }) => {
  const { page } = await start();
  const asked = answerDialogs(page, false);
  await createTournament(page, { name: 'เก็บไว้' });
  await row(page, 'เก็บไว้').getByRole('button', { name: 'ลบ' }).click();
  expect(asked).toHaveLength(1);
  await page.reload();
  await expectOptions(page, ['เก็บไว้ · เปิดหมวก']);
});

test('the current tournament survives a reload', async ({ start }) => {
  const { page } = await start();
  await createTournament(page, { name: 'ก ทัวร์หนึ่ง' });
  await createTournament(page, { name: 'ข ทัวร์สอง' });
  await tournamentSelect(page).selectOption({ label: 'ก ทัวร์หนึ่ง · เปิดหมวก' });
  await expect(page.locator('.banner-title')).toHaveText('ก ทัวร์หนึ่ง');

  await page.reload();
  await expect(page.locator('.banner-title')).toHaveText('ก ทัวร์หนึ่ง');
  await expect.poll(() => selectedText(page)).toBe('ก ทัวร์หนึ่ง · เปิดหมวก');

  // A remembered id that names no tournament falls back to the first one.
  await page.evaluate((key) => window.localStorage.setItem(key, 'no-such-id'), CURRENT_KEY);
  await page.reload();
  await expect.poll(() => selectedText(page).catch(() => '')).toBe('ก ทัวร์หนึ่ง · เปิดหมวก');
});

test('a failing tournament list is shown in red and the panel still opens', async ({ start }) => {
  // The core lists every file it can read, so a failure of the whole list is
  // rare (the folder itself unreadable); the answer is stood in for here.
  const { page } = await start();
  await page.route('**/invoke/list_tournaments', (route) =>
    route.fulfill({
      status: 400,
      contentType: 'application/json',
      body: JSON.stringify('Permission denied'),
    }),
  );
  await page.reload();
  await expect(bar(page).locator('.error-text')).toHaveText('Permission denied');
  await expect(bar(page).locator('em')).toHaveText('ยังไม่มีทัวร์นาเมนต์ กด "จัดการ" เพื่อสร้าง');
  await openPanel(page);
  await expect(panel(page).getByRole('button', { name: 'นำเข้าไฟล์' })).toBeEnabled();
});

test('the panel cannot be closed while one of its operations runs', async ({ start }) => {
  const { page } = await start();
  await createTournament(page, { name: 'รอคำตอบ' });
  const p = await openPanel(page);
  let release: () => void = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  await page.route('**/invoke/set_tournament_format', async (route) => {
    await held;
    await route.continue();
  });
  await row(page, 'รอคำตอบ').getByRole('combobox', { name: 'รูปแบบการแข่งขัน' }).selectOption('open');
  const close = p.getByRole('button', { name: 'ปิด' });
  await expect(close).toBeDisabled();
  await expect(p.getByRole('button', { name: 'สำรองข้อมูล' })).toBeDisabled();
  release();
  await expect(close).toBeEnabled();
  await expectOptions(page, ['รอคำตอบ · OPEN']);
  await close.click();
  await expect(panel(page)).toHaveCount(0);
});
