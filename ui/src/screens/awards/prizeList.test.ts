import { describe, expect, it } from 'vitest';
import type { Prize, PrizeInput } from '../../rules';
import {
  activeSheetOf,
  addSheet,
  categoryPrizeInputs,
  currentSheetList,
  deleteRowQuestion,
  deleteSheet,
  deleteSheetQuestion,
  moveSheetToTarget,
  nextPrizeRow,
  oversizedPrize,
  prizeInputOf,
  renameSheet,
  setSheetSource,
  sheetDisplayName,
  storedPrizeRows,
  storedSheetList,
  withPlace,
  withTarget,
  type PrizeRow,
} from './prizeList';

function stored(fields: Partial<Prize>): Prize {
  return {
    id: 'id',
    category: 'บุคคล',
    name: 'รางวัล',
    amount: 0,
    source: 'budget',
    rankGroup: null,
    rank: null,
    recipient: null,
    gates: null,
    sheet: null,
    ...fields,
  };
}

function row(fields: Partial<PrizeRow>): PrizeRow {
  return { name: '', amount: '', source: 'budget', link: '', recipient: '', sheet: '', ...fields };
}

describe('reading stored prizes', () => {
  const prizes = [
    stored({ rankGroup: 'prize-sheet', name: 'แผ่น 1', sheet: 'แผ่น 1' }),
    stored({ rankGroup: 'prize-sheet', name: 'รางวัลพิเศษ', sheet: 'พิเศษ' }),
    stored({ name: 'ชนะเลิศ', amount: 3000, rankGroup: 'male', rank: 1, sheet: 'แผ่น 1' }),
    stored({ name: 'ของขวัญ', amount: 500, source: 'reserve', recipient: 'คุณเอ', sheet: 'พิเศษ' }),
    stored({ rankGroup: 'gate-in-one', name: 'Gate in One', amount: 200 }),
    stored({ name: 'แปลก', amount: 5, source: 'item', rankGroup: 'female' }),
  ];

  it('turns ordinary prizes into rows and leaves markers and Gate in One rows out', () => {
    expect(storedPrizeRows(prizes)).toEqual([
      row({ name: 'ชนะเลิศ', amount: '3000', link: 'male:1', sheet: 'แผ่น 1' }),
      row({ name: 'ของขวัญ', amount: '500', source: 'reserve', recipient: 'คุณเอ', sheet: 'พิเศษ' }),
      // A group without a place is no link; any source but "reserve" reads as the budget.
      row({ name: 'แปลก', amount: '5' }),
    ]);
  });

  it('lists the marked sheets first, then the sheets the prizes use', () => {
    expect(storedSheetList(prizes)).toEqual(['แผ่น 1', 'พิเศษ', '']);
    expect(storedSheetList([])).toEqual(['']);
    expect(storedSheetList([stored({ rankGroup: 'gate-in-one-none' })])).toEqual(['']);
  });

  it('shows both sheets of older data without markers, in order of first prize', () => {
    const older = [
      stored({ sheet: 'รุ่นอายุ' }),
      stored({ sheet: 'ทั่วไป' }),
      stored({ sheet: 'รุ่นอายุ' }),
    ];
    expect(storedSheetList(older)).toEqual(['รุ่นอายุ', 'ทั่วไป']);
  });

  it('keeps the names of sheets whose prizes were all removed, through their markers', () => {
    const emptied = [
      stored({ rankGroup: 'prize-sheet', sheet: 'แผ่น 1' }),
      stored({ rankGroup: 'prize-sheet', sheet: 'แผ่น 2' }),
    ];
    expect(storedSheetList(emptied)).toEqual(['แผ่น 1', 'แผ่น 2']);
  });

  it('adds sheets used by rows but missing from the list, and picks the active sheet', () => {
    const list = currentSheetList(['ก'], [row({ sheet: 'ข' }), row({ sheet: 'ก' })]);
    expect(list).toEqual(['ก', 'ข']);
    expect(currentSheetList([], [])).toEqual(['']);
    expect(activeSheetOf('ข', list)).toBe('ข');
    expect(activeSheetOf('ค', list)).toBe('ก');
    expect(activeSheetOf(undefined, list)).toBe('ก');
    expect(sheetDisplayName('')).toBe('รายการรางวัล');
    expect(sheetDisplayName('แผ่น 2')).toBe('แผ่น 2');
  });
});

