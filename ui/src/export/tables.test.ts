// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { collectPageTables, exportCellValue, exportValueOfText, visibleText } from './tables';

function page(html: string): HTMLElement {
  const main = document.createElement('main');
  main.innerHTML = html;
  return main;
}

function cell(html: string): Element {
  return page(`<table><tbody><tr>${html}</tr></tbody></table>`).querySelector('td')!;
}

describe('exportValueOfText', () => {
  it.each([
    ['1,250', 1250],
    ['12.50', 12.5],
    ['-3', -3],
    ['0', 0],
    ['0.5', 0.5],
    ['1,234,567.25', 1234567.25],
    ['0812345678', '0812345678'],
    ['-', null],
    ['', null],
    ['  \u00a0 ', null],
    ['\u00a012\u00a0', 12],
    ['12 คน', '12 คน'],
    ['1.2.3', '1.2.3'],
    ['.5', '.5'],
    ['1e3', '1e3'],
    ['a,b', 'a,b'],
    ['สมชาย\u00a0ใจดี', 'สมชาย ใจดี'],
  ])('%j → %j', (text, expected) => {
    expect(exportValueOfText(text)).toEqual(expected);
  });
});

describe('exportCellValue', () => {
  it('prefers the export value, then the first field, then the visible text', () => {
    expect(exportCellValue(cell('<td data-export-value="1,500">ดูรายละเอียด</td>'))).toBe(1500);
    expect(exportCellValue(cell('<td data-export-value="">ข้อความบนจอ</td>'))).toBeNull();
    expect(exportCellValue(cell('<td><input value="2,000"><input value="9"></td>'))).toBe(2000);
    expect(
      exportCellValue(
        cell(
          '<td><select><option value="A">A</option><option value="B" selected>B</option></select></td>',
        ),
      ),
    ).toBe('B');
    expect(exportCellValue(cell('<td> สมชาย <span class="badge">ซ้ำ</span></td>'))).toBe('สมชาย ซ้ำ');
  });

  it('leaves out what is hidden on paper and collapses layout white space', () => {
    expect(
      exportCellValue(cell('<td>นาย\n   ก<button class="no-print">✕</button><br>ข</td>')),
    ).toBe('นาย ก ข');
  });
});

describe('visibleText', () => {
  it('skips scripts, styles and print-hidden parts', () => {
    const el = page('<div>a<style>.x{}</style><span class="no-print">b</span>c</div>');
    expect(visibleText(el)).toBe('ac');
  });
});

describe('collectPageTables', () => {
  it('names sheets by export title, panel heading or position, in document order', () => {
    const root = page(`
      <section class="panel"><h2> นักกีฬา ทั้งหมด </h2>
        <div><table><tbody><tr><td>1</td></tr></tbody></table></div>
      </section>
      <table data-export-title="ผู้สนับสนุน"><tbody><tr><td>2</td></tr></tbody></table>
      <div class="no-print"><table data-export-title="บนจอเท่านั้น"><tbody><tr><td>x</td></tr></tbody></table></div>
      <table class="no-print"><tbody><tr><td>y</td></tr></tbody></table>
      <div class="print-only"><table><tbody><tr><td>3</td></tr></tbody></table></div>
    `);
    const sheets = collectPageTables(root);
    expect(sheets.map((s) => s.name)).toEqual(['นักกีฬา ทั้งหมด', 'ผู้สนับสนุน', 'ตาราง 3']);
    expect(sheets.map((s) => s.rows)).toEqual([[[1]], [[2]], [[3]]]);
  });

  it('reads headers from the last head row, with spans and hidden cells', () => {
    const root = page(`
      <table>
        <thead>
          <tr><th colspan="4">ไม่ใช่แถวนี้</th></tr>
          <tr><th>ลำดับ</th><th colspan="2">ชื่อ</th><th data-export-value="ทีม / จังหวัด">ทีม</th><th class="no-print">จัดการ</th></tr>
        </thead>
        <tbody><tr><td>1</td><td>ก</td><td>ข</td><td>ค</td><td class="no-print">แก้ไข</td></tr></tbody>
      </table>
      <table><tbody><tr><td>ไม่มีหัว</td></tr></tbody></table>
    `);
    const [first, second] = collectPageTables(root);
    expect(first!.headers).toEqual(['ลำดับ', 'ชื่อ', '', 'ทีม / จังหวัด']);
    expect(first!.rows).toEqual([[1, 'ก', 'ข', 'ค']]);
    expect(second!.headers).toEqual([]);
  });

  it('spans columns and rows with nulls and leaves out single-cell note rows', () => {
    const root = page(`
      <table>
        <thead><tr><th>อันดับ</th><th>ทีม</th><th>ที่</th><th>ชื่อ</th><th>คะแนน</th></tr></thead>
        <tbody>
          <tr><td colspan="5">อันดับรวม</td></tr>
          <tr><td rowspan="3">1</td><td rowspan="3">ทีม ก</td><td>1</td><td>ก</td><td>50</td></tr>
          <tr><td>2</td><td>ข</td><td>-</td></tr>
          <tr><td colspan="2">รวม 4 คนที่น้อยที่สุด</td><td>200</td></tr>
          <tr><td>2</td><td colspan="3">แถวยาว</td><td>7</td></tr>
          <tr class="no-print"><td>ซ่อน</td></tr>
        </tbody>
        <tfoot><tr><td colspan="5">ยังไม่มีนักกีฬา</td></tr><tr><td>รวม</td><td>1,250</td></tr></tfoot>
      </table>
    `);
    const [sheet] = collectPageTables(root);
    expect(sheet!.rows).toEqual([
      [1, 'ทีม ก', 1, 'ก', 50],
      [null, null, 2, 'ข', null],
      [null, null, 'รวม 4 คนที่น้อยที่สุด', null, 200],
      [2, 'แถวยาว', null, null, 7],
      ['รวม', 1250],
    ]);
  });

  it('fills a column still covered from above at the end of a short row', () => {
    const root = page(`
      <table><tbody>
        <tr><td>a</td><td rowspan="2">b</td></tr>
        <tr><td>c</td></tr>
        <tr><td>d</td></tr>
      </tbody></table>
    `);
    expect(collectPageTables(root)[0]!.rows).toEqual([['a', 'b'], ['c', null], ['d']]);
  });

  it('lets a skipped note row use up its share of a row span', () => {
    const root = page(`
      <table><tbody>
        <tr><td rowspan="2">a</td><td>b</td><td>c</td></tr>
        <tr><td colspan="2">หมายเหตุ</td></tr>
        <tr><td>d</td><td>e</td><td>f</td></tr>
      </tbody></table>
    `);
    expect(collectPageTables(root)[0]!.rows).toEqual([
      ['a', 'b', 'c'],
      ['d', 'e', 'f'],
    ]);
  });

  it('reads the content area of the page by default', () => {
    document.body.innerHTML = `
      <nav><table><tbody><tr><td>เมนู</td></tr></tbody></table></nav>
      <main><table data-export-title="หน้า"><tbody><tr><td>1</td></tr></tbody></table></main>`;
    expect(collectPageTables().map((s) => s.name)).toEqual(['หน้า']);
  });
});
