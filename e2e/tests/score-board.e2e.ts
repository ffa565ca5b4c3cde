import path from 'node:path';
import type { Locator, Page } from '@playwright/test';
import {
  addAthlete,
  expect,
  screenshotDir,
  startSharedServer,
  test,
  type SharedServer,
} from '../fixtures';
import { answerDialogs, CURRENT_KEY, figure } from '../app';

/** Changes a drop-down the way a script would, leaving the focus where it is. */
async function changeKeepingFocus(select: Locator, value: string) {
  await select.evaluate((el, v) => {
    const s = el as HTMLSelectElement;
    s.value = v;
    s.dispatchEvent(new Event('change', { bubbles: true }));
  }, value);
}

interface Card {
  athleteId: string;
  matchDate: string;
  event: string;
  teamId: string | null;
  total: number;
  gates: { gateNumber: number; course: string; strokes: number; gateInOne: boolean }[];
}

let server: SharedServer;
test.beforeAll(async () => {
  server = await startSharedServer();
});
test.afterAll(async () => {
  await server.stop();
});

/** A tournament with the given athletes ([name, sex, match types]) and match days. */
async function setUp(
  name: string,
  athletes: [string, 'male' | 'female', string][],
  days: string[],
): Promise<{ id: string; athletes: Record<string, string> }> {
  const t = await server.invoke<{ id: string }>('create_tournament', {
    name,
    eventDate: null,
    venue: null,
    format: 'hat',
  });
  const ids: Record<string, string> = {};
  for (const [athleteName, sex, matchType] of athletes) {
    ids[athleteName] = await addAthlete(server, t.id, { name: athleteName, sex, matchType });
  }
  for (const day of days)
    await server.invoke('create_match_date', { tournamentId: t.id, matchDate: day });
  return { id: t.id, athletes: ids };
}

/** Saves a new pair or team of the tournament's athletes, named as in `setUp`. */
const saveTeam = (
  t: { id: string; athletes: Record<string, string> },
  name: string,
  matchType: string,
  members: string[],
) =>
  server.invoke<{ id: string }>('save_team', {
    tournamentId: t.id,
    id: null,
    name,
    matchType,
    athleteIds: members.map((m) => t.athletes[m]),
  });

async function open(page: Page, tournamentId: string, route = '/score-board') {
  // Set before any script of the page runs, so that no earlier choice can win.
  await page.addInitScript(
    ([key, id]) => window.localStorage.setItem(key, id),
    [CURRENT_KEY, tournamentId],
  );
  await page.goto(server.address);
  await page.goto(server.origin + route);
}

const cards = (tournamentId: string) =>
  server.invoke<Card[]>('get_match_results', { tournamentId });

const cell = (page: Page, name: string, course: 'A' | 'B', gate: number) =>
  page.getByRole('textbox', { name: `${name} คอร์ส ${course} เกท ${gate}`, exact: true });

/** What a cell shows, whether it is open for typing or not. */
const shownIn = (cell: Locator) =>
  cell.evaluate((el) => (el instanceof HTMLInputElement ? el.value : el.textContent));

/** Clicks a cell, which opens it for typing, and puts the text in it. */
async function typeInto(cell: Locator, text: string) {
  await cell.click();
  await cell.fill(text);
}

const row = (page: Page, name: string) =>
  page.locator('tr.score-row').filter({ has: page.locator('th.col-name', { hasText: name }) });

/** The status line's text that is shown (the others wait hidden in the same place). */
const status = (page: Page) => page.locator('.save-status .is-shown');

// 12 gates of course A, then 12 of course B, as on the paper card; one Gate in One.
const CARD = [4, 3, 5, 1, 4, 4, 3, 6, 4, 2, 5, 4, 3, 4, 4, 5, 3, 2, 4, 4, 6, 3, 4, 5];

