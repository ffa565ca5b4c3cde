import path from 'node:path';
import type { Page } from '@playwright/test';
import {
  addAthlete,
  expect,
  screenshotDir,
  startSharedServer,
  test,
  type SharedServer,
} from '../fixtures';
import { CURRENT_KEY } from '../app';
import { contrastProblems } from '../contrast';
import { keyPair, NEW_VERSION, startUpdateSite, type UpdateSite } from '../updateSite';

// Every screen, with data in its tables and a newer version on offer (so the
// update banner shows over each), read by axe-core's contrast rule: every
// text is to meet WCAG AA against its background.

let site: UpdateSite;
let server: SharedServer;
test.beforeAll(async () => {
  const keys = keyPair();
  site = await startUpdateSite(keys.privateKey, keys.publicKey);
  server = await startSharedServer({
    args: ['--update-server', site.url, '--update-public-key', keys.publicKey],
  });
});
test.afterAll(async () => {
  await server?.stop();
  await site?.stop();
});

const DAY = '2024-06-01';

function gates(a: Record<number, number> = {}, b: Record<number, number> = {}, bGates = 12) {
  const list: { gateNumber: number; course: string; strokes: number }[] = [];
  for (let g = 1; g <= 12; g++) list.push({ gateNumber: g, course: 'A', strokes: a[g] ?? 4 });
  for (let g = 1; g <= bGates; g++) list.push({ gateNumber: g, course: 'B', strokes: b[g] ?? 4 });
  return list;
}

/** A tournament with athletes of every kind of entry, their cards, a sponsor and practice rounds. */
async function tournament(name: string, format: 'hat' | 'open') {
  const t = await server.invoke<{ id: string }>('create_tournament', {
    name,
    eventDate: DAY,
    venue: 'สนามกีฬากลาง',
    format,
  });
  await server.invoke('create_match_date', { tournamentId: t.id, matchDate: DAY });
  const people: [string, 'male' | 'female', string][] = [
    ['สมชาย ใจดี', 'male', 'บุคคล, ทีม, คู่ผสม'],
    ['ประเสริฐ ทองคำ', 'male', 'บุคคล, ทีม'],
    ['วิทย์ ไม่มา', 'male', 'บุคคล'],
    ['มาลี แก้วมณี', 'female', 'บุคคล, ทีม, คู่ผสม'],
    ['ก้อง ทีมอย่างเดียว', 'male', 'ทีม'],
  ];
  const ids: string[] = [];
  for (const [name, sex, matchType] of people) {
    ids.push(await addAthlete(server, t.id, { name, sex, matchType }));
  }
  const [somchai, prasert, , malee, kong] = ids as [string, string, string, string, string];
  const team = await server.invoke<{ id: string }>('save_team', {
    tournamentId: t.id,
    id: null,
    name: 'ทีมเสือ',
    matchType: 'ทีม',
    athleteIds: [somchai, prasert, malee, kong],
  });
  const pair = await server.invoke<{ id: string }>('save_team', {
    tournamentId: t.id,
    id: null,
    name: 'คู่ที่ 1',
    matchType: 'คู่ผสม',
    athleteIds: [somchai, malee],
  });
  const card = (
    athleteId: string,
    list: ReturnType<typeof gates>,
    event = '',
    teamId = null as string | null,
  ) =>
    server.invoke('save_match_result', {
      tournamentId: t.id,
      athleteId,
      matchDate: DAY,
      event,
      teamId,
      gates: list,
    });
  await card(somchai, gates({ 3: 1 }));
  await card(prasert, gates({}, {}, 6)); // waiting for course B
  await card(malee, gates({ 1: 5 }));
  for (const id of [somchai, prasert, malee, kong]) await card(id, gates(), 'ทีม');
  await card(somchai, gates({ 2: 3 }), 'คู่ผสม', pair.id);
  void team;
  await server.invoke('save_sponsors', {
    tournamentId: t.id,
    sponsors: [{ name: 'ร้านข้าวซอยป้าศรี', amount: 2000 }],
  });
  for (const [athleteId, roundNumber, score] of [
    [somchai, 1, 50],
    [prasert, 1, 52],
  ] as const)
    await server.invoke('set_practice_score', {
      tournamentId: t.id,
      athleteId,
      roundNumber,
      score,
    });
  return t.id;
}