describe('sheets', () => {
  const rows = [row({ name: 'ก' }), row({ name: 'ข' })];

  it('names the unnamed sheet "แผ่น 1" when the second one is added', () => {
    const edit = addSheet(rows, ['']);
    expect(edit.sheets).toEqual(['แผ่น 1', 'แผ่น 2']);
    expect(edit.rows.map((r) => r.sheet)).toEqual(['แผ่น 1', 'แผ่น 1']);
    expect(edit.active).toBe('แผ่น 2');
  });

  it('skips names already taken', () => {
    expect(addSheet([], ['แผ่น 1', 'แผ่น 3']).sheets).toEqual(['แผ่น 1', 'แผ่น 3', 'แผ่น 4']);
    expect(addSheet([], ['ก', 'ข']).sheets).toEqual(['ก', 'ข', 'แผ่น 3']);
    expect(addSheet([], ['ก']).sheets).toEqual(['ก', 'แผ่น 2']);
  });

  it('renames a sheet with its rows, refusing a taken name and ignoring blank or same names', () => {
    const two = [row({ name: 'ก', sheet: 'แผ่น 1' }), row({ name: 'ข', sheet: 'แผ่น 2' })];
    const renamed = renameSheet(two, ['แผ่น 1', 'แผ่น 2'], 'แผ่น 1', '  ชาย  ');
    expect(renamed).toEqual({
      ok: true,
      edit: {
        rows: [row({ name: 'ก', sheet: 'ชาย' }), row({ name: 'ข', sheet: 'แผ่น 2' })],
        sheets: ['ชาย', 'แผ่น 2'],
        active: 'ชาย',
      },
    });
    expect(renameSheet(two, ['แผ่น 1', 'แผ่น 2'], 'แผ่น 1', 'แผ่น 2')).toEqual({
      ok: false,
      message: 'มีแผ่นชื่อ "แผ่น 2" อยู่แล้ว',
    });
    expect(renameSheet(two, ['แผ่น 1', 'แผ่น 2'], 'แผ่น 1', '   ')).toEqual({ ok: true, edit: null });
    expect(renameSheet(two, ['แผ่น 1', 'แผ่น 2'], 'แผ่น 1', ' แผ่น 1 ')).toEqual({
      ok: true,
      edit: null,
    });
    // The unnamed sheet can take a name as well.
    const named = renameSheet(rows, [''], '', 'หลัก');
    expect(named.ok && named.edit?.rows.every((r) => r.sheet === 'หลัก')).toBe(true);
  });

  it('deletes a sheet with its rows and asks first only when it holds rows', () => {
    const two = [row({ name: 'ก', sheet: 'แผ่น 1' }), row({ name: 'ข', sheet: 'แผ่น 2' })];
    expect(deleteSheet(two, ['แผ่น 1', 'แผ่น 2'], 'แผ่น 1')).toEqual({
      rows: [row({ name: 'ข', sheet: 'แผ่น 2' })],
      sheets: ['แผ่น 2'],
      active: 'แผ่น 2',
    });
    expect(deleteSheetQuestion(two, 'แผ่น 2')).toBe('ลบแผ่น "แผ่น 2" พร้อมรางวัล 1 รายการในแผ่นนี้?');
    expect(deleteSheetQuestion(two, 'แผ่น 3')).toBeNull();
  });
});