test('a whole card typed with the keyboard only reads back exactly', async ({ page }) => {
  const t = await setUp(
    'พิมพ์ทั้งใบ',
    [
      ['สมชาย ใจดี', 'male', 'บุคคล'],
      ['สมศักดิ์ รักกีฬา', 'male', 'บุคคล'],
      ['สมหญิง ยิ้มแย้ม', 'female', 'บุคคล'],
    ],
    ['2024-06-01'],
  );
  await open(page, t.id);
  await expect(page.getByRole('heading', { level: 1, name: 'กระดานคะแนน' })).toBeVisible();
  // Individual type, men by default, in the order the athletes were loaded.
  await expect(page.locator('tr.score-row th')).toHaveCount(2);
  const [first, second] = await page.locator('tr.score-row th').allTextContents();
  expect([first, second].sort()).toEqual(['สมชาย ใจดี', 'สมศักดิ์ รักกีฬา']);

  const name = first;
  const next = second;
  await cell(page, name, 'A', 1).click();
  for (const strokes of CARD) {
    await page.keyboard.type(String(strokes));
    await page.keyboard.press('Enter');
  }
  // Enter on the last cell of the first row read on into the next row.
  await expect(cell(page, next, 'A', 1)).toBeFocused();

  const total = CARD.reduce((s, n) => s + n, 0);
  const a = CARD.slice(0, 12).reduce((s, n) => s + n, 0);
  await expect(row(page, name).locator('td.col-total .total-value')).toHaveText(String(total));
  await expect(row(page, name).locator('td.sum-cell')).toHaveText([String(a), String(total - a)]);
  await expect(row(page, name).locator('.filled-note')).toHaveCount(0);
  // The Gate in One is highlighted, with its tooltip.
  const gio = row(page, name).locator('td.is-gate-in-one');
  await expect(gio).toHaveCount(1);
  await expect(gio).toHaveAttribute('title', 'Gate in One');
  await expect(status(page)).toHaveText(/^✓ บันทึกแล้ว \d{1,2}:\d{2}:\d{2}$/);

  const stored = (await cards(t.id)).filter((c) => c.athleteId === t.athletes[name]);
  expect(stored).toHaveLength(1);
  expect(stored[0].total).toBe(total);
  expect(stored[0].gates.map((g) => `${g.course}-${g.gateNumber}:${g.strokes}`)).toEqual(
    CARD.map((s, i) => `${i < 12 ? 'A' : 'B'}-${(i % 12) + 1}:${s}`),
  );
  expect(stored[0].gates.filter((g) => g.gateInOne).map((g) => g.gateNumber)).toEqual([4]);

  // Arrow keys: down keeps course and gate, left reads back, up returns.
  await cell(page, name, 'B', 3).click();
  await page.keyboard.press('ArrowDown');
  await expect(cell(page, next, 'B', 3)).toBeFocused();
  await page.keyboard.type('7');
  await page.keyboard.press('ArrowLeft');
  await expect(cell(page, next, 'B', 2)).toBeFocused();
  await page.keyboard.press('ArrowUp');
  await expect(cell(page, name, 'B', 2)).toBeFocused();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown'); // the last row stays where it is
  await expect(cell(page, next, 'B', 2)).toBeFocused();
  // A partly filled row counts its cells under the total.
  await expect(row(page, next).locator('.filled-note')).toHaveText('1/24');

  // Walking far right keeps the focused cell clear of the fixed sums and total.
  await cell(page, name, 'A', 12).click();
  for (let i = 0; i < 11; i++) await page.keyboard.press('ArrowRight');
  await expect(cell(page, name, 'B', 11)).toBeFocused();
  const box = await cell(page, name, 'B', 11).boundingBox();
  const fixed = await row(page, name).locator('td.sum-a').boundingBox();
  expect(box!.x + box!.width).toBeLessThanOrEqual(fixed!.x - 8 + 1);
  await page.screenshot({ path: path.join(screenshotDir, 'score-board.png'), fullPage: true });
});

