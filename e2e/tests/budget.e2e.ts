import path from 'node:path';
import {
  addAthlete,
  expect,
  screenshotDir,
  startSharedServer,
  test,
  type SharedServer,
} from '../fixtures';
import { answerDialogs, CURRENT_KEY } from '../app';
import { exportTo } from '../export';
import type { Page } from '@playwright/test';

interface Bucket {
  label: string;
  percentage: number;
}
interface Config {
  category: string;
  sponsorAmount: number;
  feePerPerson: number;
  registrationFeeTotal: number;
  athleteCount: number;
  buckets: Bucket[];
}

let server: SharedServer;

test.beforeAll(async () => {
  server = await startSharedServer();
});
test.afterAll(async () => {
  await server.stop();
});

/** A tournament with five athletes in "บุคคล" (3 men, 2 women) and one formed team of four. */
async function makeTournament(name: string): Promise<string> {
  const t = await server.invoke<{ id: string }>('create_tournament', {
    name,
    eventDate: null,
    venue: 'สนามกลาง',
    format: 'hat',
  });
  const people: [string, string, string][] = [
    ['สมชาย', 'male', 'บุคคล, ทีม'],
    ['สมศักดิ์', 'male', 'บุคคล, ทีม'],
    ['สมหมาย', 'male', 'บุคคล'],
    ['สมศรี', 'female', 'บุคคล, ทีม'],
    ['สมใจ', 'female', 'บุคคล'],
    ['สมพร', 'female', 'ทีม'],
  ];
  const ids: string[] = [];
  for (const [name, sex, matchType] of people) {
    const id = await addAthlete(server, t.id, { name, sex, matchType, age: 50 });
    if (matchType.includes('ทีม')) ids.push(id);
  }
  await server.invoke('save_team', {
    tournamentId: t.id,
    id: null,
    name: 'ทีมเสือ',
    matchType: 'ทีม',
    athleteIds: ids,
  });
  return t.id;
}

async function openBudget(page: Page, tournamentId: string) {
  await page.goto(server.address);
  await page.evaluate(({ key, id }) => localStorage.setItem(key, id), {
    key: CURRENT_KEY,
    id: tournamentId,
  });
  await page.goto(`${server.origin}/budget`);
  await expect(page.getByRole('heading', { name: 'งบประมาณและการจ่ายเงิน' })).toBeVisible();
  await expect(page.getByRole('button', { name: '+ เพิ่มผู้สนับสนุน' })).toBeVisible();
}

const sponsorsTable = (page: Page) => page.locator('table[data-export-title="ผู้สนับสนุน"]');
const allocationTable = (page: Page) => page.locator('table[data-export-title="แบ่งเงินสนับสนุน"]');
const sponsorName = (page: Page, n: number) => page.getByLabel(`ชื่อผู้สนับสนุน ${n}`, { exact: true });
const sponsorAmount = (page: Page, n: number) =>
  page.getByLabel(`จำนวนเงิน (บาท) ${n}`, { exact: true });
const allocation = (page: Page, category: string) =>
  page.getByLabel(`จำนวนเงิน (บาท) ${category}`, { exact: true });
const percent = (page: Page, label: string) =>
  page.getByLabel(`เปอร์เซ็นต์ของ ${label}`, { exact: true });
const amount = (page: Page, label: string) =>
  page.getByLabel(`จำนวนเงินของ ${label}`, { exact: true });
const tab = (page: Page, category: string) =>
  page.getByRole('tab').filter({ has: page.locator('.budget-tab-name', { hasText: category }) });
const saveButton = (page: Page) => page.getByRole('button', { name: 'บันทึก', exact: true });
const unsaved = (page: Page) => page.locator('.budget-unsaved');
const restRow = (page: Page) => allocationTable(page).locator('tr.allocation-rest');

