// Every text and storage key of the score board, in one place.

export const TEXT = {
  heading: 'กระดานคะแนน',
  personsSuffix: ' คน',
  noMatchDays: 'ยังไม่มีวันแข่ง',
  sexOption: { male: 'ชาย (', female: 'หญิง (', all: 'ทั้งหมด (' },
  sexWord: { male: 'ชาย', female: 'หญิง' },
  searchTeams: '🔍 ค้นหาชื่อนักกีฬา / ทีม',
  searchAthletes: '🔍 ค้นหาชื่อนักกีฬา',
  dayLabel: 'วันแข่ง',
  sexLabel: 'เพศ',
  newDayLabel: 'วันแข่งใหม่',
  newDayPlaceholder: 'ปปปป-ดด-วว',
  newDayHint: 'พิมพ์วันแข่งแบบเดียวกับในช่องเลือกวัน เช่น 2024-06-01 หรือกด 📅 เลือกจากปฏิทิน',
  pickDay: 'เลือกวันแข่งจากปฏิทิน',
  addDay: '+ เพิ่มวันแข่ง',
  deleteDay: 'ลบวันนี้',
  noTournament: 'กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อนกรอกคะแนน (แถบด้านบน → "จัดการ")',
  noDay: 'เพิ่มวันแข่งก่อนเริ่มกรอกคะแนน',
  hint:
    'กรอกจำนวน stroke ต่อประตูโดยตรง บันทึกอัตโนมัติเมื่อออกจากช่องหรือกด Enter ' +
    'ล้างช่องว่างเพื่อลบคะแนน — คอลัมน์ "รวม" ขวาสุดไว้เทียบกับใบส่งคะแนน ' +
    '(ตัวเลขสีส้ม = จำนวนช่องที่กรอกแล้ว ยังไม่ครบ)',
  saveFailed: 'บันทึกไม่สำเร็จ',
  saving: 'กำลังบันทึก…',
  savedPrefix: '✓ บันทึกแล้ว ',
  save: 'บันทึก',
  name: 'ชื่อ',
  courseA: 'คอร์ส A',
  courseB: 'คอร์ส B',
  courseSums: 'รวมคอร์ส',
  total: 'รวม',
  noTeam: 'ยังไม่มีทีม',
  noMembers: 'ยังไม่มีสมาชิก',
  gateInOne: 'Gate in One',
  noPairs: (type: string) => `ยังไม่มีคู่ ${type} — สร้างคู่ในหน้าลงทะเบียน`,
  noEntrants: (sexWord: string, type: string) => `ยังไม่มีนักกีฬา${sexWord}ที่ลงประเภท ${type}`,
  noMatch: (search: string) => `ไม่พบนักกีฬาที่ตรงกับ "${search}"`,
  section: (sexWord: string, count: number) => `${sexWord} (${count} คน)`,
  pairWithoutMembers: (name: string) => `${name} ยังไม่มีสมาชิก — เพิ่มสมาชิกในหน้าลงทะเบียนก่อน`,
  confirmDeleteDay: (day: string) => `ลบวันแข่ง "${day}" และคะแนนทั้งหมดของวันนี้?`,
  cellLabel: (name: string, course: string, gate: number) => `${name} คอร์ส ${course} เกท ${gate}`,
} as const;

/** Remembered settings live under "scoreboard:<tournament id>:<name>". */
export const SETTING_PREFIX = 'scoreboard';
export const SETTING = {
  date: 'date',
  type: 'type',
  /** Per match type: "<type>:gender". */
  gender: (type: string) => `${type}:gender`,
  /** Whether the stations' panel is open, for every tournament alike. */
  stationsPanel: 'stations-panel',
} as const;

