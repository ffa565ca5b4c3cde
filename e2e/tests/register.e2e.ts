// The registration screen used the way an organiser registers a field:
// athletes typed in, teams and pairs formed, filters kept per tournament,
// age divisions changed, the athlete list exported.
import { execFileSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import type { Page } from '@playwright/test';
import { expect, screenshotDir, startSharedServer, test, type SharedServer } from '../fixtures';
import { answerDialogs, CURRENT_KEY, figure, tournamentSelect } from '../app';
import { exportTo, readWorkbook } from '../export';

// Each test types a whole session's worth of entries; on a busy machine that
// takes longer than the default minute.
test.describe.configure({ timeout: 150_000 });

let server: SharedServer;

test.beforeAll(async () => {
  server = await startSharedServer();
});
test.afterAll(async () => {
  await server.stop();
});

interface Person {
  name: string;
  sex?: 'male' | 'female';
  age?: number;
  province?: string;
  phone?: string | null;
  matchType?: string;
}

async function makeTournament(name: string, people: Person[] = []): Promise<string> {
  const t = await server.invoke<{ id: string }>('create_tournament', {
    name,
    eventDate: '2024-06-01',
    venue: 'สนามกลาง',
    format: 'hat',
  });
  for (const p of people) {
    await server.invoke('add_athlete', {
      tournamentId: t.id,
      name: p.name,
      age: p.age ?? 50,
      sex: p.sex ?? 'male',
      address: null,
      province: p.province ?? 'น่าน',
      phone: p.phone ?? null,
      idCard: null,
      matchType: p.matchType ?? 'บุคคล',
      medicalCondition: 'ไม่มี',
    });
  }
  return t.id;
}

async function openRegister(page: Page, tournamentId: string, address = server.address) {
  await page.goto(address);
  // The bar stores the tournament it starts with once its list has loaded;
  // choose ours only after that, or the two writes race.
  await expect(tournamentSelect(page)).toBeVisible();
  await page.evaluate(({ key, id }) => localStorage.setItem(key, id), {
    key: CURRENT_KEY,
    id: tournamentId,
  });
  await page.goto(new URL('/register', address).toString());
  await expect(page.getByRole('heading', { name: 'ลงทะเบียนนักกีฬา' })).toBeVisible();
}

const athleteForm = (page: Page) => page.locator('form.athlete-form');
const athleteTable = (page: Page) => page.locator('table.athlete-table');
const errorBox = (page: Page) => page.locator('.error-box');
const athleteRow = (page: Page, name: string) =>
  athleteTable(page).locator('tbody tr').filter({ hasText: name });
const nameCells = (page: Page) => athleteTable(page).locator('tbody tr td:nth-child(2)');

async function fillAthlete(page: Page, fields: Record<string, string>) {
  const form = athleteForm(page);
  for (const [label, value] of Object.entries(fields)) {
    const input = form.getByLabel(label, { exact: true });
    if (label === 'เพศ') await input.selectOption({ label: value });
    else await input.fill(value);
  }
}

test('registering athletes as an organiser would', async ({ page }) => {
  const asked = answerDialogs(page);
  const id = await makeTournament('ลงทะเบียนจริง');
  await openRegister(page, id);
  await expect(page.getByRole('tab', { name: /แบบเดี่ยว/ })).toHaveAttribute('aria-selected', 'true');
  await expect(athleteTable(page)).toContainText('ยังไม่มีนักกีฬาที่ลงประเภท บุคคล');

  // The first athlete: spaces everywhere, letters in the age, Bangkok by its short name.
  const form = athleteForm(page);
  await fillAthlete(page, { 'ชื่อ-นามสกุล': '  สมชาย   ใจดี ', 'ที่อยู่ (ไม่บังคับ)': '9 ถนนหลวง' });
  await form.getByLabel('อายุ', { exact: true }).pressSequentially('6x1');
  await expect(form.getByLabel('อายุ', { exact: true })).toHaveValue('61');
  await form.getByLabel('เบอร์โทร (ไม่บังคับ)').pressSequentially('081-234-5678');
  await expect(form.getByLabel('เบอร์โทร (ไม่บังคับ)')).toHaveValue('0812345678');
  const province = form.getByLabel('จังหวัด', { exact: true });
  await province.fill('bkk');
  await form.getByLabel('โรคประจำตัว').click();
  await expect(province).toHaveValue('กรุงเทพมหานคร');
  await form.getByLabel('โรคประจำตัว').fill('ไม่มี');
  await form.getByRole('button', { name: 'บันทึกนักกีฬา' }).click();
  await expect(athleteRow(page, 'สมชาย ใจดี')).toContainText('กรุงเทพมหานคร');
  await expect(form.getByLabel('ชื่อ-นามสกุล')).toHaveValue('');

  // The second: a province by the start of its name, picked by leaving the field.
  await fillAthlete(page, {
    'ชื่อ-นามสกุล': 'มานี มีนา',
    อายุ: '58',
    เพศ: 'หญิง',
    โรคประจำตัว: 'ความดัน',
  });
  await province.fill('เชียงใ');
  await expect(page.getByRole('option', { name: 'เชียงใหม่' })).toBeVisible();
  await form.getByLabel('โรคประจำตัว').click();
  await expect(province).toHaveValue('เชียงใหม่');
  // Enter picks from an open list; with the list closed it saves the form.
  await province.press('Escape');
  await province.press('Enter');
  await expect(athleteRow(page, 'มานี มีนา')).toContainText('เชียงใหม่');
  await expect(nameCells(page)).toHaveText(['มานี มีนา', 'สมชาย ใจดี']);

  // The same name with other spaces is refused before anything is sent.
  await fillAthlete(page, {
    'ชื่อ-นามสกุล': 'สมชาย  ใจดี',
    อายุ: '40',
    โรคประจำตัว: 'ไม่มี',
  });
  await province.fill('เชียง');
  await form.getByLabel('โรคประจำตัว').click();
  await expect(province).toHaveValue('เชียง');
  await expect(form.locator('.province-hint')).toHaveText('ไม่ตรงกับชื่อจังหวัดใด — เลือกจากรายการ');
  await form.getByRole('button', { name: 'บันทึกนักกีฬา' }).click();
  await expect(errorBox(page)).toHaveText('มีชื่อ "สมชาย ใจดี" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ');
  await form.getByLabel('ชื่อ-นามสกุล').fill('สมศักดิ์ รักดี');
  await form.getByRole('button', { name: 'บันทึกนักกีฬา' }).click();
  await expect(errorBox(page)).toHaveText('ไม่พบจังหวัด "เชียง" — พิมพ์แล้วเลือกจากรายการ');
  await province.fill('โคราช');
  await province.press('Escape');
  await form.getByRole('button', { name: 'บันทึกนักกีฬา' }).click();
  await expect(athleteRow(page, 'สมศักดิ์ รักดี')).toContainText('นครราชสีมา');
  await expect(errorBox(page)).toHaveCount(0);

  // An edit: more match types and a new age.
  await athleteRow(page, 'มานี มีนา').getByRole('button', { name: 'แก้ไข' }).click();
  await expect(form).toContainText('กำลังแก้ไขข้อมูลของ "มานี มีนา"');
  await expect(athleteRow(page, 'มานี มีนา')).toHaveClass(/editing-row/);
  await expect(form.getByLabel('ชื่อ-นามสกุล')).toHaveValue('มานี มีนา');
  await form.getByLabel('คู่ผสม').check();
  await form.getByLabel('อายุ', { exact: true }).fill('59');
  await form.getByRole('button', { name: 'บันทึกการแก้ไข' }).click();
  await expect(form.getByRole('button', { name: 'บันทึกนักกีฬา' })).toBeVisible();
  const manee = athleteRow(page, 'มานี มีนา');
  await expect(manee.locator('td').nth(2)).toHaveText('59');
  await expect(manee.locator('.type-chip')).toHaveText(['บุคคล', 'คู่ผสม']);

  // Deleting the athlete being edited empties the form.
  await athleteRow(page, 'สมชาย ใจดี').getByRole('button', { name: 'แก้ไข' }).click();
  await expect(form.getByLabel('ชื่อ-นามสกุล')).toHaveValue('สมชาย ใจดี');
  await athleteRow(page, 'สมชาย ใจดี').getByRole('button', { name: 'ลบ' }).click();
  await expect(athleteRow(page, 'สมชาย ใจดี')).toHaveCount(0);
  expect(asked).toEqual(['ลบนักกีฬาคนนี้และคะแนนทั้งหมดของเขา?']);
  await expect(form.getByLabel('ชื่อ-นามสกุล')).toHaveValue('');
  await expect(form).not.toContainText('กำลังแก้ไข');
  await expect(page.getByRole('heading', { name: 'นักกีฬาที่ลง บุคคล (2)' })).toBeVisible();

  // Stored as shown, and counted on the home page.
  const stored = await server.invoke<
    { name: string; phone: string | null; address: string | null }[]
  >('get_athletes', { tournamentId: id });
  expect(stored.map((a) => a.name)).toEqual(['สมศักดิ์ รักดี', 'มานี มีนา']);
  await page.screenshot({
    path: path.join(screenshotDir, 'register-athletes.png'),
    fullPage: true,
  });
  await page.getByRole('link', { name: 'แดชบอร์ด' }).click();
  await expect(figure(page, 'นักกีฬาทั้งหมด')).toHaveText('2');
  await expect(figure(page, 'ชาย / หญิง')).toHaveText('1 / 1');
});

/** Chooses an athlete in the n-th member slot by typing part of the name. */
async function pick(page: Page, slot: number, name: string) {
  const picker = page.getByRole('combobox', { name: `สมาชิกคนที่ ${slot}` });
  await picker.click();
  await picker.fill(name);
  await expect(page.locator('.picker-list [role="option"]').first()).toContainText(name);
  await picker.press('Enter');
  await expect(picker).toHaveValue(name);
}

test('athlete after athlete by keyboard alone', async ({ page }) => {
  const id = await makeTournament('ลงทะเบียนด้วยแป้นพิมพ์');
  await openRegister(page, id);
  const form = athleteForm(page);
  const name = form.getByLabel('ชื่อ-นามสกุล');
  // The screen opens with the keyboard in the first field, not 18 Tabs away.
  await expect(name).toBeFocused();

  const typeAthlete = async (who: string, age: string, province: string) => {
    await page.keyboard.type(who);
    await page.keyboard.press('Tab');
    await page.keyboard.type(age);
    await page.keyboard.press('Tab'); // sex: stays ชาย
    await page.keyboard.press('Tab');
    await page.keyboard.type(province);
    await expect(form.getByLabel('จังหวัด', { exact: true })).toBeFocused();
    // Tab takes the suggestion; then address, phone and ID card are passed by.
    for (let i = 0; i < 4; i++) await page.keyboard.press('Tab');
    await expect(form.getByLabel('โรคประจำตัว')).toBeFocused();
    await page.keyboard.type('ไม่มี');
    await page.keyboard.press('Enter');
  };
  await typeAthlete('ประเสริฐ แป้นไว', '44', 'ลำป');
  await expect(athleteRow(page, 'ประเสริฐ แป้นไว')).toContainText('ลำปาง');
  // After the save the next athlete starts at once, in the emptied name field.
  await expect(name).toBeFocused();
  await expect(name).toHaveValue('');
  await typeAthlete('สุนทร พิมพ์เร็ว', '52', 'โคราช');
  await expect(athleteRow(page, 'สุนทร พิมพ์เร็ว')).toContainText('นครราชสีมา');
  await expect(name).toBeFocused();

  // Saving an edit, too, leaves the keyboard at the top of the form.
  await athleteRow(page, 'สุนทร พิมพ์เร็ว').getByRole('button', { name: 'แก้ไข' }).click();
  await form.getByLabel('อายุ', { exact: true }).fill('53');
  await form.getByRole('button', { name: 'บันทึกการแก้ไข' }).click();
  await expect(athleteRow(page, 'สุนทร พิมพ์เร็ว')).toContainText('53');
  await expect(name).toBeFocused();
  await expect(nameCells(page)).toHaveText(['สุนทร พิมพ์เร็ว', 'ประเสริฐ แป้นไว']);
});

test('a team of four and two pairs with automatic names', async ({ page }) => {
  const asked = answerDialogs(page);
  const men = ['ชายหนึ่ง', 'ชายสอง', 'ชายสาม', 'ชายสี่'];
  const women = ['หญิงหนึ่ง', 'หญิงสอง', 'หญิงสาม', 'หญิงสี่'];
  const id = await makeTournament('ทีมและคู่', [
    ...men.map((name) => ({ name })),
    ...women.map((name) => ({ name, sex: 'female' as const })),
  ]);
  await openRegister(page, id);

  await page.getByRole('tab', { name: /แบบทีม/ }).click();
  await expect(page.getByRole('tab', { name: /แบบทีม/ })).toContainText('ทีม 4-6 คน');
  await expect(page.locator('form.athlete-form')).toHaveCount(0);
  const teamForm = page.locator('form.team-form');
  await expect(teamForm.getByRole('combobox')).toHaveCount(4);
  await teamForm.getByLabel('ชื่อทีม').fill('ทีมน่าน 1');
  for (const [i, name] of [men[0], women[0], men[1], women[1]].entries())
    await pick(page, i + 1, name);
  await teamForm.getByRole('button', { name: 'บันทึกทีม' }).click();
  const teamList = page.locator('table[data-export-title="รายการทีม"]');
  await expect(teamList.locator('tbody tr')).toHaveCount(1);
  await expect(teamList.locator('.type-chip')).toHaveText([
    'ชายหนึ่ง (ช)',
    'หญิงหนึ่ง (ญ)',
    'ชายสอง (ช)',
    'หญิงสอง (ญ)',
  ]);
  await expect(page.getByRole('heading', { name: 'รายการทีม (1)' })).toBeVisible();
  // The members now play "ทีม" too, and the table shows that type.
  await expect(page.getByRole('heading', { name: 'นักกีฬาที่ลง ทีม (4)' })).toBeVisible();

  await page.getByRole('tab', { name: /แบบคู่/ }).click();
  const pairForm = page.locator('form.team-form');
  await expect(pairForm.getByLabel('ชื่อคู่')).toHaveAttribute(
    'placeholder',
    'เว้นว่าง = คู่ที่ 1 (รันเลขให้เอง)',
  );
  await expect(pairForm.getByRole('button', { name: '+ เพิ่มสมาชิก' })).toHaveCount(0);
  // Too few members is refused with the mode's size.
  await pick(page, 1, men[2]);
  await pairForm.getByRole('button', { name: 'บันทึกคู่' }).click();
  await expect(errorBox(page)).toHaveText('คู่ผสม ต้องมีสมาชิก 2 คน (ตอนนี้เลือกไว้ 1 คน)');
  await pick(page, 2, women[2]);
  await pairForm.getByRole('button', { name: 'บันทึกคู่' }).click();
  const pairList = page.locator('table[data-export-title="รายการคู่"]');
  await expect(pairList.locator('tbody tr')).toHaveText([/คู่ที่ 1.*ชายสาม \(ช\).*หญิงสาม \(ญ\)/]);

  // Members of the first pair are not offered for the second.
  const first = page.getByRole('combobox', { name: 'สมาชิกคนที่ 1' });
  await first.click();
  await first.fill(men[2]);
  await expect(page.locator('.picker-empty')).toHaveText(`ไม่พบนักกีฬาที่ตรงกับ "${men[2]}"`);
  await first.press('Escape');
  await pick(page, 1, men[3]);
  await pick(page, 2, women[3]);
  await pairForm.getByRole('button', { name: 'บันทึกคู่' }).click();
  await expect(pairList.locator('tbody tr td:nth-child(2)')).toHaveText(['คู่ที่ 2', 'คู่ที่ 1']);
  await page.screenshot({ path: path.join(screenshotDir, 'register-pairs.png'), fullPage: true });

  // Deleting a pair warns that its score cards go too.
  await pairList
    .locator('tbody tr')
    .filter({ hasText: 'คู่ที่ 2' })
    .getByRole('button', { name: 'ลบ' })
    .click();
  await expect(pairList.locator('tbody tr')).toHaveCount(1);
  expect(asked).toEqual(['ลบ "คู่ที่ 2" ออกจากรายการ? (ตัวนักกีฬายังอยู่ครบ) ใบคะแนนของคู่นี้จะถูกลบด้วย']);

  // A "mixed" pair of two men is warned of as it is formed, and still saved.
  const warning = pairForm.locator('.pair-mix-warning');
  await pick(page, 1, men[0]);
  await expect(warning).toHaveCount(0);
  await pick(page, 2, women[3]);
  await expect(warning).toHaveCount(0);
  await page.getByRole('button', { name: 'ล้างการเลือก' }).nth(1).click();
  await pick(page, 2, men[1]);
  await expect(warning).toHaveText(
    'คู่ผสม ควรเป็นชาย 1 คนกับหญิง 1 คน — คู่นี้เป็นชายทั้ง 2 คน (ถ้าตั้งใจก็บันทึกได้)',
  );
  await pairForm.screenshot({ path: path.join(screenshotDir, 'register-unmixed-warning.png') });
  await pairForm.getByRole('button', { name: 'บันทึกคู่' }).click();
  await expect(pairList.locator('tbody tr td:nth-child(2)')).toHaveText(['คู่ที่ 2', 'คู่ที่ 1']);
  await expect(errorBox(page)).toHaveCount(0);
  await expect(warning).toHaveCount(0);
  const menPair = pairList.locator('tbody tr').filter({ hasText: 'คู่ที่ 2' });
  await expect(menPair.locator('.pair-mix-badge')).toHaveText('ชายทั้งคู่');
  await expect(menPair.locator('.pair-mix-badge')).toHaveAttribute(
    'title',
    'คู่ผสมควรเป็นชาย 1 คนกับหญิง 1 คน',
  );
  await expect(pairList.locator('.pair-mix-badge')).toHaveCount(1);
  await page.screenshot({ path: path.join(screenshotDir, 'register-unmixed-pair.png') });
  await menPair.getByRole('button', { name: 'แก้ไข' }).click();
  await expect(warning).toBeVisible();
  await pairForm.getByRole('button', { name: 'ยกเลิก' }).last().click();
  await expect(warning).toHaveCount(0);

  const teams = await server.invoke<
    { name: string; members: { name: string; matchType: string }[] }[]
  >('get_teams', { tournamentId: id });
  expect(teams.map((t) => t.name)).toEqual(['คู่ที่ 2', 'คู่ที่ 1', 'ทีมน่าน 1']);
  expect(teams[2].members.map((m) => m.matchType)).toEqual([
    'บุคคล, ทีม, คู่ผสม',
    'บุคคล, ทีม',
    'บุคคล, ทีม, คู่ผสม',
    'บุคคล, ทีม',
  ]);
});

test('filters are kept per tournament and survive leaving the screen', async ({ page }) => {
  const first = await makeTournament('ทัวร์แรก', [
    { name: 'ก ชาย', sex: 'male' },
    { name: 'ข หญิง', sex: 'female' },
    { name: 'ค หญิง', sex: 'female', matchType: 'คู่ผสม' },
  ]);
  await makeTournament('ทัวร์สอง', [{ name: 'ง ชาย', sex: 'male' }]);
  await openRegister(page, first);
  const card = page.locator('.athlete-table-card');
  const sex = card.getByRole('combobox', { name: 'เพศ', exact: true });
  const type = card.getByRole('combobox', { name: 'ประเภทแข่งขัน' });
  await type.selectOption({ label: 'ทุกประเภท' });
  await sex.selectOption({ label: 'หญิง' });
  await expect(nameCells(page)).toHaveText(['ค หญิง', 'ข หญิง']);
  await expect(page.getByRole('heading', { name: 'นักกีฬาทุกประเภท หญิง (2)' })).toBeVisible();
  await page.getByRole('searchbox').fill('ข ');
  await expect(page.getByRole('heading', { name: 'นักกีฬาทุกประเภท หญิง (1/2)' })).toBeVisible();

  await page.getByRole('link', { name: 'แดชบอร์ด' }).click();
  await page.getByRole('link', { name: 'ลงทะเบียน', exact: true }).first().click();
  await expect(sex).toHaveValue('female');
  await expect(type).toHaveValue('');
  await expect(nameCells(page)).toHaveText(['ค หญิง', 'ข หญิง']);

  // The other tournament starts with its own defaults.
  await tournamentSelect(page).selectOption({ label: 'ทัวร์สอง (2024-06-01) · เปิดหมวก' });
  await expect(sex).toHaveValue('');
  await expect(type).toHaveValue('บุคคล');
  await expect(nameCells(page)).toHaveText(['ง ชาย']);
  await sex.selectOption({ label: 'ชาย' });

  await tournamentSelect(page).selectOption({ label: 'ทัวร์แรก (2024-06-01) · เปิดหมวก' });
  await expect(sex).toHaveValue('female');
  await expect(type).toHaveValue('');
});

test('age divisions changed to 55 and 70 redraw the filters at once', async ({ start }) => {
  const { page, dataDir, address } = await start();
  const asked = answerDialogs(page);
  // This test rewrites the application-wide configuration, so it has a server of its own.
  const invoke = (command: string, args: Record<string, unknown>) =>
    page.evaluate(
      async ({ command, args }) => {
        const r = await fetch('/invoke/' + command, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify(args),
        });
        return (await r.json()) as unknown;
      },
      { command, args },
    );
  const t = (await invoke('create_tournament', {
    name: 'รุ่นอายุ',
    eventDate: null,
    venue: null,
    format: 'hat',
  })) as { id: string };
  for (const [name, age] of [
    ['อายุห้าสิบสี่', 54],
    ['อายุหกสิบ', 60],
    ['อายุเจ็ดสิบ', 70],
  ] as const) {
    await invoke('add_athlete', {
      tournamentId: t.id,
      name,
      age,
      sex: 'male',
      address: null,
      province: 'น่าน',
      phone: null,
      idCard: null,
      matchType: 'บุคคล',
      medicalCondition: 'ไม่มี',
    });
  }
  await openRegister(page, t.id, address);
  const editor = page.getByRole('region', { name: 'รุ่นอายุ (ใช้ทั้งระบบ)' });
  const division = page.getByRole('combobox', { name: 'รุ่นอายุ', exact: true });
  await expect(division.locator('option')).toHaveText([
    'ทุกรุ่น',
    'รุ่นอายุ 54 ปีลงมา',
    'รุ่นอายุ 55 ปีขึ้นไป',
    'รุ่นอายุ 69 ปีลงมา',
    'รุ่นอายุ 70 ปีขึ้นไป',
  ]);
  await expect(editor).toContainText('(รุ่นตั้งต้น — กด แก้ไข เพื่อตั้งใหม่)');

  await editor.getByRole('button', { name: 'แก้ไข' }).click();
  await editor.getByRole('combobox').selectOption({ label: '3 รุ่น' });
  await expect(editor.getByLabel('อายุที่แบ่งตัวที่ 2')).toHaveValue('65');
  const second = editor.getByLabel('อายุที่แบ่งตัวที่ 2');
  await second.fill('');
  await expect(editor).toContainText('ใส่อายุที่แบ่งให้ครบ (2-120 ปี)');
  await expect(editor.getByRole('button', { name: 'บันทึก' })).toBeDisabled();
  await second.pressSequentially('7o0');
  await expect(second).toHaveValue('70');
  await expect(editor).toContainText('จะได้: รุ่นอายุ 54 ปีลงมา / รุ่นอายุ 55-69 ปี / รุ่นอายุ 70 ปีขึ้นไป');
  await editor.getByRole('button', { name: 'บันทึก' }).click();
  await expect(editor.getByRole('button', { name: 'แก้ไข' })).toBeVisible();
  expect(asked[0]).toMatch(/^บันทึกรุ่นอายุ: 3 รุ่น — รุ่นอายุ 54 ปีลงมา/);

  await expect(division.locator('option')).toHaveText([
    'ทุกรุ่น',
    'รุ่นอายุ 54 ปีลงมา',
    'รุ่นอายุ 55-69 ปี',
    'รุ่นอายุ 70 ปีขึ้นไป',
  ]);
  await division.selectOption({ label: 'รุ่นอายุ 55-69 ปี' });
  await expect(nameCells(page)).toHaveText(['อายุหกสิบ']);
  await expect(
    page.getByRole('heading', { name: 'นักกีฬาที่ลง บุคคล รุ่นอายุ 55-69 ปี (1)' }),
  ).toBeVisible();
  await expect(editor).toContainText('ตอนนี้ใช้: รุ่นอายุ 54 ปีลงมา / รุ่นอายุ 55-69 ปี / รุ่นอายุ 70 ปีขึ้นไป');
  await page.screenshot({
    path: path.join(screenshotDir, 'register-divisions.png'),
    fullPage: true,
  });

  const config = JSON.parse(await readFile(path.join(dataDir, 'config.json'), 'utf8')) as {
    ageDivisions: { key: string }[];
  };
  expect(config.ageDivisions.map((d) => d.key)).toEqual(['div-1', 'div-2', 'div-3']);

  // The next start reads the new list; the remembered filter still applies.
  await page.reload();
  await expect(division.locator('option')).toHaveCount(4);
  await expect(nameCells(page)).toHaveText(['อายุหกสิบ']);
});