async function open(page: Page, tournamentId: string | null) {
  await page.addInitScript(
    ([key, id]) => {
      if (id === null) window.localStorage.removeItem(key);
      else window.localStorage.setItem(key, id);
    },
    [CURRENT_KEY, tournamentId] as const,
  );
  await page.goto(server.address);
}

/** Each problem found, once, with the first place it was found. */
const problems = new Map<string, string>();

/** Records what the contrast rule finds on the page as it is now. */
async function check(page: Page, where: string) {
  for (const p of await contrastProblems(page)) if (!problems.has(p)) problems.set(p, where);
}

/** The screen as it opens, then each of its tabs in turn. */
async function checkScreen(page: Page, where: string) {
  await check(page, where);
  const tabs = page.locator('main [role="tab"]');
  const count = await tabs.count();
  for (let i = 0; i < count; i++) {
    const tab = tabs.nth(i);
    const label = (await tab.innerText()).replace(/\s+/g, ' ').trim();
    if ((await tab.getAttribute('aria-selected')) === 'true') continue;
    await tab.click();
    await expect(tab).toHaveAttribute('aria-selected', 'true');
    await check(page, `${where} › ${label}`);
  }
}

test('every text meets WCAG AA contrast on every screen', async ({ page, context }) => {
  test.setTimeout(240_000);
  const hat = await tournament('สีชัดเปิดหมวก', 'hat');
  const openId = await tournament('สีชัดโอเพ่น', 'open');

  // The home page before a tournament is chosen, with the update banner.
  await open(page, null);
  await expect(page.locator('.update-banner')).toContainText(NEW_VERSION);
  await check(page, 'home, no tournament');
  // The update check's own message in the side bar.
  await page.getByRole('button', { name: 'ตรวจหาอัปเดต' }).click();
  await expect(page.locator('.update-check-message')).toBeVisible();
  await check(page, 'home, update checked');

  for (const [id, format] of [
    [hat, 'hat'],
    [openId, 'open'],
  ] as const) {
    await open(page, id);
    await expect(page.locator('.update-banner')).toBeVisible();
    await checkScreen(page, `${format} home`);
    await page.screenshot({ path: path.join(screenshotDir, `contrast-home-${format}.png`) });
    await page.getByRole('button', { name: 'จัดการ', exact: true }).click();
    await check(page, `${format} tournament panel`);
    await page.getByRole('button', { name: 'จัดการ', exact: true }).click();
    for (const link of await page.locator('.nav-link').allInnerTexts()) {
      await page.locator('.nav-link', { hasText: link }).click();
      await expect(page.locator('.nav-link.active', { hasText: link })).toBeVisible();
      await expect(page.locator('main h1:visible').first()).toBeVisible();
      await page.waitForLoadState('networkidle');
      await checkScreen(page, `${format} ${link}`);
    }
  }

  // The ranking display window of the OPEN tournament.
  await page.locator('.nav-link', { hasText: 'ผลการแข่งขัน/อันดับ' }).click();
  const [display] = await Promise.all([
    context.waitForEvent('page'),
    page.getByRole('button', { name: /^🖥️ จอแสดงอันดับ/ }).click(),
  ]);
  await display.setViewportSize({ width: 1280, height: 800 });
  // The Gate in One badge blinks down to a fifth of its strength by design;
  // its text at rest is what is measured.
  await display.emulateMedia({ reducedMotion: 'reduce' });
  await expect(display.locator('[data-side="male"] .display-name-text').first()).toBeVisible();
  await check(display, 'ranking display window');

  await page.screenshot({ path: path.join(screenshotDir, 'contrast-last-screen.png') });
  expect([...problems].map(([p, where]) => `${where}: ${p}`)).toEqual([]);
});
