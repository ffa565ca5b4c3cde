// The organiser's side of scoring stations: the score board's panel, a
// station's entry marked and its history, revoking, the change log's export
// and the station QR code on the printed group sheets.
import { execFileSync } from 'node:child_process';
import { createHmac } from 'node:crypto';
import { mkdtemp, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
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
import { answerDialogs, CURRENT_KEY } from '../app';
import { exportTo } from '../export';

// The station listener is one per server: the tests take turns.
test.describe.configure({ mode: 'serial' });

let server: SharedServer;
test.beforeAll(async () => {
  server = await startSharedServer();
});
test.afterAll(async () => {
  await server?.stop();
});

const DAY = '2025-03-02';

async function setUp(name: string) {
  const t = await server.invoke<{ id: string }>('create_tournament', {
    name,
    eventDate: DAY,
    venue: 'สนามกลาง',
    format: 'hat',
  });
  const ids: Record<string, string> = {};
  for (const n of ['สมชาย ใจดี', 'สมศักดิ์ รักดี', 'สมปอง มีสุข'])
    ids[n] = await addAthlete(server, t.id, { name: n, sex: 'male', matchType: 'บุคคล' });
  await server.invoke('create_match_date', { tournamentId: t.id, matchDate: DAY });
  const group = (athleteIds: string[]) => ({
    startCourse: 'A',
    startGate: 1,
    sex: 'male',
    ageDivision: null,
    name: null,
    athleteIds,
  });
  await server.invoke('save_groups', {
    tournamentId: t.id,
    matchType: 'บุคคล',
    groups: [group([ids['สมชาย ใจดี'], ids['สมศักดิ์ รักดี']]), group([ids['สมปอง มีสุข']])],
  });
  return { id: t.id, ids };
}

async function open(page: Page, tournamentId: string, route: string) {
  await page.addInitScript(
    ([key, id]) => window.localStorage.setItem(key, id),
    [CURRENT_KEY, tournamentId],
  );
  await page.goto(server.address);
  await page.goto(server.origin + route);
}

const panel = (page: Page) => page.locator('details.stations-panel');
const station = (page: Page, name: string) => page.locator('.station-item', { hasText: name });
const cell = (page: Page, name: string, course: 'A' | 'B', gate: number) =>
  page.getByRole('textbox', { name: `${name} คอร์ส ${course} เกท ${gate}`, exact: true });

/** A station's signed request, sent as its page sends it, to the station port on loopback. */
async function stationCall(link: string, body: object, keyOverride?: string) {
  const url = new URL(link);
  const fragment = new URLSearchParams(url.hash.slice(1));
  const id = fragment.get('s') ?? '';
  const key = Buffer.from(keyOverride ?? fragment.get('k') ?? '', 'hex');
  const sequence = Date.now();
  const text = JSON.stringify(body);
  const signature = createHmac('sha256', key)
    .update(`kestrune-station-request\n${id}\n${sequence}\n${text}`)
    .digest('hex');
  // The port listens on every address of the machine; this test only ever uses loopback.
  const response = await fetch(`http://127.0.0.1:${url.port}/api`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ station: id, sequence, body: text, signature }),
    signal: AbortSignal.timeout(5000),
  });
  expect(response.status).toBe(200);
  const answer = (await response.json()) as { body: string };
  return JSON.parse(answer.body) as { ok: boolean; error?: string };
}

async function stationsOff() {
  const token = new URL(server.address).searchParams.get('token') ?? '';
  await fetch(`${server.origin}/platform/stations/stop`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Kestrune-Token': token },
    body: '{}',
  });
}

async function switchOn(page: Page) {
  await panel(page).locator('summary').click();
  const on = panel(page).getByRole('checkbox', { name: '📶 เปิดสถานีบันทึกคะแนน' });
  await expect(on).not.toBeChecked();
  await on.check();
  await expect(on).toBeChecked();
  await expect(on).toBeEnabled();
}

async function addStation(page: Page, name: string, group: string) {
  const form = panel(page).getByRole('form', { name: 'เพิ่มสถานี' });
  await form.getByRole('checkbox', { name: group }).check();
  const nameBox = form.getByLabel('ชื่อสถานี');
  await nameBox.fill(name);
  // Keyboard first: Enter in the name adds the station.
  await nameBox.press('Enter');
  await expect(form.getByRole('status')).toHaveText(`เพิ่มสถานี "${name}" แล้ว`);
  await expect(nameBox).toHaveValue('');
}

