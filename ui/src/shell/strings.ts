// Every text, route and storage key of the interface shell, in one place.

export const APP_NAME = 'Kestrune';

export const CURRENT_TOURNAMENT_KEY = 'woodball.currentTournamentId';

export const ROUTES = {
  home: '/',
  register: '/register',
  groups: '/groups',
  matchResult: '/match-result',
  scoreBoard: '/score-board',
  handicap: '/handicap',
  ranking: '/ranking',
  awards: '/awards',
  budget: '/budget',
  help: '/help',
} as const;

/** The side bar's links, in their order. */
export const NAV_LINKS: readonly { to: string; label: string }[] = [
  { to: ROUTES.home, label: 'แดชบอร์ด' },
  { to: ROUTES.register, label: 'ลงทะเบียน' },
  { to: ROUTES.groups, label: 'จัดกลุ่ม' },
  { to: ROUTES.scoreBoard, label: 'กระดานคะแนน' },
  { to: ROUTES.handicap, label: 'แฮนดิแคป' },
  { to: ROUTES.ranking, label: 'ผลการแข่งขัน/อันดับ' },
  { to: ROUTES.awards, label: 'รางวัล' },
  { to: ROUTES.budget, label: 'งบประมาณ' },
  { to: ROUTES.help, label: 'วิธีใช้' },
];

export const LOADING_TEXT = 'กำลังเตรียมข้อมูล...';
export const SCREEN_FAILED = 'แสดงหน้านี้ไม่ได้ ลองโหลดหน้าใหม่อีกครั้ง';
export const RELOAD_PAGE = 'โหลดหน้าใหม่';
export const INIT_FAILURE_LOG = 'Database initialization failed:';

export const CONFIG_WARNING_PREFIX = '⚠️ ';
export const CONFIG_WARNING_SUFFIX = ' (ตอนนี้ใช้ค่าเริ่มต้นแทน)';

export const VERSION_PREFIX = 'เวอร์ชัน ';

export const BAR_TEXT = {
  label: 'ทัวร์นาเมนต์:',
  none: 'ยังไม่มีทัวร์นาเมนต์ กด "จัดการ" เพื่อสร้าง',
  choose: '— เลือกทัวร์นาเมนต์ —',
  manage: 'จัดการ',
} as const;

export const PANEL_TEXT = {
  heading: 'จัดการทัวร์นาเมนต์',
  close: '✕',
  closeLabel: 'ปิด',
  createHeading: 'สร้างทัวร์นาเมนต์ใหม่',
  namePlaceholder: 'ชื่อทัวร์นาเมนต์',
  venuePlaceholder: 'สนามแข่งขัน',
  dateLabel: 'วันแข่ง',
  formatCaption: 'รูปแบบการแข่งขัน',
  hintOpen: 'OPEN: หน้าอันดับแสดงคะแนนคอร์ส A, คอร์ส B และคะแนนรวมของวันแข่ง',
  hintHat: 'เปิดหมวก: หน้าอันดับแสดงอันดับสะสมทุกวันแข่ง (ค่าเฉลี่ย / ครั้งที่ลง)',
  create: '+ สร้างทัวร์นาเมนต์',
  listHeading: 'ทัวร์นาเมนต์ทั้งหมด',
  formatTooltip: 'รูปแบบการแข่งขัน',
  edit: 'แก้ไข',
  remove: 'ลบ',
  cancel: 'ยกเลิก',
  save: 'บันทึก',
  confirmRemove: (name: string) => `ลบทัวร์นาเมนต์ "${name}" และข้อมูลคะแนนทั้งหมดของทัวร์นี้?`,
  backupHeading: 'สำรอง / นำเข้าทัวร์นาเมนต์',
  backupExplanation:
    'แต่ละทัวร์นาเมนต์เป็นไฟล์ .db ของตัวเอง — "สำรองข้อมูล" คัดลอกไฟล์ของทัวร์นาเมนต์ ที่เลือกอยู่ไปเก็บนอกโปรแกรม (เช่น Desktop, USB) "นำเข้า" ใช้เปิดไฟล์ที่สำรองไว้ หรือรับไฟล์จากเครื่องอื่น',
  backup: 'สำรองข้อมูล',
  restore: 'นำเข้าไฟล์',
  confirmRestore:
    'นำเข้าไฟล์ทัวร์นาเมนต์ — ถ้ามีทัวร์นาเมนต์เดียวกันอยู่แล้ว ข้อมูลของทัวร์นั้นจะถูกแทนที่ด้วยไฟล์ที่เลือก ดำเนินการต่อ?',
} as const;

export const HOME_TEXT = {
  welcome: 'ยินดีต้อนรับสู่ Kestrune',
  currentBadge: 'ทัวร์นาเมนต์ปัจจุบัน',
  noCurrent: 'ยังไม่ได้เลือกทัวร์นาเมนต์ — เลือกหรือสร้างได้ที่แถบด้านบน',
  venueChip: '📍 ',
  dateChip: '📅 ',
  formatChip: { open: '🏁 OPEN', hat: '🎩 เปิดหมวก' },
  figures: {
    athletes: 'นักกีฬาทั้งหมด',
    sexes: 'ชาย / หญิง',
    matchDates: 'วันแข่ง',
    cards: 'ใบคะแนนที่บันทึก',
    tournaments: 'ทัวร์นาเมนต์ทั้งหมด',
  },
  noFigure: '-',
} as const;

export const HOME_CARDS: readonly {
  icon: string;
  title: string;
  description: string;
  to: string;
}[] = [
  { icon: '📝', title: 'ลงทะเบียน', description: 'เพิ่มข้อมูลนักกีฬา', to: ROUTES.register },
  {
    icon: '👥',
    title: 'จัดกลุ่ม',
    description: 'จัดกลุ่มและพิมพ์ใบลงทะเบียน/ใบบันทึกคะแนน',
    to: ROUTES.groups,
  },
  { icon: '🧮', title: 'กระดานคะแนน', description: 'กรอกคะแนนแบบตาราง', to: ROUTES.scoreBoard },
  { icon: '📊', title: 'แฮนดิแคป', description: 'คำนวณแฮนดิแคป', to: ROUTES.handicap },
  { icon: '🏆', title: 'ผลการแข่งขัน/อันดับ', description: 'ดูผลและการจัดอันดับ', to: ROUTES.ranking },
  { icon: '🎁', title: 'รางวัล', description: 'Top 5 และเงินรางวัล', to: ROUTES.awards },
  { icon: '💰', title: 'งบประมาณ', description: 'คำนวณการจ่ายเงิน', to: ROUTES.budget },
  { icon: 'ℹ️', title: 'วิธีใช้', description: 'กฎและคำแนะนำ', to: ROUTES.help },
];

export const BACKUP_FILTERS = [{ name: 'Woodball Database', extensions: ['db'] }];

/** The application's download page, shown as a QR code on the ranking display. */
export const DOWNLOAD_PAGE_URL = 'https://kestrune.app/download';
