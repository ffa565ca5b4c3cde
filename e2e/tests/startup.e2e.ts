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
