import { readFileSync } from 'node:fs';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Locator, Page } from '@playwright/test';
import { expect, screenshotDir, startSharedServer, test, type SharedServer } from '../fixtures';
import { CURRENT_KEY } from '../app';
import {
  addStation,
  cellValue,
  gateChanges,
  gateName,
  pairingLink,
  phone,
  playerName,
  setUpGroups,
  startStations,
  stationsRoute,
  storedGate,
  swipe,
  tapKey,
  waitingCount,
} from '../stations';

// One server for the file; its station port serves one tournament at a time,
// so the tests take turns.
test.describe.configure({ mode: 'serial' });

let server: SharedServer;
// The station port's request log, kept in a file the tests read.
let logFile = '';
test.beforeAll(async () => {
  const dir = await mkdtemp(path.join(tmpdir(), 'kestrune-station-log-'));
  logFile = path.join(dir, 'station-requests.log');
  const before = process.env.KESTRUNE_STATION_LOG;
  process.env.KESTRUNE_STATION_LOG = logFile;
  try {
    server = await startSharedServer();
  } finally {
    if (before === undefined) delete process.env.KESTRUNE_STATION_LOG;
    else process.env.KESTRUNE_STATION_LOG = before;
  }
});
test.afterAll(async () => {
  await server?.stop();
});
test.afterEach(async () => {
  await stationsRoute(server, 'stop');
});

/** The score board of a tournament in the laptop's window. */
async function openBoard(page: Page, tournamentId: string) {
  await page.addInitScript(
    ([key, id]) => window.localStorage.setItem(key, id),
    [CURRENT_KEY, tournamentId],
  );
  await page.goto(server.address);
  await page.goto(`${server.origin}/score-board`);
}

const boardCell = (page: Page, name: string, course: 'A' | 'B', gate: number): Locator =>
  page.getByRole('textbox', { name: `${name} คอร์ส ${course} เกท ${gate}`, exact: true });

const shownIn = (cell: Locator) =>
  cell.evaluate((el) => (el instanceof HTMLInputElement ? el.value : el.textContent));

// The laptop's live data path checks every 5 s and the station reads every
// 3 s: "within one tick" leaves room for one of each and a slow machine.
const ONE_TICK = { timeout: 12_000 };

