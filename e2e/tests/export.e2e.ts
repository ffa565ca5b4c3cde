// The export commands through kestrune-server, the files read back as a
// spreadsheet program would see them. The menu itself is driven on the
// screens that show tables.
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { expect, startSharedServer, test, type SharedServer } from '../fixtures';
import { readWorkbook } from '../export';

let server: SharedServer;

test.beforeAll(async () => {
  server = await startSharedServer();
});

test.afterAll(async () => {
  await server.stop();
});

test('a workbook and a CSV file written through the server read back as sent', async () => {
  const base = path.join(server.dataDir, 'ผลการแข่งขัน');
  const sheet = (name: string) => ({
    name,
    title: ['อันดับ — ' + name, 'ชิงถ้วย · สนามกลาง', 'ส่งออกเมื่อ 1 มิถุนายน 2567'],
    headers: ['อันดับ', 'ชื่อ', 'เบอร์โทร', 'รวม'],
    rows: [
      [1, 'สมชาย ใจดี', '0812345678', 1250],
      [2, 'สมหญิง', null, 12.5],
    ],
  });
  await server.invoke('export_xlsx', {
    path: base,
    sheets: [sheet('ชาย: A/B'), sheet('ชาย: A/B')],
  });

  const sheets = await readWorkbook(base + '.xlsx');
  expect(sheets.map((s) => s.name)).toEqual(['ชาย A B', 'ชาย A B (2)']);
  expect(sheets[0].cells).toEqual({
    A1: 'อันดับ — ชาย: A/B',
    A2: 'ชิงถ้วย · สนามกลาง',
    A3: 'ส่งออกเมื่อ 1 มิถุนายน 2567',
    A5: 'อันดับ',
    B5: 'ชื่อ',
    C5: 'เบอร์โทร',
    D5: 'รวม',
    A6: 1,
    B6: 'สมชาย ใจดี',
    C6: '0812345678',
    D6: 1250,
    A7: 2,
    B7: 'สมหญิง',
    D7: 12.5,
  });
  expect(sheets[0].frozenAt).toBe('A6');

  const content = 'อันดับ,ชื่อ\r\n1,"ใจดี, สมชาย"\r\n';
  await server.invoke('export_csv', { path: base, content });
  const bytes = await readFile(base + '.csv');
  expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  expect(bytes.subarray(3).toString('utf8')).toBe(content);

  await expect(
    server.invoke('export_csv', { path: path.join(server.dataDir, 'ไม่มี', 'x.csv'), content }),
  ).rejects.toThrow(
    'บันทึกไฟล์ CSV ไม่สำเร็จ (No such file or directory) — ถ้าไฟล์เปิดอยู่ในโปรแกรมอื่นให้ปิดก่อน',
  );
});
