import { execFileSync } from 'node:child_process';
import path from 'node:path';
import type { Locator, Page } from '@playwright/test';
import { expect, screenshotDir, startSharedServer, test, type SharedServer } from '../fixtures';
import { answerDialogs, tournamentSelect } from '../app';
import { exportTo, printedTitles, readWorkbook, recordPrints } from '../export';

// One server for the file; every test makes its own tournament.
let server: SharedServer;
test.beforeAll(async () => {
  server = await startSharedServer();
});
test.afterAll(async () => {
  await server?.stop();
});

// ---- Setting up data through the core ----

interface Gate {
  gateNumber: number;
  course: string;
  strokes: number;
}

/** Twelve 4s per course with some gates changed. */
function gates(a: Record<number, number> = {}, b: Record<number, number> = {}) {
  const list: Gate[] = [];
  for (let g = 1; g <= 12; g++) list.push({ gateNumber: g, course: 'A', strokes: a[g] ?? 4 });
  for (let g = 1; g <= 12; g++) list.push({ gateNumber: g, course: 'B', strokes: b[g] ?? 4 });
  return list;
}

interface Made {
  id: string;
  name: string;
}

async function tournament(name: string, format: 'hat' | 'open') {
  return server.invoke<Made>('create_tournament', {
    name,
    eventDate: '2025-03-01',
    venue: 'สนามกีฬากลาง',
    format,
  });
}

async function athlete(
  tournamentId: string,
  name: string,
  sex: 'male' | 'female',
  age: number,
  opts: { province?: string; matchType?: string } = {},
) {
  return server.invoke<Made>('add_athlete', {
    tournamentId,
    name,
    age,
    sex,
    address: null,
    province: opts.province ?? 'เชียงใหม่',
    phone: null,
    idCard: null,
    matchType: opts.matchType ?? 'บุคคล',
    medicalCondition: '',
  });
}

async function card(
  tournamentId: string,
  athleteId: string,
  matchDate: string,
  list: Gate[],
  event = '',
  teamId: string | null = null,
) {
  await server.invoke('save_match_result', {
    tournamentId,
    athleteId,
    matchDate,
    event,
    teamId,
    gates: list,
  });
}

const DEFAULT_BUCKETS = [
  ['คืนเงินทุก ๆ คน', 20],
  ['รางวัล', 40],
  ['ปลายปี', 10],
  ['อาหาร', 20],
  ['สำรองไว้', 10],
] as const;

async function budget(
  tournamentId: string,
  category: string,
  sponsorAmount: number,
  feePerPerson: number,
  athleteCount: number,
) {
  await server.invoke('save_prize_config', {
    tournamentId,
    category,
    sponsorAmount,
    feePerPerson,
    athleteCount,
    buckets: DEFAULT_BUCKETS.map(([label, percentage]) => ({
      label,
      percentage,
      editable: true,
      removable: false,
    })),
  });
}

// ---- Driving the screen ----

async function openAwards(page: Page, tournamentId: string) {
  await page.goto(server.address);
  await expect(tournamentSelect(page)).toBeVisible();
  await tournamentSelect(page).selectOption(tournamentId);
  await page.locator('.nav-link', { hasText: 'รางวัล' }).click();
  await expect(page.getByRole('heading', { name: 'รางวัล', exact: true })).toBeVisible();
}

function viewTab(page: Page, name: RegExp) {
  return page.locator('.awards-views').getByRole('tab', { name });
}

function editor(page: Page): Locator {
  return page.locator('table.awards-editor');
}

function editorRow(page: Page, n: number): Locator {
  return editor(page)
    .locator('tbody tr')
    .nth(n - 1);
}

/** An input of a row of the prize table, by its column's name. */
function field(page: Page, n: number, column: string): Locator {
  return editorRow(page, n).getByLabel(`${column} ${n}`, { exact: true });
}

async function addPrize(page: Page) {
  await page.getByRole('button', { name: '+ เพิ่มรางวัล', exact: true }).click();
}

/** Each body row's cells as the organiser reads them. */
async function cellsOf(table: Locator): Promise<string[][]> {
  return table
    .locator('tbody tr')
    .evaluateAll((rows) =>
      rows.map((r) =>
        Array.from(r.querySelectorAll('td')).map((td) =>
          (td as HTMLElement).innerText.replace(/\s+/g, ' ').trim(),
        ),
      ),
    );
}

function pdfText(file: string): string {
  return execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
}

/** Renders the first page of a PDF to PNG beside it, for a person to look at. */
function firstPageToPng(file: string) {
  execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', '-singlefile', file, file]);
}

// ---- Tests ----