test('a phone paired by its link enters a group’s card by touch, seen on the laptop', async ({
  page,
  browser,
}) => {
  test.setTimeout(180_000);
  const names = ['สมชาย ใจดี', 'สมศักดิ์ รักกีฬา', 'ประยุทธ์ ศรีสวัสดิ์วงศ์'];
  const t = await setUpGroups(server, 'สถานีบันทึกคะแนน', [{ startCourse: 'A', startGate: 5, names }]);
  const station = await addStation(server, t.tournamentId, 'กลุ่มชาย 1', { groups: [t.groups[1]] });
  const base = await startStations(server, t.tournamentId);
  await openBoard(page, t.tournamentId);

  const { context, page: p } = await phone(browser);
  // Nothing the page asks of the port may carry the key.
  const asked: string[] = [];
  p.on('request', (r) => asked.push(r.url() + '\n' + (r.postData() ?? '')));
  await p.goto(pairingLink(base, station));

  // Paired: the key is kept on the phone and gone from the address bar.
  await expect(p).toHaveURL(`${base}/`);
  const kept = await p.evaluate(() => localStorage.getItem('kestrune-station'));
  expect(JSON.parse(kept ?? 'null')).toEqual({ station: station.id, key: station.key });
  await expect(p.locator('.st-title')).toHaveText('สถานี กลุ่มชาย 1');

  // The group starts at A5: its first player first, then each player on that gate.
  await expect(playerName(p)).toHaveText(names[0]);
  await expect(gateName(p)).toHaveText('คอร์ส A · เกท 5');
  await tapKey(p, '3');
  await expect(playerName(p)).toHaveText(names[1]);
  await tapKey(p, '4');
  await expect(playerName(p)).toHaveText(names[2]);
  await tapKey(p, '5');
  // After the group's last player, the next gate of the play order.
  await expect(playerName(p)).toHaveText(names[0]);
  await expect(gateName(p)).toHaveText('คอร์ส A · เกท 6');
  // More than nine strokes.
  await p.getByRole('button', { name: 'มากกว่า 9' }).tap();
  await tapKey(p, '12');
  await expect(waitingCount(p)).toHaveText('ส่งครบแล้ว');

  // The other players one swipe away: back to the first player's card by the arrow.
  await expect(playerName(p)).toHaveText(names[1]);
  await p.getByRole('button', { name: 'ผู้เล่นก่อนหน้า' }).tap();
  await expect(playerName(p)).toHaveText(names[0]);
  await expect(cellValue(p, 'A5')).toHaveText('3');
  await expect(cellValue(p, 'A6')).toHaveText('12');
  await expect(p.locator('.st-course').first().locator('.st-sum')).toHaveText('15');

  // Stored, through the organiser's API...
  const ids = names.map((n) => t.athletes[n]);
  expect(await storedGate(server, t.tournamentId, ids[0], 'A', 5)).toBe(3);
  expect(await storedGate(server, t.tournamentId, ids[1], 'A', 5)).toBe(4);
  expect(await storedGate(server, t.tournamentId, ids[2], 'A', 5)).toBe(5);
  expect(await storedGate(server, t.tournamentId, ids[0], 'A', 6)).toBe(12);
  const log = await gateChanges(server, t.tournamentId);
  expect(log.map((c) => [c.source, c.course + c.gateNumber, c.newStrokes])).toEqual([
    [station.id, 'A5', 3],
    [station.id, 'A5', 4],
    [station.id, 'A5', 5],
    [station.id, 'A6', 12],
  ]);
  // ... and on the laptop's score board within one tick.
  await expect.poll(() => shownIn(boardCell(page, names[1], 'A', 5)), ONE_TICK).toBe('4');
  await expect.poll(() => shownIn(boardCell(page, names[0], 'A', 6)), ONE_TICK).toBe('12');

  // A gate typed at the laptop shows on the phone within one tick.
  const cell = boardCell(page, names[0], 'A', 7);
  await cell.click();
  await cell.fill('2');
  await cell.press('Tab');
  await expect.poll(() => storedGate(server, t.tournamentId, ids[0], 'A', 7)).toBe(2);
  await expect(cellValue(p, 'A7')).toHaveText('2', ONE_TICK);

  await p.screenshot({ path: path.join(screenshotDir, 'station-phone.png') });
  // The key stays in the fragment: in no request the page made, nor in the server's log.
  for (const line of asked) expect(line).not.toContain(station.key);
  const requests = readFileSync(logFile, 'utf8');
  expect(requests).toMatch(/^station-port: GET \/ 200$/m);
  expect(requests).not.toContain(station.key);
  await context.close();
});