test('cells: Gate in One as typed, clearing, 0, and a partial row', async ({ page }) => {
  const t = await setUp('ช่องคะแนน', [['มานี มีนา', 'female', 'บุคคล']], ['2024-06-01']);
  await open(page, t.id);
  await page.getByRole('combobox', { name: 'เพศ' }).selectOption('female');
  await expect(page.getByRole('combobox', { name: 'เพศ' }).locator('option')).toHaveText([
    'ชาย (0)',
    'หญิง (1)',
    'ทั้งหมด (1)',
  ]);
  const name = 'มานี มีนา';

  // Typing 1 highlights at once, before any save; letters never get in.
  await cell(page, name, 'A', 1).click();
  await page.keyboard.type('x1');
  await expect(cell(page, name, 'A', 1)).toHaveValue('1');
  await expect(page.locator('td.is-gate-in-one')).toHaveCount(1);
  await page.keyboard.press('Enter');
  for (const s of ['3', '4', '5', '6']) {
    await page.keyboard.type(s);
    await page.keyboard.press('Enter');
  }
  await expect(row(page, name).locator('.filled-note')).toHaveText('5/24');
  await expect(status(page)).toHaveText(/^✓ บันทึกแล้ว /);
  let card = (await cards(t.id))[0];
  expect(card.gates.find((g) => g.gateNumber === 1)!.gateInOne).toBe(true);

  // Clearing a stored cell deletes that gate; the row counts one less.
  await cell(page, name, 'A', 3).click();
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Enter');
  await expect(row(page, name).locator('.filled-note')).toHaveText('4/24');
  card = (await cards(t.id))[0]!;
  expect(card.gates.map((g) => g.gateNumber)).toEqual([1, 2, 4, 5]);

  // A 0 keeps showing, stores nothing, and the status does not hang on saving.
  await cell(page, name, 'A', 2).click();
  await page.keyboard.type('0');
  await page.keyboard.press('Enter');
  await expect.poll(() => shownIn(cell(page, name, 'A', 2))).toBe('0');
  await expect(status(page)).toHaveText(/^✓ บันทึกแล้ว /);
  card = (await cards(t.id))[0]!;
  expect(card.gates.find((g) => g.gateNumber === 2)!.strokes).toBe(3);
  expect(card.total).toBe(1 + 3 + 5 + 6);

  // "บันทึก" saves the focused cell without taking the focus from it.
  await cell(page, name, 'B', 12).click();
  await page.keyboard.type('2');
  await page.getByRole('button', { name: 'บันทึก', exact: true }).click();
  await expect(row(page, name).locator('.filled-note')).toHaveText('5/24');
  card = (await cards(t.id))[0]!;
  expect(card.gates.find((g) => g.course === 'B')!.strokes).toBe(2);
});

test('pairs and teams each have their own card, entered from their rows', async ({ page }) => {
  const t = await setUp(
    'คู่และทีม',
    [
      ['ชาย หนึ่ง', 'male', 'บุคคล, คู่ผสม, ทีม'],
      ['หญิง หนึ่ง', 'female', 'คู่ผสม, ทีม'],
      ['ชาย สอง', 'male', 'คู่ผสม'],
    ],
    ['2024-06-01'],
  );
  const pair = await saveTeam(t, 'คู่ที่ 1', 'คู่ผสม', ['ชาย หนึ่ง', 'หญิง หนึ่ง']);
  await saveTeam(t, 'คู่ที่ 2', 'คู่ผสม', ['ชาย สอง']);
  await saveTeam(t, 'ทีมเสือ', 'ทีม', ['ชาย หนึ่ง']);
  // The only member of pair 2 leaves: the pair is left without members.
  await server.invoke('delete_athlete', { tournamentId: t.id, id: t.athletes['ชาย สอง'] });

  await open(page, t.id);
  const tabs = page.getByRole('tab');
  await expect(tabs).toHaveText(['บุคคล1 คน', 'ทีม2 คน', 'คู่ผสม2 คน']);
  await page.getByRole('tab', { name: /^คู่ผสม/ }).click();
  await expect(page.getByRole('combobox', { name: 'เพศ' })).toHaveCount(0);
  await expect(row(page, 'คู่ที่ 1')).toContainText('ชาย หนึ่ง / หญิง หนึ่ง');
  await expect(row(page, 'คู่ที่ 2')).toContainText('ยังไม่มีสมาชิก');

  await cell(page, 'คู่ที่ 1', 'B', 1).click();
  await page.keyboard.type('3');
  await page.keyboard.press('Enter');
  await page.keyboard.type('4');
  await page.keyboard.press('Enter');
  await expect(row(page, 'คู่ที่ 1').locator('.total-value')).toHaveText('7');
  await expect(status(page)).toHaveText(/^✓ บันทึกแล้ว /);
  // Leaving a cell of the pair without members, even unchanged, says so and stores nothing.
  await cell(page, 'คู่ที่ 2', 'A', 1).click();
  await page.keyboard.press('Tab');
  await expect(page.getByRole('alert')).toHaveText('คู่ที่ 2 ยังไม่มีสมาชิก — เพิ่มสมาชิกในหน้าลงทะเบียนก่อน');
  await expect(status(page)).toHaveText('บันทึกไม่สำเร็จ');

  // The team type lists its athletes with their team, those without one last.
  await page.getByRole('tab', { name: /^ทีม/ }).click();
  await expect(page.locator('tr.score-row th')).toHaveText(['ชาย หนึ่ง', 'หญิง หนึ่ง']);
  await expect(row(page, 'หญิง หนึ่ง').locator('td.col-note')).toHaveText('ยังไม่มีทีม');
  await cell(page, 'ชาย หนึ่ง', 'A', 1).click();
  await page.keyboard.type('5');
  await page.keyboard.press('Enter');
  await expect(status(page)).toHaveText(/^✓ บันทึกแล้ว /);

  const all = await cards(t.id);
  const pairCard = all.find((c) => c.teamId === pair.id)!;
  expect(pairCard).toMatchObject({ event: 'คู่ผสม', athleteId: t.athletes['ชาย หนึ่ง'], total: 7 });
  const teamCard = all.find((c) => c.event === 'ทีม')!;
  expect(teamCard).toMatchObject({ teamId: null, athleteId: t.athletes['ชาย หนึ่ง'], total: 5 });
  expect(all).toHaveLength(2);

  // The chosen type is remembered for this tournament.
  await page.reload();
  await expect(page.getByRole('tab', { name: /^ทีม/ })).toHaveAttribute('aria-selected', 'true');
  await expect.poll(() => shownIn(cell(page, 'ชาย หนึ่ง', 'A', 1))).toBe('5');
});