test('the athlete list exported to xlsx and CSV through the menu', async ({ page }) => {
  const id = await makeTournament('ส่งออกรายชื่อ', [
    { name: 'สมหญิง ไม่มีเบอร์', sex: 'female', age: 47 },
    { name: 'สมชาย, ใจดี', phone: '0812345678', province: 'ลำปาง', age: 61, matchType: 'บุคคล, ทีม' },
  ]);
  await openRegister(page, id);
  await expect(athleteTable(page).locator('tbody tr')).toHaveCount(2);

  // The menu closes when the page scrolls, so bring the table's head to the top first.
  const tableToTop = () =>
    page.locator('.athlete-table-card').evaluate((card) => card.scrollIntoView());
  await tableToTop();
  const xlsx = await exportTo(page, 'Excel', path.join(server.dataDir, 'รายชื่อ'));
  const [sheet] = await readWorkbook(xlsx);
  expect(sheet.name).toBe('นักกีฬา บุคคล');
  expect(sheet.cells.A1).toBe('รายชื่อนักกีฬา บุคคล — นักกีฬา บุคคล');
  expect(sheet.cells.A2).toBe('ส่งออกรายชื่อ · สนามกลาง · 2 คน');
  const headers = ['A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'].map((c) => sheet.cells[c + '5']);
  expect(headers).toEqual([
    'ลำดับ',
    'ชื่อ',
    'อายุ',
    'เพศ',
    'จังหวัด',
    'เบอร์โทร',
    'ประเภทแข่งขัน',
    'ลงชื่อ',
    undefined,
  ]);
  expect(sheet.cells).toMatchObject({
    A6: 1,
    B6: 'สมชาย, ใจดี',
    C6: 61,
    D6: 'ชาย',
    E6: 'ลำปาง',
    F6: '0812345678',
    G6: 'บุคคล, ทีม',
    A7: 2,
    B7: 'สมหญิง ไม่มีเบอร์',
    D7: 'หญิง',
  });
  expect(sheet.cells.F7).toBeUndefined();

  // On paper: the print header, the signature column, no actions or medical column.
  await page.emulateMedia({ media: 'print' });
  await expect(page.locator('.print-header-title')).toHaveText('รายชื่อนักกีฬา — บุคคล');
  await expect(page.locator('.print-header-line')).toHaveText('ส่งออกรายชื่อ · สนามกลาง · 2 คน');
  await expect(athleteTable(page).locator('thead th:visible')).toHaveText([
    'ลำดับ',
    'ชื่อ',
    'อายุ',
    'เพศ',
    'จังหวัด',
    'เบอร์โทร',
    'ประเภทแข่งขัน',
    'ลงชื่อ',
  ]);
  await expect(page.locator('.division-editor')).toBeHidden();
  await page.screenshot({ path: path.join(screenshotDir, 'register-print.png') });
  // Printed to PDF: upright A4, the header 12 mm from the top and 10 mm from the side.
  const pdf = path.join(screenshotDir, 'register-print.pdf');
  await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
  const boxes = execFileSync('pdftotext', ['-bbox', '-f', '1', '-l', '1', pdf, '-'], {
    encoding: 'utf8',
  });
  const pageBox = /<page width="([\d.]+)" height="([\d.]+)">/.exec(boxes);
  expect(pageBox?.slice(1, 3).map((pt) => Math.round((Number(pt) * 25.4) / 72))).toEqual([
    210, 297,
  ]);
  const first = /<word xMin="([\d.]+)" yMin="([\d.]+)"/.exec(boxes);
  const [left, top] = (first?.slice(1, 3) ?? []).map((pt) => (Number(pt) * 25.4) / 72);
  expect(left).toBeGreaterThan(9.5);
  expect(left).toBeLessThan(11);
  expect(top).toBeGreaterThan(11.5);
  expect(top).toBeLessThan(14);
  await page.emulateMedia({ media: 'screen' });

  await tableToTop();
  const csv = await exportTo(page, 'CSV', path.join(server.dataDir, 'รายชื่อ.csv'));
  const bytes = await readFile(csv);
  expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  expect(bytes.subarray(3).toString('utf8')).toBe(
    'ลำดับ,ชื่อ,อายุ,เพศ,จังหวัด,เบอร์โทร,ประเภทแข่งขัน,ลงชื่อ\r\n' +
      '1,"สมชาย, ใจดี",61,ชาย,ลำปาง,0812345678,"บุคคล, ทีม",\r\n' +
      '2,สมหญิง ไม่มีเบอร์,47,หญิง,น่าน,,บุคคล,\r\n',
  );
});

