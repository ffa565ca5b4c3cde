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
} as const;
