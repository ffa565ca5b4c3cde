// Views follow a save made elsewhere by asking for what changed, never by
// reading the whole tournament again.
import type { Page } from '@playwright/test';
import { addAthlete, expect, startSharedServer, test, type SharedServer } from '../fixtures';
import { tournamentSelect } from '../app';

let server: SharedServer;
test.beforeAll(async () => {
  server = await startSharedServer();
});
test.afterAll(async () => {
  await server?.stop();
});

interface Made {
  id: string;
}

const DAY = '2024-06-01';

function fullCard(first: number) {
  const list = [];
  for (const course of ['A', 'B'])
    for (let g = 1; g <= 12; g++)
      list.push({ gateNumber: g, course, strokes: course === 'A' && g === 1 ? first : 4 });
  return list;
}

/** The commands a page sends from now on, by name. */
function countCommands(page: Page) {
  const sent: string[] = [];
  page.on('request', (request) => {
    const { pathname } = new URL(request.url());
    if (pathname.startsWith('/invoke/')) sent.push(pathname.slice('/invoke/'.length));
  });
  return {
    sent,
    count: (command: string) => sent.filter((c) => c === command).length,
    reset: () => sent.splice(0),
  };
}

async function openScreen(page: Page, tournamentId: string, link: string) {
  await page.goto(server.address);
  await tournamentSelect(page).selectOption(tournamentId);
  await page.locator('.nav-link', { hasText: link }).click();
}

test('a score saved in one page reaches another page and a display window within a tick', async ({
  page,
  context,
}) => {
  // Three pages and a few ticks of five seconds.
  test.setTimeout(120_000);
  const t = await server.invoke<Made>('create_tournament', {
    name: 'ติดตามผล OPEN',
    eventDate: DAY,
    venue: null,
    format: 'open',
  });
  await server.invoke('create_match_date', { tournamentId: t.id, matchDate: DAY });
  const add = (name: string) =>
    addAthlete(server, t.id, { name, sex: 'male', matchType: 'บุคคล', province: 'ลำปาง' });
  const leader = await add('ธงชัย นำก่อน');
  const chaser = await add('บุญส่ง ตามหลัง');
  for (const [who, first] of [
    [leader, 3],
    [chaser, 5],
  ] as const) {
    await server.invoke('save_match_result', {
      tournamentId: t.id,
      athleteId: who,
      matchDate: DAY,
      event: '',
      teamId: null,
      gates: fullCard(first),
    });
  }

  // A second page on the ranking, a display window, and the scorer's page.
  const viewer = await context.newPage();
  await openScreen(viewer, t.id, 'ผลการแข่งขัน/อันดับ');
  const names = viewer.locator('.ranking-section table tbody tr .entrant-name');
  await expect(names).toHaveText(['ธงชัย นำก่อน', 'บุญส่ง ตามหลัง']);

  const display = await context.newPage();
  await display.goto(`${server.origin}/index.html?view=ranking-display&tournament=${t.id}`);
  const shown = display.locator('[data-side="male"] .display-name-text');
  await expect(shown).toHaveText(['ธงชัย นำก่อน', 'บุญส่ง ตามหลัง']);

  // Opening the ranking a second time reads nothing again.
  const viewed = countCommands(viewer);
  await viewer.locator('.nav-link', { hasText: 'แดชบอร์ด' }).click();
  await viewer.locator('.nav-link', { hasText: 'ผลการแข่งขัน/อันดับ' }).click();
  await expect(names).toHaveText(['ธงชัย นำก่อน', 'บุญส่ง ตามหลัง']);
  expect(viewed.sent.filter((c) => c !== 'get_revision')).toEqual([]);

  // The display's tick asks the revision only while nothing changes.
  const displayed = countCommands(display);
  await expect.poll(() => displayed.count('get_revision'), { timeout: 12_000 }).toBeGreaterThan(0);
  expect(displayed.sent.filter((c) => c !== 'get_revision')).toEqual([]);

  await openScreen(page, t.id, 'กระดานคะแนน');
  const cell = page.getByRole('textbox', { name: 'บุญส่ง ตามหลัง คอร์ส A เกท 1', exact: true });
  await expect(cell).toHaveText('5');
  await cell.click();
  await cell.fill('1');
  await page.keyboard.press('Enter');
  const saved = Date.now();
  await expect(page.locator('.save-status .is-shown')).toHaveText(/^✓ บันทึกแล้ว /);

  // One tick (5 s) and the answers' time, with room for a loaded machine.
  await expect(names).toHaveText(['บุญส่ง ตามหลัง', 'ธงชัย นำก่อน'], { timeout: 8_000 });
  await expect(shown).toHaveText(['บุญส่ง ตามหลัง', 'ธงชัย นำก่อน'], { timeout: 8_000 });
  expect(Date.now() - saved).toBeLessThan(8_000);
  await expect(display.locator('[data-side="male"] .display-badge').first()).toHaveText(
    '⛳ Gate in One A1',
  );

  // Neither read the cards again: they asked what changed.
  for (const counted of [viewed, displayed]) {
    expect(counted.count('get_match_results')).toBe(0);
    expect(counted.count('get_changes_since')).toBeGreaterThan(0);
    expect(counted.count('get_athletes')).toBe(0);
  }
});