test('OPEN tournament: two prize sheets, a reserve prize, winners with refunds, Gate in One, the printed announcement', async ({
  page,
}) => {
  test.setTimeout(180_000);
  const asked = answerDialogs(page);
  const day = '2025-03-01';
  const t = await tournament('โอเพ่นลำปาง', 'open');
  await server.invoke('create_match_date', { tournamentId: t.id, matchDate: day });
  const kasem = await athlete(t.id, 'เกษม ใจดี', 'male', 60, { province: 'ลำปาง' });
  const boon = await athlete(t.id, 'บุญมี ศรีสุข', 'male', 40);
  const chai = await athlete(t.id, 'ชัยวัฒน์ ทองคำ', 'male', 62);
  const dech = await athlete(t.id, 'เดชา มั่นคง', 'male', 45);
  const malee = await athlete(t.id, 'มาลี แก้วมณี', 'female', 30, { province: 'ลำพูน' });
  const nida = await athlete(t.id, 'นิดา ศรีงาม', 'female', 35);
  // The day's cards: เกษม 90, บุญมี 92 with the day's one Gate in One (A3), ชัยวัฒน์ 94,
  // เดชา 96; มาลี 88, นิดา 97.
  await card(t.id, kasem.id, day, gates({ 1: 2, 2: 2, 3: 2 }));
  await card(t.id, boon.id, day, gates({ 3: 1, 4: 3 }));
  await card(t.id, chai.id, day, gates({ 1: 2 }));
  await card(t.id, dech.id, day, gates());
  await card(t.id, malee.id, day, gates({ 1: 2, 2: 2, 3: 2, 4: 2 }));
  await card(t.id, nida.id, day, gates({ 1: 5 }));
  // Fee 500 for six athletes and 3000 of sponsorship: a pot of 6000, 1000 a head.
  await budget(t.id, 'บุคคล', 3000, 500, 6);
  void asked;

  await openAwards(page, t.id);
  await expect(page.getByRole('combobox', { name: 'วันแข่ง' })).toHaveValue(day);
  await viewTab(page, /สร้างรางวัล/).click();

  // The money of the category before any prize.
  const cards = page.locator('.awards-card');
  await expect(cards.nth(0)).toContainText('เงินรวมของ บุคคล6,000 บาท');
  await expect(cards.nth(0)).toContainText('สปอนเซอร์ 3,000 + ค่าสมัคร 500 × 6 คน');
  await expect(cards.nth(1)).toContainText('40% ของเงินรวม');
  await expect(cards.nth(1)).toContainText('2,400');
  await expect(cards.nth(2)).toContainText('10% ของเงินรวม');
  await expect(cards.nth(2)).toContainText('600');
  await expect(editor(page)).toContainText('ยังไม่มีรายการรางวัล — กด "+ เพิ่มรางวัล" หรือ "สร้างจากสูตร"');

  // Sheet 1: the first man, then the next place offered by "+ เพิ่มรางวัล", then the first woman.
  await addPrize(page);
  await field(page, 1, 'ชื่อรางวัล').fill('ชนะเลิศ ชาย');
  await field(page, 1, 'ผู้ได้รับ').selectOption({ label: 'อันดับ ชาย' });
  await expect(editorRow(page, 1)).toContainText('เกษม ใจดี');
  await field(page, 1, 'จำนวนเงิน (บาท)').fill('1200');
  await addPrize(page);
  await expect(field(page, 2, 'ชื่อรางวัล')).toHaveValue('อันดับ 2');
  await expect(editorRow(page, 2).getByLabel('อันดับ', { exact: true })).toHaveValue('2');
  await expect(editorRow(page, 2)).toContainText('บุญมี ศรีสุข');
  await field(page, 2, 'จำนวนเงิน (บาท)').fill('600');
  await addPrize(page);
  await field(page, 3, 'ผู้ได้รับ').selectOption({ label: 'อันดับ หญิง' });
  await editorRow(page, 3).getByLabel('อันดับ', { exact: true }).fill('1');
  await field(page, 3, 'ชื่อรางวัล').fill('ชนะเลิศ หญิง');
  await field(page, 3, 'จำนวนเงิน (บาท)').fill('800');
  await expect(editorRow(page, 3)).toContainText('มาลี แก้วมณี');
  // 1200 + 600 leave 600 of the 2400 budget: the women's prize takes 200 from the reserve.
  await expect(editorRow(page, 3)).toContainText('งบรางวัล 600 + สำรอง 200');
  await expect(cards.nth(1)).toContainText('งบรางวัลไม่พอ — ดึงเงินสำรองมาสมทบ 200 บาท');
  await expect(editor(page).locator('tfoot')).toContainText('รวมรายการรางวัล');
  await expect(editor(page).locator('tfoot')).toContainText('2,600');

  // A second sheet: the first one becomes "แผ่น 1", the new one is active and renamed.
  await page.getByRole('button', { name: '+ เพิ่มแผ่น' }).click();
  const sheetBar = page.locator('.awards-sheet-bar');
  await expect(sheetBar.getByRole('tab')).toHaveText(['📄 แผ่น 13', '📄 แผ่น 20']);
  await page.getByRole('button', { name: 'เปลี่ยนชื่อแผ่น แผ่น 2' }).click();
  await page.getByRole('textbox', { name: 'ชื่อแผ่น' }).fill('รุ่นอายุและพิเศษ');
  await page.getByRole('textbox', { name: 'ชื่อแผ่น' }).press('Enter');
  await expect(sheetBar.getByRole('tab')).toHaveText(['📄 แผ่น 13', '📄 รุ่นอายุและพิเศษ0']);
  await expect(
    page.getByRole('heading', { name: 'รายการรางวัล — บุคคล — รุ่นอายุและพิเศษ' }),
  ).toBeVisible();
  await expect(editor(page)).toContainText('ยังไม่มีรายการรางวัลในแผ่นนี้');

  // A division prize paid from the reserve, and a special prize for a named person.
  await addPrize(page);
  await field(page, 1, 'ชื่อรางวัล').fill('ชนะเลิศรุ่น 55 ปีขึ้นไป');
  await field(page, 1, 'ผู้ได้รับ').selectOption({ label: 'อันดับ ชาย รุ่นอายุ 55 ปีขึ้นไป' });
  await field(page, 1, 'จ่ายจาก').selectOption({ label: 'เงินสำรอง' });
  await field(page, 1, 'จำนวนเงิน (บาท)').fill('100');
  await addPrize(page);
  // The new row continues the division's places; this one goes to a named person instead.
  await expect(field(page, 2, 'ชื่อรางวัล')).toHaveValue('อันดับ 2');
  await field(page, 2, 'ผู้ได้รับ').selectOption({ label: 'พิมพ์ชื่อเอง' });
  await field(page, 2, 'ชื่อรางวัล').fill('น้ำใจนักกีฬา');
  await editorRow(page, 2).getByPlaceholder('ชื่อผู้ได้รับ').fill('คุณนิด ใจงาม');
  await field(page, 2, 'จำนวนเงิน (บาท)').fill('100');
  await expect(editorRow(page, 2)).toContainText('งบรางวัล 0 + สำรอง 100');
  await expect(editor(page).locator('tfoot')).toContainText('รวมแผ่น รุ่นอายุและพิเศษ200');
  await expect(editor(page).locator('tfoot')).toContainText(
    'รวมทุกแผ่น (2 แผ่น — ใช้งบรางวัล/เงินสำรองของ บุคคล ร่วมกัน)2,800',
  );
  // Every baht of the reserve: top-ups 300, the division prize 100, the Gate in One 200.
  await expect(cards.nth(2)).toContainText('ใช้ไป 600 · เหลือ 0');
  await expect(cards.nth(2)).toContainText('สมทบงบรางวัล 300 + จ่ายรางวัลโดยตรง 300');
  await expect(page.locator('.awards-unsaved')).toHaveText('ยังไม่บันทึก: บุคคล');
  await expect(viewTab(page, /สร้างรางวัล/)).toContainText('●');
  await page.screenshot({ path: path.join(screenshotDir, 'awards-setup.png'), fullPage: true });

  await page.getByRole('button', { name: 'บันทึก', exact: true }).click();
  await expect(page.locator('.awards-saved')).toHaveText('✓ บันทึกแล้ว');
  await expect(viewTab(page, /สร้างรางวัล/)).not.toContainText('●');

  // What was saved comes back after a reload, sheet by sheet.
  await page.reload();
  await expect(page.locator('.awards-sheet-bar').getByRole('tab')).toHaveText([
    '📄 แผ่น 13',
    '📄 รุ่นอายุและพิเศษ2',
  ]);
  await page.locator('.awards-sheet-bar').getByRole('tab', { name: /แผ่น 1/ }).click();
  await expect(field(page, 3, 'ชื่อรางวัล')).toHaveValue('ชนะเลิศ หญิง');
  await expect(editorRow(page, 3).getByLabel('อันดับ', { exact: true })).toHaveValue('1');
  await expect(page.locator('.awards-unsaved')).toHaveCount(0);

  // Winners: prize, refund (200 a head) and what each receives.
  await viewTab(page, /ผู้ได้รับรางวัล/).click();
  await expect(page.getByRole('heading', { name: `ผู้ได้รับรางวัล — บุคคล — ${day}` })).toBeVisible();
  await expect(page.locator('.awards-refund')).toHaveText('เงินคืนต่อคน 200 บาท');
  const groups = page.locator('.awards-group');
  await expect(groups.nth(0).locator('thead th')).toHaveText([
    'อันดับ',
    'ชื่อ',
    'คะแนน',
    'รางวัล',
    'เงินคืน',
    'รับจริง',
  ]);
  expect(await cellsOf(groups.nth(0).locator('table'))).toEqual([
    ['อันดับรวม'],
    ['1', 'เกษม ใจดี', '90', '1,200', '200', '1,400'],
    ['2', 'บุญมี ศรีสุข ⛳ Gate in One A3', '92', '600', '200', '800'],
    ['3', 'ชัยวัฒน์ ทองคำ', '94', '-', '200', '200'],
    ['4', 'เดชา มั่นคง', '96', '-', '200', '200'],
    ['รุ่นอายุ'],
    ['55 ปีขึ้นไป', 'เกษม ใจดี', '90', '100', '-', '100'],
  ]);
  expect(await cellsOf(groups.nth(1).locator('table'))).toEqual([
    ['1', 'มาลี แก้วมณี', '88', '800', '200', '1,000'],
    ['2', 'นิดา ศรีงาม', '97', '-', '200', '200'],
  ]);
  await page.screenshot({ path: path.join(screenshotDir, 'awards-winners.png'), fullPage: true });

  // The Gate in One hit comes from the card: the default prize pays 200 from the reserve.
  const gio = page.locator('.awards-gio-panel');
  await expect(gio.locator('.awards-gio-summary')).toContainText(
    'ทุกเกท: เงินสด 200 บาท/ครั้ง จ่ายจากเงินสำรอง',
  );
  expect(await cellsOf(gio.locator('table'))).toEqual([
    ['1', 'บุญมี ศรีสุข ชาย', 'เชียงใหม่', 'คอร์ส A เกท 3', 'เงินสด', '200'],
  ]);
  await expect(gio.locator('tfoot')).toContainText('รวม Gate in One — ตีได้ 1 คน รวม 1 ครั้ง');
  await gio.getByRole('button', { name: 'กำหนดรางวัล' }).click();
  await expect(page.getByRole('heading', { name: 'รางวัล Gate in One — บุคคล' })).toBeVisible();
  const prize = page.getByRole('article', { name: 'รางวัลที่ 1' });
  await expect(prize.getByRole('button', { name: '✓ ทุกเกท' })).toHaveAttribute(
    'aria-pressed',
    'true',
  );
  await expect(prize.getByRole('textbox')).toHaveValue('200');
  await expect(prize.locator('.gio-day')).toHaveText(
    `วันแข่ง ${day}: ตีได้ที่เกทของรางวัลนี้ 1 ครั้ง = 200 บาท`,
  );
  await expect(page.locator('.awards-gio-total')).toHaveText(
    'เงินสด Gate in One วันนี้รวม 200 บาท จากเงินสำรอง',
  );

  // The announcement for every division and for 55 and over, printed to PDF.
  await viewTab(page, /ผู้ได้รับรางวัล/).click();
  await page.getByRole('checkbox', { name: 'รุ่นอายุ 55 ปีขึ้นไป' }).check();
  await recordPrints(page);
  await page.getByRole('button', { name: '🖨️ พิมพ์ประกาศผล' }).click();
  expect(await printedTitles(page)).toEqual([`โอเพ่นลำปาง - ประกาศผล บุคคล - ${day}`]);
  await expect(page).toHaveTitle(/Kestrune/);
  const pdf = path.join(screenshotDir, 'awards-announcement.pdf');
  await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
  firstPageToPng(pdf);
  const text = pdfText(pdf).replace(/[ \t]+/g, ' ');
  const lines = text.split('\n').map((l) => l.trim());
  const at = (needle: string) => lines.findIndex((l) => l.includes(needle));
  expect(text).toContain('ประกาศผลการแข่งขัน — บุคคล');
  expect(text).toContain(`โอเพ่นลำปาง · สนามกีฬากลาง · วันแข่ง ${day}`);
  // The sections in order: every division's men and women, then the men of 55 and over.
  const sections = [
    'อันดับรวมทุกรุ่น — ชาย',
    'อันดับรวมทุกรุ่น — หญิง',
    'รุ่นอายุ 55 ปีขึ้นไป — ชาย',
    'Gate in One — ตีได้ 1 คน รวม 1 ครั้ง',
  ].map((heading) => lines.findIndex((l) => l.startsWith(heading)));
  expect(sections.every((i) => i >= 0)).toBe(true);
  expect([...sections].sort((x, y) => x - y)).toEqual(sections);
  expect(at('รุ่นอายุ 55 ปีขึ้นไป — หญิง')).toBe(-1);
  const announcement = lines.slice(sections[0]);
  const line = (needle: string, from = 0) =>
    announcement.slice(from).find((l) => l.includes(needle));
  expect(line('เกษม ใจดี')).toMatch(/1 เกษม ใจดี ลำปาง 90 1,200$/);
  expect(line('บุญมี ศรีสุข')).toMatch(/2 บุญมี ศรีสุข ⛳ Gate in One A3 เชียงใหม่ 92 600$/);
  expect(line('มาลี แก้วมณี')).toMatch(/1 มาลี แก้วมณี ลำพูน 88 800$/);
  const over55 = sections[2] - sections[0];
  expect(line('เกษม ใจดี', over55)).toMatch(/1 เกษม ใจดี ลำปาง 90 100$/);
  expect(line('ชัยวัฒน์ ทองคำ', over55)).toMatch(/2 ชัยวัฒน์ ทองคำ เชียงใหม่ 94 -$/);
  expect(line('คอร์ส A เกท 3')).toMatch(/บุญมี ศรีสุข เชียงใหม่ คอร์ส A เกท 3 200 บาท$/);
  // The winners view's Gate in One panel is on paper too, without its set-up link.
  expect(at('ทุกเกท: เงินสด 200 บาท/ครั้ง จ่ายจากเงินสำรอง')).toBeGreaterThan(0);
  expect(text).not.toContain('กำหนดรางวัล');
  expect(lines.find((l) => l.includes('บุญมี ศรีสุข ชาย'))).toMatch(
    /1 บุญมี ศรีสุข ชาย เชียงใหม่ คอร์ส A เกท 3 เงินสด 200$/,
  );

  // The workbook: the winners tables, the announcement and the money of the category.
  const book = await readWorkbook(
    await exportTo(page, 'Excel', path.join(server.dataDir, 'ประกาศผล.xlsx')),
  );
  const names = book.map((sheet) => sheet.name);
  expect(names).toContain('การแบ่งเงิน บุคคล');
  const sheetRows = (name: string, columns: string) => {
    const sheet = book.find((s) => s.name === name);
    expect(sheet, name).toBeDefined();
    const out: (string | number | undefined)[][] = [];
    for (let r = 6; r <= 40; r++) {
      const cells = [...columns].map((c) => sheet!.cells[`${c}${r}`]);
      if (cells.some((c) => c !== undefined)) out.push(cells);
    }
    return out;
  };
  // The Gate in One panel is a sheet of its own; names and their notes stay apart.
  expect(sheetRows('Gate in One บุคคล', 'ABCDEF')).toEqual([
    [1, 'บุญมี ศรีสุข · ชาย', 'เชียงใหม่', 'คอร์ส A เกท 3', 'เงินสด', 200],
    ['รวม Gate in One — ตีได้ 1 คน รวม 1 ครั้ง', undefined, undefined, undefined, undefined, 200],
  ]);
  expect(sheetRows('ผู้ได้รับรางวัล บุคคล ชาย', 'AB').slice(0, 2)).toEqual([
    [1, 'เกษม ใจดี'],
    [2, 'บุญมี ศรีสุข · ⛳ Gate in One A3'],
  ]);
  expect(sheetRows('ประกาศผล อันดับรวมทุกรุ่น — ชาย', 'AB').find((r) => r[0] === 2)?.[1]).toBe(
    'บุญมี ศรีสุข · ⛳ Gate in One A3',
  );
  const money = book.find((sheet) => sheet.name === 'การแบ่งเงิน บุคคล')!;
  // Row 5 holds the headers; the lines follow.
  expect([money.cells.A5, money.cells.B5, money.cells.C5]).toEqual([
    'รายการ',
    '%',
    'จำนวนเงิน (บาท)',
  ]);
  const rows: (string | number | undefined)[][] = [];
  for (let r = 6; r <= 30; r++) {
    const a = money.cells[`A${r}`];
    if (a === undefined) continue;
    rows.push([a, money.cells[`B${r}`], money.cells[`C${r}`]]);
  }
  expect(rows).toEqual([
    ['ทุนสนับสนุน', undefined, 3000],
    ['ค่าสมัคร 500 × 6 คน', undefined, 3000],
    ['เงินรวม', undefined, 6000],
    ['Gate in One 1 ครั้ง (เงินสด)', undefined, 200],
    ['คืนเงินทุก ๆ คน', 20, 1200],
    ['รางวัล', 40, 2400],
    ['ปลายปี', 10, 600],
    ['อาหาร', 20, 1200],
    ['สำรองไว้', 10, 600],
    ['งบรางวัล — ใช้ไป', undefined, 2400],
    ['งบรางวัล — คงเหลือ', undefined, 0],
    ['เงินสำรอง — สมทบงบรางวัล', undefined, 300],
    ['เงินสำรอง — จ่ายรางวัลโดยตรง', undefined, 300],
    ['เงินสำรอง — คงเหลือ', undefined, 0],
    ['เงินคืนต่อคน ชาย', undefined, 200],
    ['เงินคืนต่อคน หญิง', undefined, 200],
  ]);
});