test('plan sponsors, shares, fees and buckets; leave and come back; save and reload', async ({
  page,
}) => {
  const id = await makeTournament('งบประมาณทดสอบ');
  const asked = answerDialogs(page);
  await openBudget(page, id);

  // Tabs for every configured match type, with the registered counts.
  await expect(page.getByRole('tab')).toHaveText(['บุคคล5 คน', 'ทีม4 คน', 'คู่ผสม0 คน']);
  await expect(sponsorsTable(page)).toContainText('ยังไม่มีผู้สนับสนุน — กด "+ เพิ่มผู้สนับสนุน"');
  await expect(saveButton(page)).toBeDisabled();

  // Sponsors: amounts keep digits only; a row without a name is refused and kept.
  await page.getByRole('button', { name: '+ เพิ่มผู้สนับสนุน' }).click();
  await page.getByRole('button', { name: '+ เพิ่มผู้สนับสนุน' }).click();
  await sponsorName(page, 1).fill('ร้านทองดี');
  await sponsorAmount(page, 1).pressSequentially('6,0a00');
  await expect(sponsorAmount(page, 1)).toHaveValue('6000');
  await sponsorAmount(page, 2).fill('4000');
  await expect(sponsorsTable(page).locator('tfoot')).toContainText('รวมกองสนับสนุน10,000');
  await expect(unsaved(page)).toHaveText('ยังไม่บันทึก: ผู้สนับสนุน');
  await saveButton(page).click();
  await expect(page.locator('.budget-error')).toHaveText('กรุณากรอกชื่อผู้สนับสนุนให้ครบทุกแถว');
  await expect(sponsorName(page, 1)).toHaveValue('ร้านทองดี');
  await expect(sponsorAmount(page, 2)).toHaveValue('4000');
  expect(await server.invoke('get_sponsors', { tournamentId: id })).toEqual([]);
  await sponsorName(page, 2).fill('บริษัท ไม้ตีดี');

  // A third, empty row goes without a question; a filled one asks first.
  await page.getByRole('button', { name: '+ เพิ่มผู้สนับสนุน' }).click();
  await page.getByRole('button', { name: 'ลบผู้สนับสนุน' }).nth(2).click();
  await expect(sponsorAmount(page, 3)).toHaveCount(0);
  expect(asked).toEqual([]);

  // Share the fund out: 6000 + 3000 leaves 1000, which "+ ใส่ที่เหลือ" gives to บุคคล.
  await allocation(page, 'บุคคล').fill('6000');
  await allocation(page, 'ทีม').fill('3000');
  await expect(restRow(page)).toContainText('ยังไม่ได้แบ่ง1,000');
  await expect(restRow(page)).toHaveClass(/allocation-pending/);
  await expect(allocationTable(page).locator('tbody tr').first()).toContainText('60%');
  await page.getByRole('button', { name: '+ ใส่ที่เหลือ บุคคล' }).click();
  await expect(allocation(page, 'บุคคล')).toHaveValue('7000');
  await expect(restRow(page)).toContainText('ยังไม่ได้แบ่ง0');
  await expect(restRow(page)).toHaveClass(/allocation-balanced/);
  await expect(page.getByRole('button', { name: /ใส่ที่เหลือ/ })).toHaveCount(0);
  // Over-allocation warns and still allows saving.
  await allocation(page, 'ทีม').fill('4000');
  await expect(restRow(page)).toContainText('แบ่งเกินกองสนับสนุน1,000');
  await expect(restRow(page)).toHaveClass(/allocation-over/);
  await expect(
    page.getByText('ยอดที่แบ่งให้ประเภทต่าง ๆ รวมกันมากกว่าเงินผู้สนับสนุน', { exact: false }),
  ).toBeVisible();
  await allocation(page, 'ทีม').fill('3000');
  await expect(restRow(page)).toContainText('ยังไม่ได้แบ่ง0');

  // บุคคล: fee 200 × 5 + 7000 = 8000.
  await expect(tab(page, 'บุคคล')).toHaveAttribute('aria-selected', 'true');
  await expect(page.getByText('— ชาย 3 / หญิง 2')).toBeVisible();
  await page.getByLabel('ค่าสมัครต่อคน (บาท) — บุคคล').fill('200');
  await expect(page.locator('.budget-line-total')).toHaveText('รวมเงินของประเภท บุคคล8,000');
  await expect(amount(page, 'รางวัล')).toHaveValue('3,200');
  // Typing an amount sets the percentage; the sum note warns until it adds up.
  await amount(page, 'ปลายปี').fill('1200');
  await expect(percent(page, 'ปลายปี')).toHaveValue('15');
  await expect(page.locator('.budget-sum')).toHaveText('รวม 105% (ต้องรวมให้ได้ 100%)');
  await percent(page, 'อาหาร').fill('15');
  await expect(page.locator('.budget-sum')).toHaveText('รวม 100%');
  await percent(page, 'อาหาร').focus();
  await expect(amount(page, 'ปลายปี')).toHaveValue('1,200');

  // ทีม: fee 250 × 4 + 3000 = 4000; bonus 50 %, food 10 %.
  await tab(page, 'ทีม').click();
  await expect(page.getByText('— จัดแล้ว 1 ทีม')).toBeVisible();
  await page.getByLabel('ค่าสมัครต่อคน (บาท) — ทีม').fill('250');
  await percent(page, 'รางวัล').fill('50');
  await percent(page, 'อาหาร').fill('10');
  await expect(page.locator('.budget-line-total')).toHaveText('รวมเงินของประเภท ทีม4,000');
  await expect(amount(page, 'รางวัล')).toHaveValue('2,000');
  await expect(page.locator('.budget-all-total')).toHaveText('รวมทุกประเภททั้งงาน12,000 บาท');
  await expect(unsaved(page)).toHaveText('ยังไม่บันทึก: ผู้สนับสนุน, บุคคล, ทีม');
  await expect(tab(page, 'บุคคล').locator('.budget-dot')).toHaveCount(1);
  await expect(tab(page, 'คู่ผสม').locator('.budget-dot')).toHaveCount(0);

  // Leave the screen and come back: the same unsaved edits, on the same tab.
  await page.getByRole('link', { name: 'แดชบอร์ด' }).click();
  await expect(page.getByRole('heading', { name: 'งบประมาณและการจ่ายเงิน' })).toHaveCount(0);
  await page.getByRole('link', { name: 'งบประมาณ', exact: true }).click();
  await expect(tab(page, 'ทีม')).toHaveAttribute('aria-selected', 'true');
  await expect(page.getByLabel('ค่าสมัครต่อคน (บาท) — ทีม')).toHaveValue('250');
  await expect(percent(page, 'รางวัล')).toHaveValue('50');
  await expect(sponsorName(page, 2)).toHaveValue('บริษัท ไม้ตีดี');
  await expect(allocation(page, 'บุคคล')).toHaveValue('7000');
  await expect(unsaved(page)).toHaveText('ยังไม่บันทึก: ผู้สนับสนุน, บุคคล, ทีม');
  // The frame scrolls inside its main area, so a tall window shows the whole screen.
  await page.setViewportSize({ width: 1280, height: 2000 });
  await page.screenshot({ path: path.join(screenshotDir, 'budget.png') });
  await page.setViewportSize({ width: 1280, height: 860 });

  // One save stores everything; the unchanged category is not written.
  await saveButton(page).click();
  await expect(page.getByText('✓ บันทึกแล้ว')).toBeVisible();
  await expect(unsaved(page)).toHaveCount(0);
  await expect(saveButton(page)).toBeDisabled();
  await expect(page.locator('.budget-error')).toHaveCount(0);

  const sponsors = await server.invoke<{ name: string; amount: number }[]>('get_sponsors', {
    tournamentId: id,
  });
  expect(sponsors.map((s) => [s.name, s.amount])).toEqual([
    ['ร้านทองดี', 6000],
    ['บริษัท ไม้ตีดี', 4000],
  ]);
  const configs = await server.invoke<Config[]>('list_prize_configs', {
    tournamentId: id,
    primaryCategory: 'บุคคล',
  });
  const summary = configs.map((c) => ({
    category: c.category,
    money: [c.sponsorAmount, c.feePerPerson, c.athleteCount, c.registrationFeeTotal],
    percents: c.buckets.map((b) => b.percentage),
  }));
  expect(summary).toEqual([
    { category: 'บุคคล', money: [7000, 200, 5, 1000], percents: [20, 40, 15, 15, 10] },
    { category: 'ทีม', money: [3000, 250, 4, 1000], percents: [20, 50, 10, 10, 10] },
  ]);

  // A fresh start of the interface reads the stored values back.
  await page.reload();
  await expect(tab(page, 'ทีม')).toHaveAttribute('aria-selected', 'true');
  await expect(page.getByLabel('ค่าสมัครต่อคน (บาท) — ทีม')).toHaveValue('250');
  await expect(percent(page, 'รางวัล')).toHaveValue('50');
  await tab(page, 'บุคคล').click();
  await expect(page.locator('.print-header-title')).toHaveText('งบประมาณ — บุคคล');
  await expect(percent(page, 'ปลายปี')).toHaveValue('15');
  await expect(allocation(page, 'บุคคล')).toHaveValue('7000');
  await expect(sponsorName(page, 1)).toHaveValue('ร้านทองดี');
  await expect(unsaved(page)).toHaveCount(0);
  await expect(saveButton(page)).toBeDisabled();

  // The workbook: the two tables of the page, then one sheet per category.
  const file = await exportTo(page, 'Excel', path.join(server.dataDir, 'งบประมาณ'));
  const sheets = await server.invoke<{ name: string; rows: string[][] }[]>('read_xlsx_sheets', {
    path: file,
  });
  expect(sheets.map((s) => s.name)).toEqual(['ผู้สนับสนุน', 'แบ่งเงินสนับสนุน', 'บุคคล', 'ทีม', 'คู่ผสม']);
  const table = (name: string) => {
    const rows = sheets.find((s) => s.name === name)?.rows ?? [];
    expect(rows[0]).toEqual([`งบประมาณ — ${name}`, '', '']);
    return rows.slice(4);
  };
  expect(table('ผู้สนับสนุน')).toEqual([
    ['ลำดับ', 'ชื่อผู้สนับสนุน', 'จำนวนเงิน (บาท)'],
    ['1', 'ร้านทองดี', '6000'],
    ['2', 'บริษัท ไม้ตีดี', '4000'],
    ['รวมกองสนับสนุน', '', '10000'],
  ]);
  expect(table('แบ่งเงินสนับสนุน')).toEqual([
    ['ประเภท', 'จำนวนเงิน (บาท)', '% ของกอง'],
    ['บุคคล', '7000', '70%'],
    ['ทีม', '3000', '30%'],
    ['คู่ผสม', '0', '0%'],
    ['จัดสรรแล้ว', '10000', ''],
    ['ยังไม่ได้แบ่ง', '0', ''],
  ]);
  expect(table('บุคคล')).toEqual([
    ['รายการ', '%', 'จำนวนเงิน (บาท)'],
    ['ทุนสนับสนุน', '', '7000'],
    ['ค่าสมัครต่อคน', '', '200'],
    ['จำนวนคน', '', '5'],
    ['ค่าสมัครรวม (200 × 5 คน)', '', '1000'],
    ['รวมเงินของประเภท บุคคล', '', '8000'],
    ['คืนเงินทุก ๆ คน', '20', '1600'],
    ['รางวัล', '40', '3200'],
    ['ปลายปี', '15', '1200'],
    ['อาหาร', '15', '1200'],
    ['สำรองไว้', '10', '800'],
  ]);
  // A category nobody has set up exports its default buckets with no money.
  expect(
    table('คู่ผสม')
      .slice(6)
      .map((r) => r[1]),
  ).toEqual(['20', '40', '10', '20', '10']);
});

