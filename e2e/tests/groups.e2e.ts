// The play-group screen used as an organiser would: forming groups, pairs,
// and printing the sign-in sheet and the score cards.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { type Locator, type Page } from '@playwright/test';
import { answerDialogs, tournamentSelect } from '../app';
import { expect, screenshotDir, startSharedServer, test, type SharedServer } from '../fixtures';

let server: SharedServer;

test.beforeAll(async () => {
  server = await startSharedServer();
});

test.afterAll(async () => {
  await server.stop();
});

interface Person {
  name: string;
  sex: 'male' | 'female';
  age?: number;
  province?: string;
  matchType?: string;
}

interface Setup {
  id: string;
  ids: Record<string, string>;
}

/** A tournament with its athletes (and pairs), typed in directly through the core. */
async function setUp(
  name: string,
  people: Person[],
  options: { venue?: string | null; eventDate?: string | null; femaleCourse?: 'A' | 'B' } = {},
  pairs: [string, string, string][] = [],
): Promise<Setup> {
  const t = await server.invoke<{ id: string }>('create_tournament', {
    name,
    eventDate: options.eventDate ?? null,
    venue: options.venue ?? null,
    format: 'hat',
  });
  if (options.femaleCourse) {
    await server.invoke('set_start_course', {
      tournamentId: t.id,
      sex: 'female',
      course: options.femaleCourse,
    });
  }
  const ids: Record<string, string> = {};
  for (const p of people) {
    const a = await server.invoke<{ id: string }>('add_athlete', {
      tournamentId: t.id,
      name: p.name,
      age: p.age ?? 40,
      sex: p.sex,
      address: null,
      province: p.province ?? 'ตาก',
      phone: null,
      idCard: null,
      matchType: p.matchType ?? 'บุคคล',
      medicalCondition: 'ไม่มี',
    });
    ids[p.name] = a.id;
  }
  for (const [pairName, a, b] of pairs) {
    await server.invoke('save_team', {
      tournamentId: t.id,
      id: null,
      name: pairName,
      matchType: 'คู่ผสม',
      athleteIds: [ids[a], ids[b]],
    });
  }
  return { id: t.id, ids };
}

async function openGroups(page: Page, tournamentId: string) {
  await page.goto(server.address);
  await tournamentSelect(page).selectOption(tournamentId);
  await page.locator('.card-link', { hasText: 'จัดกลุ่ม' }).click();
  await expect(page).toHaveURL(/\/groups$/);
  await expect(page.getByRole('heading', { level: 1, name: 'จัดกลุ่ม' })).toBeVisible();
}

function side(page: Page, label: string) {
  return page.getByRole('region', { name: label, exact: true });
}

function card(page: Page, name: string) {
  return page.getByRole('article', { name, exact: true });
}

function memberNames(group: Locator) {
  return group.locator('.group-member-text');
}

function memberPicker(group: Locator) {
  return group.getByRole('combobox', { name: '+ พิมพ์ชื่อเพื่อเพิ่มเข้ากลุ่ม...' });
}

/** The entries the picker's open list offers. */
function pickerOptions(group: Locator) {
  return group.getByRole('listbox').getByRole('option');
}

/** Adds an athlete the way an organiser does: a few letters of the name, then Enter. */
async function addMember(group: Locator, name: string) {
  const picker = memberPicker(group);
  await picker.fill(name.split(' ')[0]);
  await expect(pickerOptions(group).first()).toContainText(name);
  await picker.press('Enter');
  await expect(memberNames(group).filter({ hasText: name })).toHaveCount(1);
}

async function storedGroups(tournamentId: string) {
  return server.invoke<
    { matchType: string; sex: string | null; name: string | null; athleteIds: string[] }[]
  >('get_groups', { tournamentId });
}

