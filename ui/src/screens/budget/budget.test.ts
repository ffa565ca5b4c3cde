import { afterEach, describe, expect, it } from 'vitest';
import {
  allocationSummary,
  applyConfig,
  blankPrizeConfig,
  bucketAmount,
  percentOfAmount,
  percentTotalIsOff,
  restoreBuiltInRules,
  type PrizeConfig,
  type Sponsor,
} from '../../rules';
import {
  categoryChanged,
  categorySheet,
  countNoteDetail,
  countOf,
  currentCategoryOf,
  deleteSponsorQuestion,
  editFor,
  editOf,
  fundOf,
  moneyFieldError,
  moneyShown,
  oversizedAmount,
  percentSumOf,
  potOf,
  prizeConfigArgs,
  sponsorInputsOf,
  sponsorListChanged,
  sponsorOf,
  sponsorRowsOf,
  unsavedItems,
  withBucketPercent,
  withRemainder,
  type CategoryEdit,
  type SponsorRow,
} from './budget';

afterEach(() => restoreBuiltInRules());

const edit = (
  sponsorAmount: string,
  feePerPerson: string,
  bucketPercents: string[],
): CategoryEdit => ({
  sponsorAmount,
  feePerPerson,
  bucketPercents,
});
const DEFAULT_PERCENTS = ['20', '40', '10', '20', '10'];

describe('worked examples of the budget screen', () => {
  type Example = {
    name: string;
    run: () => unknown;
    expected: unknown;
  };
  const examples: Example[] = [
    {
      name: 'fee 200, 10 athletes and sponsor 3000 make a pot of 5000 split 1000/2000/500/1000/500',
      run: () => {
        const e = edit('3000', '200', DEFAULT_PERCENTS);
        const pot = potOf(e, 10);
        return [pot, ...e.bucketPercents.map((p) => bucketAmount(pot, Number(p)))];
      },
      expected: [5000, 1000, 2000, 500, 1000, 500],
    },
    {
      name: 'typing 750 into the 10 % bucket of a 5000 pot makes it 15 % and the sum 105 %, flagged',
      run: () => {
        const e = edit('3000', '200', DEFAULT_PERCENTS);
        const typed = withBucketPercent(e, 2, String(percentOfAmount(750, potOf(e, 10))));
        const sum = percentSumOf(typed);
        return [typed.bucketPercents[2], sum, percentTotalIsOff(sum)];
      },
      expected: ['15', 105, true],
    },
    {
      name: 'a fund of 10000 with 6000 and 3000 allocated: the remainder button on the first gives 7000',
      run: () => {
        const fund = fundOf([{ name: 'ก', amount: '10000' }]);
        const edits = [edit('6000', '0', []), edit('3000', '0', [])];
        const before = allocationSummary(fund, edits.map(sponsorOf));
        edits[0] = withRemainder(edits[0]!, before.unallocated);
        const after = allocationSummary(fund, edits.map(sponsorOf));
        return [before.unallocated, edits[0].sponsorAmount, after.unallocated];
      },
      expected: [1000, '7000', 0],
    },
    {
      name: 'with pot 0 every bucket amount is 0 and percentages stay as typed',
      run: () => {
        const e = withBucketPercent(edit('', '', DEFAULT_PERCENTS), 1, '55');
        return [potOf(e, 0), bucketAmount(potOf(e, 0), 55), e.bucketPercents[1]];
      },
      expected: [0, 0, '55'],
    },
  ];
  it.each(examples)('$name', ({ run, expected }) => {
    expect(run()).toEqual(expected);
  });
});