/** The scoring stations' panel, a cell's history and the gate-change log. */
export const STATION_TEXTS = {
  // The panel.
  switchTip:
    'เปิดให้โทรศัพท์หรือแท็บเล็ตของกรรมการที่ต่อ Wi-Fi เดียวกับเครื่องนี้กรอกคะแนนได้ — เฉพาะเครื่องที่สแกน QR ของสถานีเท่านั้น ปิดโปรแกรมแล้วจะหยุดเอง',
  switching: 'กำลังเปิด...',
  offNote: 'ปิดอยู่ — สถานียังกรอกคะแนนไม่ได้ เปิดสวิตช์แล้ว QR และลิงก์ของแต่ละสถานีจะขึ้น',
  otherTournament: 'สถานีเปิดอยู่สำหรับทัวร์นาเมนต์อื่น — เปิดสวิตช์อีกครั้งเพื่อย้ายมาที่ทัวร์นาเมนต์นี้',
  noNetwork: 'ไม่พบเครือข่ายของเครื่องนี้ — ต่อ Wi-Fi ของสนามก่อน แล้วปิดและเปิดสถานีบันทึกคะแนนใหม่',
  startFailed: (reason: string) => `เปิดสถานีบันทึกคะแนนไม่สำเร็จ: ${reason}`,
  stopFailed: (reason: string) => `ปิดสถานีบันทึกคะแนนไม่สำเร็จ: ${reason}`,
  summaryCount: (n: number) => ` · ${n} สถานี`,
  summaryOn: (n: number) => ` · เปิดอยู่ · ${n} สถานี`,
  summaryOff: (n: number) => (n === 0 ? ' · ปิดอยู่' : ` · ปิดอยู่ · ${n} สถานี`),

  // Adding a station.
  addHeading: 'เพิ่มสถานี',
  nameLabel: 'ชื่อสถานี',
  namePlaceholder: 'เช่น กลุ่มชาย 1',
  dayLabel: 'วันแข่ง',
  scopeLabel: 'ดูแล',
  scopeGroupsOption: 'กลุ่มที่เลือก',
  scopeAthletesOption: 'นักกีฬาที่เลือก',
  courseLabel: 'คอร์ส',
  bothCourses: 'ทั้ง 2 คอร์ส',
  courseOption: (c: string) => `คอร์ส ${c} เท่านั้น`,
  noGroups: 'ยังไม่มีกลุ่ม — จัดกลุ่มในหน้า "จัดกลุ่ม" ก่อน หรือเลือก "นักกีฬาที่เลือก"',
  findAthlete: '🔍 ค้นหาชื่อนักกีฬา',
  chosen: (n: number) => `เลือกแล้ว ${n}`,
  groupMembers: (n: number) => `${n} คน`,
  adding: 'กำลังเพิ่ม...',
  needName: 'โปรดตั้งชื่อสถานี',
  needDay: 'โปรดเพิ่มวันแข่งก่อนเพิ่มสถานี',
  needGroups: 'โปรดเลือกกลุ่มที่สถานีนี้ดูแลอย่างน้อยหนึ่งกลุ่ม',
  needAthletes: 'โปรดเลือกนักกีฬาที่สถานีนี้ดูแลอย่างน้อยหนึ่งคน',
  addFailed: (reason: string) => `เพิ่มสถานีไม่สำเร็จ: ${reason}`,
  added: (name: string) => `เพิ่มสถานี "${name}" แล้ว`,

  // The list.
  noStations: 'ยังไม่มีสถานี',
  scopeGroups: (names: string) => `กลุ่ม: ${names}`,
  scopeAthletes: (n: number, names: string) => `นักกีฬา ${n} คน: ${names}`,
  groupLabel: (type: string, n: number) => `${type} กลุ่มที่ ${n}`,
  missingGroup: '(กลุ่มที่ถูกลบ)',
  dayText: (day: string) => `วันแข่ง ${day}`,
  courseText: (c: string | null) => (c === null ? 'ทั้ง 2 คอร์ส' : `คอร์ส ${c}`),
  lastContact: 'ติดต่อล่าสุด: ',
  gatesEntered: (n: number) => `กรอกแล้ว ${n} ช่อง`,
  neverContacted: 'ยังไม่เคยติดต่อ',
  justNow: 'เมื่อสักครู่',
  minutesAgo: (n: number) => `${n} นาทีที่แล้ว`,
  todayAt: (time: string) => `วันนี้ ${time} น.`,
  dayAt: (day: string, time: string) => `${day} ${time} น.`,
  revoked: 'เพิกถอนแล้ว — QR และลิงก์เดิมใช้ไม่ได้อีก',
  scanHint: 'ให้กรรมการสแกน QR หรือเปิดลิงก์นี้ในเครื่องที่ต่อ Wi-Fi เดียวกับเครื่องนี้:',
  copied: 'คัดลอกแล้ว',
  linkLabel: (name: string) => `ลิงก์ของสถานี ${name}`,
  copyFailed: 'คัดลอกไม่ได้ — เลือกลิงก์แล้วกด Ctrl+C',
  keyFailed: (reason: string) => `ขอกุญแจของสถานีไม่สำเร็จ: ${reason}`,
  confirmRevoke: (name: string) =>
    `เพิกถอนสถานี "${name}"?\nเครื่องที่ใช้สถานีนี้และใบบันทึกคะแนนที่พิมพ์ QR ไว้จะกรอกคะแนนไม่ได้อีก (คะแนนที่กรอกแล้วยังอยู่)`,
  revokeFailed: (reason: string) => `เพิกถอนไม่สำเร็จ: ${reason}`,
  privacy:
    'ลิงก์และ QR ของแต่ละสถานีคือกุญแจของสถานีนั้น — ใครมีก็กรอกคะแนนในขอบเขตของสถานีได้ อย่าส่งต่อในที่สาธารณะ',

  // A cell's history.
  historyHint: 'คลิกขวาหรือกด Alt+H ที่ช่องเพื่อดูประวัติการแก้ไข · ช่องมีจุดสีฟ้า = กรอกจากสถานี',
  historyTitle: (cell: string) => `ประวัติการแก้ไข: ${cell}`,
  historyLoading: 'กำลังโหลด...',
  historyEmpty: 'ช่องนี้ยังไม่มีการแก้ไขที่บันทึกไว้',
  historyFailed: (reason: string) => `โหลดประวัติไม่สำเร็จ: ${reason}`,
  close: 'ปิด',
  fromBoard: 'กระดานคะแนน',
  fromStation: (name: string) => `สถานี ${name}`,
  unknownStation: 'สถานีที่ไม่พบแล้ว',
  unknownCard: '(ไม่พบชื่อ)',
  emptyGate: 'ว่าง',
  markedBy: (name: string) => `กรอกจากสถานี ${name}`,

  // The gate-change log.
  logTitle: 'ประวัติการแก้ไขคะแนน',
  logBack: '← กลับไปกระดานคะแนน',
  logEmpty: 'ยังไม่มีการแก้ไขคะแนนที่บันทึกไว้',
  logCount: (n: number) => `${n} รายการ`,
  logHeaders: {
    time: 'เวลา',
    source: 'แหล่งที่มา',
    day: 'วันแข่ง',
    card: 'นักกีฬา / ทีม',
    course: 'คอร์ส',
    gate: 'เกท',
    old: 'เดิม',
    new: 'ใหม่',
  },
} as const;
