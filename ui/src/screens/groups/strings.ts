// Every text and storage key of the play-group screen and its print-outs.

export const SETTING_PREFIX = 'groups';
export const TYPE_SETTING = 'type';

const QUOTED_UNPLACED = '"ยังไม่มีกลุ่ม"';

export const TEXT = {
  heading: 'จัดกลุ่ม',
  noTournament: 'กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อนจัดกลุ่ม (แถบด้านบน → "จัดการ")',
  individualTab: 'จัดกลุ่มแข่ง',
  typeTabPrefix: 'จัด',
  tabBadge: (count: number) => `${count} กลุ่ม`,
  male: 'ชาย',
  female: 'หญิง',
  maleShort: 'ช',
  femaleShort: 'ญ',
  allGroups: 'กลุ่มทั้งหมด',
  groupWord: 'กลุ่ม',
  unitPeople: 'คน',
  unitPairs: 'คู่',
  summary: (placed: number, eligible: number, groups: number, range: string) =>
    `จัดแล้ว ${placed} / ${eligible} คน · ${groups} กลุ่ม (กลุ่มละ ${range})`,
  summaryOutOfRange: (count: number, range: string) => ` · ${count} กลุ่มจำนวนคนยังไม่อยู่ในช่วง ${range}`,
  noEligible: (types: string) => `ยังไม่มีนักกีฬาที่ลงประเภท ${types}`,
  sideStats: (placed: number, eligible: number, groups: number) =>
    `จัดแล้ว ${placed}/${eligible} คน · ${groups} กลุ่ม`,
  addGroup: '+ เพิ่มกลุ่ม',
  menuArrow: ' ▾',
  allAges: 'ทุกช่วงอายุ',
  allAgesIcon: '👥',
  divisionIcon: '🎂',
  candidatesHint: (count: number) => `ยังไม่มีกลุ่ม ${count} คน`,
  emptySide: (addLabel: string, pairMode: boolean, range: string) =>
    `ยังไม่มีกลุ่ม — กด "${addLabel}" ` +
    (pairMode ? `แล้วเลือกคู่เข้ากลุ่ม (กลุ่มละ ${range})` : 'เลือกช่วงอายุ แล้วเลือกนักกีฬาเข้ากลุ่ม'),
  size: (size: number, max: number, unit: string) => `${size}/${max} ${unit}`,
  deleteGroup: 'ลบกลุ่ม',
  confirmDelete: (shownName: string, size: number, unit: string) =>
    `ลบ${shownName}? (${size} ${unit}ในกลุ่มจะกลับไปเป็น ${QUOTED_UNPLACED})`,
  renameButton: '✏️',
  renameTooltip: 'แก้ชื่อกลุ่ม (เว้นว่าง = ชื่ออัตโนมัติ)',
  renameLabel: (shownName: string) => `แก้ชื่อ${shownName}`,
  nameInputLabel: 'ชื่อกลุ่ม',
  startCourse: 'คอร์สเริ่ม',
  ageDivision: 'ช่วงอายุ',
  unfit: (count: number) => `${count} คนในกลุ่มไม่อยู่ในช่วงอายุนี้`,
  moveUp: '↑',
  moveUpLabel: 'เลื่อนขึ้น',
  moveDown: '↓',
  moveDownLabel: 'เลื่อนลง',
  remove: '✕',
  removePairLabel: 'เอาคู่นี้ออกจากกลุ่ม',
  removeAthleteLabel: 'เอาออกจากกลุ่ม',
  noPairs: 'ยังไม่มีคู่',
  noMembers: 'ยังไม่มีสมาชิก',
  choosePair: '+ เลือกคู่เข้ากลุ่ม...',
  choosePairLabel: 'เพิ่มคู่เข้ากลุ่ม',
  pairOption: (name: string, members: string) => `${name} — ${members}`,
  allPairsPlaced: 'ทุกคู่มีกลุ่มครบแล้ว',
  pickerPlaceholder: '+ พิมพ์ชื่อเพื่อเพิ่มเข้ากลุ่ม...',
  nobodyLeft: (sexWord: string | null, divisionLabel: string | null) =>
    (sexWord === null ? 'ทุกคน' : 'นักกีฬา' + sexWord) + (divisionLabel ?? '') + 'มีกลุ่มครบแล้ว',
  unpairedHeading: (count: number) => `ยังไม่มีคู่ (${count} คน) `,
  unpairedHint: '— จับคู่ที่หน้าลงทะเบียน แท็บแบบคู่',
  unplacedPairsHeading: (count: number) => `คู่ที่ยังไม่มีกลุ่ม (${count} คู่)`,
  unplacedHeading: (sexWord: string | null, count: number) =>
    (sexWord === null ? '' : sexWord + 'ที่') + `ยังไม่มีกลุ่ม (${count} คน)`,
  exportSubtitle: (groups: number, placed: number) => `${groups} กลุ่ม · ${placed} คน`,
  printSideTitle: (tab: string, sexWord: string) => `${tab} — ${sexWord}`,
  exportSexTitle: (sexWord: string) => `กลุ่ม${sexWord}`,
  exportTypeTitle: (type: string) => `กลุ่ม ${type}`,
  columns: {
    group: 'กลุ่ม',
    startCourse: 'คอร์สเริ่ม',
    division: 'ช่วงอายุ',
    order: 'ลำดับ',
    name: 'ชื่อ',
    sex: 'เพศ',
    province: 'จังหวัด',
    pair: 'คู่',
  },
  noPair: '-',
} as const;

export const PRINT_TEXT = {
  signInButton: '🖨️ ใบลงทะเบียนผู้มาแข่งขัน',
  signInTooltip: 'รายชื่อตามกลุ่มแบบเดียวกับ Export PDF เพิ่มช่องลายมือชื่อ — เลือก Save as PDF หรือเครื่องพิมพ์',
  cardsButton: '🖨️ ใบบันทึกคะแนน',
  cardsTooltip:
    'ใบบันทึกคะแนน A4 แนวนอน กลุ่มละ 2 ใบ (ใบละคอร์ส) พิมพ์ชื่อผู้เล่นให้ — เลือก Save as PDF หรือเครื่องพิมพ์',
  signInDocument: 'ใบลงทะเบียนผู้มาแข่งขัน',
  cardsDocument: 'ใบบันทึกคะแนน',
  titleSeparator: ' - ',
  signInTitle: (typeWord: string, sexWord: string | null) =>
    `ใบลงทะเบียนผู้มาแข่งขัน — ${typeWord}` + (sexWord === null ? '' : ` ${sexWord}`),
  datePrefix: 'วันที่ ',
  subtitleSeparator: ' · ',
  venuePrefix: 'ณ ',
  columns: {
    group: 'กลุ่ม',
    number: 'ที่',
    name: 'ชื่อ-สกุล',
    sex: 'เพศ',
    province: 'จังหวัด',
    signature: 'ลายมือชื่อ',
  },
} as const;