describe('sponsor editor', () => {
  const saved: Sponsor[] = [
    { id: 'a', name: 'ร้านเอ', amount: 500 },
    { id: 'b', name: 'คุณบี', amount: 0 },
  ];

  it('sends the filled rows only, amounts as numbers with empty counting 0', () => {
    const rows: SponsorRow[] = [
      { name: '  ร้านเอ  ', amount: '500' },
      { name: '   ', amount: '' },
      { name: 'คุณบี', amount: '' },
      { name: '', amount: '0012' },
    ];
    expect(sponsorInputsOf(rows)).toEqual([
      { name: '  ร้านเอ  ', amount: 500 },
      { name: 'คุณบี', amount: 0 },
      { name: '', amount: 12 },
    ]);
    expect(fundOf(rows)).toBe(512);
  });

  it.each<[string, SponsorRow[], boolean]>([
    ['the saved rows as they were', sponsorRowsOf(saved), false],
    ['blank rows added', [...sponsorRowsOf(saved), { name: ' ', amount: '' }], false],
    [
      'an amount retyped with a leading zero',
      [
        { name: 'ร้านเอ', amount: '0500' },
        { name: 'คุณบี', amount: '0' },
      ],
      true,
    ],
    ['rows swapped', [...sponsorRowsOf(saved)].reverse(), true],
    ['a row removed', sponsorRowsOf(saved).slice(1), true],
    [
      'a name with a space added',
      [
        { name: 'ร้านเอ ', amount: '500' },
        { name: 'คุณบี', amount: '0' },
      ],
      true,
    ],
  ])('changed when %s: %s', (_, rows, changed) => {
    expect(sponsorListChanged(rows, saved)).toBe(changed);
  });

  it.each<[SponsorRow, string | null]>([
    [{ name: '', amount: '' }, null],
    [{ name: '   ', amount: '' }, null],
    [{ name: ' ร้านเอ ', amount: '1500' }, 'ลบผู้สนับสนุน "ร้านเอ" (1,500 บาท)?'],
    [{ name: 'ร้านเอ', amount: '' }, 'ลบผู้สนับสนุน "ร้านเอ"?'],
    [{ name: '', amount: '0' }, 'ลบผู้สนับสนุน "แถวนี้" (0 บาท)?'],
  ])('deleting %j asks %j', (row, question) => {
    expect(deleteSponsorQuestion(row)).toBe(question);
  });
});

describe('category edit records', () => {
  const config: PrizeConfig = {
    ...blankPrizeConfig('t', 'บุคคล'),
    id: 'c',
    sponsorAmount: 3000,
    feePerPerson: 200,
    buckets: blankPrizeConfig('t', 'บุคคล').buckets.map((b, i) => ({ ...b, id: String(i) })),
  };

  it('are made from the configuration as decimal text and compared exactly', () => {
    expect(editOf(config)).toEqual(edit('3000', '200', DEFAULT_PERCENTS));
    expect(categoryChanged(editOf(config), config)).toBe(false);
    expect(categoryChanged(edit('03000', '200', DEFAULT_PERCENTS), config)).toBe(true);
    expect(categoryChanged(withBucketPercent(editOf(config), 4, '10.'), config)).toBe(true);
  });

  it('are used from memory only with one percentage per bucket', () => {
    const remembered = edit('1', '2', ['50', '50', '0', '0', '0']);
    expect(editFor(remembered, config)).toBe(remembered);
    expect(editFor(edit('1', '2', ['100']), config)).toEqual(editOf(config));
    expect(editFor(undefined, config)).toEqual(editOf(config));
  });

  it('become the arguments of a save with the count of the moment', () => {
    const e = edit('', '150', ['20', '', '10.5', '20', '10']);
    expect(prizeConfigArgs('t', 'บุคคล', config, e, 37)).toEqual({
      tournamentId: 't',
      category: 'บุคคล',
      sponsorAmount: 0,
      feePerPerson: 150,
      athleteCount: 37,
      buckets: [
        { label: 'คืนเงินทุก ๆ คน', percentage: 20, editable: true, removable: false },
        { label: 'รางวัล', percentage: 0, editable: true, removable: false },
        { label: 'ปลายปี', percentage: 10.5, editable: true, removable: false },
        { label: 'อาหาร', percentage: 20, editable: true, removable: false },
        { label: 'สำรองไว้', percentage: 10, editable: true, removable: false },
      ],
    });
  });

  it('export as one sheet per category', () => {
    expect(
      categorySheet('บุคคล', config, edit('3000', '200', ['20', '40', '15', '20', '10']), 10),
    ).toEqual({
      name: 'บุคคล',
      headers: ['รายการ', '%', 'จำนวนเงิน (บาท)'],
      rows: [
        ['ทุนสนับสนุน', null, 3000],
        ['ค่าสมัครต่อคน', null, 200],
        ['จำนวนคน', null, 10],
        ['ค่าสมัครรวม (200 × 10 คน)', null, 2000],
        ['รวมเงินของประเภท บุคคล', null, 5000],
        ['คืนเงินทุก ๆ คน', 20, 1000],
        ['รางวัล', 40, 2000],
        ['ปลายปี', 15, 750],
        ['อาหาร', 20, 1000],
        ['สำรองไว้', 10, 500],
      ],
    });
  });
});

