// Every text and storage key of the registration screen, in one place.

export const TEXT = {
  heading: 'ลงทะเบียนนักกีฬา',
  noTournament: 'กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อน',
  noTournamentNotice: 'กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อนลงทะเบียนนักกีฬา (แถบด้านบน → "จัดการ")',
  tabsLabel: 'แบบการลงทะเบียน',
  people: ' คน',
} as const;

export const FORM_TEXT = {
  name: 'ชื่อ-นามสกุล',
  namePlaceholder: 'กรอกชื่อ-นามสกุล',
  age: 'อายุ',
  agePlaceholder: 'ปี',
  sex: 'เพศ',
  male: 'ชาย',
  female: 'หญิง',
  province: 'จังหวัด',
  address: 'ที่อยู่ (ไม่บังคับ)',
  addressPlaceholder: 'กรอกที่อยู่',
  phone: 'เบอร์โทร (ไม่บังคับ)',
  phonePlaceholder: '0812345678',
  idCard: 'เลขที่บัตร ปชช (ไม่บังคับ)',
  idCardPlaceholder: 'เลข 13 หลัก',
  medical: 'โรคประจำตัว',
  medicalPlaceholder: 'ไม่มี',
  matchTypes: 'ประเภทการแข่งขัน',
  matchTypesNote: '(เลือกได้หลายประเภท)',
  addingLineBefore: 'ลงทะเบียนเป็นประเภท ',
  addingLineAfter: ' — ลงประเภทอื่นเพิ่ม ได้ที่แท็บอื่น หรือกด "แก้ไข" ในตารางเพื่อปรับประเภทภายหลัง',
  editingBanner: (name: string) => `กำลังแก้ไขข้อมูลของ "${name}"`,
  cancel: 'ยกเลิก',
  submitAdd: 'บันทึกนักกีฬา',
  submitEdit: 'บันทึกการแก้ไข',
} as const;

export const ERRORS = {
  required: 'กรุณากรอกชื่อ, อายุ, จังหวัด และโรคประจำตัว (ถ้าไม่มีให้ใส่ "ไม่มี")',
  duplicate: (name: string) => `มีชื่อ "${name}" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ`,
  province: (typed: string) => `ไม่พบจังหวัด "${typed}" — พิมพ์แล้วเลือกจากรายการ`,
  matchType: 'กรุณาเลือกประเภทการแข่งขันอย่างน้อย 1 ประเภท',
  /** Beside the age field; the core refuses the same range. */
  ageRange: (oldest: number) => `อายุต้องอยู่ระหว่าง 0 ถึง ${oldest} ปี`,
  /** Beside the name field; the core refuses the same length. */
  nameTooLong: (longest: number, length: number) =>
    `ชื่อยาวเกิน ${longest} ตัวอักษร (ตอนนี้ ${length} ตัวอักษร)`,
} as const;

export const CONFIRM_DELETE_ATHLETE = 'ลบนักกีฬาคนนี้และคะแนนทั้งหมดของเขา?';

export const TABLE_TEXT = {
  allTypes: 'ทุกประเภท',
  allSexes: 'ทุกเพศ',
  allDivisions: 'ทุกรุ่น',
  typeFilter: 'ประเภทแข่งขัน',
  sexFilter: 'เพศ',
  divisionFilter: 'รุ่นอายุ',
  search: '🔍 ค้นหาชื่อ / จังหวัด / ประเภท',
  headingWithType: (type: string) => `นักกีฬาที่ลง ${type}`,
  headingAll: 'นักกีฬาทุกประเภท',
  printTitle: 'รายชื่อนักกีฬา — ',
  exportTitle: 'รายชื่อนักกีฬา ',
  sheetTitle: 'นักกีฬา ',
  columns: {
    order: 'ลำดับ',
    name: 'ชื่อ',
    age: 'อายุ',
    sex: 'เพศ',
    province: 'จังหวัด',
    phone: 'เบอร์โทร',
    matchType: 'ประเภทแข่งขัน',
    medical: 'โรคประจำตัว',
    sign: 'ลงชื่อ',
    actions: 'จัดการ',
  },
  duplicateBadge: 'ชื่อซ้ำ',
  duplicateTip: 'ชื่อนี้ลงทะเบียนไว้มากกว่า 1 ครั้ง — ลบคนที่เกินออก',
  noPhone: '-',
  edit: 'แก้ไข',
  remove: 'ลบ',
  noSearchHit: (search: string) => `ไม่พบนักกีฬาที่ตรงกับ "${search}"`,
  noneFiltered: (typeLabel: string, suffix: string) => `ไม่มีนักกีฬา${typeLabel} ${suffix}`,
  noneOfType: (type: string) => `ยังไม่มีนักกีฬาที่ลงประเภท ${type}`,
  none: 'ยังไม่มีนักกีฬา',
} as const;

