import { afterEach, describe, expect, it } from 'vitest';
import {
  allocationSummary,
  applyConfig,
  blankPrizeConfig,
  bucketAmount,
  bucketIndexByLabel,
  bucketPercentByLabel,
  categoryPot,
  decimalOnly,
  digitsOnly,
  fitsMoney,
  formatAmount,
  numberOfText,
  percentOfAmount,
  percentTotal,
  percentTotalIsOff,
  prizeCategories,
  prizeConfigFor,
  restoreBuiltInRules,
  roundTo,
  specialBucket,
  specialBucketPercent,
  type PrizeConfig,
} from './index';

afterEach(() => restoreBuiltInRules());

const DEFAULT_BUCKETS = [
  { label: 'คืนเงินทุก ๆ คน', percentage: 20 },
  { label: 'รางวัล', percentage: 40 },
  { label: 'ปลายปี', percentage: 10 },
  { label: 'อาหาร', percentage: 20 },
  { label: 'สำรองไว้', percentage: 10 },
];

describe('special buckets are found by the configured label', () => {
  it.each([
    ['the default buckets: bonus', DEFAULT_BUCKETS, 'รางวัล', 40],
    ['the default buckets: refund by a part of its label', DEFAULT_BUCKETS, 'คืนเงิน', 20],
    ['the default buckets: reserve by a part of its label', DEFAULT_BUCKETS, 'สำรอง', 10],
    [
      'the first label that contains it wins',
      [
        { label: 'รางวัลพิเศษ', percentage: 30 },
        { label: 'รางวัล', percentage: 40 },
      ],
      'รางวัล',
      30,
    ],
    ['no bucket holds the label', [{ label: 'อาหาร', percentage: 100 }], 'สำรอง', 0],
    ['no buckets at all', [], 'รางวัล', 0],
  ])('%s', (_, buckets, label, expected) => {
    expect(bucketPercentByLabel(buckets, label)).toBe(expected);
  });

  it('follows the configuration', () => {
    const buckets = [
      { label: 'เงินคืน', percentage: 15 },
      { label: 'โบนัส', percentage: 50 },
      { label: 'สำรองไว้', percentage: 35 },
    ];
    expect(specialBucketPercent(buckets, 'bonus')).toBe(0);
    applyConfig({
      awardsBonusBucketLabel: 'โบนัส',
      awardsRefundBucketLabel: 'เงินคืน',
      awardsReserveBucketLabel: 'ไม่มี',
    });
    expect(specialBucketPercent(buckets, 'bonus')).toBe(50);
    expect(specialBucket(buckets, 'refund')).toBe(buckets[0]);
    expect(specialBucket(buckets, 'reserve')).toBeNull();
    expect(bucketIndexByLabel(buckets, 'โบนัส')).toBe(1);
    expect(bucketIndexByLabel(buckets, 'ไม่มี')).toBe(-1);
  });
});

describe('prize categories', () => {
  const saved = (category: string) => ({ category });

  it.each([
    ['nothing saved', [], ['บุคคล', 'ทีม', 'คู่ผสม']],
    ['saved configured types add nothing', [saved('ทีม'), saved('บุคคล')], ['บุคคล', 'ทีม', 'คู่ผสม']],
    [
      'other saved categories follow in listed order, once each',
      [saved('มินิ'), saved('ทีม'), saved('individual'), saved('มินิ')],
      ['บุคคล', 'ทีม', 'คู่ผสม', 'มินิ', 'individual'],
    ],
  ])('%s', (_, configs, expected) => {
    expect(prizeCategories(configs)).toEqual(expected);
  });

  it('start from the configured match types', () => {
    applyConfig({ matchTypes: ['เดี่ยว'] });
    expect(prizeCategories([saved('บุคคล')])).toEqual(['เดี่ยว', 'บุคคล']);
    applyConfig({ matchTypes: [] });
    expect(prizeCategories([])).toEqual([]);
  });
});

describe('blank configuration', () => {
  it('has no money and the configured default buckets, editable and not removable', () => {
    applyConfig({
      defaultBuckets: [
        { label: 'รางวัล', percentage: 70 },
        { label: 'อื่น', percentage: 30 },
      ],
    });
    expect(blankPrizeConfig('t1', 'ทีม')).toEqual({
      id: '',
      tournamentId: 't1',
      category: 'ทีม',
      sponsorAmount: 0,
      feePerPerson: 0,
      registrationFeeTotal: 0,
      athleteCount: 0,
      buckets: [
        { id: '', label: 'รางวัล', percentage: 70, editable: true, removable: false },
        { id: '', label: 'อื่น', percentage: 30, editable: true, removable: false },
      ],
    });
  });

  it('stands in only for a category without a saved configuration', () => {
    const stored: PrizeConfig = { ...blankPrizeConfig('t1', 'ทีม'), id: 'x', sponsorAmount: 9 };
    expect(prizeConfigFor([stored], 't1', 'ทีม')).toBe(stored);
    expect(prizeConfigFor([stored], 't1', 'บุคคล').id).toBe('');
  });
});