test('hat tournament: handicaps in the winners, Gate in One prizes on chosen gates, paid from both pots', async ({
  page,
}) => {
  test.setTimeout(180_000);
  const asked = answerDialogs(page);
  const day = '2025-04-05';
  const t = await tournament('เปิดหมวกเชียงราย', 'hat');
  await server.invoke('create_match_date', { tournamentId: t.id, matchDate: day });
  const somsak = await athlete(t.id, 'สมศักดิ์ รักดี', 'male', 50);
  const prasit = await athlete(t.id, 'ประสิทธิ์ มีสุข', 'male', 52, { province: 'เชียงราย' });
  const wan = await athlete(t.id, 'วันดี ใจงาม', 'female', 48);
  // Practice: สมศักดิ์ averages 100, ประสิทธิ์ 110 — ten strokes behind, handicap 4.
  for (const [athleteId, roundNumber, score] of [
    [somsak.id, 1, 100],
    [prasit.id, 1, 108],
    [prasit.id, 2, 112],
  ] as const) {
    await server.invoke('set_practice_score', {
      tournamentId: t.id,
      athleteId,
      roundNumber,
      score,
    });
  }
  // Gate in One: สมศักดิ์ at A3, ประสิทธิ์ at A3 and B5.
  await card(t.id, somsak.id, day, gates({ 3: 1, 4: 5, 5: 6 })); // 96
  await card(t.id, prasit.id, day, gates({ 3: 1, 4: 6 }, { 5: 1, 6: 6 })); // 94, net 90
  await card(t.id, wan.id, day, gates({ 1: 8 })); // 100
  // Fee 300 for three athletes: a pot of 900, a prize budget of 360 and a reserve of 90.
  await budget(t.id, 'บุคคล', 0, 300, 3);

  await openAwards(page, t.id);
  const groups = page.locator('.awards-group');
  await expect(groups.nth(0).locator('thead th')).toHaveText([
    'อันดับ',
    'ชื่อ',
    'คะแนน',
    'HCP',
    'สุทธิ',
    'รางวัล',
    'เงินคืน',
    'รับจริง',
  ]);
  expect(await cellsOf(groups.nth(0).locator('table'))).toEqual([
    ['1', 'ประสิทธิ์ มีสุข ⛳ Gate in One ×2 (A3, B5)', '94', '4', '90', '-', '60', '60'],
    ['2', 'สมศักดิ์ รักดี ⛳ Gate in One A3', '96', '0', '96', '-', '60', '60'],
  ]);
  await expect(page.locator('.awards-refund')).toHaveText('เงินคืนต่อคน 60 บาท');

  // The default prize becomes 300 cash on A3 and B7 from the prize budget; a trophy on every gate.
  await viewTab(page, /รางวัล Gate in One/).click();
  const first = page.getByRole('article', { name: 'รางวัลที่ 1' });
  await first.getByRole('button', { name: '✓ ทุกเกท' }).click();
  await expect(first.getByText('ยังไม่ได้เลือกเกท — กดเลขเกทที่ได้รางวัลนี้')).toBeVisible();
  await expect(first.getByRole('button', { name: '✕ ล้างเกท' })).toBeDisabled();
  await first.getByRole('button', { name: 'เกท B7' }).click();
  await first.getByRole('button', { name: 'เกท A3' }).click();
  await expect(first.locator('.gio-card-gates')).toHaveText('A3, B7');
  await first.getByRole('textbox').fill('300');
  await first.getByRole('combobox').selectOption({ label: 'งบรางวัล' });
  await expect(first.locator('.gio-day')).toHaveText(
    `วันแข่ง ${day}: ตีได้ที่เกทของรางวัลนี้ 2 ครั้ง = 600 บาท`,
  );
  await page.getByRole('button', { name: '+ เพิ่มรางวัล Gate in One' }).click();
  const second = page.getByRole('article', { name: 'รางวัลที่ 2' });
  await second.getByRole('button', { name: 'ทุกเกท', exact: true }).click();
  await expect(second.locator('.gio-card-gates')).toHaveText('ทุกเกท');
  await second.getByLabel('🎁 รางวัลอื่น ๆ').check();
  await second.getByPlaceholder('เช่น ถ้วยรางวัล, ไม้วู้ดบอล 1 อัน').fill('ถ้วยรางวัล');
  await expect(second.locator('.gio-day')).toHaveText(`วันแข่ง ${day}: ตีได้ที่เกทของรางวัลนี้ 3 ครั้ง`);
  // 600 of cash against a prize budget of 360: the reserve pays the other 240.
  await expect(page.locator('.awards-gio-total')).toHaveText(
    'เงินสด Gate in One วันนี้รวม 600 บาท (งบรางวัล 360 + เงินสำรอง 240)',
  );
  await expect(viewTab(page, /รางวัล Gate in One/)).toContainText('●');
  await page.screenshot({ path: path.join(screenshotDir, 'awards-gate-in-one.png') });
  await page.getByRole('button', { name: 'บันทึก', exact: true }).click();
  await expect(page.locator('.awards-saved')).toHaveText('✓ บันทึกแล้ว');

  await page.reload();
  await expect(
    page.getByRole('article', { name: 'รางวัลที่ 1' }).locator('.gio-card-gates'),
  ).toHaveText('A3, B7');
  await expect(page.getByRole('article', { name: 'รางวัลที่ 2' }).getByRole('textbox')).toHaveValue(
    'ถ้วยรางวัล',
  );

  // The winners view lists each hit with what it earns.
  await viewTab(page, /ผู้ได้รับรางวัล/).click();
  const gio = page.locator('.awards-gio-panel');
  await expect(gio.locator('.awards-gio-summary')).toContainText(
    'A3, B7: เงินสด 300 บาท/ครั้ง จ่ายจากงบรางวัล · ทุกเกท: ถ้วยรางวัล',
  );
  expect(await cellsOf(gio.locator('table'))).toEqual([
    ['1', 'ประสิทธิ์ มีสุข ชาย', 'เชียงราย', 'คอร์ส A เกท 3', 'ถ้วยรางวัล', '300'],
    ['2', 'ประสิทธิ์ มีสุข ชาย', 'เชียงราย', 'คอร์ส B เกท 5', 'ถ้วยรางวัล', '-'],
    ['3', 'สมศักดิ์ รักดี ชาย', 'เชียงใหม่', 'คอร์ส A เกท 3', 'ถ้วยรางวัล', '300'],
  ]);
  await expect(gio.locator('tfoot')).toHaveText(
    /รวม Gate in One — ตีได้ 2 คน รวม 3 ครั้ง · รางวัลอื่น ๆ 3 รายการ\s*งบรางวัล 360 \+ สำรอง 240\s*600/,
  );

  // Deleting every Gate in One prize stores "none": the default prize does not come back,
  // not even after ordinary prizes are saved later.
  await viewTab(page, /รางวัล Gate in One/).click();
  await page
    .getByRole('article', { name: 'รางวัลที่ 2' })
    .getByRole('button', { name: '✕ ลบ' })
    .click();
  await page
    .getByRole('article', { name: 'รางวัลที่ 1' })
    .getByRole('button', { name: '✕ ลบ' })
    .click();
  expect(asked).toEqual(['ลบรางวัล Gate in One รายการที่ 2?', 'ลบรางวัล Gate in One รายการที่ 1?']);
  await expect(page.getByText('ไม่มีรางวัล Gate in One — กด "+ เพิ่มรางวัล Gate in One"')).toBeVisible();
  await page.getByRole('button', { name: 'บันทึก', exact: true }).click();
  await expect(page.locator('.awards-saved')).toHaveText('✓ บันทึกแล้ว');
  await viewTab(page, /สร้างรางวัล/).click();
  await addPrize(page);
  await field(page, 1, 'ชื่อรางวัล').fill('ชนะเลิศ');
  await field(page, 1, 'ผู้ได้รับ').selectOption({ label: 'อันดับ ชาย' });
  await field(page, 1, 'จำนวนเงิน (บาท)').fill('200');
  await page.getByRole('button', { name: 'บันทึก', exact: true }).click();
  await expect(page.locator('.awards-saved')).toHaveText('✓ บันทึกแล้ว');
  const stored = await server.invoke<{ rankGroup: string | null; name: string }[]>('get_prizes', {
    tournamentId: t.id,
  });
  expect(stored.map((p) => [p.rankGroup, p.name])).toEqual([
    ['male', 'ชนะเลิศ'],
    ['gate-in-one-none', 'ไม่มีรางวัล Gate in One'],
  ]);
  await page.reload();
  await viewTab(page, /ผู้ได้รับรางวัล/).click();
  await expect(page.locator('.awards-gio-summary')).toContainText('ไม่มีรางวัล Gate in One');
  expect(await cellsOf(page.locator('.awards-gio-panel table'))).toEqual([
    ['1', 'ประสิทธิ์ มีสุข ชาย', 'เชียงราย', 'คอร์ส A เกท 3', 'ไม่มีรางวัลที่เกทนี้', '-'],
    ['2', 'ประสิทธิ์ มีสุข ชาย', 'เชียงราย', 'คอร์ส B เกท 5', 'ไม่มีรางวัลที่เกทนี้', '-'],
    ['3', 'สมศักดิ์ รักดี ชาย', 'เชียงใหม่', 'คอร์ส A เกท 3', 'ไม่มีรางวัลที่เกทนี้', '-'],
  ]);
  expect((await cellsOf(groups.nth(0).locator('table')))[0]).toEqual([
    '1',
    'ประสิทธิ์ มีสุข ⛳ Gate in One ×2 (A3, B5)',
    '94',
    '4',
    '90',
    '200',
    '60',
    '260',
  ]);
});