test('amounts too large to store are refused before anything is sent', async ({ page }) => {
  const id = await makeTournament('งบใหญ่เกิน');
  await openBudget(page, id);
  const tooLarge = 'เกินจำนวนสูงสุด 9,007,199,254,740,991 บาท';

  // A 20-digit sponsor amount: a message beside it, and no rounded total.
  await page.getByRole('button', { name: '+ เพิ่มผู้สนับสนุน' }).click();
  await page.getByLabel('ชื่อผู้สนับสนุน 1').fill('ร้านใหญ่');
  const amount = page.getByLabel('จำนวนเงิน (บาท) 1', { exact: true });
  await amount.fill('12345678901234567890');
  await expect(amount).toHaveAttribute('aria-invalid', 'true');
  await expect(amount).toHaveAccessibleDescription(tooLarge);
  const total = page.locator('table.budget-table tfoot td.col-amount').first();
  await expect(total).toHaveText('เกินกว่าที่โปรแกรมรับได้');
  await expect(page.locator('tr.allocation-rest')).toContainText('เกินกว่าที่โปรแกรมรับได้');
  await page.screenshot({ path: path.join(screenshotDir, 'budget-too-large.png'), fullPage: true });
  await saveButton(page).click();
  await expect(page.locator('.budget-error')).toHaveText(
    'จำนวนเงินของ "ร้านใหญ่" มากเกินกว่าที่โปรแกรมรับได้',
  );
  expect(await server.invoke('get_sponsors', { tournamentId: id })).toEqual([]);
  await amount.fill('9007199254740991');
  await expect(amount).toHaveAttribute('aria-invalid', 'false');
  await expect(total).toHaveText('9,007,199,254,740,991');

  await page.getByLabel('ค่าสมัครต่อคน (บาท) — บุคคล').fill('99999999999999999');
  await expect(page.getByLabel('ค่าสมัครต่อคน (บาท) — บุคคล')).toHaveAccessibleDescription(tooLarge);
  await saveButton(page).click();
  await expect(page.locator('.budget-error')).toHaveText(
    'ค่าสมัครต่อคนของประเภท "บุคคล" มากเกินกว่าที่โปรแกรมรับได้',
  );
  expect(
    await server.invoke('list_prize_configs', { tournamentId: id, primaryCategory: '' }),
  ).toEqual([]);
  await page.getByLabel('ค่าสมัครต่อคน (บาท) — บุคคล').fill('2000000000000000');
  await saveButton(page).click();
  await expect(page.locator('.budget-error')).toContainText(
    'ค่าสมัครรวมของประเภท "บุคคล" (2,000,000,000,000,000 × 5 คน)',
  );
});