const MEN: Person[] = [
  { name: 'สมชาย ใจดี', sex: 'male', province: 'เชียงใหม่' },
  { name: 'สมศักดิ์ รักดี', sex: 'male', province: 'ลำปาง' },
  { name: 'สมปอง มีสุข', sex: 'male', province: 'น่าน', matchType: 'ทีม' },
  { name: 'ประเสริฐ ยิ่งยง', sex: 'male', province: 'แพร่', matchType: 'คู่ผสม' },
];
const WOMEN: Person[] = [
  { name: 'สมหญิง สวยงาม', sex: 'female', age: 58, province: 'ตาก' },
  { name: 'มาลี ศรีสุข', sex: 'female', age: 61, province: 'สุโขทัย' },
  { name: 'วันดี ใจงาม', sex: 'female', age: 30, province: 'พะเยา' },
];

test('men’s and women’s groups formed on the screen stay as saved', async ({ page }) => {
  const t = await setUp('จัดกลุ่มชายหญิง', [...MEN, ...WOMEN], { femaleCourse: 'B' });
  const asked = answerDialogs(page);
  await openGroups(page, t.id);

  // The pair-only athlete is not grouped here; the team player is.
  await expect(page.locator('.groups-summary')).toHaveText('จัดแล้ว 0 / 6 คน · 0 กลุ่ม (กลุ่มละ 3-5 คน)');
  await expect(page.getByRole('tab')).toHaveText(['จัดกลุ่มแข่ง0 กลุ่ม', 'จัดคู่ผสม0 กลุ่ม']);
  const men = side(page, 'ชาย');
  const women = side(page, 'หญิง');
  await expect(men).toContainText('ยังไม่มีกลุ่ม — กด "+ เพิ่มกลุ่มชาย" เลือกช่วงอายุ แล้วเลือกนักกีฬาเข้ากลุ่ม');
  await expect(men.locator('.groups-unplaced-head')).toHaveText('ชายที่ยังไม่มีกลุ่ม (3 คน)');

  // A men's group for every age.
  await men.getByRole('button', { name: '+ เพิ่มกลุ่มชาย ▾' }).click();
  const allAges = page.getByRole('menuitem', { name: 'ทุกช่วงอายุ' });
  await expect(allAges).toHaveAccessibleDescription('ยังไม่มีกลุ่ม 3 คน');
  await allAges.click();
  const men1 = card(page, 'กลุ่มชาย 1');
  await expect(men1.locator('.group-size')).toHaveText('0/5 คน');
  await expect(men1.getByLabel('คอร์สเริ่ม')).toHaveValue('A');
  for (const p of MEN.slice(0, 3)) await addMember(men1, p.name);
  await expect(memberNames(men1)).toHaveText([
    'สมชาย ใจดี เชียงใหม่',
    'สมศักดิ์ รักดี ลำปาง',
    'สมปอง มีสุข น่าน',
  ]);
  await expect(men1.locator('.group-size')).not.toHaveClass(/amber/);
  await expect(men1).toContainText('นักกีฬาชายมีกลุ่มครบแล้ว');

  // Reordering and taking one out.
  await men1.getByRole('button', { name: 'เลื่อนขึ้น' }).nth(2).click();
  await men1.getByRole('button', { name: 'เลื่อนลง' }).first().click();
  await expect(memberNames(men1)).toHaveText([
    'สมปอง มีสุข น่าน',
    'สมชาย ใจดี เชียงใหม่',
    'สมศักดิ์ รักดี ลำปาง',
  ]);
  await expect(men1.getByRole('button', { name: 'เลื่อนขึ้น' }).first()).toBeDisabled();
  await expect(men1.getByRole('button', { name: 'เลื่อนลง' }).last()).toBeDisabled();
  await men1.getByRole('button', { name: 'เอาออกจากกลุ่ม' }).nth(1).click();
  await expect(memberNames(men1)).toHaveText(['สมปอง มีสุข น่าน', 'สมศักดิ์ รักดี ลำปาง']);
  await expect(men1.locator('.group-size')).toHaveClass(/amber/);
  await expect(page.locator('.groups-summary')).toContainText(' · 1 กลุ่มจำนวนคนยังไม่อยู่ในช่วง 3-5 คน');

  // Renaming in place; Escape leaves the name, blank brings back the automatic one.
  await men1.getByRole('button', { name: 'แก้ชื่อกลุ่มชาย 1' }).click();
  const nameInput = page.getByRole('textbox', { name: 'ชื่อกลุ่ม' });
  await expect(nameInput).toBeFocused();
  await expect(nameInput).toHaveAttribute('placeholder', 'กลุ่มชาย 1');
  await nameInput.fill('ก๊วนเช้า');
  await nameInput.press('Enter');
  const morning = card(page, 'ก๊วนเช้า');
  await expect(morning).toBeVisible();

  // A women's group of the 55-and-over division starts on the women's course.
  await women.getByRole('button', { name: '+ เพิ่มกลุ่มหญิง ▾' }).click();
  const over55 = page.getByRole('menuitem', { name: 'รุ่นอายุ 55 ปีขึ้นไป' });
  await expect(over55).toHaveAccessibleDescription('ยังไม่มีกลุ่ม 2 คน');
  await over55.click();
  const women1 = card(page, 'กลุ่มหญิง 1');
  await expect(women1.getByLabel('คอร์สเริ่ม')).toHaveValue('B');
  await expect(women1.getByLabel('ช่วงอายุ')).toHaveValue('o55');
  await addMember(women1, 'สมหญิง สวยงาม');
  await addMember(women1, 'มาลี ศรีสุข');
  await expect(women1).toContainText('นักกีฬาหญิงรุ่นอายุ 55 ปีขึ้นไปมีกลุ่มครบแล้ว');
  await expect(women.locator('.groups-unplaced-head')).toHaveText('หญิงที่ยังไม่มีกลุ่ม (1 คน)');
  // Opening the division to every age lets the youngest in too.
  await women1.getByLabel('ช่วงอายุ').selectOption('');
  await addMember(women1, 'วันดี ใจงาม');
  await women1.getByLabel('คอร์สเริ่ม').selectOption('A');

  // A second, empty women's group, deleted without a question; the first
  // one only after its confirmation.
  await women.getByRole('button', { name: '+ เพิ่มกลุ่มหญิง ▾' }).click();
  await page.getByRole('menuitem', { name: 'ทุกช่วงอายุ' }).click();
  await card(page, 'กลุ่มหญิง 2').getByRole('button', { name: 'ลบกลุ่ม' }).click();
  await expect(card(page, 'กลุ่มหญิง 2')).toHaveCount(0);
  expect(asked).toEqual([]);

  await expect(page.locator('.groups-summary')).toHaveText(
    'จัดแล้ว 5 / 6 คน · 2 กลุ่ม (กลุ่มละ 3-5 คน) · 1 กลุ่มจำนวนคนยังไม่อยู่ในช่วง 3-5 คน',
  );
  await page.screenshot({ path: path.join(screenshotDir, 'groups-split.png'), fullPage: true });

  // After a reload everything is as it was saved.
  await page.reload();
  await expect(card(page, 'ก๊วนเช้า')).toBeVisible();
  await expect(memberNames(card(page, 'ก๊วนเช้า'))).toHaveText(['สมปอง มีสุข น่าน', 'สมศักดิ์ รักดี ลำปาง']);
  const w1 = card(page, 'กลุ่มหญิง 1');
  await expect(memberNames(w1)).toHaveText([
    'สมหญิง สวยงาม ตาก',
    'มาลี ศรีสุข สุโขทัย',
    'วันดี ใจงาม พะเยา',
  ]);
  await expect(w1.getByLabel('คอร์สเริ่ม')).toHaveValue('A');
  await expect(w1.getByLabel('ช่วงอายุ')).toHaveValue('');
  const stored = await storedGroups(t.id);
  expect(stored.map((g) => [g.matchType, g.sex, g.name, g.athleteIds.length])).toEqual([
    ['บุคคล', 'male', 'ก๊วนเช้า', 2],
    ['บุคคล', 'female', null, 3],
  ]);

  // Deleting a group with members asks first; declining keeps it.
  page.removeAllListeners('dialog');
  const declined = answerDialogs(page, false);
  await w1.getByRole('button', { name: 'ลบกลุ่ม' }).click();
  expect(declined).toEqual(['ลบกลุ่มหญิง 1? (3 คนในกลุ่มจะกลับไปเป็น "ยังไม่มีกลุ่ม")']);
  await expect(w1).toBeVisible();
  page.removeAllListeners('dialog');
  const accepted = answerDialogs(page, true);
  await w1.getByRole('button', { name: 'ลบกลุ่ม' }).click();
  expect(accepted).toHaveLength(1);
  await expect(card(page, 'กลุ่มหญิง 1')).toHaveCount(0);
  await expect(women.locator('.groups-unplaced-head')).toHaveText('หญิงที่ยังไม่มีกลุ่ม (3 คน)');
  await expect.poll(async () => (await storedGroups(t.id)).length).toBe(1);
});