async function linkOf(item: Locator, name: string) {
  const box = item.getByRole('textbox', { name: `ลิงก์ของสถานี ${name}` });
  await expect(box).toHaveValue(/#s=[^&]+&k=[0-9a-f]{64}$/);
  return box.inputValue();
}

test.afterEach(async () => {
  await stationsOff();
});

test('an organiser adds a station, sees its entries and history, revokes it, exports the log', async ({
  page,
  context,
}) => {
  test.setTimeout(90_000);
  const t = await setUp('สถานีสนามกลาง');
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await open(page, t.id, '/score-board');
  await expect(cell(page, 'สมชาย ใจดี', 'A', 1)).toBeVisible();

  // Off by default; a station without a name or a scope is refused in Thai.
  await switchOn(page);
  const form = panel(page).getByRole('form', { name: 'เพิ่มสถานี' });
  await form.getByRole('button', { name: '+ เพิ่มสถานี' }).click();
  await expect(form.getByRole('alert')).toHaveText('โปรดตั้งชื่อสถานี');
  await form.getByLabel('ชื่อสถานี').fill('ไม่มีกลุ่ม');
  await form.getByRole('button', { name: '+ เพิ่มสถานี' }).click();
  await expect(form.getByRole('alert')).toHaveText('โปรดเลือกกลุ่มที่สถานีนี้ดูแลอย่างน้อยหนึ่งกลุ่ม');
  await form.getByLabel('ชื่อสถานี').fill('');

  await addStation(page, 'กลุ่มชาย 1', 'บุคคล กลุ่มที่ 1');
  const item = station(page, 'กลุ่มชาย 1');
  await expect(item).toContainText('วันแข่ง 2025-03-02 · ทั้ง 2 คอร์ส');
  await expect(item).toContainText('กลุ่ม: บุคคล กลุ่มที่ 1');
  await expect(item).toContainText('ติดต่อล่าสุด: ยังไม่เคยติดต่อ · กรอกแล้ว 0 ช่อง');
  const link = await linkOf(item, 'กลุ่มชาย 1');
  await expect(item.locator('svg.qr-code')).toHaveAttribute('aria-label', link);
  // The key is only in the fragment: nothing of it in the address's path or query.
  expect(new URL(link).pathname + new URL(link).search).toBe('/');

  await item.getByRole('button', { name: 'คัดลอกลิงก์' }).click();
  await expect(item.getByRole('status')).toHaveText('คัดลอกแล้ว');
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(link);
  await panel(page).screenshot({ path: path.join(screenshotDir, 'stations-panel.png') });

  // The station enters gate A-2; the board shows it on its next check, marked.
  const a1 = t.ids['สมชาย ใจดี'];
  const set = await stationCall(link, {
    op: 'set',
    athleteId: a1,
    course: 'A',
    gateNumber: 2,
    strokes: 4,
    expected: null,
  });
  expect(set.ok).toBe(true);
  await expect(cell(page, 'สมชาย ใจดี', 'A', 2)).toHaveText('4', { timeout: 8_000 });
  const marked = page.locator('td.is-station');
  await expect(marked).toHaveCount(1);
  await expect(marked).toHaveAttribute('title', 'กรอกจากสถานี กลุ่มชาย 1');
  await page
    .locator('.score-table-wrap')
    .screenshot({ path: path.join(screenshotDir, 'stations-board-mark.png') });
  await expect(item).toContainText('ติดต่อล่าสุด: เมื่อสักครู่ · กรอกแล้ว 1 ช่อง', {
    timeout: 8_000,
  });

  // The board types over A-2 and types A-1: the mark goes with the station's value.
  await cell(page, 'สมชาย ใจดี', 'A', 2).click();
  await cell(page, 'สมชาย ใจดี', 'A', 2).fill('5');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.type('3');
  await page.keyboard.press('Enter');
  await expect(marked).toHaveCount(0);

  // A cell's history by right click: newest first, the station by its name.
  await cell(page, 'สมชาย ใจดี', 'A', 2).click({ button: 'right' });
  const history = page.getByRole('dialog', { name: /ประวัติการแก้ไข: สมชาย ใจดี คอร์ส A เกท 2/ });
  await expect(history.locator('tbody tr')).toHaveCount(2);
  const lines = await history.locator('tbody tr').evaluateAll((rows) =>
    rows.map((r) =>
      Array.from(r.querySelectorAll('td'))
        .slice(1)
        .map((td) => td.textContent),
    ),
  );
  expect(lines).toEqual([
    ['กระดานคะแนน', '4', '→', '5'],
    ['สถานี กลุ่มชาย 1', 'ว่าง', '→', '4'],
  ]);
  await history.screenshot({ path: path.join(screenshotDir, 'stations-cell-history.png') });
  await page.keyboard.press('Escape');
  await expect(history).toHaveCount(0);
  // The focus is back on the cell, and Alt+H opens the history of the cell it is on.
  await expect(cell(page, 'สมชาย ใจดี', 'A', 2)).toBeFocused();
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Alt+h');
  const first = page.getByRole('dialog', { name: /สมชาย ใจดี คอร์ส A เกท 1/ });
  await expect(first.locator('tbody tr')).toHaveCount(1);
  await expect(first.locator('tbody tr')).toContainText('กระดานคะแนน');
  await first.getByRole('button', { name: 'ปิด' }).click();

  // Revoked after a confirmation: no QR, no link, and the old key is refused.
  const asked = answerDialogs(page);
  await item.getByRole('button', { name: 'เพิกถอน' }).click();
  await expect(item).toContainText('เพิกถอนแล้ว — QR และลิงก์เดิมใช้ไม่ได้อีก');
  expect(asked[0]).toContain('เพิกถอนสถานี "กลุ่มชาย 1"?');
  await expect(item.locator('svg.qr-code')).toHaveCount(0);
  await expect(item.getByRole('textbox')).toHaveCount(0);
  const refused = await stationCall(link, {
    op: 'set',
    athleteId: a1,
    course: 'A',
    gateNumber: 3,
    strokes: 2,
    expected: null,
  });
  expect(refused.ok).toBe(false);
  await panel(page).screenshot({ path: path.join(screenshotDir, 'stations-panel-revoked.png') });

  // The log: every change, newest first, exported as the other tables are.
  await page.getByRole('button', { name: '📜 ประวัติการแก้ไขคะแนน' }).click();
  const log = page.locator('table.gate-log-table tbody tr');
  await expect(log).toHaveCount(3);
  await expect(log.nth(2)).toContainText('สถานี กลุ่มชาย 1');
  await page.screenshot({
    path: path.join(screenshotDir, 'stations-gate-log.png'),
    fullPage: true,
  });
  const dir = await mkdtemp(path.join(tmpdir(), 'kestrune-log-'));
  const csv = await readFile(await exportTo(page, 'CSV', path.join(dir, 'log')), 'utf8');
  const rows = csv
    .replace(/^\uFEFF/, '')
    .trim()
    .split(/\r?\n/);
  expect(rows.find((r) => r.includes('เวลา'))).toContain(
    'แหล่งที่มา,วันแข่ง,นักกีฬา / ทีม,คอร์ส,เกท,เดิม,ใหม่',
  );
  expect(rows.at(-1)).toMatch(
    /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,สถานี กลุ่มชาย 1,2025-03-02,สมชาย ใจดี,A,2,,4$/,
  );
  await page.getByRole('button', { name: '← กลับไปกระดานคะแนน' }).click();
  await expect(cell(page, 'สมชาย ใจดี', 'A', 2)).toHaveText('5');
});

test('printed group sheets carry their station QR while stations are on', async ({ page }) => {
  test.setTimeout(90_000);
  const t = await setUp('ใบบันทึกมี QR');
  await open(page, t.id, '/score-board');
  await switchOn(page);
  await addStation(page, 'กลุ่มชาย 1', 'บุคคล กลุ่มที่ 1');
  const link = await linkOf(station(page, 'กลุ่มชาย 1'), 'กลุ่มชาย 1');

  await page.goto(server.origin + '/groups');
  await expect(page.getByRole('heading', { level: 1, name: 'จัดกลุ่ม' })).toBeVisible();
  await page.evaluate(() => {
    window.print = () => {};
  });
  await page.getByRole('button', { name: '🖨️ ใบบันทึกคะแนน' }).click();
  await page.emulateMedia({ media: 'print' });
  const sheets = page.locator('.score-sheet');
  await expect(sheets).toHaveCount(4);
  // Both sheets of group 1 carry its station's link; group 2 has no station.
  const qrs = await sheets.evaluateAll((els) =>
    els.map((e) => e.querySelector('.ss-qr svg')?.getAttribute('aria-label') ?? null),
  );
  expect(qrs).toEqual([link, link, null, null]);
  // The heading still fits its row beside the QR code.
  const fits = await sheets
    .first()
    .locator('.ss-fields')
    .evaluate((el) => el.scrollWidth <= el.clientWidth + 1);
  expect(fits).toBe(true);
  // Printing ends the print mode, so the paper is looked at last.
  const pdf = path.join(screenshotDir, 'stations-score-sheet.pdf');
  await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
  execFileSync('pdftoppm', ['-png', '-r', '110', '-f', '1', '-l', '1', '-singlefile', pdf, pdf]);
  await page.emulateMedia({ media: 'screen' });
});

test('the help tells how stations are set up, beside the phone page', async ({ page }) => {
  const t = await setUp('วิธีใช้สถานี');
  await open(page, t.id, '/help');
  const phones = page.locator('section.help-panel', { hasText: '📱 อันดับสดบนมือถือ' });
  const stations = page.locator('section.help-panel', {
    has: page.getByRole('heading', { name: '📶 สถานีบันทึกคะแนน' }),
  });
  await expect(phones).toBeVisible();
  await expect(stations).toContainText('Wi-Fi เดียวกัน');
  await expect(stations).toContainText('เพิกถอน');
  await stations.screenshot({ path: path.join(screenshotDir, 'stations-help.png') });
});