test('the course sums stay in view beside the total at every width', async ({ page }) => {
  const t = await setUp(
    'กระดานกว้าง',
    [
      ['ชาย หนึ่ง', 'male', 'บุคคล, คู่ผสม, ทีม'],
      ['หญิง หนึ่ง', 'female', 'คู่ผสม, ทีม'],
    ],
    ['2024-06-01'],
  );
  await saveTeam(t, 'คู่ที่ 1', 'คู่ผสม', ['ชาย หนึ่ง', 'หญิง หนึ่ง']);
  await saveTeam(t, 'ทีมเสือ', 'ทีม', ['ชาย หนึ่ง', 'หญิง หนึ่ง']);
  await open(page, t.id);

  /**
   * The first row's sums and total, and the header's sum cells: each inside
   * the grid's box, none over another, and each the topmost element at its
   * middle (nothing fixed lies over it).
   */
  const checkSums = async (where: string) => {
    const found = await page.locator('.score-table-wrap').evaluate((wrap) => {
      const view = wrap.getBoundingClientRect();
      const row = wrap.querySelector('tr.score-row')!;
      const cells = [
        ...wrap.querySelectorAll('thead .sum-head'),
        ...row.querySelectorAll('.sum-cell'),
        row.querySelector('.col-total')!,
      ];
      const boxes = cells.map((c) => c.getBoundingClientRect());
      const problems: string[] = [];
      boxes.forEach((b, i) => {
        const name = `${cells[i].className} "${cells[i].textContent}"`;
        if (b.left < view.left - 0.5 || b.right > view.right + 0.5)
          problems.push(`${name} out of view`);
        const hit = document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2);
        if (!hit || !cells[i].contains(hit)) problems.push(`${name} covered by ${hit?.className}`);
      });
      // Sum A, sum B and the total of the row sit side by side, in that order.
      const [a, b, total] = boxes.slice(2);
      if (a.right > b.left + 0.5 || b.right > total.left + 0.5) problems.push('overlap');
      return problems;
    });
    expect(found, where).toEqual([]);
  };

  for (const width of [1280, 1600, 1920]) {
    await page.setViewportSize({ width, height: 900 });
    for (const tab of [/^บุคคล/, /^ทีม/, /^คู่ผสม/]) {
      await page.getByRole('tab', { name: tab }).click();
      await expect(page.locator('tr.score-row').first()).toBeVisible();
      const wrap = page.locator('.score-table-wrap');
      await wrap.evaluate((el) => (el.scrollLeft = 0));
      await checkSums(`${width} px, ${tab.source}, not scrolled`);
      // Scrolled part of the way, the gates pass under the fixed columns.
      await wrap.evaluate((el) => (el.scrollLeft = (el.scrollWidth - el.clientWidth) / 2));
      await checkSums(`${width} px, ${tab.source}, scrolled`);
    }
  }
  await page.setViewportSize({ width: 1600, height: 900 });
  await page.getByRole('tab', { name: /^ทีม/ }).click();
  await page.locator('.score-table-wrap').evaluate((el) => (el.scrollLeft = 0));
  await page.screenshot({ path: path.join(screenshotDir, 'score-board-1600-team.png') });
});

