import { describe, expect, it } from 'vitest';
import {
  directoryOf,
  filterDescription,
  isAbsolute,
  proposedFolder,
  proposedPath,
} from './dialogPaths';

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
    ['/home/u', 'x.db', '/home/u/x.db'],
    ['/home/u/', '/tmp/given.db', '/tmp/given.db'],
    ['C:\\data\\', 'x.db', 'C:\\data\\x.db'],
    ['/home/u/', '', ''],
  ])('folder %j, proposal %j → %j', (folder, proposal, expected) => {
    expect(proposedPath(folder, proposal)).toBe(expected);
  });

  // The field always starts from a full path: the last folder, else home, else the data folder.
  it.each([
    ['/media/usb/', '/home/u', '/data', '/media/usb/'],
    ['', '/home/u', '/data', '/home/u/'],
    ['', '', '/opt/Kestrune/data', '/opt/Kestrune/data/'],
    ['', '', '', ''],
  ])('last %j, home %j, data %j → %j', (last, home, data, expected) => {
    expect(proposedFolder(last, home, data)).toBe(expected);
  });

  it.each([
    ['/tmp/x.db', true],
    ['x.db', false],
    ['./x.db', false],
    ['~/x.db', false],
    ['', false],
  ])('isAbsolute(%j) → %j', (path, expected) => {
    expect(isAbsolute(path)).toBe(expected);
  });

  it.each([
    ['/tmp/a/b.db', '/tmp/a/'],
    ['C:\\x\\y.db', 'C:\\x\\'],
    ['b.db', ''],
  ])('directoryOf(%j) → %j', (path, expected) => {
    expect(directoryOf(path)).toBe(expected);
  });
});
