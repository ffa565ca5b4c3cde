import { expect, test } from '../fixtures';

test('the side bar lists the screens in order and shows the version', async ({ start }) => {
  const { page } = await start();
  const sidebar = page.locator('.sidebar');
  await expect(sidebar.locator('.sidebar-title')).toHaveText('Kestrune');
  await expect(sidebar.locator('a')).toHaveText([
    'แดชบอร์ด',
    'ลงทะเบียน',
    'จัดกลุ่ม',
    'กระดานคะแนน',
    'แฮนดิแคป',
    'ผลการแข่งขัน/อันดับ',
    'รางวัล',
    'งบประมาณ',
    'วิธีใช้',
  ]);
  await expect(sidebar.locator('.version-line')).toHaveText(/^เวอร์ชัน \d+\.\d+\.\d+/);

  const expected: [string, string][] = [
    ['ลงทะเบียน', '/register'],
    ['จัดกลุ่ม', '/groups'],
    ['กระดานคะแนน', '/score-board'],
    ['แฮนดิแคป', '/handicap'],
    ['ผลการแข่งขัน/อันดับ', '/ranking'],
    ['รางวัล', '/awards'],
    ['งบประมาณ', '/budget'],
    ['วิธีใช้', '/help'],
    ['แดชบอร์ด', '/'],
  ];
  for (const [label, route] of expected) {
    await sidebar.getByRole('link', { name: label, exact: true }).click();
    await expect(page).toHaveURL(
      new RegExp(`^http://127\\.0\\.0\\.1:\\d+${route.replace('/', '\\/')}$`),
    );
    await expect(page.locator('.screen h1:visible, .screen .banner:visible').first()).toBeVisible();
  }
});

test('/match-result lands on the score board and Back does not return to it', async ({ start }) => {
  const { page, origin } = await start();
  await expect(page.getByText('ยินดีต้อนรับสู่ Kestrune')).toBeVisible();
  await page.goto(`${origin}/match-result`);
  await expect(page).toHaveURL(`${origin}/score-board`);
  await expect(page.getByRole('heading', { level: 1, name: 'กระดานคะแนน' })).toBeVisible();
  await page.goBack();
  await expect(page).toHaveURL(`${origin}/`);
  await expect(page.getByText('ยินดีต้อนรับสู่ Kestrune')).toBeVisible();
});

test('a deep link opens its screen directly', async ({ start }) => {
  const { page, origin } = await start();
  await page.goto(`${origin}/help`);
  await expect(page.getByRole('heading', { level: 1, name: 'วิธีใช้งาน' })).toBeVisible();
  await expect(page.locator('.help-panel')).toHaveCount(12);
});

test('printing shows the screen without the side bar and the tournament bar', async ({ start }) => {
  const { page } = await start();
  await page.emulateMedia({ media: 'print' });
  await expect(page.locator('.sidebar')).toBeHidden();
  await expect(page.locator('.tournament-bar')).toBeHidden();
  await expect(page.getByText('ยินดีต้อนรับสู่ Kestrune')).toBeVisible();
  await page.emulateMedia({ media: 'screen' });
  await expect(page.locator('.sidebar')).toBeVisible();
});

test('a screen whose script cannot be read leaves the frame usable and says so', async ({
  start,
}) => {
  const { page } = await start();
  await expect(page.getByText('ยินดีต้อนรับสู่ Kestrune')).toBeVisible();
  // As when a server updated under an open page has renamed its files.
  const helpScript = /\/assets\/HelpScreen-[^/]*\.js$/;
  await page.route(helpScript, (route) => route.abort());
  const sidebar = page.locator('.sidebar');
  await sidebar.getByRole('link', { name: 'วิธีใช้', exact: true }).click();
  const alert = page.locator('.screen [role="alert"]');
  await expect(alert).toContainText('แสดงหน้านี้ไม่ได้ ลองโหลดหน้าใหม่อีกครั้ง');
  await expect(alert.getByRole('button', { name: 'โหลดหน้าใหม่' })).toBeVisible();

  // The other screens still open, and reloading brings the failed one back.
  await sidebar.getByRole('link', { name: 'งบประมาณ', exact: true }).click();
  await expect(page.locator('.screen [role="alert"]')).toHaveCount(0);
  await expect(page.locator('.screen h1').first()).toBeVisible();
  await sidebar.getByRole('link', { name: 'วิธีใช้', exact: true }).click();
  await expect(alert).toBeVisible();
  await page.unroute(helpScript);
  await alert.getByRole('button', { name: 'โหลดหน้าใหม่' }).click();
  await expect(page.getByRole('heading', { level: 1, name: 'วิธีใช้งาน' })).toBeVisible();
});