test('an absurd age or name gets a message beside its field and nothing is stored', async ({
  page,
}) => {
  const id = await makeTournament('ค่าเกินจริง');
  await openRegister(page, id);
  const form = athleteForm(page);
  const name = form.getByLabel('ชื่อ-นามสกุล');
  const age = form.getByLabel('อายุ', { exact: true });
  await fillAthlete(page, {
    'ชื่อ-นามสกุล': 'ก'.repeat(5000),
    อายุ: '1'.padEnd(24, '0'),
    จังหวัด: 'น่าน',
    โรคประจำตัว: 'ไม่มี',
  });
  await expect(name).toHaveAccessibleDescription('ชื่อยาวเกิน 200 ตัวอักษร (ตอนนี้ 5000 ตัวอักษร)');
  await expect(age).toHaveAccessibleDescription('อายุต้องอยู่ระหว่าง 0 ถึง 120 ปี');
  await page.screenshot({ path: path.join(screenshotDir, 'register-too-long.png') });
  await form.getByRole('button', { name: 'บันทึกนักกีฬา' }).click();
  await expect(errorBox(page)).toHaveText('ชื่อยาวเกิน 200 ตัวอักษร (ตอนนี้ 5000 ตัวอักษร)');

  await name.fill('สมชาย ใจดี');
  await expect(name).toHaveAttribute('aria-invalid', 'false');
  await form.getByRole('button', { name: 'บันทึกนักกีฬา' }).click();
  await expect(errorBox(page)).toHaveText('อายุต้องอยู่ระหว่าง 0 ถึง 120 ปี');
  expect(await server.invoke('get_athletes', { tournamentId: id })).toEqual([]);

  // The core refuses the same bounds whichever client sends them.
  const refused = server.invoke('add_athlete', {
    tournamentId: id,
    name: 'ข'.repeat(201),
    age: 30,
    sex: 'male',
    address: null,
    province: 'น่าน',
    phone: null,
    idCard: null,
    matchType: 'บุคคล',
    medicalCondition: 'ไม่มี',
  });
  await expect(refused).rejects.toThrow('ชื่อยาวเกิน 200 ตัวอักษร');

  await age.fill('120');
  await form.getByRole('button', { name: 'บันทึกนักกีฬา' }).click();
  await expect(athleteRow(page, 'สมชาย ใจดี')).toContainText('120');
});