test('entries made without a network are kept, survive a reload and go in order', async ({
  browser,
}) => {
  test.setTimeout(180_000);
  const names = ['มานะ อดทน', 'ปิติ ยินดี'];
  const t = await setUpGroups(server, 'สถานีไม่มีสัญญาณ', [{ startCourse: 'B', startGate: 11, names }]);
  const station = await addStation(server, t.tournamentId, 'กลุ่มชาย 2', { groups: [t.groups[1]] });
  const base = await startStations(server, t.tournamentId);
  const { context, page: p } = await phone(browser);
  await p.goto(pairingLink(base, station));
  await expect(gateName(p)).toHaveText('คอร์ส B · เกท 11');
  await expect(p.locator('.st-net')).toHaveText('เชื่อมต่อแล้ว');

  // The Wi-Fi drops: every request to the port fails.
  await p.route('**/api', (route) => route.abort('internetdisconnected'));
  await tapKey(p, '2'); // มานะ B11
  await tapKey(p, '3'); // ปิติ B11
  await tapKey(p, '4'); // มานะ B12
  await expect(waitingCount(p)).toHaveText('รอส่ง 3 รายการ');
  await expect(p.locator('.st-net')).toHaveText(/ไม่มีสัญญาณ/);
  // Shown on the cards while waiting (the other player a swipe away), stored nowhere yet.
  await expect(playerName(p)).toHaveText(names[1]);
  await expect(cellValue(p, 'B11')).toHaveText('3');
  await swipe(p, 'right');
  await expect(playerName(p)).toHaveText(names[0]);
  await expect(cellValue(p, 'B11')).toHaveText('2');
  await expect(cellValue(p, 'B12')).toHaveText('4');
  await expect(p.locator('.st-cell.pending')).toHaveCount(2);
  await swipe(p, 'left');
  await expect(playerName(p)).toHaveText(names[1]);
  expect(await gateChanges(server, t.tournamentId)).toEqual([]);

  // Still there after the page is opened again on the dead network.
  await p.reload();
  await expect(waitingCount(p)).toHaveText('รอส่ง 3 รายการ');
  await expect(playerName(p)).toHaveText(names[1]);
  await expect(cellValue(p, 'B11')).toHaveText('3');
  await p.screenshot({ path: path.join(screenshotDir, 'station-offline.png') });

  // The network comes back: all three are stored, in the order they were made.
  await p.unroute('**/api');
  await expect(waitingCount(p)).toHaveText('ส่งครบแล้ว', { timeout: 15_000 });
  const [a, b] = names.map((n) => t.athletes[n]);
  const log = await gateChanges(server, t.tournamentId);
  expect(
    log.map((c) => [c.athleteId, c.course + c.gateNumber, c.oldStrokes, c.newStrokes]),
  ).toEqual([
    [a, 'B11', null, 2],
    [b, 'B11', null, 3],
    [a, 'B12', null, 4],
  ]);
  expect(await storedGate(server, t.tournamentId, a, 'B', 12)).toBe(4);
  await context.close();
});

test('two stations on the same gate: the later one sees both values and chooses', async ({
  browser,
}) => {
  test.setTimeout(180_000);
  const names = ['ชูใจ ใฝ่ดี', 'วีระ กล้าหาญ'];
  const t = await setUpGroups(server, 'สถานีสองเครื่อง', [{ startCourse: 'A', startGate: 1, names }]);
  const first = await addStation(server, t.tournamentId, 'เครื่องที่ 1', { groups: [t.groups[1]] });
  const second = await addStation(server, t.tournamentId, 'เครื่องที่ 2', { groups: [t.groups[1]] });
  const base = await startStations(server, t.tournamentId);
  const one = await phone(browser);
  const two = await phone(browser);
  await one.page.goto(pairingLink(base, first));
  await two.page.goto(pairingLink(base, second));
  await expect(gateName(one.page)).toHaveText('คอร์ส A · เกท 1');
  await expect(gateName(two.page)).toHaveText('คอร์ส A · เกท 1');

  // The second phone has no network while the first enters A1 of both players.
  await two.page.route('**/api', (route) => route.abort('internetdisconnected'));
  await tapKey(one.page, '3');
  await tapKey(one.page, '5');
  await expect(waitingCount(one.page)).toHaveText('ส่งครบแล้ว');
  // Meanwhile the second phone enters other values for the same gates, having seen them empty.
  await tapKey(two.page, '4');
  await tapKey(two.page, '6');
  await expect(waitingCount(two.page)).toHaveText('รอส่ง 2 รายการ');
  await two.page.unroute('**/api');

  // Nothing is overwritten silently: the official sees both values.
  const dialog = two.page.getByRole('alertdialog');
  await expect(dialog).toBeVisible({ timeout: 15_000 });
  await expect(dialog.locator('.st-dialog-what')).toHaveText(`${names[0]} · คอร์ส A · เกท 1`);
  await expect(dialog.locator('.st-choice.stored .st-choice-value')).toHaveText('3 ครั้ง');
  await expect(dialog.locator('.st-choice.own .st-choice-value')).toHaveText('4 ครั้ง');
  await two.page.screenshot({ path: path.join(screenshotDir, 'station-conflict.png') });
  const [a, b] = names.map((n) => t.athletes[n]);
  expect(await storedGate(server, t.tournamentId, a, 'A', 1)).toBe(3);

  // The first player: the station's own value wins.
  await dialog.getByRole('button', { name: /ใช้ค่าของสถานีนี้/ }).tap();
  // The second player: the stored value stays.
  await expect(dialog.locator('.st-dialog-what')).toHaveText(`${names[1]} · คอร์ส A · เกท 1`);
  await dialog.getByRole('button', { name: /ใช้ค่าที่บันทึกไว้/ }).tap();
  await expect(dialog).toBeHidden();
  await expect(waitingCount(two.page)).toHaveText('ส่งครบแล้ว');

  await expect.poll(() => storedGate(server, t.tournamentId, a, 'A', 1)).toBe(4);
  expect(await storedGate(server, t.tournamentId, b, 'A', 1)).toBe(5);
  const log = await gateChanges(server, t.tournamentId);
  expect(log.map((c) => [c.source, c.athleteId, c.oldStrokes, c.newStrokes])).toEqual([
    [first.id, a, null, 3],
    [first.id, b, null, 5],
    [second.id, a, 3, 4],
  ]);
  // The first phone (now on the first player's next gate) shows the chosen value within a tick.
  await expect(playerName(one.page)).toHaveText(names[0]);
  await expect(cellValue(one.page, 'A1')).toHaveText('4', ONE_TICK);
  await one.context.close();
  await two.context.close();
});

