import { describe, expect, it, vi } from 'vitest';
import { CommandError, type SaveDialogOptions } from '../platform';
import { thaiLongDate } from '../rules';
import {
  exportBaseName,
  fileNameOf,
  localDateText,
  runExport,
  sheetTitleLines,
  tournamentLine,
  type ExportServices,
  type ExportSettings,
} from './exportActions';
import type { PageSheet } from './tables';

// 03:30 on 2 June in Thailand is still 1 June in UTC.
const NOW = new Date('2024-06-01T20:30:00Z');

const settings: ExportSettings = {
  title: 'รายชื่อนักกีฬา',
  subtitle: '12 คน',
  tournament: { name: 'ชิงถ้วย', venue: 'สนามกลาง' },
};

/** `written` is what the core answers: the path it wrote, extension added. */
function fakeServices(
  tables: PageSheet[],
  chosenPath: string | null = '/tmp/out',
  written = '/tmp/out.xlsx',
) {
  const calls: { command: string; args: object }[] = [];
  const dialogs: SaveDialogOptions[] = [];
  const doc = { title: 'Kestrune' };
  const titlesWhilePrinting: string[] = [];
  const services: ExportServices = {
    collectTables: () => tables,
    saveFileDialog: (options) => {
      dialogs.push(options);
      return Promise.resolve(chosenPath);
    },
    invoke: (command, args) => {
      calls.push({ command, args });
      return Promise.resolve(written);
    },
    print: () => titlesWhilePrinting.push(doc.title),
    document: doc,
    now: () => NOW,
  };
  return { services, calls, dialogs, doc, titlesWhilePrinting };
}

const athletes: PageSheet = { name: 'นักกีฬา', headers: ['ลำดับ', 'ชื่อ'], rows: [[1, 'ก']] };
const headersOnly: PageSheet = { name: 'ว่าง', headers: ['ชื่อ'], rows: [] };
const bare: PageSheet = { name: 'เปล่า', headers: [], rows: [] };

describe('names and lines', () => {
  it('builds the base name from tournament, title and the UTC date, leaving out empty parts', () => {
    expect(exportBaseName('ชิงถ้วย', 'อันดับ', NOW)).toBe('ชิงถ้วย - อันดับ - 2024-06-01');
    expect(exportBaseName(null, 'อันดับ', NOW)).toBe('อันดับ - 2024-06-01');
    expect(exportBaseName('  ', '', NOW)).toBe('2024-06-01');
  });

  it.each([
    ['/home/a/ผล.xlsx', 'ผล.xlsx'],
    ['C:\\Users\\a\\ผล.csv', 'ผล.csv'],
    ['ผล.csv', 'ผล.csv'],
  ])('fileNameOf(%j) = %j', (path, expected) => {
    expect(fileNameOf(path)).toBe(expected);
  });

  it('writes the tournament line and the three title lines', () => {
    expect(tournamentLine(settings.tournament, settings.subtitle)).toBe('ชิงถ้วย · สนามกลาง · 12 คน');
    expect(tournamentLine({ name: 'ชิงถ้วย', venue: null }, '')).toBe('ชิงถ้วย');
    expect(tournamentLine(null, null)).toBe('');
    expect(sheetTitleLines(settings, 'นักกีฬา', NOW)).toEqual([
      'รายชื่อนักกีฬา — นักกีฬา',
      'ชิงถ้วย · สนามกลาง · 12 คน',
      'ส่งออกเมื่อ ' + thaiLongDate(localDateText(NOW)),
    ]);
  });

  it('writes the local date with padding', () => {
    expect(localDateText(new Date(2024, 0, 5, 23, 59))).toBe('2024-01-05');
  });
});

describe('PDF', () => {
  it('prints with the base name as title and restores the title afterwards', async () => {
    const f = fakeServices([athletes]);
    expect(await runExport('pdf', settings, f.services)).toBeNull();
    expect(f.titlesWhilePrinting).toEqual(['ชิงถ้วย - รายชื่อนักกีฬา - 2024-06-01']);
    expect(f.doc.title).toBe('Kestrune');
  });

  it('restores the title when printing fails', async () => {
    const f = fakeServices([athletes]);
    f.services.print = () => {
      throw new Error('พิมพ์ไม่ได้');
    };
    expect(await runExport('pdf', settings, f.services)).toEqual({
      ok: false,
      text: 'ส่งออกไม่สำเร็จ: พิมพ์ไม่ได้',
    });
    expect(f.doc.title).toBe('Kestrune');
  });
});