test('adding and deleting match days, and the home page figures', async ({ page }) => {
  const t = await setUp(
    'วันแข่ง',
    [
      ['นักกีฬา ก', 'male', 'บุคคล, ทีม'],
      ['นักกีฬา ข', 'female', 'บุคคล'],
    ],
    [],
  );
  await open(page, t.id);
  await expect(page.getByText('เพิ่มวันแข่งก่อนเริ่มกรอกคะแนน')).toBeVisible();
  const day = page.getByRole('combobox', { name: 'วันแข่ง' });
  await expect(day.locator('option')).toHaveText(['ยังไม่มีวันแข่ง']);
  const add = page.getByRole('button', { name: '+ เพิ่มวันแข่ง' });
  await expect(add).toBeDisabled();
  await expect(page.getByRole('button', { name: 'ลบวันนี้' })).toBeDisabled();
  // The new day's box reads dates as the day selector shows them, not in the
  // system's mm/dd/yyyy; a date that does not exist cannot be added.
  const newDay = page.getByLabel('วันแข่งใหม่');
  await expect(newDay).toHaveAttribute('placeholder', 'ปปปป-ดด-วว');
  for (const wrong of ['06/12/2024', '2024-02-30']) {
    await newDay.fill(wrong);
    await expect(add).toBeDisabled();
    await expect(newDay).toHaveAttribute('aria-invalid', 'true');
  }
  for (const [typed, d] of [
    ['2024-06-12', '2024-06-12'],
    ['2024-6-5', '2024-06-05'],
  ]) {
    await newDay.fill(typed);
    await add.click();
    await expect(day).toHaveValue(d);
  }
  await page.locator('.score-controls').screenshot({
    path: path.join(screenshotDir, 'score-board-new-day.png'),
  });
  await expect(day.locator('option')).toHaveText(['2024-06-05', '2024-06-12']);
  await expect(page.getByLabel('วันแข่งใหม่')).toHaveValue('');

  // Scores on both days, individual and team cards.
  await typeInto(cell(page, 'นักกีฬา ก', 'A', 1), '4');
  await cell(page, 'นักกีฬา ก', 'A', 2).click();
  await day.selectOption('2024-06-12');
  await typeInto(cell(page, 'นักกีฬา ก', 'A', 1), '5');
  await page.getByRole('tab', { name: /^ทีม/ }).click();
  await typeInto(cell(page, 'นักกีฬา ก', 'A', 1), '6');
  await page.keyboard.press('Enter');
  await expect(status(page)).toHaveText(/^✓ บันทึกแล้ว /);
  expect((await cards(t.id)).map((c) => `${c.matchDate}|${c.event}|${c.total}`)).toEqual([
    '2024-06-05||4',
    '2024-06-12||5',
    '2024-06-12|ทีม|6',
  ]);

  // The home page counts athletes, sexes, days and individual cards only.
  await page.getByRole('link', { name: 'แดชบอร์ด' }).click();
  await expect(figure(page, 'นักกีฬาทั้งหมด')).toHaveText('2');
  await expect(figure(page, 'ชาย / หญิง')).toHaveText('1 / 1');
  await expect(figure(page, 'วันแข่ง')).toHaveText('2');
  await expect(figure(page, 'ใบคะแนนที่บันทึก')).toHaveText('2');
  await page.getByRole('link', { name: 'กระดานคะแนน' }).first().click();

  // Deleting the selected day asks first, then takes every card of that day.
  const asked = answerDialogs(page);
  await expect(day).toHaveValue('2024-06-12');
  await page.getByRole('button', { name: 'ลบวันนี้' }).click();
  await expect(day).toHaveValue('2024-06-05');
  expect(asked).toEqual(['ลบวันแข่ง "2024-06-12" และคะแนนทั้งหมดของวันนี้?']);
  await expect(day.locator('option')).toHaveText(['2024-06-05']);
  expect((await cards(t.id)).map((c) => c.matchDate)).toEqual(['2024-06-05']);
  expect(await server.invoke('list_match_dates', { tournamentId: t.id })).toEqual(['2024-06-05']);
  await page.getByRole('tab', { name: /^บุคคล/ }).click();
  await expect.poll(() => shownIn(cell(page, 'นักกีฬา ก', 'A', 1))).toBe('4');
});

