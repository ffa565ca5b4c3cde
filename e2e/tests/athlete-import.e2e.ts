import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, screenshotDir, startSharedServer, test, type SharedServer } from '../fixtures';
import { CURRENT_KEY, pathPrompt } from '../app';
import type { Page } from '@playwright/test';

const workbook = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  '../workbooks/athletes-120.xlsx',
);

let server: SharedServer;

test.beforeAll(async () => {
  server = await startSharedServer();
});
test.afterAll(async () => {
  await server.stop();
});

async function openRegistration(page: Page, tournamentId: string) {
  await page.goto(server.address);
  await page.evaluate(({ key, id }) => localStorage.setItem(key, id), {
    key: CURRENT_KEY,
    id: tournamentId,
  });
  await page.goto(`${server.origin}/register`);
}

test('an entry list of 120 athletes comes in from a workbook, its problems shown first', async ({
  page,
}) => {
  const t = await server.invoke<{ id: string }>('create_tournament', {
    name: 'นำเข้ารายชื่อ',
    eventDate: null,
    venue: null,
    format: 'hat',
  });
  // One name of the list is registered already.
  await server.invoke('add_athlete', {
    tournamentId: t.id,
    name: 'ผู้ลงทะเบียน แล้ว',
    age: 60,
    sex: 'male',
    address: null,
    province: 'น่าน',
    phone: null,
    idCard: null,
    matchType: 'บุคคล',
    medicalCondition: 'ไม่มี',
  });
  await openRegistration(page, t.id);

  await page.getByRole('button', { name: 'นำเข้าจาก Excel' }).click();
  const dialog = page.getByRole('dialog', { name: 'นำเข้านักกีฬาจากไฟล์ Excel' });
  await dialog.getByRole('button', { name: 'เลือกไฟล์…' }).click();
  const prompt = pathPrompt(page).filter({ hasText: 'ตำแหน่งไฟล์' });
  await prompt.getByLabel('ตำแหน่งไฟล์ (พิมพ์แบบเต็ม)').fill(workbook);
  await prompt.getByRole('button', { name: 'ตกลง' }).click();

  // The header is the third row, under a title and a blank line; the columns are guessed.
  await expect(dialog.getByLabel('ชีต', { exact: true })).toHaveValue('0');
  await expect(dialog.getByLabel('แถวหัวตาราง', { exact: true })).toHaveValue('2');
  await expect(dialog.getByLabel('ชื่อ-นามสกุล', { exact: true })).toHaveValue('1');
  await expect(dialog.getByLabel('อายุ', { exact: true })).toHaveValue('2');
  await expect(dialog.getByLabel('เพศ', { exact: true })).toHaveValue('3');
  await expect(dialog.getByLabel('จังหวัด', { exact: true })).toHaveValue('4');
  await expect(dialog.getByLabel('ประเภทการแข่งขัน', { exact: true })).toHaveValue('5');

  await expect(dialog.locator('.import-summary')).toHaveText(
    'พร้อมนำเข้า 117 คน · มีปัญหา 1 แถว (จะไม่นำเข้า) · ชื่อซ้ำ 2 คน (จะข้าม)',
  );
  const previewRow = (line: number) =>
    dialog.locator('.import-preview tbody tr').filter({
      has: page.locator('td:first-child', { hasText: new RegExp(`^${line}$`) }),
    });
  await expect(previewRow(44)).toContainText('ชื่อซ้ำกับแถวก่อนหน้า — จะข้าม');
  await expect(previewRow(44)).toContainText('สมชาย ใจดี');
  await expect(previewRow(81)).toContainText('มีชื่อนี้ลงทะเบียนแล้ว — จะข้าม');
  await expect(previewRow(103)).toContainText('อ่านเพศ "ไม่ระบุ" ไม่ได้ (ใช้ ชาย/หญิง หรือ male/female)');
  await expect(previewRow(103)).toHaveClass(/bad/);
  await expect(previewRow(4)).toContainText('พร้อม');
  await page.screenshot({ path: path.join(screenshotDir, 'athlete-import-preview.png') });
  // Nothing is stored before the organiser says so.
  expect(await server.invoke<unknown[]>('get_athletes', { tournamentId: t.id })).toHaveLength(1);

  await dialog.getByRole('button', { name: 'นำเข้า 117 คน' }).click();
  const outcome = dialog.getByRole('status');
  await expect(outcome).toContainText('นำเข้าแล้ว 117 คน');
  await expect(outcome).toContainText('ข้ามชื่อซ้ำ 2 คน: สมชาย ใจดี, ผู้ลงทะเบียน แล้ว');
  await expect(outcome).toContainText('ไม่ได้นำเข้า 1 แถวที่มีปัญหา (แถว 103)');

  const athletes = await server.invoke<
    { name: string; sex: string; age: number; matchType: string }[]
  >('get_athletes', { tournamentId: t.id });
  expect(athletes).toHaveLength(118);
  const first = athletes.find((a) => a.name === 'สมชาย ใจดี');
  expect(first).toMatchObject({ sex: 'male', age: 37, matchType: 'บุคคล' });
  expect(athletes.filter((a) => a.sex === 'female').length).toBeGreaterThan(40);

  await dialog.getByRole('button', { name: 'ปิด' }).click();
  await expect(dialog).toBeHidden();
  // The registration list shows the imported athletes.
  await expect(page.getByText('ชุติมา แสงทอง').first()).toBeVisible();
});

