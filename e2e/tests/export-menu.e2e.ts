// The export menu used as an organiser would, on the budget screen: print
// with the header, save a workbook, a failure and a cancelled dialog.
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import type { Page } from '@playwright/test';
import { expect, startSharedServer, test, type SharedServer } from '../fixtures';
import { CURRENT_KEY } from '../app';
import {
  exportMenu,
  exportTo,
  openExportMenu,
  printedTitles,
  readWorkbook,
  recordPrints,
} from '../export';

let server: SharedServer;

test.beforeAll(async () => {
  server = await startSharedServer();
});
test.afterAll(async () => {
  await server.stop();
});

const todayUtc = () => new Date().toISOString().slice(0, 10);

async function openBudget(page: Page, name: string): Promise<void> {
  const t = await server.invoke<{ id: string }>('create_tournament', {
    name,
    eventDate: null,
    venue: 'สนามกลาง',
    format: 'hat',
  });
  await server.invoke('save_sponsors', {
    tournamentId: t.id,
    sponsors: [
      { name: 'ร้านทองดี', amount: 6000 },
      { name: 'บริษัท "ไม้ตีดี", จำกัด', amount: 1250 },
    ],
  });
  await page.goto(server.address);
  await page.evaluate(({ key, id }) => localStorage.setItem(key, id), {
    key: CURRENT_KEY,
    id: t.id,
  });
  await page.goto(`${server.origin}/budget`);
  await expect(page.getByRole('heading', { name: 'งบประมาณและการจ่ายเงิน' })).toBeVisible();
  await expect(page.getByLabel('ชื่อผู้สนับสนุน 2', { exact: true })).toHaveValue('บริษัท "ไม้ตีดี", จำกัด');
}

test('print with the header, save a workbook of the page tables, then a failure', async ({
  page,
}) => {
  await openBudget(page, 'ส่งออกทดสอบ');
  const menu = exportMenu(page);

  // The menu offers PDF and Excel, and closes on Escape.
  const entries = await openExportMenu(page);
  await expect(entries.getByRole('menuitem')).toHaveCount(2);
  await expect(entries.locator('.dropdown-label')).toHaveText(['PDF', 'Excel']);
  await page.keyboard.press('Escape');
  await expect(entries).toHaveCount(0);

  // PDF: printing proposes the base name as the title, which comes back afterwards.
  await recordPrints(page);
  const titleBefore = await page.title();
  await (await openExportMenu(page)).getByRole('menuitem', { name: 'PDF' }).click();
  expect(await printedTitles(page)).toEqual([`ส่งออกทดสอบ - งบประมาณ - ${todayUtc()}`]);
  expect(await page.title()).toBe(titleBefore);
  await expect(menu.locator('.export-message')).toHaveCount(0);

  // On paper: the header is there and the menu is not.
  const header = page.locator('.print-header');
  await expect(header).toBeHidden();
  await page.emulateMedia({ media: 'print' });
  await expect(header).toBeVisible();
  await expect(header.locator('.print-header-top')).toContainText('Kestrune');
  await expect(header.locator('.print-header-top')).toContainText('พิมพ์เมื่อ ');
  await expect(header.getByRole('heading')).toHaveText('งบประมาณ — บุคคล');
  await expect(header.locator('.print-header-line')).toHaveText('ส่งออกทดสอบ · สนามกลาง');
  await expect(menu).toBeHidden();
  await page.emulateMedia({ media: 'screen' });

  // Excel: the page's tables and the screen's sheets, each with its title lines.
  const file = await exportTo(page, 'Excel', path.join(server.dataDir, 'งบประมาณ'));
  expect(path.basename(file)).toBe('งบประมาณ.xlsx');
  const sheets = await readWorkbook(file);
  const names = sheets.map((s) => s.name);
  expect(names.slice(0, 2)).toEqual(['ผู้สนับสนุน', 'แบ่งเงินสนับสนุน']);
  expect(names).toEqual(expect.arrayContaining(['บุคคล', 'ทีม']));
  const sponsors = sheets[0];
  expect(sponsors.cells.A1).toBe('งบประมาณ — ผู้สนับสนุน');
  expect(sponsors.cells.A2).toBe('ส่งออกทดสอบ · สนามกลาง');
  expect(String(sponsors.cells.A3)).toMatch(/^ส่งออกเมื่อ \d+ \S+ \d{4}$/);
  expect([sponsors.cells.A5, sponsors.cells.B5, sponsors.cells.C5, sponsors.cells.D5]).toEqual([
    'ลำดับ',
    'ชื่อผู้สนับสนุน',
    'จำนวนเงิน (บาท)',
    undefined,
  ]);
  expect([sponsors.cells.A6, sponsors.cells.B6, sponsors.cells.C6]).toEqual([1, 'ร้านทองดี', 6000]);
  expect([sponsors.cells.B7, sponsors.cells.C7]).toEqual(['บริษัท "ไม้ตีดี", จำกัด', 1250]);
  expect(sponsors.frozenAt).toBe('A6');

  // A folder that does not exist: the core's message after the prefix.
  await (await openExportMenu(page)).getByRole('menuitem', { name: 'Excel' }).click();
  const prompt = page.getByRole('dialog');
  await prompt.getByRole('textbox').fill(path.join(server.dataDir, 'ไม่มี', 'งบ.xlsx'));
  await prompt.getByRole('button', { name: 'ตกลง' }).click();
  await expect(menu.getByRole('alert')).toHaveText(
    'ส่งออกไม่สำเร็จ: บันทึกไฟล์ Excel ไม่สำเร็จ (No such file or directory) — ถ้าไฟล์เปิดอยู่ใน Excel ให้ปิดก่อน',
  );

  // A cancelled dialog ends quietly and clears the last message.
  await (await openExportMenu(page)).getByRole('menuitem', { name: 'Excel' }).click();
  await expect(prompt.getByRole('textbox')).toHaveValue(
    path.join(server.dataDir, 'ไม่มี', `ส่งออกทดสอบ - งบประมาณ - ${todayUtc()}.xlsx`),
  );
  await prompt.getByRole('button', { name: 'ยกเลิก' }).click();
  await expect(prompt).toHaveCount(0);
  await expect(menu.getByRole('button', { name: 'Export ▾' })).toBeEnabled();
  await expect(menu.locator('.export-message')).toHaveCount(0);
});

