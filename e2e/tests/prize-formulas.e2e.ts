import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Locator, Page } from '@playwright/test';
import { expect, screenshotDir, startSharedServer, test, type SharedServer } from '../fixtures';
import { answerDialogs, createTournament, CURRENT_KEY, pathPrompt } from '../app';
import { readWorkbook } from '../export';

// Both workbooks were saved by a spreadsheet program from the CSV sources beside them.
const workbooks = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../workbooks');
const entryList = path.join(workbooks, 'club-entries.xlsx');
const clubFormula = path.join(workbooks, 'club-formula.xlsx');

let server: SharedServer;
test.beforeAll(async () => {
  server = await startSharedServer();
});
test.afterAll(async () => {
  await server?.stop();
});

interface Athlete {
  id: string;
  name: string;
  sex: string;
}

interface StoredFormula {
  name: string;
  prizes: unknown[];
}

/** A card of 24 gates adding up to `total`: 4s, with the first gates one stroke off. */
function cardOf(total: number) {
  const off = total - 96;
  const gates: { gateNumber: number; course: string; strokes: number }[] = [];
  for (const course of ['A', 'B'])
    for (let g = 1; g <= 12; g++) {
      const offThisGate = gates.length < Math.abs(off);
      gates.push({ gateNumber: g, course, strokes: offThisGate ? 4 + Math.sign(off) : 4 });
    }
  return gates;
}

async function openScreen(page: Page, tournamentId: string, route: string) {
  await page.goto(server.address);
  await page.evaluate(({ key, id }) => localStorage.setItem(key, id), {
    key: CURRENT_KEY,
    id: tournamentId,
  });
  await page.goto(`${server.origin}${route}`);
}

/** Answers the in-page file prompt with a full path. */
async function choosePath(page: Page, filePath: string) {
  const prompt = pathPrompt(page).filter({ hasText: 'ตำแหน่งไฟล์' });
  await prompt.getByLabel('ตำแหน่งไฟล์ (พิมพ์แบบเต็ม)').fill(filePath);
  await prompt.getByRole('button', { name: 'ตกลง' }).click();
}

async function openFormulaMenu(page: Page): Promise<Locator> {
  await page.getByRole('button', { name: 'สร้างจากสูตร ▾' }).click();
  const menu = page.getByRole('menu', { name: 'สร้างจากสูตร ▾' });
  await expect(menu).toBeVisible();
  return menu;
}

async function importFormula(page: Page, filePath: string) {
  const menu = await openFormulaMenu(page);
  await menu.getByRole('menuitem', { name: 'นำเข้าสูตรจาก Excel…' }).click();
  await choosePath(page, filePath);
}

function editor(page: Page): Locator {
  return page.locator('table.awards-editor');
}

/**
 * Each row of the active prize sheet as the organiser reads it: the name, the
 * chosen recipient, the source, the amount, and the winner shown for a place.
 */
async function prizeRows(page: Page): Promise<string[][]> {
  return editor(page)
    .locator('tbody tr')
    .evaluateAll((rows) =>
      rows.map((r, i) => {
        const n = i + 1;
        const value = (label: string) => {
          const el = r.querySelector(`[aria-label="${label} ${n}"]`);
          if (el instanceof HTMLSelectElement) return el.selectedOptions[0]?.text ?? '';
          return el instanceof HTMLInputElement ? el.value : '';
        };
        return [value('ชื่อรางวัล'), value('ผู้ได้รับ'), value('จ่ายจาก'), value('จำนวนเงิน (บาท)')];
      }),
    );
}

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