test('the preview resolves provinces as the form does and says what is wrong with an age', async ({
  page,
}) => {
  const t = await server.invoke<{ id: string }>('create_tournament', {
    name: 'นำเข้าจังหวัด',
    eventDate: null,
    venue: null,
    format: 'hat',
  });
  // A club's list as clubs write it: short province names, Thai digits, slips.
  const file = path.join(server.dataDir, 'ใบสมัครชมรม.xlsx');
  await server.invoke('export_xlsx', {
    path: file,
    sheets: [
      {
        name: 'ใบสมัคร',
        title: [],
        headers: ['ชื่อ-นามสกุล', 'อายุ', 'เพศ', 'จังหวัด'],
        rows: [
          ['สมหมาย ขอนแก่น', 40, 'ชาย', 'จ.ขอนแก่น'],
          ['สมใจ บางกอก', 41, 'หญิง', 'กทม.'],
          ['สมคิด โคราช', 42, 'ชาย', 'โคราช'],
          ['สมศรี เลขไทย', '๔๕', 'หญิง', 'ตาก'],
          ['สมหวัง ลับแล', 43, 'ชาย', 'เมืองลับแล'],
          ['สมบัติ ติดลบ', -3, 'ชาย', 'ตาก'],
          ['สมพร ครึ่งปี', 1.5, 'หญิง', 'ตาก'],
          ['สมปอง สิบสอง', 12.5, 'ชาย', 'ตาก'],
          [null, 50, 'ชาย', 'ตาก'],
        ],
      },
    ],
  });
  await openRegistration(page, t.id);
  const dialog = page.getByRole('dialog', { name: 'นำเข้านักกีฬาจากไฟล์ Excel' });
  const readFile = async () => {
    await dialog.getByRole('button', { name: 'เลือกไฟล์…' }).click();
    const prompt = pathPrompt(page).filter({ hasText: 'ตำแหน่งไฟล์' });
    await prompt.getByLabel('ตำแหน่งไฟล์ (พิมพ์แบบเต็ม)').fill(file);
    await prompt.getByRole('button', { name: 'ตกลง' }).click();
  };
  await page.getByRole('button', { name: 'นำเข้าจาก Excel' }).click();
  await readFile();

  const cells = (line: number) =>
    dialog
      .locator('.import-preview tbody tr')
      .filter({ has: page.locator('td:first-child', { hasText: new RegExp(`^${line}$`) }) })
      .locator('td');
  await expect(cells(2).nth(4)).toHaveText('ขอนแก่น (จ.ขอนแก่น)');
  await expect(cells(3).nth(4)).toHaveText('กรุงเทพมหานคร (กทม.)');
  await expect(cells(4).nth(4)).toHaveText('นครราชสีมา (โคราช)');
  await expect(cells(5).nth(6)).toHaveText('พร้อม');
  await expect(cells(6).nth(6)).toHaveText('ไม่พบจังหวัด "เมืองลับแล" — แก้ชื่อจังหวัดในไฟล์');
  await expect(cells(7).nth(6)).toHaveText('อายุ "-3" อยู่นอกช่วง 0-120 ปี');
  await expect(cells(8).nth(6)).toHaveText('อายุ "1.5" ไม่ใช่จำนวนเต็ม');
  await expect(cells(9).nth(6)).toHaveText('อายุ "12.5" ไม่ใช่จำนวนเต็ม');
  for (const line of [6, 7, 8, 9]) {
    await expect(dialog.locator('.import-preview tbody tr').nth(line - 2)).toHaveClass(/bad/);
  }
  // The row without a name is not lost without a word.
  await expect(dialog.locator('.import-summary')).toContainText('พร้อมนำเข้า 4 คน · มีปัญหา 4 แถว');
  await expect(dialog.locator('.import-blank-names')).toHaveText('ข้าม 1 แถวที่ไม่มีชื่อ (แถว 10)');
  await dialog.locator('.import-preview').scrollIntoViewIfNeeded();
  await page.screenshot({ path: path.join(screenshotDir, 'athlete-import-provinces.png') });
  expect(await server.invoke<unknown[]>('get_athletes', { tournamentId: t.id })).toHaveLength(0);

  await dialog.getByRole('button', { name: 'นำเข้า 4 คน' }).click();
  const outcome = dialog.getByRole('status');
  await expect(outcome).toContainText('นำเข้าแล้ว 4 คน');
  await expect(outcome).toContainText('(แถว 6, 7, 8, 9)');
  await expect(outcome).toContainText('ข้าม 1 แถวที่ไม่มีชื่อ (แถว 10)');
  const stored = await server.invoke<{ name: string; age: number; province: string }[]>(
    'get_athletes',
    { tournamentId: t.id },
  );
  expect(
    stored.map((a) => [a.name, a.age, a.province]).sort((x, y) => Number(x[1]) - Number(y[1])),
  ).toEqual([
    ['สมหมาย ขอนแก่น', 40, 'ขอนแก่น'],
    ['สมใจ บางกอก', 41, 'กรุงเทพมหานคร'],
    ['สมคิด โคราช', 42, 'นครราชสีมา'],
    ['สมศรี เลขไทย', 45, 'ตาก'],
  ]);

  // The same list again: everyone good is registered already, so there is
  // nothing to import and the button says so by being off.
  await readFile();
  await expect(dialog.locator('.import-summary')).toContainText('พร้อมนำเข้า 0 คน');
  await expect(dialog.getByRole('button', { name: 'นำเข้า 0 คน' })).toBeDisabled();
});

test('a file that is not a workbook gives the open message and stores nothing', async ({
  page,
}) => {
  const t = await server.invoke<{ id: string }>('create_tournament', {
    name: 'ไฟล์เสีย',
    eventDate: null,
    venue: null,
    format: 'hat',
  });
  await openRegistration(page, t.id);
  await page.getByRole('button', { name: 'นำเข้าจาก Excel' }).click();
  const dialog = page.getByRole('dialog', { name: 'นำเข้านักกีฬาจากไฟล์ Excel' });
  await dialog.getByRole('button', { name: 'เลือกไฟล์…' }).click();
  const prompt = pathPrompt(page).filter({ hasText: 'ตำแหน่งไฟล์' });
  await prompt.getByLabel('ตำแหน่งไฟล์ (พิมพ์แบบเต็ม)').fill(workbook.replace('.xlsx', '.csv'));
  await prompt.getByRole('button', { name: 'ตกลง' }).click();
  await expect(dialog.getByRole('status')).toContainText('อ่านไฟล์ไม่สำเร็จ: เปิดไฟล์ Excel ไม่ได้ (');
  expect(await server.invoke<unknown[]>('get_athletes', { tournamentId: t.id })).toHaveLength(0);
});
