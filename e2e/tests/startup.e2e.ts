import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { expect, test } from '../fixtures';

test('a database that cannot be prepared stops on the loading screen with the error in red', async ({
  page,
  start,
}) => {
  const logged: string[] = [];
  page.on('console', (message) => {
    if (message.type() === 'error') logged.push(message.text());
  });
  // A file where the tournaments folder should be makes preparing the data directory fail.
  await start({ prepare: (dir) => writeFile(path.join(dir, 'tournaments'), '') });

  await expect(page.locator('.loading-screen h1')).toHaveText('Kestrune');
  const error = page.locator('.loading-screen .error-text');
  await expect(error).toBeVisible();
  await expect(error).not.toBeEmpty();
  await expect(page.getByText('กำลังเตรียมข้อมูล...')).toHaveCount(0);
  await expect(page.locator('.sidebar')).toHaveCount(0);
  expect(logged.some((text) => text.startsWith('Database initialization failed:'))).toBe(true);
});

test('the interface carries its own Thai font', async ({ start }) => {
  const { page } = await start();
  await expect(page.locator('.sidebar')).toBeVisible();
  // Every face the styles use (the regular, its italic, 600 and 700) is loaded
  // from the application itself, Thai and Latin alike, whatever the machine has.
  const loaded = await page.evaluate(async () => {
    const probes = ['16px', 'italic 16px', '600 16px', '700 16px'];
    await Promise.all(probes.map((p) => document.fonts.load(`${p} Sarabun`, 'กขค abc')));
    return [...document.fonts]
      .filter((f) => f.family.replace(/['"]/g, '') === 'Sarabun' && f.status === 'loaded')
      .map((f) => `${f.weight}/${f.style}`)
      .sort();
  });
  expect(new Set(loaded)).toEqual(
    new Set(['400/normal', '400/italic', '600/normal', '700/normal']),
  );
  expect(await page.evaluate(() => document.fonts.check('700 16px Sarabun', 'ชนะ'))).toBe(true);
});