export const TEAM_TEXT = {
  editingBanner: (name: string) => `กำลังแก้ไข "${name}"`,
  cancel: 'ยกเลิก',
  nameLabel: (kind: string) => `ชื่อ${kind}`,
  pairPlaceholder: (next: string) => `เว้นว่าง = ${next} (รันเลขให้เอง)`,
  teamPlaceholder: 'เช่น ทีมมุกดาหาร 1',
  members: 'สมาชิก',
  memberRange: (range: string) => `(${range} คน)`,
  memberPlaceholder: 'พิมพ์ชื่อเพื่อค้นหานักกีฬาที่ลงทะเบียนแล้ว...',
  memberLabel: (n: number) => `สมาชิกคนที่ ${n}`,
  removeSlot: 'เอาออก',
  addSlot: '+ เพิ่มสมาชิก',
  hint: (mode: string) =>
    `เลือกจากคนที่ลงทะเบียนไว้แล้ว — ถ้ายังไม่มีชื่อ ไปลงทะเบียนที่แท็บ "แบบเดี่ยว" ก่อน ระบบจะเพิ่มประเภท "${mode}" ให้สมาชิกทุกคนอัตโนมัติ`,
  save: (kind: string) => `บันทึก${kind}`,
  saveEdit: 'บันทึกการแก้ไข',
  nameRequired: (kind: string) => `กรุณาตั้งชื่อ${kind}`,
  memberCount: (mode: string, range: string, count: number) =>
    `${mode} ต้องมีสมาชิก ${range} คน (ตอนนี้เลือกไว้ ${count} คน)`,
  repeated: 'มีนักกีฬาซ้ำกัน กรุณาเลือกคนละคน',
  unmixedPair: (mode: string, sex: string) =>
    `${mode} ควรเป็นชาย 1 คนกับหญิง 1 คน — คู่นี้เป็น${sex}ทั้ง 2 คน (ถ้าตั้งใจก็บันทึกได้)`,
  unmixedBadge: (sex: string) => `${sex}ทั้งคู่`,
  unmixedTip: 'คู่ผสมควรเป็นชาย 1 คนกับหญิง 1 คน',
  confirmDelete: (name: string, pair: boolean) =>
    `ลบ "${name}" ออกจากรายการ? (ตัวนักกีฬายังอยู่ครบ)` + (pair ? ' ใบคะแนนของคู่นี้จะถูกลบด้วย' : ''),
  listHeading: (kind: string, count: number) => `รายการ${kind} (${count})`,
  listTitle: (kind: string) => `รายการ${kind}`,
  none: (kind: string) => `ยังไม่มี${kind}`,
  columns: { order: 'ลำดับ', name: 'ชื่อ', members: 'สมาชิก', actions: 'จัดการ' },
  edit: 'แก้ไข',
  remove: 'ลบ',
  male: 'ช',
  female: 'ญ',
} as const;

export const DIVISION_TEXT = {
  title: 'รุ่นอายุ (ใช้ทั้งระบบ)',
  count: 'จำนวนช่วงอายุ',
  noLimitChoice: 'ไม่จำกัดอายุ',
  countChoice: (n: number) => `${n} รุ่น`,
  splitAt: 'แบ่งรุ่นอายุที่',
  years: 'ปี',
  boundaryLabel: (n: number) => `อายุที่แบ่งตัวที่ ${n}`,
  cancel: 'ยกเลิก',
  save: 'บันทึก',
  edit: 'แก้ไข',
  noLimit: 'ไม่จำกัดอายุ (ไม่แบ่งรุ่น)',
  incomplete: 'ใส่อายุที่แบ่งให้ครบ (2-120 ปี)',
  unordered: 'อายุที่แบ่งต้องเรียงจากน้อยไปมาก',
  willBe: 'จะได้: ',
  current: 'ตอนนี้ใช้: ',
  builtIn: ' (รุ่นตั้งต้น — กด แก้ไข เพื่อตั้งใหม่)',
  confirmHead: 'บันทึกรุ่นอายุ: ',
  confirmCount: (n: number) => `${n} รุ่น — `,
  confirmScope: 'ค่านี้ใช้ทั้งระบบ ทุกทัวร์นาเมนต์และทุกหน้า (ลงทะเบียน จัดกลุ่ม อันดับ รางวัล จอแสดงอันดับ)',
  confirmWarning: 'กลุ่มและรางวัลที่ผูกรุ่นอายุไว้แล้วอาจต้องเลือกรุ่นใหม่ — ยืนยัน?',
  labelSeparator: ' / ',
} as const;

/** Remembered settings: "register:" + tournament id + ":" + name. */
export const SETTINGS_PREFIX = 'register';
export const SETTING_NAMES = {
  mode: 'mode',
  typeFilter: 'filter-type',
  sexFilter: 'filter-sex',
  divisionFilter: 'filter-division',
} as const;
