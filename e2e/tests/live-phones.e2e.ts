import path from 'node:path';
import type { Browser, BrowserContext, Locator, Page } from '@playwright/test';
import { expect, screenshotDir, startSharedServer, test, type SharedServer } from '../fixtures';
import { tournamentSelect } from '../app';

// One server for the file. The live port is one per server, so the tests
// take turns.
test.describe.configure({ mode: 'serial' });

let server: SharedServer;
test.beforeAll(async () => {
  server = await startSharedServer();
});
test.afterAll(async () => {
  await server?.stop();
});

const DAY = '2024-06-01';

const PRIVATE = {
  phone: '0812345678',
  idCard: '1509900123456',
  address: '12 ถนนนิมมานเหมินท์',
  medicalCondition: 'หอบหืด พกยาพ่น',
};

/** What a phone's JSON may carry, and nothing else. */
const ALLOWED_KEYS = [
  'state',
  'age',
  'snapshot',
  'tournament',
  'message',
  'boards',
  'sponsors',
  'type',
  'line',
  'sections',
  'heading',
  'sides',
  'title',
  'unit',
  'columns',
  'emphasised',
  'rows',
  'place',
  'name',
  'province',
  'badge',
  'note',
  'thru',
  'entered',
  'of',
  'values',
];

interface Made {
  id: string;
  name: string;
}

/** Twelve 4s per course with some gates changed; `bGates` stops course B early. */
function gates(a: Record<number, number> = {}, b: Record<number, number> = {}, bGates = 12) {
  const list: { gateNumber: number; course: string; strokes: number }[] = [];
  for (let g = 1; g <= 12; g++) list.push({ gateNumber: g, course: 'A', strokes: a[g] ?? 4 });
  for (let g = 1; g <= bGates; g++) list.push({ gateNumber: g, course: 'B', strokes: b[g] ?? 4 });
  return list;
}

async function athlete(tournamentId: string, name: string, province: string, sex = 'male') {
  return server.invoke<Made>('add_athlete', {
    tournamentId,
    name,
    age: 40,
    sex,
    province,
    matchType: 'บุคคล',
    ...PRIVATE,
  });
}

