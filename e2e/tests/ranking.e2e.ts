import path from 'node:path';
import type { Locator, Page } from '@playwright/test';
import { expect, screenshotDir, startSharedServer, test, type SharedServer } from '../fixtures';
import { tournamentSelect } from '../app';
import { exportTo, openExportMenu, printedTitles, readWorkbook, recordPrints } from '../export';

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

/** Twelve 4s per course with some gates changed; `bGates` stops course B early. */
function gates(a: Record<number, number> = {}, b: Record<number, number> = {}, bGates = 12) {
  const list: Gate[] = [];
  for (let g = 1; g <= 12; g++) list.push({ gateNumber: g, course: 'A', strokes: a[g] ?? 4 });
  for (let g = 1; g <= bGates; g++) list.push({ gateNumber: g, course: 'B', strokes: b[g] ?? 4 });
  return list;
}

interface Made {
  id: string;
  name: string;
}

async function tournament(name: string, format: 'hat' | 'open') {
  return server.invoke<Made>('create_tournament', {
    name,
    eventDate: '2024-06-01',
    venue: 'สนามกีฬากลาง',
    format,
  });
}

async function athlete(
  tournamentId: string,
  name: string,
  sex: 'male' | 'female',
  opts: { age?: number; province?: string; matchType?: string } = {},
) {
  return server.invoke<Made>('add_athlete', {
    tournamentId,
    name,
    age: opts.age ?? 40,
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

// ---- Driving the screen ----

async function openRanking(page: Page, tournamentId: string) {
  await page.goto(server.address);
  await expect(tournamentSelect(page)).toBeVisible();
  await tournamentSelect(page).selectOption(tournamentId);
  await page.locator('.nav-link', { hasText: 'ผลการแข่งขัน/อันดับ' }).click();
  await expect(page.getByRole('heading', { name: /^การจัดอันดับ/ })).toBeVisible();
}

function table(page: Page): Locator {
  return page.locator('.ranking-section table');
}

/** Each body row's cells, trimmed, as the organiser reads them. */
async function rowsOf(page: Page): Promise<string[][]> {
  return table(page)
    .locator('tbody tr')
    .evaluateAll((rows) =>
      rows.map((r) =>
        Array.from(r.querySelectorAll('td')).map((td) =>
          (td as HTMLElement).innerText.replace(/\s+/g, ' ').trim(),
        ),
      ),
    );
}

async function headersOf(page: Page): Promise<string[]> {
  return table(page).locator('thead th').allInnerTexts();
}

// ---- Tests ----

test('OPEN daily ranking: count-back order, tie notes, absent athletes', async ({ page }) => {
  // Two whole cards are typed key by key.
  test.setTimeout(150_000);
  const t = await tournament('โอเพ่นเชียงใหม่', 'open');
  const day = '2024-06-01';
  await server.invoke('create_match_date', { tournamentId: t.id, matchDate: day });
  const [sakda, prasert, anan, chai, wit, malee] = await Promise.all([
    athlete(t.id, 'ศักดา ใจดี', 'male'),
    athlete(t.id, 'ประเสริฐ ทองคำ', 'male', { province: 'ลำพูน' }),
    athlete(t.id, 'อนันต์ ศรีสุข', 'male'),
    athlete(t.id, 'ชัย บุญมา', 'male'),
    athlete(t.id, 'วิทย์ ไม่มา', 'male'),
    athlete(t.id, 'มาลี แก้วมณี', 'female'),
    // Plays for a team only: not absent from the individual day.
    athlete(t.id, 'ก้อง ทีมอย่างเดียว', 'male', { matchType: 'ทีม' }),
  ]);
  void wit;
  // Three cards of 96: the smaller course B total first, then B12. Two of
  // them are typed on the score board, gate by gate, as on match day.
  await card(t.id, anan.id, day, gates({ 1: 6 }, { 1: 2 }));
  // Course B not finished: below everyone complete, even with fewer strokes.
  await card(t.id, chai.id, day, gates({}, {}, 5));
  await card(t.id, malee.id, day, gates({ 3: 1 }, { 7: 1, 8: 5 }));

  await page.goto(server.address);
  await tournamentSelect(page).selectOption(t.id);
  await page.locator('.nav-link', { hasText: 'กระดานคะแนน' }).click();
  for (const [name, list] of [
    ['ศักดา ใจดี', gates({}, { 12: 3, 11: 5 })],
    ['ประเสริฐ ทองคำ', gates()],
  ] as const) {
    await page.getByRole('textbox', { name: `${name} คอร์ส A เกท 1`, exact: true }).click();
    for (const g of list) {
      await page.keyboard.type(String(g.strokes));
      await page.keyboard.press('Enter');
    }
  }
  await expect(page.locator('.save-status .is-shown')).toHaveText(/^✓ บันทึกแล้ว /);
  const typed = await server.invoke<{ athleteId: string; total: number }[]>('get_match_results', {
    tournamentId: t.id,
  });
  expect(
    typed.filter((c) => [sakda.id, prasert.id].includes(c.athleteId)).map((c) => c.total),
  ).toEqual([96, 96]);

  await page.locator('.nav-link', { hasText: 'ผลการแข่งขัน/อันดับ' }).click();
  await expect(page.locator('.format-badge')).toHaveText('OPEN');
  // OPEN: no view selector, no handicap columns.
  await expect(page.getByRole('button', { name: 'อันดับสะสม' })).toHaveCount(0);
  await expect(page.getByRole('heading', { name: 'อันดับ OPEN ชาย — 2024-06-01' })).toBeVisible();
  // A card still open: the gates entered so far, in a column while any card is open.
  expect(await headersOf(page)).toEqual([
    'อันดับ',
    'ชื่อ-สกุล',
    'จังหวัด',
    'เล่นแล้ว',
    'คอร์ส A',
    'คอร์ส B',
    'คะแนนรวม',
  ]);
  expect(await rowsOf(page)).toEqual([
    ['1', 'อนันต์ ศรีสุข คะแนนเท่ากัน · ตัดสินที่คะแนนคอร์ส B', 'เชียงใหม่', '', '50', '46', '96'],
    ['2', 'ศักดา ใจดี คะแนนเท่ากัน · ตัดสินที่คะแนนคอร์ส B', 'เชียงใหม่', '', '48', '48', '96'],
    ['3', 'ประเสริฐ ทองคำ คะแนนเท่ากัน · ตัดสินที่คอร์ส B เกท 12', 'ลำพูน', '', '48', '48', '96'],
    ['4', 'ชัย บุญมา รอคอร์ส B', 'เชียงใหม่', '17/24', '48', '-', '68'],
    ['-', 'วิทย์ ไม่มา', 'เชียงใหม่', '-', '-', '-', 'ไม่มาแข่งขัน'],
  ]);
  await expect(page.locator('.explanation')).toContainText(
    'เสมอกันตามกติกาสมาคม:ชายเริ่มคอร์ส A จึงดูคะแนนคอร์ส B (คอร์สที่เล่นทีหลัง)',
  );
  await expect(page.locator('.explanation')).toContainText('ไม่มาแข่งขัน 1 คน (อยู่ท้ายตาราง)');
  await page.screenshot({ path: path.join(screenshotDir, 'ranking-open-men.png'), fullPage: true });

  // The women's side, with the Gate in One badge.
  await page.getByRole('button', { name: 'หญิง', exact: true }).click();
  await expect(page.getByRole('heading', { name: 'อันดับ OPEN หญิง — 2024-06-01' })).toBeVisible();
  await expect(table(page).locator('.gio-badge')).toHaveText('⛳ Gate in One ×2 (A3, B7)');
  // Every card of this table is in: no column of gates entered.
  expect(await headersOf(page)).not.toContain('เล่นแล้ว');

  // Changing the men's start course to B turns the count-back round: course A first.
  await page.getByRole('button', { name: 'ชาย', exact: true }).click();
  await page.getByLabel('ชายเริ่มคอร์ส').selectOption('B');
  await expect(table(page).locator('tbody tr .entrant-name')).toHaveText([
    'ศักดา ใจดี',
    'ประเสริฐ ทองคำ',
    'อนันต์ ศรีสุข',
    'ชัย บุญมา',
    'วิทย์ ไม่มา',
  ]);
  await expect(table(page).locator('tbody tr').nth(2)).toContainText(
    'คะแนนเท่ากัน · ตัดสินที่คะแนนคอร์ส A',
  );
  await expect(page.locator('.explanation')).toContainText('ชายเริ่มคอร์ส B จึงดูคะแนนคอร์ส A');

  // The choices are remembered for the tournament: the women's side comes back after a reload.
  await page.getByRole('button', { name: 'หญิง', exact: true }).click();
  await page.reload();
  await expect(page.getByRole('heading', { name: 'อันดับ OPEN หญิง — 2024-06-01' })).toBeVisible();
  // The start course was stored in the tournament.
  const stored = await server.invoke<{ id: string; startCourseMale: string }[]>('list_tournaments');
  expect(stored.find((x) => x.id === t.id)?.startCourseMale).toBe('B');
});

test('hat tournament: cumulative average and the daily ranking with handicap', async ({ page }) => {
  const t = await tournament('เปิดหมวกประจำเดือน', 'hat');
  const [d1, d2] = ['2024-06-01', '2024-06-02'];
  for (const d of [d1, d2])
    await server.invoke('create_match_date', { tournamentId: t.id, matchDate: d });
  const somchai = await athlete(t.id, 'สมชาย ใจดี', 'male', { age: 50 });
  const kitti = await athlete(t.id, 'กิตติ ทองคำ', 'male', { age: 60 });
  const nopparat = await athlete(t.id, 'นพรัตน์ ยังไม่ลง', 'male', { age: 45 });
  void nopparat;
  await card(t.id, somchai.id, d1, gates()); // 96
  await card(t.id, somchai.id, d2, gates({ 1: 9 })); // 101
  await card(t.id, kitti.id, d1, gates({ 1: 7 })); // 99
  await card(t.id, kitti.id, d2, gates({}, {}, 8)); // not complete: not counted
  // Practice: สมชาย averages 100, กิตติ 110 — ten strokes behind, handicap 4.
  await server.invoke('set_practice_score', {
    tournamentId: t.id,
    athleteId: somchai.id,
    roundNumber: 1,
    score: 100,
  });
  await server.invoke('set_practice_score', {
    tournamentId: t.id,
    athleteId: kitti.id,
    roundNumber: 1,
    score: 108,
  });
  await server.invoke('set_practice_score', {
    tournamentId: t.id,
    athleteId: kitti.id,
    roundNumber: 2,
    score: 112,
  });

  await openRanking(page, t.id);
  await expect(page.locator('.format-badge')).toHaveText('เปิดหมวก');
  await expect(page.getByRole('heading', { name: 'อันดับสะสมชาย — เปิดหมวกประจำเดือน' })).toBeVisible();
  expect(await headersOf(page)).toEqual([
    'อันดับ',
    'ชื่อ-สกุล',
    'จังหวัด',
    '2024-06-01',
    '2024-06-02',
    'ลงแข่ง',
    'คะแนนเฉลี่ย',
    'คะแนนดีที่สุด',
  ]);
  expect(await rowsOf(page)).toEqual([
    ['1', 'สมชาย ใจดี', 'เชียงใหม่', '96', '101', '2', '98.5', '96'],
    ['2', 'กิตติ ทองคำ', 'เชียงใหม่', '99', '-', '1', '99', '99'],
    ['-', 'นพรัตน์ ยังไม่ลง', 'เชียงใหม่', '-', '-', '0', '-', '-'],
  ]);
  await page.screenshot({
    path: path.join(screenshotDir, 'ranking-hat-cumulative.png'),
    fullPage: true,
  });

  // Daily, first day: กิตติ's 99 less 4 beats สมชาย's 96.
  await page.getByRole('button', { name: 'อันดับรายวัน (หักแต้มต่อ)' }).click();
  await page.getByLabel('วันแข่ง').selectOption(d1);
  await expect(page.getByRole('heading', { name: 'อันดับรายวันชาย — 2024-06-01' })).toBeVisible();
  expect(await headersOf(page)).toEqual([
    'อันดับ',
    'ชื่อ-สกุล',
    'จังหวัด',
    'คอร์ส A',
    'คอร์ส B',
    'คะแนนรวม',
    'แต้มต่อ',
    'สุทธิ',
  ]);
  expect(await rowsOf(page)).toEqual([
    ['1', 'กิตติ ทองคำ', 'เชียงใหม่', '51', '48', '99', '4', '95'],
    ['2', 'สมชาย ใจดี', 'เชียงใหม่', '48', '48', '96', '0', '96'],
    ['-', 'นพรัตน์ ยังไม่ลง', 'เชียงใหม่', '-', '-', 'ไม่มาแข่งขัน', '-', '-'],
  ]);

  // An age division narrows the list; its count is shown in the choice.
  const division = page.getByLabel('รุ่นอายุ');
  await expect(division.locator('option')).toContainText([
    'ทุกรุ่น (3)',
    'รุ่นอายุ 54 ปีลงมา (2)',
    'รุ่นอายุ 55 ปีขึ้นไป (1)',
  ]);
  await division.selectOption({ label: 'รุ่นอายุ 55 ปีขึ้นไป (1)' });
  await expect(
    page.getByRole('heading', { name: 'อันดับรายวันชาย รุ่นอายุ 55 ปีขึ้นไป — 2024-06-01' }),
  ).toBeVisible();
  expect((await rowsOf(page)).map((r) => r[1])).toEqual(['กิตติ ทองคำ']);
  await page.screenshot({
    path: path.join(screenshotDir, 'ranking-hat-daily.png'),
    fullPage: true,
  });

  // Excel export of the table shown: the names without their notes' layout, numbers as numbers.
  const written = await exportTo(page, 'Excel', path.join(server.dataDir, 'อันดับรายวัน'));
  const [sheet] = await readWorkbook(written);
  expect(sheet?.cells.A1).toBe('อันดับรายวันชาย รุ่นอายุ 55 ปีขึ้นไป — อันดับรายวันชาย รุ่นอายุ 55 ปีขึ้นไป');
  expect(sheet?.cells.A2).toBe('เปิดหมวกประจำเดือน · สนามกีฬากลาง · วันที่ 2024-06-01 · เริ่มคอร์ส A');
  expect([5, 6].map((r) => ['A', 'B', 'G', 'H'].map((c) => sheet?.cells[`${c}${r}`]))).toEqual([
    ['อันดับ', 'ชื่อ-สกุล', 'แต้มต่อ', 'สุทธิ'],
    [1, 'กิตติ ทองคำ', 4, 95],
  ]);
});

test('team and pair tabs', async ({ page }) => {
  const t = await tournament('ทีมและคู่', 'hat');
  const day = '2024-06-01';
  await server.invoke('create_match_date', { tournamentId: t.id, matchDate: day });
  const members = async (prefix: string, n: number, type: string) =>
    Promise.all(
      Array.from({ length: n }, (_, i) =>
        athlete(t.id, `${prefix} ${i + 1}`, i % 2 ? 'female' : 'male', {
          matchType: type,
          province: i === 0 ? 'ลำปาง' : 'เชียงราย',
        }),
      ),
    );
  const tigers = await members('เสือ', 5, 'ทีม');
  const eagles = await members('อินทรี', 4, 'ทีม');
  for (const [name, list] of [
    ['ทีมเสือ', tigers],
    ['ทีมอินทรี', eagles],
  ] as const) {
    await server.invoke('save_team', {
      tournamentId: t.id,
      id: null,
      name,
      matchType: 'ทีม',
      athleteIds: list.map((a) => a.id),
    });
  }
  // Tigers: four full cards of 96 and a fifth of 100; eagles: only three cards.
  for (const [i, a] of tigers.entries())
    await card(t.id, a.id, day, gates(i === 4 ? { 1: 8 } : {}), 'ทีม');
  for (const a of eagles.slice(0, 3)) await card(t.id, a.id, day, gates(), 'ทีม');

  const pairMembers = await members('คู่', 4, 'คู่ผสม');
  const pairIds: string[] = [];
  for (const [i, name] of ['คู่ที่ 1', 'คู่ที่ 2'].entries()) {
    const saved = await server.invoke<Made>('save_team', {
      tournamentId: t.id,
      id: null,
      name,
      matchType: 'คู่ผสม',
      athleteIds: [pairMembers[i * 2].id, pairMembers[i * 2 + 1].id],
    });
    pairIds.push(saved.id);
  }
  await card(t.id, pairMembers[0].id, day, gates({}, { 12: 5 }), 'คู่ผสม', pairIds[0]);
  await card(t.id, pairMembers[2].id, day, gates({}, { 12: 3, 1: 6 }), 'คู่ผสม', pairIds[1]);

  await openRanking(page, t.id);
  await page.getByRole('tab', { name: 'ทีม' }).click();
  await expect(page.getByRole('heading', { name: 'อันดับทีม — 2024-06-01' })).toBeVisible();
  const rows = await rowsOf(page);
  // The eagles' fourth member has not played: the team has 72 of its 96 gates.
  expect(rows[0]).toEqual(['1', 'ทีมเสือ', '1', 'เสือ 1', 'ลำปาง', '', '48', '48', '96', '96']);
  expect(rows[4]).toEqual(['5', 'เสือ 5', 'เชียงราย', '', '52', '48', '100', '']);
  expect(rows[5]).toEqual(['', '', '', '', 'รวม 4 คนที่น้อยที่สุด', '384']);
  expect(rows[6]?.slice(0, 2)).toEqual(['-', 'ทีมอินทรี']);
  expect(rows[rows.length - 2]?.slice(-5)).toEqual(['-', '-', '-', '-', '']);
  expect(rows[rows.length - 1]).toEqual(['', '', '', '72/96', 'คะแนนไม่ครบ 4 คน', '-']);
  await expect(page.getByLabel('รุ่นอายุ').locator('option').first()).toHaveText('ทุกรุ่น (2)');

  // On paper and in the workbook the team column carries the provinces.
  await recordPrints(page);
  await (await openExportMenu(page)).getByRole('menuitem', { name: 'PDF', exact: true }).click();
  expect(await printedTitles(page)).toEqual([
    `ทีมและคู่ - อันดับทีม - ${new Date().toISOString().slice(0, 10)}`,
  ]);
  const [sheet] = await readWorkbook(
    await exportTo(page, 'Excel', path.join(server.dataDir, 'ทีม.xlsx')),
  );
  expect(['A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'].map((c) => sheet?.cells[`${c}5`])).toEqual([
    'อันดับ',
    'ทีม / จังหวัด',
    'ที่',
    'ชื่อ-สกุล',
    'เล่นแล้ว',
    'คอร์ส A',
    'คอร์ส B',
    'คะแนน',
    'คะแนนทีม',
  ]);
  expect(['A', 'B', 'C', 'D', 'I'].map((c) => sheet?.cells[`${c}6`])).toEqual([
    1,
    'ทีมเสือ (ลำปาง / เชียงราย)',
    1,
    'เสือ 1',
    96,
  ]);
  expect(sheet?.cells.I11).toBe(384);
  // A spreadsheet would read "72/96" as a date: the export says it in words.
  expect(Object.values(sheet?.cells ?? {})).toContain('72 จาก 96');
  await page.screenshot({ path: path.join(screenshotDir, 'ranking-team.png'), fullPage: true });

  await page.getByRole('tab', { name: 'คู่ผสม' }).click();
  await expect(page.getByRole('heading', { name: 'อันดับคู่ผสม — 2024-06-01' })).toBeVisible();
  await expect(page.getByLabel('รุ่นอายุ')).toHaveCount(0);
  const note = 'คะแนนเท่ากัน · ตัดสินที่คอร์ส B เกท 12';
  expect(await rowsOf(page)).toEqual([
    ['1', `คู่ที่ 2 ${note}`, 'คู่ 3 คู่ 4', 'เชียงราย', '48', '49', '97'],
    ['2', `คู่ที่ 1 ${note}`, 'คู่ 1 คู่ 2', 'ลำปาง / เชียงราย', '48', '49', '97'],
  ]);
});

test('the display window opens, shows the day and follows a new score', async ({
  page,
  context,
}) => {
  // Three windows and a wait for the display's own reload.
  test.setTimeout(120_000);
  const t = await tournament('จอใหญ่ OPEN', 'open');
  const day = '2024-06-01';
  await server.invoke('create_match_date', { tournamentId: t.id, matchDate: day });
  const first = await athlete(t.id, 'สุดา นำหน้า', 'female');
  const second = await athlete(t.id, 'ชาตรี ตามมา', 'male');
  const late = await athlete(t.id, 'วีระ มาทีหลัง', 'male');
  await card(t.id, first.id, day, gates({ 2: 1 }));
  await card(t.id, second.id, day, gates({}, {}, 6));
  await server.invoke('save_sponsors', {
    tournamentId: t.id,
    sponsors: [
      { name: 'ร้านกาแฟดอย', amount: 3000 },
      { name: 'บริษัทไม้ตีทอง', amount: 25000 },
    ],
  });

  await openRanking(page, t.id);
  await expect(page.getByText('🖥️ แสดงบุคคลบนจอแสดงอันดับ')).toBeVisible();
  await expect(page.locator('.display-panel')).toContainText(
    'กดปุ่มจอแสดงอันดับ = เปิด 1 หน้าต่าง: บุคคล (ประเภทละหน้าต่าง)',
  );
  const [display] = await Promise.all([
    context.waitForEvent('page'),
    page.getByRole('button', { name: '🖥️ จอแสดงอันดับ' }).click(),
  ]);
  await display.setViewportSize({ width: 1280, height: 800 });
  await expect(display).toHaveTitle('อันดับบุคคล — จอใหญ่ OPEN');
  await expect(display.locator('.display-title')).toHaveText('จอใหญ่ OPEN');
  await expect(display.locator('.display-line')).toHaveText(
    'สนามกีฬากลาง · OPEN · บุคคล · วันที่ 2024-06-01',
  );
  await expect(display.locator('svg.qr-code')).toHaveAttribute('data-modules', '33');
  const men = display.locator('[data-side="male"]');
  const women = display.locator('[data-side="female"]');
  await expect(women.locator('.display-name-text').first()).toHaveText('สุดา นำหน้า');
  await expect(women.locator('.display-badge').first()).toHaveText('⛳ Gate in One A2');
  await expect(men.locator('.display-name-text')).toHaveText(['ชาตรี ตามมา']);
  await expect(men.locator('.display-note')).toHaveText(['รอคอร์ส B']);
  // Beside the note, how far the card is; a complete card says nothing of it.
  await expect(men.locator('.display-sub')).toHaveText(['รอคอร์ส B · เล่นแล้ว 18/24']);
  await expect(women.locator('.display-thru')).toHaveCount(0);
  await expect(display.locator('.ticker-item').first()).toHaveText('1. บริษัทไม้ตีทอง 25,000 บาท ✦');
  await expect(display.locator('.display-stamp')).toContainText('อัปเดต ');

  // A score entered now shows within one reload.
  const entered = Date.now();
  await card(t.id, late.id, day, gates({ 5: 3 }));
  await expect(men.locator('.display-name-text')).toHaveText(['วีระ มาทีหลัง', 'ชาตรี ตามมา'], {
    timeout: 7_000,
  });
  expect(Date.now() - entered).toBeLessThan(7_000);
  await expect(men.locator('.display-thru')).toHaveText(['เล่นแล้ว 18/24']);

  // Font keys: "+" grows, "0" goes back to 100 %.
  await display.keyboard.press('+');
  await expect(display.getByRole('button', { name: '110%' })).toBeVisible();
  await display.keyboard.press('0');
  await expect(display.getByRole('button', { name: '100%' })).toBeVisible();
  await display.screenshot({ path: path.join(screenshotDir, 'ranking-display.png') });

  // Pressing the button again brings the same window forward instead of a second one.
  const pages = context.pages().length;
  await page.getByRole('button', { name: '🖥️ จอแสดงอันดับ' }).click();
  await page.waitForTimeout(500);
  expect(context.pages().length).toBe(pages);

  // Choosing the team type instead: its own window opens, the individual one closes.
  await page.getByRole('tab', { name: 'ทีม' }).click();
  await page.getByText('🖥️ แสดงทีมบนจอแสดงอันดับ').click();
  await expect(page.getByRole('button', { name: '🖥️ จอแสดงอันดับ (2 จอ)' })).toBeVisible();
  await page.getByRole('tab', { name: 'บุคคล' }).click();
  await page.getByText('🖥️ แสดงบุคคลบนจอแสดงอันดับ').click();
  await expect(page.locator('.display-panel')).toContainText(
    'กดปุ่มจอแสดงอันดับ = เปิด 1 หน้าต่าง: ทีม (ประเภทละหน้าต่าง)',
  );
  const closed = display.waitForEvent('close');
  const [teamDisplay] = await Promise.all([
    context.waitForEvent('page'),
    page.getByRole('button', { name: '🖥️ จอแสดงอันดับ' }).click(),
  ]);
  await closed;
  await expect(teamDisplay).toHaveTitle('อันดับทีม — จอใหญ่ OPEN');
  await expect(teamDisplay.locator('.display-side-title')).toHaveText(['ทีม']);
  await expect(teamDisplay.getByText('ยังไม่มีคะแนน')).toBeVisible();
});

test('display window: a long list loops, a short one stays, scale and full screen', async ({
  page,
}) => {
  test.setTimeout(120_000);
  const t = await tournament('รายชื่อยาว OPEN', 'open');
  const day = '2024-06-01';
  await server.invoke('create_match_date', { tournamentId: t.id, matchDate: day });
  const men = await Promise.all(
    Array.from({ length: 30 }, (_, i) => athlete(t.id, `นักกีฬาชาย ${i + 1}`, 'male')),
  );
  for (const [i, m] of men.entries()) await card(t.id, m.id, day, gates({ 1: 2 + (i % 6) }));
  const woman = await athlete(t.id, 'นักกีฬาหญิง คนเดียว', 'female');
  await card(t.id, woman.id, day, gates());

  await page.goto(server.address);
  await page.goto(`${server.origin}/index.html?view=ranking-display&tournament=${t.id}`);
  const menTrack = page.locator('[data-side="male"] .scroll-track');
  const womenTrack = page.locator('[data-side="female"] .scroll-track');
  await expect(menTrack).toHaveAttribute('data-scrolling', 'yes');
  await expect(womenTrack).toHaveAttribute('data-scrolling', 'no');
  // The long list is drawn twice with a separator, and it moves.
  await expect(menTrack.locator('.display-row')).toHaveCount(60);
  await expect(menTrack.locator('.scroll-separator')).toHaveCount(1);
  const offset = () => menTrack.evaluate((el) => new DOMMatrix(getComputedStyle(el).transform).f);
  const before = await offset();
  await page.waitForTimeout(600);
  expect(await offset()).toBeLessThan(before);
  await expect(womenTrack).not.toHaveAttribute('style', /translate/);

  // The font scale stops at its ends and is remembered.
  for (let i = 0; i < 7; i++) await page.keyboard.press('+');
  await expect(page.getByRole('button', { name: '150%' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'A+' })).toBeDisabled();
  await page.reload();
  await expect(page.getByRole('button', { name: '150%' })).toBeVisible();
  await page.getByRole('button', { name: '150%' }).click();
  await expect(page.getByRole('button', { name: '100%' })).toBeVisible();

  await page.getByRole('button', { name: 'เต็มจอ', exact: true }).click();
  await expect(page.getByRole('button', { name: 'ออกจากเต็มจอ' })).toBeVisible();
  await page.getByRole('button', { name: 'ออกจากเต็มจอ' }).click();
  await expect(page.getByRole('button', { name: 'เต็มจอ', exact: true })).toBeVisible();

  // Three divisions at once: compact sections with headings, only the score column.
  await page.goto(
    `${server.origin}/index.html?view=ranking-display&tournament=${t.id}&divisions=all,u54,o55`,
  );
  await expect(page.locator('.display-section-heading')).toHaveText([
    'ทุกรุ่น',
    'รุ่นอายุ 54 ปีลงมา',
    'รุ่นอายุ 55 ปีขึ้นไป',
  ]);
  await expect(page.locator('.display-grid')).toHaveClass(/columns-2/);
  await expect(page.locator('.display-header-row').first()).not.toContainText('ประเภท');
  await page.screenshot({ path: path.join(screenshotDir, 'ranking-display-compact.png') });
});

test('a display window of a hat tournament only says it is for OPEN', async ({ page }) => {
  const t = await tournament('หมวกไม่ขึ้นจอ', 'hat');
  await page.goto(server.address);
  await page.goto(`${server.origin}/index.html?view=ranking-display&tournament=${t.id}`);
  await expect(page.getByText('จอแสดงอันดับใช้กับทัวร์นาเมนต์แบบ OPEN เท่านั้น')).toBeVisible();
  await expect(page.locator('.display-side')).toHaveCount(0);
  await page.goto(`${server.origin}/index.html?view=ranking-display`);
  await expect(page.getByText('ยังไม่ได้เลือกทัวร์นาเมนต์ — เปิดหน้าต่างนี้จากหน้าอันดับ')).toBeVisible();
});