test('among many athletes a member is found by typing part of a name or province', async ({
  page,
}) => {
  // Forty men from four provinces: far too many to scroll through.
  const provinces = ['เชียงราย', 'พะเยา', 'ลำพูน', 'ตาก'];
  const many: Person[] = Array.from({ length: 40 }, (_, i) => ({
    name: `นักกีฬา หมายเลข${i + 1}`,
    sex: 'male',
    province: provinces[i % 4],
  }));
  many.push({ name: 'บุญส่ง แม่นยำ', sex: 'male', province: 'ลำพูน' });
  const t = await setUp('จัดกลุ่มคนเยอะ', many);
  await openGroups(page, t.id);
  await side(page, 'ชาย').getByRole('button', { name: '+ เพิ่มกลุ่มชาย ▾' }).click();
  await page.getByRole('menuitem', { name: 'ทุกช่วงอายุ' }).click();
  const group = card(page, 'กลุ่มชาย 1');
  const picker = memberPicker(group);
  await expect(group.locator('select.group-picker')).toHaveCount(0);

  // Letters of a name: one athlete left, chosen with Enter.
  await picker.fill('บุญ');
  await expect(pickerOptions(group)).toHaveText(['บุญส่ง แม่นยำ (ชาย)']);
  await picker.press('Enter');
  await expect(memberNames(group)).toHaveText(['บุญส่ง แม่นยำ ลำพูน']);
  await expect(picker).toHaveValue('');

  // A province narrows the list; the arrow keys move through it.
  await picker.fill('พะเยา');
  const options = pickerOptions(group);
  await expect(options).toHaveCount(10);
  await expect(options.first()).toHaveAttribute('aria-selected', 'true');
  await picker.press('ArrowDown');
  await expect(options.nth(1)).toHaveAttribute('aria-selected', 'true');
  const second = (await options.nth(1).textContent())!.replace(' (ชาย)', '');
  await page.screenshot({ path: path.join(screenshotDir, 'groups-picker.png'), fullPage: true });
  await picker.press('Enter');
  await expect(memberNames(group)).toHaveText(['บุญส่ง แม่นยำ ลำพูน', `${second} พะเยา`]);

  // Someone already placed is not offered again; an unknown text says so.
  await picker.fill('บุญส่ง');
  await expect(group.locator('.picker-empty')).toHaveText('ไม่พบนักกีฬาที่ตรงกับ "บุญส่ง"');
  await picker.press('Escape');
  await expect(picker).toHaveValue('');
  await expect(group.getByRole('listbox')).toHaveCount(0);

  await expect
    .poll(async () => (await storedGroups(t.id)).map((g) => g.athleteIds))
    .toEqual([[t.ids['บุญส่ง แม่นยำ'], t.ids[second]]]);
});