describe('counts from registration', () => {
  const athletes = [
    { matchType: 'บุคคล, ทีม', sex: 'male' },
    { matchType: 'บุคคล', sex: 'female' },
    { matchType: 'ทีม,คู่ผสม', sex: 'female' },
    { matchType: 'บุคคลทั่วไป', sex: 'male' },
  ];
  const teams = [{ matchType: 'ทีม' }, { matchType: 'คู่ผสม' }, { matchType: 'ทีม' }];

  it.each([
    ['บุคคล', 2, ' — ชาย 1 / หญิง 1'],
    ['ทีม', 2, ' — จัดแล้ว 2 ทีม'],
    ['คู่ผสม', 1, ' — จัดแล้ว 1 คู่'],
    ['มินิ', 0, ''],
  ])('%s: %d counted, note %j', (category, count, note) => {
    expect(countOf(athletes, category)).toBe(count);
    expect(countNoteDetail(category, athletes, teams)).toBe(note);
  });

  it('splits by sex for every configured gender-split type', () => {
    applyConfig({ awardsGenderSplitMatchTypes: ['บุคคล', 'ทีม'] });
    expect(countNoteDetail('ทีม', athletes, teams)).toBe(' — ชาย 1 / หญิง 1 — จัดแล้ว 2 ทีม');
  });
});

describe('saving', () => {
  it('lists the unsaved items with the sponsors first', () => {
    expect(unsavedItems(true, ['ทีม'])).toEqual(['ผู้สนับสนุน', 'ทีม']);
    expect(unsavedItems(false, ['บุคคล', 'ทีม'])).toEqual(['บุคคล', 'ทีม']);
    expect(unsavedItems(false, [])).toEqual([]);
  });

  it.each<
    [
      string,
      SponsorRow[] | null,
      { category: string; edit: CategoryEdit; count: number }[],
      string | null,
    ]
  >([
    [
      'everything fits',
      [{ name: 'ก', amount: '9007199254740991' }],
      [{ category: 'ทีม', edit: edit('1', '2', []), count: 3 }],
      null,
    ],
    ['a blank sponsor row is never sent', [{ name: '', amount: '' }], [], null],
    [
      'a sponsor amount too large',
      [{ name: ' ร้าน ', amount: '99999999999999999' }],
      [],
      'จำนวนเงินของ "ร้าน" มากเกินกว่าที่โปรแกรมรับได้',
    ],
    [
      'sponsor amounts that fit but add up past what the interface holds',
      [
        { name: 'ก', amount: '9007199254740991' },
        { name: 'ข', amount: '1' },
      ],
      [],
      'ยอดรวมเงินผู้สนับสนุนมากเกินกว่าที่โปรแกรมรับได้',
    ],
    [
      'an allocation too large',
      null,
      [{ category: 'ทีม', edit: edit('99999999999999999999', '0', []), count: 0 }],
      'ยอดที่แบ่งให้ประเภท "ทีม" มากเกินกว่าที่โปรแกรมรับได้',
    ],
    [
      'a fee too large',
      null,
      [{ category: 'ทีม', edit: edit('0', '99999999999999999999', []), count: 0 }],
      'ค่าสมัครต่อคนของประเภท "ทีม" มากเกินกว่าที่โปรแกรมรับได้',
    ],
    [
      'a fee total too large',
      null,
      [{ category: 'บุคคล', edit: edit('0', '100000000000000', []), count: 100 }],
      'ค่าสมัครรวมของประเภท "บุคคล" (100,000,000,000,000 × 100 คน) มากเกินกว่าที่โปรแกรมเก็บได้ — ตรวจค่าสมัครต่อคนอีกครั้ง',
    ],
  ])('%s', (_, rows, changed, message) => {
    expect(oversizedAmount(rows, changed)).toBe(message);
  });

  it.each<[string, string | null]>([
    ['', null],
    ['9007199254740991', null],
    ['9007199254740992', 'เกินจำนวนสูงสุด 9,007,199,254,740,991 บาท'],
    ['12345678901234567890', 'เกินจำนวนสูงสุด 9,007,199,254,740,991 บาท'],
  ])('beside the field, %j gives %j', (text, message) => {
    expect(moneyFieldError(text)).toBe(message);
  });

  it('shows a total it cannot hold exactly as a word, not a rounded figure', () => {
    expect(moneyShown(9007199254740991)).toBe('9,007,199,254,740,991');
    expect(moneyShown(fundOf([{ name: 'ก', amount: '12345678901234567890' }]))).toBe(
      'เกินกว่าที่โปรแกรมรับได้',
    );
  });
});

describe('remembered category', () => {
  it.each([
    ['ทีม', ['บุคคล', 'ทีม'], 'ทีม'],
    ['มินิ', ['บุคคล', 'ทีม'], 'บุคคล'],
    [3, ['บุคคล', 'ทีม'], 'บุคคล'],
    [null, [], null],
  ])('%j among %j gives %j', (remembered, categories, expected) => {
    expect(currentCategoryOf(remembered, categories)).toBe(expected);
  });
});