describe('input filters', () => {
  it.each([
    ['1,250', '1250', '1250'],
    ['12a3', '123', '123'],
    ['-500', '500', '500'],
    ['1.2.3', '123', '1.23'],
    ['..5', '5', '.5'],
    ['0012', '0012', '0012'],
    ['๑๒', '', ''],
    ['', '', ''],
  ])('%j → digits %j, decimal %j', (typed, digits, decimal) => {
    expect(digitsOnly(typed)).toBe(digits);
    expect(decimalOnly(typed)).toBe(decimal);
  });

  it.each([
    ['', 0],
    ['0012', 12],
    ['12.5', 12.5],
    ['12.', 12],
    ['.5', 0.5],
    ['.', 0],
    ['abc', 0],
    ['1e3', 0],
    [' 7 ', 7],
  ])('numberOfText(%j) = %d', (text, expected) => {
    expect(numberOfText(text)).toBe(expected);
  });
});

describe('amounts and percentages', () => {
  it.each([
    // pot, percentage, amount shown
    [5000, 20, 1000],
    [5000, 40, 2000],
    [3333, 33.3333, 1111],
    [100, 33.335, 33.34],
    [0.01, 50, 0.01],
    [0, 40, 0],
    [-1000, 10, -100],
  ])('pot %d at %d %% is %d baht', (pot, percentage, amount) => {
    expect(bucketAmount(pot, percentage)).toBe(amount);
  });

  it.each([
    // amount typed, pot, percentage
    [750, 5000, 15],
    [1000, 3000, 33.3333],
    [2000, 3000, 66.6667],
    [1, 7, 14.2857],
    [100, 0, 0],
    [100, -5, 0],
  ])('typing %d baht of a %d pot gives %d %%', (amount, pot, percentage) => {
    expect(percentOfAmount(amount, pot)).toBe(percentage);
  });

  it.each([
    [1.005, 2, 1.01],
    [1.004, 2, 1],
    [-1.005, 2, -1.01],
    [2.5, 0, 3],
    [1e-7, 4, 0],
    [123456.78915, 4, 123456.7892],
  ])('roundTo(%d, %d) = %d', (value, decimals, expected) => {
    expect(roundTo(value, decimals)).toBe(expected);
  });

  it('sums percentages to 2 decimals and flags totals away from 100', () => {
    expect(percentTotal([33.3333, 33.3333, 33.3333])).toBe(100);
    expect(percentTotalIsOff(100)).toBe(false);
    expect(percentTotalIsOff(percentTotal([20, 40, 15, 20, 10]))).toBe(true);
    expect(percentTotal([20, 40, 15, 20, 10])).toBe(105);
    expect(percentTotalIsOff(99.99)).toBe(true);
    expect(percentTotalIsOff(99.995)).toBe(false);
  });

  it('pots and allocation sums', () => {
    expect(categoryPot(3000, 200, 10)).toBe(5000);
    expect(allocationSummary(10000, [6000, 3000])).toEqual({ allocated: 9000, unallocated: 1000 });
    expect(allocationSummary(1000, [600, 600])).toEqual({ allocated: 1200, unallocated: -200 });
    expect(allocationSummary(0, [])).toEqual({ allocated: 0, unallocated: 0 });
  });

  it.each([
    [1250, '1,250'],
    [1234567.891, '1,234,567.89'],
    [0.5, '0.5'],
    [2000, '2,000'],
    [-0, '0'],
    [-1500, '-1,500'],
  ])('formatAmount(%d) = %s', (value, text) => {
    expect(formatAmount(value)).toBe(text);
  });

  it('refuses whole baht that would not survive the trip to the core', () => {
    expect(fitsMoney(Number.MAX_SAFE_INTEGER)).toBe(true);
    expect(fitsMoney(Number('99999999999999999'))).toBe(false);
    expect(fitsMoney(1e17 * 100)).toBe(false);
    expect(fitsMoney(12.5)).toBe(false);
  });
});