describe('Excel', () => {
  it('writes page and extra sheets with headers or rows, with their title lines', async () => {
    const f = fakeServices([athletes, bare, headersOnly], '/home/a/ผล', '/home/a/ผล.xlsx');
    const extra: PageSheet = { name: 'บุคคล', headers: ['รายการ'], rows: [['คืนเงิน']] };
    const outcome = await runExport(
      'excel',
      { ...settings, extraSheets: () => Promise.resolve([extra]) },
      f.services,
    );
    expect(outcome).toEqual({ ok: true, text: 'บันทึกแล้ว: ผล.xlsx' });
    expect(f.dialogs).toEqual([
      {
        defaultPath: 'ชิงถ้วย - รายชื่อนักกีฬา - 2024-06-01.xlsx',
        filters: [{ name: 'Excel', extensions: ['xlsx'] }],
      },
    ]);
    expect(f.calls).toHaveLength(1);
    const { command, args } = f.calls[0]!;
    expect(command).toBe('export_xlsx');
    const sent = args as { path: string; sheets: { name: string; title: string[] }[] };
    // The chosen path goes as it is: the core adds the extension and names the file it wrote.
    expect(sent.path).toBe('/home/a/ผล');
    expect(sent.sheets.map((s) => s.name)).toEqual(['นักกีฬา', 'ว่าง', 'บุคคล']);
    expect(sent.sheets[2]).toMatchObject({
      title: sheetTitleLines(settings, 'บุคคล', NOW),
      headers: ['รายการ'],
      rows: [['คืนเงิน']],
    });
  });

  it('says there is nothing to export without calling the core', async () => {
    const f = fakeServices([bare]);
    expect(await runExport('excel', settings, f.services)).toEqual({
      ok: false,
      text: 'ไม่มีข้อมูลให้ส่งออก',
    });
    expect(f.dialogs).toEqual([]);
    expect(f.calls).toEqual([]);
  });

  it('ends silently when the dialog is cancelled', async () => {
    const f = fakeServices([athletes], null);
    expect(await runExport('excel', settings, f.services)).toBeNull();
    expect(f.calls).toEqual([]);
  });

  it('shows the core failure after the prefix', async () => {
    const f = fakeServices([athletes]);
    f.services.invoke = () =>
      Promise.reject(new CommandError('บันทึกไฟล์ Excel ไม่สำเร็จ (x)', 'export_xlsx'));
    expect(await runExport('excel', settings, f.services)).toEqual({
      ok: false,
      text: 'ส่งออกไม่สำเร็จ: บันทึกไฟล์ Excel ไม่สำเร็จ (x)',
    });
  });

  it('reports a failing extra-sheet function the same way', async () => {
    const f = fakeServices([athletes]);
    const extraSheets = vi.fn(() => {
      throw new Error('ข้อมูลไม่ครบ');
    });
    expect(await runExport('excel', { ...settings, extraSheets }, f.services)).toEqual({
      ok: false,
      text: 'ส่งออกไม่สำเร็จ: ข้อมูลไม่ครบ',
    });
  });
});

describe('CSV', () => {
  it('keeps sheets with rows and writes the assembled content', async () => {
    const f = fakeServices([athletes, headersOnly], 'C:\\งาน\\กลุ่ม.CSV', 'C:\\งาน\\กลุ่ม.CSV');
    const outcome = await runExport('csv', { ...settings, tournament: null }, f.services);
    expect(outcome).toEqual({ ok: true, text: 'บันทึกแล้ว: กลุ่ม.CSV' });
    expect(f.dialogs[0]).toEqual({
      defaultPath: 'รายชื่อนักกีฬา - 2024-06-01.csv',
      filters: [{ name: 'CSV', extensions: ['csv'] }],
    });
    expect(f.calls).toEqual([
      {
        command: 'export_csv',
        args: { path: 'C:\\งาน\\กลุ่ม.CSV', content: 'ลำดับ,ชื่อ\r\n1,ก\r\n' },
      },
    ]);
  });

  it('says there is nothing to export when no sheet has rows', async () => {
    const f = fakeServices([headersOnly]);
    expect(await runExport('csv', settings, f.services)).toEqual({
      ok: false,
      text: 'ไม่มีข้อมูลให้ส่งออก',
    });
    expect(f.dialogs).toEqual([]);
  });
});