test('a page shows nothing of an answer it cannot verify, and a revoked station is told so', async ({
  browser,
}) => {
  test.setTimeout(120_000);
  const names = ['อรุณ แสงทอง', 'ราตรี ดาวเด่น'];
  const t = await setUpGroups(server, 'สถานีคำตอบปลอม', [{ startCourse: 'A', startGate: 1, names }]);
  const station = await addStation(server, t.tournamentId, 'กลุ่มชาย 3', { groups: [t.groups[1]] });
  const base = await startStations(server, t.tournamentId);
  const { context, page: p } = await phone(browser);
  await p.goto(pairingLink(base, station));
  await expect(playerName(p)).toHaveText(names[0]);

  // Another device on the Wi-Fi answers in the port's place: a card with other
  // names and values, signed with a key that is not the station's, or not at all.
  const forged = JSON.stringify({
    ok: true,
    station: { id: station.id, name: 'ปลอม', matchDate: '2024-06-01', course: null },
    groups: [
      { id: 'g', groupNumber: 1, name: null, startCourse: 'A', startGate: 1, matchType: 'บุคคล' },
    ],
    athletes: [{ id: 'x', name: 'ผู้เล่นปลอม', groupId: 'g', position: 1 }],
    cards: [],
  });
  for (const signature of ['', 'ab'.repeat(32)]) {
    await p.route('**/api', (route) =>
      route.fulfill({
        status: 200,
        contentType: 'application/json',
        body: JSON.stringify({ body: forged, signature }),
      }),
    );
    await expect(p.locator('.st-trouble')).toHaveText(/ไม่สามารถยืนยันคำตอบจากเครื่องผู้จัดการได้/, {
      timeout: 12_000,
    });
    await expect(p.getByText('ผู้เล่นปลอม')).toHaveCount(0);
    await expect(p.locator('.st-title')).toHaveText('สถานี กลุ่มชาย 3');
    await p.unroute('**/api');
    await expect(p.locator('.st-trouble')).toHaveCount(0, { timeout: 12_000 });
  }

  // Revoked: the page says so, and an entry is refused, kept for the official to see.
  await server.invoke('revoke_station', { tournamentId: t.tournamentId, stationId: station.id });
  await expect(p.locator('.st-trouble')).toHaveText(/ถูกยกเลิก/, { timeout: 12_000 });
  await tapKey(p, '4');
  await expect(p.locator('.st-refused')).toContainText(names[0]);
  await expect(p.locator('.st-refused-why')).toHaveText(/ถูกยกเลิก/);
  expect(await gateChanges(server, t.tournamentId)).toEqual([]);
  await p.getByRole('button', { name: 'ทิ้งรายการนี้' }).tap();
  await expect(p.locator('.st-refused')).toHaveCount(0);
  await expect(waitingCount(p)).toHaveText('ส่งครบแล้ว');
  await context.close();
});