test('the entry list and the club prize formula come in from workbooks and the formula pays the winners', async ({
  page,
}) => {
  test.setTimeout(180_000);
  const asked = answerDialogs(page);
  const day = '2025-06-07';
  const t = await server.invoke<{ id: string }>('create_tournament', {
    name: 'โอเพ่นชมรมน่าน',
    eventDate: day,
    venue: 'สนามกีฬาจังหวัดน่าน',
    format: 'open',
  });

  // The entry list the club sent: four men and two women, nobody retyped.
  await openScreen(page, t.id, '/register');
  await page.getByRole('button', { name: 'นำเข้าจาก Excel' }).click();
  const dialog = page.getByRole('dialog', { name: 'นำเข้านักกีฬาจากไฟล์ Excel' });
  await dialog.getByRole('button', { name: 'เลือกไฟล์…' }).click();
  await choosePath(page, entryList);
  await expect(dialog.locator('.import-summary')).toHaveText('พร้อมนำเข้า 6 คน');
  await dialog.getByRole('button', { name: 'นำเข้า 6 คน' }).click();
  await expect(dialog.getByRole('status')).toContainText('นำเข้าแล้ว 6 คน');
  await dialog.getByRole('button', { name: 'ปิด' }).click();

  const athletes = await server.invoke<Athlete[]>('get_athletes', { tournamentId: t.id });
  const byName = new Map(athletes.map((a) => [a.name, a]));
  expect(athletes.filter((a) => a.sex === 'male')).toHaveLength(4);
  // The day's cards: men 88, 90, 92, 95; women 91, 93.
  await server.invoke('create_match_date', { tournamentId: t.id, matchDate: day });
  for (const [name, total] of [
    ['ธนากร ใจกล้า', 88],
    ['วิชัย ศรีสวัสดิ์', 90],
    ['สุรชัย บุญมา', 92],
    ['อนันต์ แสงดี', 95],
    ['พรทิพย์ คำแสน', 91],
    ['สุดา ทองดี', 93],
  ] as const) {
    await server.invoke('save_match_result', {
      tournamentId: t.id,
      athleteId: byName.get(name)!.id,
      matchDate: day,
      event: '',
      teamId: null,
      gates: cardOf(total),
    });
  }
  // Fee 500 a head and 1200 of sponsorship, 200 a head: the men's prize pot is 40% of
  // 4 × 700 = 1120, the women's 40% of 2 × 700 = 560; the reserve is 10% of 4200 = 420.
  await server.invoke('save_prize_config', {
    tournamentId: t.id,
    category: 'บุคคล',
    sponsorAmount: 1200,
    feePerPerson: 500,
    athleteCount: 6,
    buckets: [
      ['คืนเงินทุก ๆ คน', 20],
      ['รางวัล', 40],
      ['ปลายปี', 10],
      ['อาหาร', 20],
      ['สำรองไว้', 10],
    ].map(([label, percentage]) => ({ label, percentage, editable: true, removable: false })),
  });

  await openScreen(page, t.id, '/awards');
  await expect(page.getByRole('heading', { name: 'รางวัล', exact: true })).toBeVisible();
  await page
    .locator('.awards-views')
    .getByRole('tab', { name: /สร้างรางวัล/ })
    .click();
  const message = page.locator('.awards-formula-ok, .awards-formula-error');

  // The template, written where the organiser says; ".xlsx" is added.
  const menu = await openFormulaMenu(page);
  await menu.getByRole('menuitem', { name: 'ดาวน์โหลดแม่แบบ Excel' }).click();
  const templateStem = path.join(server.dataDir, 'แม่แบบของชมรม');
  await choosePath(page, templateStem);
  await expect(message).toHaveText('บันทึกแม่แบบแล้ว: แม่แบบของชมรม.xlsx');
  const template = await readWorkbook(templateStem + '.xlsx');
  expect(template.map((s) => s.name)).toEqual(['สูตรรางวัล', 'วิธีกรอก']);
  expect([template[0].cells.A1, template[0].cells.B1, template[0].cells.A3]).toEqual([
    'ชื่อสูตร',
    'Top 4 + น้ำใจนักกีฬา',
    'ชื่อรางวัล',
  ]);

  // A prize typed by hand before the club's formula arrives.
  await page.getByRole('button', { name: '+ เพิ่มรางวัล', exact: true }).click();
  await editor(page).getByLabel('ชื่อรางวัล 1', { exact: true }).fill('รางวัลเดิม');

  await importFormula(page, clubFormula);
  await expect(message).toHaveText(
    'นำเข้าสูตร "สูตรชมรมน่าน" แล้ว (5 รายการ) — เลือกได้จากเมนู "สร้างจากสูตร"',
  );
  await expect(message).toHaveAttribute('role', 'status');
  const club = (await openFormulaMenu(page)).getByRole('menuitem', { name: 'สูตรชมรมน่าน' });
  await expect(club).toHaveAccessibleDescription('5 รายการ — นำเข้าจาก Excel');
  await club.click();
  expect(asked.at(-1)).toBe('ล้างรายการรางวัลเดิมทั้งหมด แล้วสร้างใหม่จากสูตร "สูตรชมรมน่าน"?');

  // 40% (a percent cell) and 30 of each sex's pot rounded down to 20s, 150 for the third
  // man only, the sportsmanship prize from the reserve; the Gate in One line is left out.
  expect(await prizeRows(page)).toEqual([
    ['ชนะเลิศ ชาย', 'อันดับ ชาย', 'งบรางวัล', '440'],
    ['ชนะเลิศ หญิง', 'อันดับ หญิง', 'งบรางวัล', '220'],
    ['รองชนะเลิศ ชาย', 'อันดับ ชาย', 'งบรางวัล', '320'],
    ['รองชนะเลิศ หญิง', 'อันดับ หญิง', 'งบรางวัล', '160'],
    ['อันดับ 3 ชาย', 'อันดับ ชาย', 'งบรางวัล', '150'],
    ['น้ำใจนักกีฬา', 'พิมพ์ชื่อเอง', 'เงินสำรอง', '100'],
  ]);
  await expect(editor(page).locator('tbody tr').nth(0)).toContainText('ธนากร ใจกล้า');
  await expect(editor(page).locator('tbody tr').nth(4)).toContainText('สุรชัย บุญมา');
  await expect(editor(page).locator('tfoot')).toContainText('1,390');
  await editor(page).locator('tbody tr').nth(5).getByPlaceholder('ชื่อผู้ได้รับ').fill('สุดา ทองดี');
  await page.screenshot({ path: path.join(screenshotDir, 'awards-formula.png'), fullPage: true });

  await page.getByRole('button', { name: 'บันทึก', exact: true }).click();
  await expect(page.locator('.awards-saved')).toHaveText('✓ บันทึกแล้ว');

  // A second sheet with a row of its own: applying there names the sheet and keeps sheet 1.
  await page.getByRole('button', { name: '+ เพิ่มแผ่น' }).click();
  await page.getByRole('button', { name: '+ เพิ่มรางวัล', exact: true }).click();
  await (await openFormulaMenu(page)).getByRole('menuitem', { name: 'Top 5 หญิง' }).click();
  expect(asked.at(-1)).toBe('ล้างรายการรางวัลเดิมในแผ่น "แผ่น 2"ทั้งหมด แล้วสร้างใหม่จากสูตร "Top 5 หญิง"?');
  expect((await prizeRows(page)).map((r) => r[0])).toEqual([
    'อันดับ 1 หญิง',
    'อันดับ 2 หญิง',
    'อันดับ 3 หญิง',
    'อันดับ 4 หญิง',
    'อันดับ 5 หญิง',
  ]);
  await expect(page.locator('.awards-sheet-bar').getByRole('tab')).toHaveText([
    '📄 แผ่น 16',
    '📄 แผ่น 25',
  ]);
  // Changed the mind: the second sheet goes, the saved list stays as it was.
  await page.getByRole('button', { name: 'ลบแผ่น แผ่น 2' }).click();
  await page.getByRole('button', { name: 'บันทึก', exact: true }).click();
  await expect(page.locator('.awards-saved')).toHaveText('✓ บันทึกแล้ว');

  // After a reload the winners receive the formula's prizes on top of the refund of 140.
  await page.reload();
  await page
    .locator('.awards-views')
    .getByRole('tab', { name: /ผู้ได้รับรางวัล/ })
    .click();
  const groups = page.locator('.awards-group');
  expect(await cellsOf(groups.nth(0).locator('table'))).toEqual([
    ['1', 'ธนากร ใจกล้า', '88', '440', '140', '580'],
    ['2', 'วิชัย ศรีสวัสดิ์', '90', '320', '140', '460'],
    ['3', 'สุรชัย บุญมา', '92', '150', '140', '290'],
    ['4', 'อนันต์ แสงดี', '95', '-', '140', '140'],
  ]);
  expect(await cellsOf(groups.nth(1).locator('table'))).toEqual([
    ['1', 'พรทิพย์ คำแสน', '91', '220', '140', '360'],
    ['2', 'สุดา ทองดี', '93', '160', '140', '300'],
  ]);

  // The same name imported again replaces the stored one and moves it to the end.
  await page
    .locator('.awards-views')
    .getByRole('tab', { name: /สร้างรางวัล/ })
    .click();
  await importFormula(page, templateStem + '.xlsx');
  await expect(message).toHaveText(
    'นำเข้าสูตร "Top 4 + น้ำใจนักกีฬา" แล้ว (5 รายการ) — เลือกได้จากเมนู "สร้างจากสูตร"',
  );
  await importFormula(page, clubFormula);
  await expect(message).toContainText('นำเข้าสูตร "สูตรชมรมน่าน" แล้ว');
  const stored = await server.invoke<StoredFormula[]>('list_prize_formulas');
  expect(stored.map((f) => [f.name, f.prizes.length])).toEqual([
    ['Top 4 + น้ำใจนักกีฬา', 5],
    ['สูตรชมรมน่าน', 5],
  ]);
  const entries = (await openFormulaMenu(page)).getByRole('menuitem');
  await expect(entries).toHaveText([
    /Top 5 ชาย/,
    /Top 5 หญิง/,
    /Top 10 ชาย/,
    /Top 10 หญิง/,
    /Top 4 \+ น้ำใจนักกีฬา/,
    /สูตรชมรมน่าน/,
    /นำเข้าสูตรจาก Excel…/,
    /ดาวน์โหลดแม่แบบ Excel/,
  ]);

  // Deleting a formula asks first and leaves the prizes already made from it.
  await page.getByRole('button', { name: 'ลบ Top 4 + น้ำใจนักกีฬา' }).click();
  expect(asked.at(-1)).toBe('ลบสูตร "Top 4 + น้ำใจนักกีฬา"? (รายการรางวัลที่สร้างจากสูตรนี้ไปแล้วไม่หาย)');
  await expect(message).toHaveCount(0);
  expect((await server.invoke<StoredFormula[]>('list_prize_formulas')).map((f) => f.name)).toEqual([
    'สูตรชมรมน่าน',
  ]);
  await expect((await openFormulaMenu(page)).getByRole('menuitem', { name: /Top 4/ })).toHaveCount(
    0,
  );
  await page.keyboard.press('Escape');
  expect((await prizeRows(page)).map((r) => r[3])).toEqual([
    '440',
    '220',
    '320',
    '160',
    '150',
    '100',
  ]);

  // The entry list is no formula: the reason is shown and nothing stored changes.
  await importFormula(page, entryList);
  await expect(message).toHaveText(
    'นำเข้าสูตรไม่สำเร็จ: ไม่พบหัวตาราง "ชื่อรางวัล" — ใช้แม่แบบจากปุ่ม "ดาวน์โหลดแม่แบบ Excel"',
  );
  await expect(message).toHaveAttribute('role', 'alert');
  expect((await server.invoke<StoredFormula[]>('list_prize_formulas')).map((f) => f.name)).toEqual([
    'สูตรชมรมน่าน',
  ]);
  await expect(page.locator('.awards-unsaved')).toHaveCount(0);
});