test('a pair group', async ({ page }) => {
  const t = await setUp(
    'จัดคู่',
    [
      { name: 'ชายหนึ่ง', sex: 'male', matchType: 'คู่ผสม', province: 'ตาก' },
      { name: 'หญิงหนึ่ง', sex: 'female', matchType: 'คู่ผสม', province: 'ตาก' },
      { name: 'ชายสอง', sex: 'male', matchType: 'คู่ผสม', province: 'น่าน' },
      { name: 'หญิงสอง', sex: 'female', matchType: 'คู่ผสม', province: 'แพร่' },
      { name: 'หญิงโสด', sex: 'female', matchType: 'คู่ผสม' },
    ],
    {},
    [
      ['คู่ที่ 1', 'หญิงหนึ่ง', 'ชายหนึ่ง'],
      ['คู่ที่ 2', 'ชายสอง', 'หญิงสอง'],
    ],
  );
  await openGroups(page, t.id);
  await page.getByRole('tab', { name: /จัดคู่ผสม/ }).click();
  await expect(page.getByRole('tab', { name: /จัดคู่ผสม/ })).toHaveAttribute('aria-selected', 'true');
  const all = side(page, 'กลุ่มทั้งหมด');
  await expect(all).toContainText('ยังไม่มีกลุ่ม — กด "+ เพิ่มกลุ่ม" แล้วเลือกคู่เข้ากลุ่ม (กลุ่มละ 3-4 คู่)');
  await expect(all).toContainText('ยังไม่มีคู่ (1 คน) — จับคู่ที่หน้าลงทะเบียน แท็บแบบคู่');
  await expect(all).toContainText('คู่ที่ยังไม่มีกลุ่ม (2 คู่)');

  await all.getByRole('button', { name: '+ เพิ่มกลุ่ม', exact: true }).click();
  const g = card(page, 'กลุ่ม 1');
  await expect(g.getByLabel('ช่วงอายุ')).toHaveCount(0);
  const choose = g.getByLabel('เพิ่มคู่เข้ากลุ่ม');
  await choose.selectOption({ label: 'คู่ที่ 2 — ชายสอง / หญิงสอง' });
  await choose.selectOption({ label: 'คู่ที่ 1 — ชายหนึ่ง / หญิงหนึ่ง' });
  await expect(memberNames(g)).toHaveText([
    'ชายสอง (ชาย) + หญิงสอง (หญิง)',
    'ชายหนึ่ง (ชาย) + หญิงหนึ่ง (หญิง)',
  ]);
  await expect(g).toContainText('ทุกคู่มีกลุ่มครบแล้ว');
  await expect(g.locator('.group-size')).toHaveText('2/4 คู่');
  await g.getByRole('button', { name: 'เลื่อนขึ้น' }).nth(1).click();
  await expect(memberNames(g).first()).toHaveText('ชายหนึ่ง (ชาย) + หญิงหนึ่ง (หญิง)');
  await expect(page.getByRole('tab', { name: /จัดคู่ผสม/ })).toContainText('1 กลุ่ม');

  await page.reload();
  await expect(page.getByRole('tab', { name: /จัดคู่ผสม/ })).toHaveAttribute('aria-selected', 'true');
  await expect(memberNames(card(page, 'กลุ่ม 1'))).toHaveText([
    'ชายหนึ่ง (ชาย) + หญิงหนึ่ง (หญิง)',
    'ชายสอง (ชาย) + หญิงสอง (หญิง)',
  ]);
  await card(page, 'กลุ่ม 1').getByRole('button', { name: 'เอาคู่นี้ออกจากกลุ่ม' }).first().click();
  await expect(memberNames(card(page, 'กลุ่ม 1'))).toHaveText(['ชายสอง (ชาย) + หญิงสอง (หญิง)']);
  await page.screenshot({ path: path.join(screenshotDir, 'groups-pairs.png'), fullPage: true });
});

