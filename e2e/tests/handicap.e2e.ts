import path from 'node:path';
import type { Page } from '@playwright/test';
import { expect, screenshotDir, startSharedServer, test, type SharedServer } from '../fixtures';
import { CURRENT_KEY } from '../app';
import { exportTo } from '../export';

interface Round {
  athleteId: string;
  roundNumber: number;
  score: number;
}

let server: SharedServer;
test.beforeAll(async () => {
  server = await startSharedServer();
});
test.afterAll(async () => {
  await server.stop();
});

async function setUp(name: string, athletes: [string, 'male' | 'female'][]) {
  const t = await server.invoke<{ id: string }>('create_tournament', {
    name,
    eventDate: null,
    venue: 'สนามกลาง',
    format: 'hat',
  });
  const ids: Record<string, string> = {};
  for (const [athleteName, sex] of athletes) {
    const a = await server.invoke<{ id: string }>('add_athlete', {
      tournamentId: t.id,
      name: athleteName,
      age: 50,
      sex,
      address: null,
      province: 'ลำปาง',
      phone: null,
      idCard: null,
      matchType: 'บุคคล',
      medicalCondition: '',
    });
    ids[athleteName] = a.id;
  }
  return { id: t.id, athletes: ids };
}

async function open(page: Page, tournamentId: string) {
  await page.addInitScript(
    ([key, id]) => window.localStorage.setItem(key, id),
    [CURRENT_KEY, tournamentId],
  );
  await page.goto(server.address);
  await page.goto(server.origin + '/handicap');
}

const game = (page: Page, name: string, n: number) =>
  page.getByRole('spinbutton', { name: `${name} เกม ${n}`, exact: true });

const bodyRows = (page: Page) => page.locator('table.handicap-table tbody tr');

/** Each row's name, games played, average and handicap, in shown order. */
async function figures(page: Page): Promise<string[][]> {
  return bodyRows(page).evaluateAll((rows) =>
    rows.map((r) => {
      const cells = Array.from(r.querySelectorAll('td')).map((td) => td.textContent ?? '');
      return [cells[1], ...cells.slice(-3)];
    }),
  );
}

const rounds = (tournamentId: string) =>
  server.invoke<Round[]>('get_practice_rounds', { tournamentId });