test('CSV of the play groups: one block per side, names first, read back as text', async ({
  page,
}) => {
  const t = await server.invoke<{ id: string }>('create_tournament', {
    name: 'กลุ่มทดสอบ',
    eventDate: null,
    venue: null,
    format: 'hat',
  });
  const ids: Record<string, string> = {};
  for (const [name, sex] of [
    ['สมชาย', 'male'],
    ['สมศักดิ์', 'male'],
    ['สมศรี', 'female'],
  ] as const) {
    const a = await server.invoke<{ id: string }>('add_athlete', {
      tournamentId: t.id,
      name,
      age: 50,
      sex,
      address: null,
      province: 'เชียงใหม่',
      phone: null,
      idCard: null,
      matchType: 'บุคคล',
      medicalCondition: '',
    });
    ids[name] = a.id;
  }
  const group = (sex: string, athleteIds: string[]) => ({
    startCourse: 'A',
    startGate: 1,
    sex,
    ageDivision: null,
    name: null,
    athleteIds,
  });
  await server.invoke('save_groups', {
    tournamentId: t.id,
    matchType: 'บุคคล',
    groups: [group('male', [ids['สมชาย'], ids['สมศักดิ์']]), group('female', [ids['สมศรี']])],
  });
  await page.goto(server.address);
  await page.evaluate(({ key, id }) => localStorage.setItem(key, id), {
    key: CURRENT_KEY,
    id: t.id,
  });
  await page.goto(`${server.origin}/groups`);

  const entries = await openExportMenu(page);
  await expect(entries.locator('.dropdown-label')).toHaveText(['PDF', 'Excel', 'CSV']);
  await page.keyboard.press('Escape');
  const file = await exportTo(page, 'CSV', path.join(server.dataDir, 'กลุ่ม.CSV'));
  const bytes = await readFile(file);
  expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  const blocks = bytes.subarray(3).toString('utf8').split('\r\n\r\n');
  expect(blocks).toHaveLength(2);
  const [men, women] = blocks.map((b) => b.split('\r\n'));
  expect(men[0]).toBe('กลุ่มชาย');
  expect(men[1]).toBe('กลุ่ม,คอร์สเริ่ม,ช่วงอายุ,ลำดับ,ชื่อ,เพศ,จังหวัด');
  expect(men).toHaveLength(4);
  expect(men[2]).toMatch(/,สมชาย,ชาย,เชียงใหม่$/);
  // The second member's row carries the group's name and course too.
  expect(men[3].split(',').slice(0, 2)).toEqual(men[2].split(',').slice(0, 2));
  expect(women[0]).toBe('กลุ่มหญิง');
  expect(women.at(-1)).toBe('');
});