test('a damaged formula file is named on the awards screen, refuses imports and keeps the built-in formulas', async ({
  start,
}) => {
  const damaged = '[{"name": "สูตรเก่า", "prizes": [';
  const formulaFile = (dir: string) => path.join(dir, 'prize-formulas.json');
  const { page, dataDir } = await start({
    prepare: (dir) => writeFile(formulaFile(dir), damaged),
  });
  answerDialogs(page);
  await createTournament(page, { name: 'ไฟล์สูตรเสีย', format: 'OPEN' });
  await page.locator('.nav-link', { hasText: 'รางวัล' }).click();
  await page
    .locator('.awards-views')
    .getByRole('tab', { name: /สร้างรางวัล/ })
    .click();

  const message = page.locator('.awards-formula-error');
  await expect(message).toHaveAttribute('role', 'alert');
  await expect(message).toHaveText(
    /^อ่านไฟล์ prize-formulas\.json ไม่ได้ \(.+\) — ลบไฟล์นี้แล้วนำเข้าสูตรใหม่$/,
  );

  // The built-in formulas do not need the file.
  await (await openFormulaMenu(page)).getByRole('menuitem', { name: 'Top 5 ชาย' }).click();
  expect((await prizeRows(page)).map((r) => r[0])).toEqual([
    'อันดับ 1 ชาย',
    'อันดับ 2 ชาย',
    'อันดับ 3 ชาย',
    'อันดับ 4 ชาย',
    'อันดับ 5 ชาย',
  ]);

  // An import is refused with the same reason, and the organiser's file is left as it was.
  await importFormula(page, clubFormula);
  await expect(message).toHaveText(/^นำเข้าสูตรไม่สำเร็จ: อ่านไฟล์ prize-formulas\.json ไม่ได้ \(/);
  expect(await readFile(formulaFile(dataDir), 'utf8')).toBe(damaged);
});