test('without a tournament the screen asks for one', async ({ start }) => {
  const { page, origin } = await start();
  await page.goto(origin + '/groups');
  await expect(
    page.getByText('กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อนจัดกลุ่ม (แถบด้านบน → "จัดการ")'),
  ).toBeVisible();
  await expect(page.getByRole('button', { name: '🖨️ ใบบันทึกคะแนน' })).toHaveCount(0);
});

// ---- Printing ----------------------------------------------------------------

const MM_PER_PX = 25.4 / 96;

/** Page sizes in millimetres (width × height) of every page of a PDF, read with pdfinfo. */
function pdfPageSizes(file: string): [number, number][] {
  const out = execFileSync('pdfinfo', ['-f', '1', '-l', '1000', file], { encoding: 'utf8' });
  const sizes: [number, number][] = [];
  for (const m of out.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)) {
    sizes.push([(Number(m[1]) * 25.4) / 72, (Number(m[2]) * 25.4) / 72]);
  }
  return sizes;
}

/** Renders the first page of a PDF to PNG beside it, for a person to look at. */
function firstPageToPng(file: string) {
  execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', '-singlefile', file, file]);
}

/**
 * Replaces the web view's print call: the document and window title at the
 * moment of printing are kept, and no end-of-print event ever comes, so the
 * print mode stays until the next press (the fallback).
 */
