// Small helpers that drive the interface the way a user does.
import { expect, type Page } from '@playwright/test';

export const CURRENT_KEY = 'woodball.currentTournamentId';

export interface NewTournament {
  name: string;
  date?: string;
  venue?: string;
  format?: 'เปิดหมวก' | 'OPEN';
}

export function bar(page: Page) {
  return page.locator('.tournament-bar');
}

export function tournamentSelect(page: Page) {
  return bar(page).locator('select.tournament-select');
}

export function panel(page: Page) {
  return page.getByRole('region', { name: 'จัดการทัวร์นาเมนต์' });
}

export async function openPanel(page: Page) {
  if (!(await panel(page).isVisible()))
    await bar(page).getByRole('button', { name: 'จัดการ', exact: true }).click();
  await expect(panel(page)).toBeVisible();
  return panel(page);
}

export async function createTournament(page: Page, t: NewTournament) {
  const p = await openPanel(page);
  const form = p.locator('form.create-form');
  await form.getByPlaceholder('ชื่อทัวร์นาเมนต์').fill(t.name);
  if (t.date) await form.getByLabel('วันแข่ง').fill(t.date);
  if (t.venue) await form.getByPlaceholder('สนามแข่งขัน').fill(t.venue);
  if (t.format) await form.getByLabel(t.format, { exact: true }).check();
  await form.getByRole('button', { name: '+ สร้างทัวร์นาเมนต์' }).click();
  await expect(form.getByPlaceholder('ชื่อทัวร์นาเมนต์')).toHaveValue('');
}

/** The texts of the bar's drop-down options, in order. */
export async function optionTexts(page: Page): Promise<string[]> {
  return tournamentSelect(page).locator('option').allTextContents();
}

/** Waits until the bar's drop-down offers exactly these options, in this order. */
export async function expectOptions(page: Page, texts: string[]) {
  await expect(tournamentSelect(page).locator('option')).toHaveText(texts);
}

export async function selectedText(page: Page): Promise<string> {
  return tournamentSelect(page).evaluate((el) => {
    const select = el as HTMLSelectElement;
    return select.options[select.selectedIndex]?.text ?? '';
  });
}

export function row(page: Page, name: string) {
  return panel(page)
    .locator('li.tournament-row')
    .filter({ has: page.locator('.tournament-row-name', { hasText: name }) });
}

/** Answers every confirmation with `accept` and records the questions asked. */
export function answerDialogs(page: Page, accept = true): string[] {
  const asked: string[] = [];
  page.on('dialog', (dialog) => {
    asked.push(dialog.message());
    void (accept ? dialog.accept() : dialog.dismiss());
  });
  return asked;
}

/** The in-page file prompt that stands in for the native dialogs in a browser. */
export function pathPrompt(page: Page) {
  return page.getByRole('dialog');
}

/** The value shown over a home-page figure's label. */
export function figure(page: Page, label: string) {
  return page
    .locator('.figure')
    .filter({ has: page.locator('.figure-label').getByText(label, { exact: true }) })
    .locator('.figure-value');
}