test('practice games in vs Par mode give averages and handicaps', async ({ page }) => {
  const t = await setUp('ฝึกซ้อม', [
    ['เอก', 'male'],
    ['โท', 'male'],
    ['ตรี', 'male'],
    ['จัตวา', 'female'],
  ]);
  await open(page, t.id);
  await expect(page.getByRole('heading', { level: 1, name: 'แฮนดิแคป' })).toBeVisible();
  await expect(page.getByText(/พาร์สนาม 48 = 12 ประตู × พาร์ 4\)/)).toBeVisible();
  // Men first; nobody has played yet.
  await expect(page.locator('table.handicap-table thead th')).toHaveText([
    'ลำดับ',
    'ชื่อ',
    'เกม 1',
    'เล่นแล้ว',
    'ค่าเฉลี่ย',
    'HCP',
  ]);
  await expect(bodyRows(page)).toHaveCount(3);
  for (const r of await figures(page)) expect(r.slice(1)).toEqual(['0', '-', '-']);

  await page.getByRole('button', { name: 'vs Par' }).click();
  await expect(page.getByRole('button', { name: 'vs Par' })).toHaveAttribute(
    'aria-pressed',
    'true',
  );
  await page.getByRole('button', { name: '+ เพิ่มเกม' }).click();
  await expect(page.locator('table.handicap-table thead th')).toHaveCount(7);

  // Typed as differences from par 48, stored as strokes.
  const typed: [string, number, string][] = [
    ['เอก', 1, '3'],
    ['เอก', 2, '-2'],
    ['โท', 1, '0'],
    ['โท', 2, '0'],
    ['ตรี', 1, '20'],
    ['ตรี', 2, '21'],
  ];
  for (const [name, n, text] of typed) {
    await game(page, name, n).fill(text);
    await game(page, name, n).press('Tab');
  }
  await expect(game(page, 'เอก', 1)).toHaveValue('3');
  // Ordered by average: โท 48 (E), เอก 48.5 (+0.5), ตรี 68.5 (+20.5 → 21 behind).
  await expect
    .poll(() => figures(page))
    .toEqual([
      ['โท', '2', 'E', '0'],
      ['เอก', '2', '+0.5', '0'],
      ['ตรี', '2', '+20.5', '10'],
    ]);
  const stored = await rounds(t.id);
  expect(
    stored.filter((r) => r.athleteId === t.athletes['เอก']).map((r) => [r.roundNumber, r.score]),
  ).toEqual([
    [1, 51],
    [2, 46],
  ]);

  // Stroke mode shows the same games as strokes.
  await page.getByRole('button', { name: 'Stroke' }).click();
  await expect(game(page, 'เอก', 1)).toHaveValue('51');
  await expect.poll(() => figures(page)).toContainEqual(['ตรี', '2', '68.5', '10']);

  // Clearing a game deletes that score; an empty cell sends nothing.
  await game(page, 'ตรี', 2).fill('');
  await game(page, 'ตรี', 2).press('Tab');
  await expect.poll(() => figures(page)).toContainEqual(['ตรี', '1', '68', '10']);
  expect((await rounds(t.id)).filter((r) => r.athleteId === t.athletes['ตรี'])).toHaveLength(1);

  // The exported table holds what the cells show.
  const file = await exportTo(page, 'Excel', path.join(server.dataDir, 'แฮนดิแคป'));
  const sheets = await server.invoke<{ name: string; rows: string[][] }[]>('read_xlsx_sheets', {
    path: file,
  });
  expect(sheets.map((s) => s.name)).toEqual(['แฮนดิแคปชาย']);
  expect(sheets[0].rows.slice(4)).toEqual([
    ['ลำดับ', 'ชื่อ', 'เกม 1', 'เกม 2', 'เล่นแล้ว', 'ค่าเฉลี่ย', 'HCP'],
    ['1', 'โท', '48', '48', '2', '48', '0'],
    ['2', 'เอก', '51', '46', '2', '48.5', '0'],
    ['3', 'ตรี', '68', '', '1', '68', '10'],
  ]);

  // The women are measured against the best woman only.
  await page.getByRole('combobox', { name: 'เพศ' }).selectOption('female');
  await expect(page.locator('.print-header-title')).toHaveText('แฮนดิแคปหญิง');
  await game(page, 'จัตวา', 1).fill('80');
  await game(page, 'จัตวา', 1).press('Tab');
  await expect.poll(() => figures(page)).toEqual([['จัตวา', '1', '80', '0']]);
  await page.screenshot({ path: path.join(screenshotDir, 'handicap.png'), fullPage: true });

  // Sex, mode and the game columns with scores come back after a reload.
  await page.getByRole('button', { name: 'vs Par' }).click();
  await page.reload();
  await expect(page.getByRole('button', { name: 'vs Par' })).toHaveAttribute(
    'aria-pressed',
    'true',
  );
  await expect(page.getByRole('combobox', { name: 'เพศ' })).toHaveValue('female');
  await expect(game(page, 'จัตวา', 1)).toHaveValue('32');
  await expect(page.locator('table.handicap-table thead th')).toHaveCount(7);
});

test('a save the core refuses is shown and the typed text stays', async ({ page }) => {
  const t = await setUp('ทศนิยม', [['หนึ่ง', 'male']]);
  await open(page, t.id);
  await game(page, 'หนึ่ง', 1).fill('50.5');
  await game(page, 'หนึ่ง', 1).press('Tab');
  await expect(page.getByRole('alert')).toHaveText(
    'ข้อผิดพลาดภายในโปรแกรม: คำสั่ง set_practice_score ได้รับค่า "score" ที่ไม่ใช่จำนวนเต็ม',
  );
  await expect(game(page, 'หนึ่ง', 1)).toHaveValue('50.5');
  await game(page, 'หนึ่ง', 1).fill('50');
  await game(page, 'หนึ่ง', 1).press('Tab');
  await expect(page.getByRole('alert')).toHaveCount(0);
  expect((await rounds(t.id)).map((r) => r.score)).toEqual([50]);
});

test('without athletes of the sex the table says where to add them', async ({ page }) => {
  const t = await setUp('ว่าง', [['ชายคนเดียว', 'male']]);
  await open(page, t.id);
  await expect(game(page, 'ชายคนเดียว', 1)).toBeVisible();
  await page.getByRole('combobox', { name: 'เพศ' }).selectOption('female');
  await expect(bodyRows(page)).toHaveText(['ยังไม่มีนักกีฬาหญิง — เพิ่มได้ที่หน้าลงทะเบียน']);
});