async function catchPrint(page: Page) {
  await page.evaluate(() => {
    const w = window as unknown as { printed: { title: string; text: string }[] };
    w.printed = [];
    window.print = () => {
      const doc = document.querySelector('.groups-print-document');
      w.printed.push({ title: document.title, text: doc?.textContent ?? '' });
    };
  });
}

async function printed(page: Page) {
  return page.evaluate(
    () => (window as unknown as { printed: { title: string; text: string }[] }).printed,
  );
}

test('the sign-in sheet and the score cards print on A4', async ({ page }) => {
  // Two documents laid out, printed to PDF and read back: more than the default time.
  test.setTimeout(180_000);
  // Twenty men so that one group fills a sheet with 20 lines.
  const many: Person[] = Array.from({ length: 20 }, (_, i) => ({
    name: `ผู้เล่น ลำดับ${i + 1}`,
    sex: 'male',
    province: i % 2 === 0 ? 'เชียงราย' : 'พะเยา',
  }));
  const t = await setUp('ชิงถ้วยพระราชทาน', [...MEN.slice(0, 3), ...WOMEN, ...many], {
    venue: 'สนามกีฬากลาง',
    eventDate: '2024-06-01',
  });
  const id = (name: string) => t.ids[name];
  await server.invoke('save_groups', {
    tournamentId: t.id,
    matchType: 'บุคคล',
    groups: [
      {
        startCourse: 'B',
        startGate: 1,
        sex: 'male',
        ageDivision: 'u54',
        name: null,
        athleteIds: MEN.slice(0, 3).map((p) => id(p.name)),
      },
      {
        startCourse: 'A',
        startGate: 1,
        sex: 'female',
        ageDivision: null,
        name: 'หญิงเช้า',
        athleteIds: WOMEN.map((p) => id(p.name)),
      },
      {
        startCourse: 'A',
        startGate: 1,
        sex: 'male',
        ageDivision: null,
        name: null,
        athleteIds: many.map((p) => id(p.name)),
      },
      // An empty group is on neither document.
      {
        startCourse: 'A',
        startGate: 1,
        sex: 'female',
        ageDivision: null,
        name: null,
        athleteIds: [],
      },
    ],
  });
  await openGroups(page, t.id);
  await expect(card(page, 'หญิงเช้า')).toBeVisible();
  await catchPrint(page);
  const titleBefore = await page.title();

  // Score cards: two sheets per group with members, start course first.
  await page.getByRole('button', { name: '🖨️ ใบบันทึกคะแนน' }).click();
  await expect.poll(async () => (await printed(page)).length).toBe(1);
  expect(await page.title()).toBe(titleBefore);
  expect((await printed(page))[0].title).toBe('ชิงถ้วยพระราชทาน - ใบบันทึกคะแนน บุคคล');

  await page.emulateMedia({ media: 'print' });
  const sheets = page.locator('.score-sheet');
  await expect(sheets).toHaveCount(6);
  expect(await sheets.evaluateAll((els) => els.map((e) => e.getAttribute('data-course')))).toEqual([
    'B',
    'A',
    'A',
    'B',
    'A',
    'B',
  ]);
  // Only the sheets are on paper.
  await expect(page.locator('.groups-side').first()).toBeHidden();
  const first = sheets.first();
  await expect(first.locator('.ss-title')).toHaveText(
    'ใบบันทึกคะแนนการแข่งขันวู้ดบอล ชิงถ้วยพระราชทาน ณ สนามกีฬากลาง',
  );
  await expect(first.locator('.ss-field-value')).toHaveText([
    'กลุ่มชาย 1',
    'บุคคล',
    '1 มิถุนายน 2567',
    '',
    '',
    'คอร์ส B',
  ]);
  await expect(first.locator('.ss-sheet-number')).toHaveText('แผ่นที่ 1/2');
  await expect(sheets.nth(1).locator('th').last()).toHaveText('รวม 2 คอร์ส');
  await expect(first.locator('th').last()).toHaveText('รวม B');
  await expect(first.locator('.ss-signature-name')).toHaveText([
    '(สมชาย ใจดี)',
    '(สมศักดิ์ รักดี)',
    '(สมปอง มีสุข)',
    '(ผู้เล่นคนที่ 4)',
    '(ผู้เล่นคนที่ 5)',
    '(ผู้บันทึกคะแนน)',
    '(ผู้ตัดสิน / กรรมการ)',
  ]);
  await expect(first.locator('.ss-note').first()).toHaveText('เชียงใหม่');

  // The sizes as laid out: 5 lines (3 athletes, minRows 5) and 20 lines.
  const measure = async (sheet: Locator) =>
    sheet.evaluate((el) => {
      const box = (q: string) => el.querySelector(q)!.getBoundingClientRect();
      const own = el.getBoundingClientRect();
      return {
        sheet: [own.width, own.height],
        lines: el.querySelectorAll('.ss-line').length,
        line: box('.ss-line').height,
        square: box('.ss-square').height,
        squareWidth: box('.ss-square').width,
      };
    });
  const five = await measure(first);
  const twenty = await measure(sheets.nth(2));
  expect(five.lines).toBe(5);
  expect(twenty.lines).toBe(20);
  expect(five.sheet[0] * MM_PER_PX).toBeCloseTo(285, 1);
  expect(five.sheet[1] * MM_PER_PX).toBeCloseTo(198, 1);
  expect(Math.abs(five.line * MM_PER_PX - 30.6)).toBeLessThan(0.1);
  expect(Math.abs(five.square * MM_PER_PX - 6.5)).toBeLessThan(0.1);
  expect(Math.abs(twenty.line * MM_PER_PX - 7.65)).toBeLessThan(0.1);
  expect(Math.abs(twenty.square * MM_PER_PX - 1.836)).toBeLessThan(0.1);
  expect(Math.abs(twenty.squareWidth * MM_PER_PX - 1.836)).toBeLessThan(0.1);

  // What the sheet cuts it cuts at its edges only: boxes that cut their text
  // hold the whole height of its font, or a tone mark stacked on an upper
  // vowel (ศักดิ์, ที่) goes missing from the paper; and the table's outer
  // rules, half of which lie outside a collapsed table, stay on the sheet.
  const edges = await first.evaluate((sheet) => {
    const room = (selector: string) =>
      Array.from(sheet.querySelectorAll(selector))
        .filter((el) => (el.textContent ?? '') !== '')
        .map((el) => {
          const range = document.createRange();
          range.selectNodeContents(el);
          const text = range.getBoundingClientRect();
          const box = el.getBoundingClientRect();
          return { above: text.top - box.top, below: box.bottom - text.bottom };
        });
    const own = sheet.getBoundingClientRect();
    const table = sheet.querySelector('.ss-table')!.getBoundingClientRect();
    return {
      lines: [...room('.ss-title'), ...room('.ss-signature-name')],
      names: room('.ss-names .ss-clip'),
      tableLeft: table.left - own.left,
      tableRight: own.right - table.right,
    };
  });
  expect(edges.lines).toHaveLength(8);
  expect(edges.names).toHaveLength(3);
  for (const { above, below } of edges.lines) {
    expect(above).toBeGreaterThanOrEqual(0);
    expect(below).toBeGreaterThanOrEqual(0);
  }
  for (const { above } of edges.names) expect(above).toBeGreaterThanOrEqual(0);
  const halfRule = 0.35 / 2 / MM_PER_PX;
  expect(edges.tableLeft).toBeGreaterThanOrEqual(halfRule - 0.05);
  expect(edges.tableRight).toBeGreaterThanOrEqual(halfRule - 0.05);

  const cardsPdf = path.join(screenshotDir, 'groups-score-cards.pdf');
  await page.pdf({ path: cardsPdf, preferCSSPageSize: true, printBackground: true });
  const cardPages = pdfPageSizes(cardsPdf);
  expect(cardPages).toHaveLength(6);
  for (const [w, h] of cardPages) {
    expect(Math.abs(w - 297)).toBeLessThan(0.5);
    expect(Math.abs(h - 210)).toBeLessThan(0.5);
  }
  firstPageToPng(cardsPdf);

  // The next press ends the print mode; the screen prints normally again.
  await page.emulateMedia({ media: 'screen' });
  await page.mouse.click(5, 400);
  await expect(page.locator('.score-sheet')).toHaveCount(0);

  // Sign-in sheet: the men's block, then the women's on a page of its own.
  await page.getByRole('button', { name: '🖨️ ใบลงทะเบียนผู้มาแข่งขัน' }).click();
  await expect.poll(async () => (await printed(page)).length).toBe(2);
  expect((await printed(page))[1].title).toBe('ชิงถ้วยพระราชทาน - ใบลงทะเบียนผู้มาแข่งขัน จัดกลุ่มแข่ง');
  await page.emulateMedia({ media: 'print' });
  const blocks = page.locator('.signin-block');
  await expect(blocks).toHaveCount(2);
  await expect(blocks.locator('.print-header-title')).toHaveText([
    'ใบลงทะเบียนผู้มาแข่งขัน — บุคคล ชาย',
    'ใบลงทะเบียนผู้มาแข่งขัน — บุคคล หญิง',
  ]);
  // The women's empty group is not on the sheet, nor in its count.
  await expect(blocks.locator('.print-header-line')).toHaveText([
    'ชิงถ้วยพระราชทาน · สนามกีฬากลาง · วันที่ 1 มิถุนายน 2567 · 2 กลุ่ม · 23 คน',
    'ชิงถ้วยพระราชทาน · สนามกีฬากลาง · วันที่ 1 มิถุนายน 2567 · 1 กลุ่ม · 3 คน',
  ]);
  await expect(blocks.first().locator('th')).toHaveText(['กลุ่ม', 'ที่', 'ชื่อ-สกุล', 'จังหวัด', 'ลายมือชื่อ']);
  await expect(blocks.first().locator('.signin-group-division')).toHaveText(['รุ่นอายุ 54 ปีลงมา']);
  const signature = await blocks
    .first()
    .locator('th')
    .last()
    .evaluate((el) => el.getBoundingClientRect().width);
  expect(Math.abs(signature * MM_PER_PX - 45)).toBeLessThan(0.2);

  const signInPdf = path.join(screenshotDir, 'groups-sign-in.pdf');
  await page.pdf({ path: signInPdf, preferCSSPageSize: true, printBackground: true });
  const signInPages = pdfPageSizes(signInPdf);
  for (const [w, h] of signInPages) {
    expect(Math.abs(w - 210)).toBeLessThan(0.5);
    expect(Math.abs(h - 297)).toBeLessThan(0.5);
  }
  // Men: two groups (3 + 20 rows) may take two pages; the women's block starts a new one.
  const text = execFileSync('pdftotext', ['-layout', signInPdf, '-'], { encoding: 'utf8' });
  const pages = text.split('\f').filter((p) => p.trim() !== '');
  expect(pages.length).toBe(signInPages.length);
  const womenPage = pages.findIndex((p) => p.includes('บุคคล หญิง'));
  expect(womenPage).toBe(pages.length - 1);
  expect(pages[womenPage]).not.toContain('ลำดับ20');
  firstPageToPng(signInPdf);
});