/** A platform route of the server, called as the interface calls it. */
async function platform(route: string, body: object = {}) {
  const token = new URL(server.address).searchParams.get('token') ?? '';
  const response = await fetch(`${server.origin}/platform/live/${route}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Kestrune-Token': token },
    body: JSON.stringify(body),
  });
  expect(response.status, `/platform/live/${route}`).toBe(200);
  return (await response.json()) as { on: boolean; urls: string[] };
}

function keysOf(value: unknown, into = new Set<string>()): Set<string> {
  if (Array.isArray(value)) value.forEach((v) => keysOf(v, into));
  else if (typeof value === 'object' && value !== null)
    for (const [k, v] of Object.entries(value)) {
      into.add(k);
      keysOf(v, into);
    }
  return into;
}

async function phone(browser: Browser): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({
    viewport: { width: 360, height: 740 },
    deviceScaleFactor: 2,
    isMobile: true,
    hasTouch: true,
    locale: 'th-TH',
  });
  return { context, page: await context.newPage() };
}

/** Whether anything still answers at the address. */
async function answers(url: string): Promise<boolean> {
  try {
    await fetch(url, { signal: AbortSignal.timeout(3000) });
    return true;
  } catch {
    return false;
  }
}

/** The names of the first side of a published ranking, in order. */
function firstSideNames(snapshot: unknown): string[] {
  type Shape = { boards?: { sections: { sides: { rows: { name: string }[] }[] }[] }[] };
  const boards = (snapshot as Shape | undefined)?.boards;
  const rows = boards?.[0]?.sections[0]?.sides[0]?.rows ?? [];
  return rows.map((r) => r.name);
}

const sameNames = (a: string[], b: string[]) => JSON.stringify(a) === JSON.stringify(b);

const phoneNames = (p: Page): Locator => p.locator('.live-side').first().locator('.live-name');

test('phones follow the display live, see nothing private, and can change nothing', async ({
  page,
  context,
  browser,
}) => {
  // The main window, a display window and a phone, with a poll or two to wait for.
  test.setTimeout(240_000);
  const t = await server.invoke<Made>('create_tournament', {
    name: 'โอเพ่นริมปิง',
    eventDate: DAY,
    venue: 'สนามริมปิง',
    format: 'open',
  });
  await server.invoke('create_match_date', { tournamentId: t.id, matchDate: DAY });
  const somchai = await athlete(t.id, 'สมชาย ตีแม่น', 'เชียงใหม่');
  const prayut = await athlete(t.id, 'ประยุทธ ตีไกล', 'ลำพูน');
  // Still on course B: her card is open all through.
  const malee = await athlete(t.id, 'มาลี ยังตีอยู่', 'ลำปาง', 'female');
  // Both 96 with equal course B totals: B12 decides for สมชาย.
  for (const [who, list] of [
    [somchai, gates({}, { 12: 3, 11: 5 })],
    [prayut, gates()],
    [malee, gates({}, {}, 6)],
  ] as const) {
    await server.invoke('save_match_result', {
      tournamentId: t.id,
      athleteId: who.id,
      matchDate: DAY,
      event: '',
      teamId: null,
      gates: list,
    });
  }
  await server.invoke('save_sponsors', {
    tournamentId: t.id,
    sponsors: [{ name: 'ร้านข้าวซอยป้าศรี', amount: 2000 }],
  });

  // The organiser opens the ranking and the display window.
  await page.goto(server.address);
  await tournamentSelect(page).selectOption(t.id);
  await page.locator('.nav-link', { hasText: 'ผลการแข่งขัน/อันดับ' }).click();
  const [display] = await Promise.all([
    context.waitForEvent('page'),
    page.getByRole('button', { name: '🖥️ จอแสดงอันดับ' }).click(),
  ]);
  await display.setViewportSize({ width: 1280, height: 800 });
  const displayMen = display.locator('[data-side="male"]');
  await expect(displayMen.locator('.display-name-text')).toHaveText(['สมชาย ตีแม่น', 'ประยุทธ ตีไกล']);
  const displayNotes = await displayMen.locator('.display-note').allInnerTexts();
  expect(displayNotes).toEqual([
    'คะแนนเท่ากัน · ตัดสินที่คอร์ส B เกท 12',
    'คะแนนเท่ากัน · ตัดสินที่คอร์ส B เกท 12',
  ]);
  await expect(display.locator('[data-side="female"] .display-sub')).toHaveText([
    'รอคอร์ส B · เล่นแล้ว 18/24',
  ]);
  // Off by default.
  const livePanel = page.locator('.live-panel');
  const liveSwitch = livePanel.getByRole('checkbox', { name: '📱 ดูอันดับบนมือถือ' });
  await expect(liveSwitch).not.toBeChecked();
  await expect(display.locator('.display-live-qr')).toHaveCount(0);

  // One box: the address and its QR code on the panel, and on the display window.
  await liveSwitch.check();
  const urlLink = livePanel.locator('.live-url');
  await expect(urlLink).toHaveText(/^http:\/\/[\d.]+:\d+\/$/);
  const url = (await urlLink.textContent()) ?? '';
  expect(new URL(url).hostname).not.toMatch(/^127\./);
  await expect(livePanel.locator('svg.qr-code')).toHaveAttribute('aria-label', url);
  await expect(livePanel).toContainText('ไม่มีเบอร์โทร เลขบัตรประชาชน ที่อยู่ หรือโรคประจำตัว');
  await expect(display.locator('.display-live-qr svg.qr-code')).toHaveAttribute('aria-label', url, {
    timeout: 8_000,
  });
  await expect(display.locator('.display-live-qr')).toContainText('ดูอันดับสดบนมือถือ ' + url);
  await livePanel.screenshot({ path: path.join(screenshotDir, 'live-panel.png') });
  await display.screenshot({ path: path.join(screenshotDir, 'live-display.png') });

  // A phone on the same network sees the same order and tie note.
  const { context: phoneContext, page: mobile } = await phone(browser);
  await mobile.goto(url);
  await expect(mobile.locator('.live-title')).toHaveText('โอเพ่นริมปิง');
  await expect(mobile.locator('.live-line')).toHaveText('สนามริมปิง · OPEN · บุคคล · วันที่ 2024-06-01');
  await expect(phoneNames(mobile)).toHaveText(['สมชาย ตีแม่น', 'ประยุทธ ตีไกล']);
  const firstSide = mobile.locator('.live-side').first();
  await expect(firstSide.locator('.live-side-title')).toHaveText('ชาย');
  await expect(firstSide.locator('.live-note')).toHaveText(displayNotes);
  await expect(firstSide.locator('.live-score')).toHaveText(['96', '96']);
  await expect(firstSide.locator('.live-detail').first()).toHaveText('เชียงใหม่ · ประเภท บุคคล');
  await expect(mobile.locator('.live-place').first()).toHaveClass(/gold/);
  await expect(mobile.locator('.live-ticker')).toContainText('1. ร้านข้าวซอยป้าศรี 2,000 บาท ✦');
  // Her open card says how far it is, beside the note, as on the display.
  const womenSide = mobile.locator('.live-side').nth(1);
  await expect(womenSide.locator('.live-name')).toHaveText(['มาลี ยังตีอยู่']);
  await expect(womenSide.locator('.live-sub')).toHaveText(['รอคอร์ส B · เล่นแล้ว 18/24']);
  await expect(firstSide.locator('.live-thru')).toHaveCount(0);
  // When it was last updated, large enough to read at arm's length.
  await expect(mobile.locator('.live-stamp')).toContainText('อัปเดต ');
  const stampTime = mobile.locator('.live-stamp-time');
  await expect(stampTime).toHaveText(/^\d\d:\d\d:\d\d$/);
  const stampSize = await stampTime.evaluate((e) => parseFloat(getComputedStyle(e).fontSize));
  expect(stampSize).toBeGreaterThanOrEqual(18);
  await expect(mobile.locator('.live-notice')).toBeHidden();
  // Portrait at 360 px: nothing runs off the side.
  expect(await mobile.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(
    360,
  );
  await mobile.screenshot({ path: path.join(screenshotDir, 'live-phone.png'), fullPage: true });

  // The page itself came in one request, and it asks for nothing but its data.
  const asked: string[] = [];
  mobile.on('request', (r) => asked.push(new URL(r.url()).pathname));
  await mobile.reload();
  await expect(phoneNames(mobile)).toHaveCount(2);
  expect([...new Set(asked)].sort()).toEqual(['/', '/live.json']);

  // A score typed on the score board changes the order. The main window
  // publishes it at once, and the phone's next poll after that brings it.
  const newOrder = ['ประยุทธ ตีไกล', 'สมชาย ตีแม่น'];
  let publishedAt: number | null = null;
  page.on('requestfinished', (r) => {
    if (publishedAt === null && r.url().endsWith('/platform/live/publish')) {
      const body = JSON.parse(r.postData() ?? '{}') as { snapshot?: unknown };
      if (sameNames(firstSideNames(body.snapshot), newOrder)) publishedAt = Date.now();
    }
  });
  const polls: { sentAt: number; names: Promise<string[]> }[] = [];
  mobile.on('request', (r) => {
    if (new URL(r.url()).pathname !== '/live.json') return;
    const names = r
      .response()
      .then((answer) => answer?.json() as Promise<{ snapshot?: unknown }> | undefined)
      .then((data) => firstSideNames(data?.snapshot))
      .catch(() => []);
    polls.push({ sentAt: Date.now(), names });
  });
  await page.locator('.nav-link', { hasText: 'กระดานคะแนน' }).click();
  const b12 = page.getByRole('textbox', { name: 'สมชาย ตีแม่น คอร์ส B เกท 12', exact: true });
  await b12.click();
  await page.keyboard.press('Control+A');
  await page.keyboard.type('7');
  await page.keyboard.press('Enter');
  await expect(page.locator('.save-status .is-shown')).toHaveText(/^✓ บันทึกแล้ว /);
  await expect(phoneNames(mobile)).toHaveText(newOrder, { timeout: 20_000 });
  expect(publishedAt, 'the main window published the new order').not.toBeNull();
  // The first poll that left after the publish brings the new order (with a
  // little slack for the two pages' events reaching the test in order); when
  // the phone changed on a poll inside that slack, the next one is awaited.
  const after = (p: { sentAt: number }) => p.sentAt > (publishedAt ?? 0) + 200;
  if (!polls.some(after))
    await mobile.waitForRequest((r) => new URL(r.url()).pathname === '/live.json');
  expect(await polls.find(after)?.names).toEqual(newOrder);
  await expect(firstSide.locator('.live-score')).toHaveText(['96', '100']);
  await expect(displayMen.locator('.display-name-text')).toHaveText(['ประยุทธ ตีไกล', 'สมชาย ตีแม่น'], {
    timeout: 7_000,
  });

  // The data carries none of the private fields: only the display's keys.
  const data = (await (await fetch(new URL('live.json', url))).json()) as { state?: unknown };
  expect(data.state).toBe('live');
  for (const key of keysOf(data)) expect(ALLOWED_KEYS).toContain(key);
  const text = JSON.stringify(data);
  for (const secret of [...Object.values(PRIVATE), somchai.id, prayut.id, malee.id, t.id])
    expect(text).not.toContain(secret);

  // Nothing writable and nothing else is served on that port.
  for (const [method, where, status] of [
    ['POST', 'live.json', 405],
    ['POST', 'invoke/list_tournaments', 405],
    ['PUT', '', 405],
    ['DELETE', 'live.json', 405],
    ['GET', 'invoke/list_tournaments', 404],
    ['GET', 'platform/info', 404],
    ['GET', 'platform/live/status', 404],
    ['GET', 'index.html?view=ranking-display', 404],
    ['GET', 'assets/index.js', 404],
    ['GET', '../config.json', 404],
    ['GET', '%2e%2e/config.json', 404],
  ] as const) {
    const response = await fetch(new URL(where, url), {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: method === 'GET' ? undefined : JSON.stringify({ tournamentId: t.id }),
    });
    expect(response.status, `${method} /${where}`).toBe(status);
    expect(await response.text()).not.toContain(t.id);
  }
  const stillThere = await server.invoke<Made[]>('list_tournaments');
  expect(stillThere.map((x) => x.id)).toContain(t.id);

  // Switching off closes the port; the phone says so and keeps the last ranking greyed.
  await page.locator('.nav-link', { hasText: 'ผลการแข่งขัน/อันดับ' }).click();
  await liveSwitch.uncheck();
  await expect(livePanel.locator('.live-url')).toHaveCount(0);
  expect(await answers(url)).toBe(false);
  await expect(mobile.locator('.live-notice')).toContainText('ผู้จัดอาจปิดการแสดงอันดับบนมือถือแล้ว', {
    timeout: 7_000,
  });
  await expect(phoneNames(mobile)).toHaveCount(2);
  await expect(display.locator('.display-live-qr')).toHaveCount(0, { timeout: 7_000 });
  await mobile.screenshot({ path: path.join(screenshotDir, 'live-phone-off.png') });
  await phoneContext.close();
});

test('a phone that comes before anything is published is told to wait', async ({ browser }) => {
  // Switched on without an interface open: nothing publishes.
  const status = await platform('start');
  expect(status.on).toBe(true);
  const url = status.urls[0] ?? '';
  const { context, page: mobile } = await phone(browser);
  await mobile.goto(url);
  await expect(mobile.locator('.live-notice')).toHaveText('ยังไม่มีอันดับให้ดู — รอผู้จัดเปิดแสดงอันดับ');
  await expect(mobile.locator('.live-title')).toHaveText('อันดับการแข่งขัน');
  await mobile.screenshot({ path: path.join(screenshotDir, 'live-phone-waiting.png') });

  // What a window publishes is checked: a stored record is refused whole.
  const refused = await fetch(`${server.origin}/platform/live/publish`, {
    method: 'POST',
    headers: {
      'Content-Type': 'application/json',
      'X-Kestrune-Token': new URL(server.address).searchParams.get('token') ?? '',
    },
    body: JSON.stringify({ source: 'test', snapshot: { name: 'x', ...PRIVATE } }),
  });
  expect(refused.status).toBe(400);
  expect(await (await fetch(new URL('live.json', url))).json()).toEqual({ state: 'waiting' });

  expect((await platform('stop')).on).toBe(false);
  expect(await answers(url)).toBe(false);
  await context.close();
});