test('a typed stroke is saved even when the view changes or the page goes away', async ({
  page,
}) => {
  const t = await setUp('ไม่ทิ้งคะแนน', [['ผู้เล่น หนึ่ง', 'male', 'บุคคล']], ['2024-07-01', '2024-07-02']);
  await open(page, t.id);
  const name = 'ผู้เล่น หนึ่ง';
  const day = page.getByRole('combobox', { name: 'วันแข่ง' });

  // The day changes while the cell still has the focus and the typed text.
  await cell(page, name, 'A', 1).click();
  await page.keyboard.type('3');
  await expect(cell(page, name, 'A', 1)).toBeFocused();
  await changeKeepingFocus(day, '2024-07-02');
  await expect(cell(page, name, 'A', 1)).toHaveValue('');
  await expect.poll(async () => (await cards(t.id)).map((c) => c.total)).toEqual([3]);

  // The sex filter changes the same way.
  await cell(page, name, 'A', 2).click();
  await page.keyboard.type('4');
  await expect(cell(page, name, 'A', 2)).toBeFocused();
  await changeKeepingFocus(page.getByRole('combobox', { name: 'เพศ' }), 'all');
  await expect.poll(async () => (await cards(t.id)).map((c) => c.total)).toEqual([3, 4]);

  // The page is left for another address with a stroke still typed.
  await cell(page, name, 'A', 3).click();
  await page.keyboard.type('5');
  await page.goto(server.origin + '/help');
  await expect
    .poll(async () => (await cards(t.id)).find((c) => c.matchDate === '2024-07-02')?.total)
    .toBe(9);
});

test('a long board: the keyboard and the names reach rows far out of view', async ({ page }) => {
  const names = Array.from({ length: 60 }, (_, i) => `ยาว ${String(i + 1).padStart(2, '0')}`);
  const t = await setUp(
    'กระดานยาว',
    names.map((n): [string, 'male', string] => [n, 'male', 'บุคคล']),
    ['2024-08-01'],
  );
  await open(page, t.id);
  await expect(page.locator('tr.score-row')).toHaveCount(60);
  const shown = await page.locator('tr.score-row th').allTextContents();

  // A block of rows out of view is not drawn, yet its cells stay in the
  // browser's accessibility tree, by name, like the cells in view.
  await expect(page.locator('tbody.is-far').filter({ has: row(page, shown[40]) })).toHaveCount(1);
  const session = await page.context().newCDPSession(page);
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  for (const name of [shown[0], shown[40]]) {
    const label = `${name} คอร์ส B เกท 12`;
    const node = nodes.find((n) => n.name?.value === label && n.role?.value === 'textbox');
    expect(node?.ignored, label).toBe(false);
  }
  await session.detach();

  // Down through every row from the first: the cell reached is focused and in view,
  // with its name beside it and the header above it.
  await cell(page, shown[0], 'A', 5).click();
  for (let i = 0; i < 50; i++) await page.keyboard.press('ArrowDown');
  const far = shown[50];
  await expect(cell(page, far, 'A', 5)).toBeFocused();
  await expect(cell(page, far, 'A', 5)).toBeInViewport();
  await expect(row(page, far).locator('th.col-name')).toBeInViewport();
  await expect(page.locator('thead th.col-name')).toBeInViewport();
  await page.keyboard.type('6');
  await page.keyboard.press('ArrowUp');
  await expect(cell(page, shown[49], 'A', 5)).toBeFocused();
  await expect(row(page, far).locator('.total-value')).toHaveText('6');

  // A cell of the last row, out of view, is found by its name and typed in.
  const last = shown[59];
  await typeInto(cell(page, last, 'B', 12), '3');
  await page.keyboard.press('Enter'); // the very last cell: Enter leaves it
  await expect(row(page, last).locator('.filled-note')).toHaveText('1/24');
  await expect(status(page)).toHaveText(/^✓ บันทึกแล้ว /);
  const stored = await cards(t.id);
  expect(stored.map((c) => [c.athleteId, c.total]).sort()).toEqual(
    [
      [t.athletes[far], 6],
      [t.athletes[last], 3],
    ].sort(),
  );

  // Searching leaves only the matching rows, and typing still saves to the right card.
  await page.getByPlaceholder('🔍 ค้นหาชื่อนักกีฬา').fill(last);
  await expect(page.locator('tr.score-row th')).toHaveText([last]);
  await typeInto(cell(page, last, 'A', 1), '4');
  await page.keyboard.press('Tab');
  await expect
    .poll(async () => (await cards(t.id)).find((c) => c.athleteId === t.athletes[last])?.total)
    .toBe(7);
});