test('prize lists from a formula, unsaved edits kept, refused saves, sheets, and a pair category', async ({
  page,
}) => {
  test.setTimeout(180_000);
  const asked = answerDialogs(page);
  const day = '2025-05-10';
  const t = await tournament('เปิดหมวกน่าน', 'hat');
  await server.invoke('create_match_date', { tournamentId: t.id, matchDate: day });
  const men = [];
  for (let i = 1; i <= 6; i++) {
    men.push(await athlete(t.id, `นักกีฬาชาย ${i}`, 'male', 40 + i, { matchType: 'บุคคล, คู่ผสม' }));
  }
  const women = [];
  for (let i = 1; i <= 4; i++) {
    women.push(await athlete(t.id, `นักกีฬาหญิง ${i}`, 'female', 40 + i, { matchType: 'บุคคล, คู่ผสม' }));
  }
  for (const [i, m] of men.entries()) await card(t.id, m.id, day, gates({ 1: 4 + i }));
  // A pair of the mixed category with its shared card.
  const pair = await server.invoke<Made>('save_team', {
    tournamentId: t.id,
    id: null,
    name: 'คู่ที่ 1',
    matchType: 'คู่ผสม',
    athleteIds: [men[0].id, women[0].id],
  });
  await card(t.id, men[0].id, day, gates({ 2: 5 }), 'คู่ผสม', pair.id);
  // Ten athletes, fee 361 and no sponsorship: each sex's bonus pot is 40% of its fees.
  await budget(t.id, 'บุคคล', 0, 361, 10);

  await openAwards(page, t.id);
  await viewTab(page, /สร้างรางวัล/).click();
  // The men's bonus pot is 6 × 361 × 40% = 866.4; "Top 5 ชาย" takes 35, 26, 17, 12 and 10 %
  // of it, each rounded down to a multiple of 20.
  await page.getByRole('button', { name: 'สร้างจากสูตร ▾' }).click();
  await page.getByRole('menuitem', { name: /Top 5 ชาย/ }).click();
  const amounts = async () =>
    editor(page)
      .locator('tbody tr')
      .evaluateAll((rows) =>
        rows.map((r) => {
          const inputs = r.querySelectorAll('input');
          return [inputs[0].value, inputs[inputs.length - 1].value];
        }),
      );
  expect(await amounts()).toEqual([
    ['อันดับ 1 ชาย', '300'],
    ['อันดับ 2 ชาย', '220'],
    ['อันดับ 3 ชาย', '140'],
    ['อันดับ 4 ชาย', '100'],
    ['อันดับ 5 ชาย', '80'],
  ]);
  await expect(editorRow(page, 1)).toContainText('นักกีฬาชาย 1');

  // Edits outlive the screen until they are saved.
  await page.locator('.nav-link', { hasText: 'งบประมาณ' }).click();
  await expect(page.getByRole('heading', { name: 'งบประมาณและการจ่ายเงิน' })).toBeVisible();
  await page.locator('.nav-link', { hasText: 'รางวัล' }).click();
  await expect(page.locator('.awards-unsaved')).toHaveText('ยังไม่บันทึก: บุคคล');
  await expect(page.locator('.awards-tabs').getByRole('tab', { name: /บุคคล/ })).toContainText('●');
  expect((await amounts()).length).toBe(5);

  // A row left without a name is refused by the core; nothing is lost.
  await addPrize(page);
  await field(page, 6, 'ชื่อรางวัล').fill('');
  await page.getByRole('button', { name: 'บันทึก', exact: true }).click();
  await expect(page.locator('.awards-error')).toHaveText('กรุณาตั้งชื่อรางวัลให้ครบทุกแถว');
  await expect(page.locator('.awards-unsaved')).toHaveText('ยังไม่บันทึก: บุคคล');
  await field(page, 6, 'ชื่อรางวัล').fill('อันดับ 6 ชาย');
  await page.getByRole('button', { name: 'บันทึก', exact: true }).click();
  await expect(page.locator('.awards-saved')).toHaveText('✓ บันทึกแล้ว');
  await expect(page.locator('.awards-error')).toHaveCount(0);

  // A second sheet with one prize, then deleted with its prize after a question.
  await page.getByRole('button', { name: '+ เพิ่มแผ่น' }).click();
  await addPrize(page);
  await field(page, 1, 'ชื่อรางวัล').fill('รางวัลพิเศษ');
  await page.getByRole('button', { name: 'ลบแผ่น แผ่น 2' }).click();
  expect(asked.at(-1)).toBe('ลบแผ่น "แผ่น 2" พร้อมรางวัล 1 รายการในแผ่นนี้?');
  await expect(page.locator('.awards-sheet-bar').getByRole('tab')).toHaveText(['📄 แผ่น 16']);
  await page.getByRole('button', { name: 'บันทึก', exact: true }).click();
  await expect(page.locator('.awards-saved')).toHaveText('✓ บันทึกแล้ว');
  // The one sheet left keeps its name.
  await page.reload();
  await expect(page.locator('.awards-sheet-bar').getByRole('tab')).toHaveText(['📄 แผ่น 16']);

  // The mixed pairs: no budget yet, one list of pairs.
  await page.locator('.awards-tabs').getByRole('tab', { name: 'คู่ผสม' }).click();
  await expect(page.locator('.awards-notice')).toContainText(
    'ยังไม่ได้ตั้งค่างบประมาณของประเภท "คู่ผสม" — ไปที่หน้างบประมาณแล้วเลือกแท็บ คู่ผสม',
  );
  await expect(page.locator('.awards-card').nth(2)).toContainText('ไม่มีกองสำรองในงบประมาณ');
  await addPrize(page);
  await field(page, 1, 'ชื่อรางวัล').fill('ชนะเลิศคู่');
  await field(page, 1, 'ผู้ได้รับ').selectOption({ label: 'อันดับ' });
  await field(page, 1, 'จำนวนเงิน (บาท)').fill('500');
  await expect(editorRow(page, 1)).toContainText('คู่ที่ 1');
  // With no budget every baht comes from the reserve, which is overspent.
  await expect(page.locator('.awards-card').nth(2)).toContainText('เกินงบ 500');
  await viewTab(page, /ผู้ได้รับรางวัล/).click();
  expect(await cellsOf(page.locator('.awards-group table'))).toEqual([
    ['1', 'คู่ที่ 1', '97', '0', '97', '500', '0', '500'],
  ]);
  await expect(page.locator('.awards-unsaved')).toHaveCount(0);
  await expect(page.locator('.awards-tabs').getByRole('tab', { name: /คู่ผสม/ })).toContainText('●');
});