describe('editing rows', () => {
  it('continues a linked sheet at the next place, else adds a blank row', () => {
    const linked = [row({ link: 'female:3', sheet: 'ก' }), row({ sheet: 'ข' })];
    expect(nextPrizeRow(linked, 'ก')).toEqual(
      row({ name: 'อันดับ 4', link: 'female:4', sheet: 'ก' }),
    );
    expect(nextPrizeRow(linked, 'ข')).toEqual(row({ sheet: 'ข' }));
    expect(nextPrizeRow([], '')).toEqual(row({}));
  });

  it('links at the current place, unlinks, and reads typed places', () => {
    expect(withTarget(row({ recipient: 'คุณเอ' }), 'male').link).toBe('male:1');
    expect(withTarget(row({ link: 'male:4' }), 'female@o55').link).toBe('female@o55:4');
    expect(withTarget(row({ link: 'male:4' }), null).link).toBe('');
    expect(
      ['7', '0', '', 'x', '12a'].map((t) => withPlace(row({ link: 'male:4' }), t).link),
    ).toEqual(['male:7', 'male:1', 'male:1', 'male:1', 'male:12']);
    expect(withPlace(row({}), '3').link).toBe('');
  });

  it('changes the target or the source of a whole sheet', () => {
    const rows = [
      row({ link: 'male:1', sheet: 'ก' }),
      row({ recipient: 'คุณเอ', sheet: 'ก' }),
      row({ link: 'male:2', sheet: 'ข' }),
    ];
    expect(moveSheetToTarget(rows, 'ก', 'female').map((r) => r.link)).toEqual([
      'female:1',
      '',
      'male:2',
    ]);
    expect(setSheetSource(rows, 'ก', 'reserve').map((r) => r.source)).toEqual([
      'reserve',
      'reserve',
      'budget',
    ]);
  });

  it.each([
    [row({}), null],
    [row({ name: '  ' }), null],
    [row({ amount: '0' }), 'ลบรางวัล "แถวนี้"?'],
    [row({ name: ' ชนะเลิศ ' }), 'ลบรางวัล "ชนะเลิศ"?'],
  ])('deleteRowQuestion %#', (r, question) => {
    expect(deleteRowQuestion(r)).toBe(question);
  });
});

describe('what a save sends', () => {
  const gio: PrizeInput[] = [
    {
      name: 'ไม่มีรางวัล Gate in One',
      amount: 0,
      source: 'budget',
      rankGroup: 'gate-in-one-none',
      rank: null,
      recipient: null,
      gates: null,
      sheet: null,
    },
  ];

  it('sends no sheet marker while the unnamed sheet is the only one', () => {
    const inputs = categoryPrizeInputs([''], [row({ name: 'ก', amount: '100' })], []);
    expect(inputs).toEqual([
      {
        name: 'ก',
        amount: 100,
        source: 'budget',
        rankGroup: null,
        rank: null,
        recipient: '',
        gates: null,
        sheet: null,
      },
    ]);
  });

  it('sends one marker per sheet, then the rows, then the Gate in One rows', () => {
    const inputs = categoryPrizeInputs(
      ['แผ่น 1', ''],
      [row({ name: 'ก', amount: '12x', link: 'female:4', recipient: 'พิมพ์ไว้ก่อน', sheet: 'แผ่น 1' })],
      gio,
    );
    expect(inputs.map((p) => [p.rankGroup, p.name, p.sheet])).toEqual([
      ['prize-sheet', 'แผ่น 1', 'แผ่น 1'],
      ['prize-sheet', 'รายการรางวัล', null],
      ['female', 'ก', 'แผ่น 1'],
      ['gate-in-one-none', 'ไม่มีรางวัล Gate in One', null],
    ]);
    // A linked row goes without its recipient; a non-numeric amount counts 0.
    expect(inputs[2]).toMatchObject({ rank: 4, recipient: null, amount: 0 });
    // A sheet that lost its last prize keeps its marker.
    expect(categoryPrizeInputs(['ชาย'], [], []).map((p) => p.sheet)).toEqual(['ชาย']);
  });

  it('refuses amounts that would not reach the core exactly', () => {
    const big = prizeInputOf(row({ name: ' ใหญ่ ', amount: '99999999999999999999' }));
    expect(oversizedPrize('บุคคล', [big])).toBe(
      'จำนวนเงินของรางวัล "ใหญ่" ในประเภท "บุคคล" มากเกินกว่าที่โปรแกรมรับได้',
    );
    expect(oversizedPrize('บุคคล', [prizeInputOf(row({ amount: '9007199254740991' }))])).toBeNull();
  });
});
