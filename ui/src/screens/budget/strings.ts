// Every text, route and storage key of the budget screen, in one place.

export const BUDGET_STORAGE_PREFIX = 'budget';
export const CATEGORY_SETTING = 'type';

export const TEXT = {
  heading: 'งบประมาณและการจ่ายเงิน',
  noTournament: 'กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อนตั้งค่างบประมาณ (แถบด้านบน → "จัดการ")',

  exportTitle: 'งบประมาณ',
  printTitle: (category: string) => `งบประมาณ — ${category}`,
  saved: '✓ บันทึกแล้ว',
  unsavedPrefix: 'ยังไม่บันทึก: ',
  unsavedSeparator: ', ',
  save: 'บันทึก',
  saving: 'กำลังบันทึก...',

  sponsorsHeading: 'ผู้สนับสนุน',
  addSponsor: '+ เพิ่มผู้สนับสนุน',
  sponsorsTable: 'ผู้สนับสนุน',
  sponsorColumns: {
    order: 'ลำดับ',
    name: 'ชื่อผู้สนับสนุน',
    amount: 'จำนวนเงิน (บาท)',
  },
  sponsorNamePlaceholder: 'เช่น บริษัท / ร้าน / ชื่อบุคคล',
  amountPlaceholder: '0',
  deleteSponsor: '✕',
  deleteSponsorLabel: 'ลบผู้สนับสนุน',
  noSponsors: 'ยังไม่มีผู้สนับสนุน — กด "+ เพิ่มผู้สนับสนุน"',
  sponsorTotal: 'รวมกองสนับสนุน',
  blankSponsorName: 'แถวนี้',
  confirmDeleteSponsor: (name: string, amount: string | null) =>
    `ลบผู้สนับสนุน "${name}"${amount === null ? '' : ` (${amount} บาท)`}?`,

  allocationHeading: 'แบ่งเงินสนับสนุนให้แต่ละประเภท',
  allocationNote: 'ยอดที่แบ่งให้ = ทุนสนับสนุนของประเภทนั้น เอาไปรวมกับค่าสมัครเป็นกองเงินของประเภท',
  allocationTable: 'แบ่งเงินสนับสนุน',
  allocationColumns: {
    category: 'ประเภท',
    amount: 'จำนวนเงิน (บาท)',
    share: '% ของกอง',
  },
  noShare: '-',
  fillRemainder: '+ ใส่ที่เหลือ',
  allocated: 'จัดสรรแล้ว',
  overAllocated: 'แบ่งเกินกองสนับสนุน',
  unallocated: 'ยังไม่ได้แบ่ง',
  overAllocationWarning:
    'ยอดที่แบ่งให้ประเภทต่าง ๆ รวมกันมากกว่าเงินผู้สนับสนุน — ลดยอดที่แบ่ง หรือเพิ่มรายชื่อผู้สนับสนุนให้ครบ',

  countBadge: (count: number) => `${count} คน`,
  changedDot: '●',

  sponsorLabel: 'ทุนสนับสนุน (บาท)',
  feeLabel: 'ค่าสมัครต่อคน (บาท)',
  labelSeparator: ' — ',
  sponsorNote: 'แบ่งมาจากกองสนับสนุน — แก้ที่ตาราง "แบ่งเงินสนับสนุน" ด้านบน',
  countLabel: 'จำนวนคนที่ลง ',
  countAutomatic: '(อัตโนมัติ)',
  people: ' คน',
  countNoteStart: (category: string) => `นับจากคนที่ติ๊ก "${category}" ในหน้า `,
  registerLink: 'ลงทะเบียน',
  genderSplitNote: (male: number, female: number) => ` — ชาย ${male} / หญิง ${female}`,
  teamsFormed: (n: number) => ` — จัดแล้ว ${n} ทีม`,
  pairsFormed: (n: number) => ` — จัดแล้ว ${n} คู่`,

  potHeading: 'กองเงิน ',
  potSponsor: 'ทุนสนับสนุน',
  potFees: (fee: string, count: number) => `ค่าสมัคร ${fee} × ${count} คน`,
  potTotal: 'รวมเงินของประเภท ',
  allCategories: 'รวมทุกประเภททั้งงาน',
  baht: ' บาท',

  bucketsHeading: 'การแบ่งเงิน — ',
  percentSum: (sum: string) => `รวม ${sum}% `,
  percentSumWarning: '(ต้องรวมให้ได้ 100%)',
  percentSign: '%',
  bahtUnit: 'บาท',
  noPotHint: 'ยังไม่มีเงินในกองของประเภทนี้ — กรอกทุนสนับสนุน/ค่าสมัครก่อน',
  percentLabel: (label: string) => `เปอร์เซ็นต์ของ ${label}`,
  amountLabel: (label: string) => `จำนวนเงินของ ${label}`,

  closingNote: 'เงินรางวัลรายอันดับของแต่ละประเภทคำนวณให้อัตโนมัติในหน้า',
  awardsLink: 'รางวัล',

  sheetHeaders: ['รายการ', '%', 'จำนวนเงิน (บาท)'],
  sheetSponsor: 'ทุนสนับสนุน',
  sheetFee: 'ค่าสมัครต่อคน',
  sheetCount: 'จำนวนคน',
  sheetFees: (fee: string, count: number) => `ค่าสมัครรวม (${fee} × ${count} คน)`,
  sheetPot: (category: string) => `รวมเงินของประเภท ${category}`,

  /** Beside an amount field whose value the core would refuse. */
  tooLargeField: 'เกินจำนวนสูงสุด 9,007,199,254,740,991 บาท',
  /** In place of a total that could only be shown rounded. */
  tooLargeShown: 'เกินกว่าที่โปรแกรมรับได้',
  tooLargeSponsorTotal: 'ยอดรวมเงินผู้สนับสนุนมากเกินกว่าที่โปรแกรมรับได้',
  tooLargeSponsor: (name: string) => `จำนวนเงินของ "${name}" มากเกินกว่าที่โปรแกรมรับได้`,
  tooLargeAllocation: (category: string) => `ยอดที่แบ่งให้ประเภท "${category}" มากเกินกว่าที่โปรแกรมรับได้`,
  tooLargeFee: (category: string) => `ค่าสมัครต่อคนของประเภท "${category}" มากเกินกว่าที่โปรแกรมรับได้`,
  tooLargeFeeTotal: (category: string, fee: string, count: number) =>
    `ค่าสมัครรวมของประเภท "${category}" (${fee} × ${count} คน) มากเกินกว่าที่โปรแกรมเก็บได้ — ตรวจค่าสมัครต่อคนอีกครั้ง`,
} as const;
