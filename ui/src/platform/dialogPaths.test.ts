import { describe, expect, it } from 'vitest';
import { directoryOf, filterDescription, proposedPath } from './dialogPaths';

describe('filterDescription', () => {
  it.each([
    [{ name: 'Woodball Database', extensions: ['db'] }, 'Woodball Database (*.db)'],
    [{ name: 'Excel', extensions: ['xlsx', 'xls'] }, 'Excel (*.xlsx; *.xls)'],
    [{ name: 'ทุกไฟล์', extensions: [] }, 'ทุกไฟล์'],
  ])('%j → %s', (filter, expected) => {
    expect(filterDescription(filter)).toBe(expected);
  });
});

describe('proposed path of the in-page dialog', () => {
  it.each([
    ['', 'woodball-A-2024-06-01.db', 'woodball-A-2024-06-01.db'],
    ['/home/u/backups/', 'woodball-A-2024-06-01.db', '/home/u/backups/woodball-A-2024-06-01.db'],
    ['/home/u/', '/tmp/given.db', '/tmp/given.db'],
    ['C:\\data\\', 'x.db', 'C:\\data\\x.db'],
    ['/home/u/', '', ''],
  ])('last folder %j, proposal %j → %j', (last, proposal, expected) => {
    expect(proposedPath(last, proposal)).toBe(expected);
  });

  it.each([
    ['/tmp/a/b.db', '/tmp/a/'],
    ['C:\\x\\y.db', 'C:\\x\\'],
    ['b.db', ''],
  ])('directoryOf(%j) → %j', (path, expected) => {
    expect(directoryOf(path)).toBe(expected);
  });
});
