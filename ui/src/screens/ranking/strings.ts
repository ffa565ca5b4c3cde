// Every text and storage key of the ranking screen, in one place.

export const TEXT = {
  heading: 'การจัดอันดับ',
  noTournament: 'กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อนดูการจัดอันดับ (แถบด้านบน → "จัดการ")',
  displayButton: '🖥️ จอแสดงอันดับ',
  displayButtonTip: 'เปิดหน้าต่างแยก แสดงอันดับชาย/หญิงตัวใหญ่ อัปเดตเองทุก 5 วินาที — ลากไปจอที่สองหรือทีวีได้',
  viewLabel: 'มุมมอง',
  viewTotal: 'อันดับสะสม',
  viewDaily: 'อันดับรายวัน (หักแต้มต่อ)',
  dateLabel: 'วันแข่ง',
  noDay: 'ยังไม่มีวันแข่ง',
  sexLabel: 'เพศ',
  male: 'ชาย',
  female: 'หญิง',
  divisionLabel: 'รุ่นอายุ',
  allDivisions: 'ทุกรุ่น',
  startCourse: 'เริ่มคอร์ส',
  menStartCourse: 'ใช้คอร์สเริ่มของชาย:',
  displayOn: (type: string) => `🖥️ แสดง${type}บนจอแสดงอันดับ`,
  displayDivisions: 'รุ่น:',
  displayTogether: (n: number) => `— แสดงพร้อมกัน ${n} รุ่น`,
  noDisplayType: 'ยังไม่ได้เลือกประเภทที่จะแสดง — ติ๊กในแท็บที่ต้องการ',
  displayPlan: (n: number, types: readonly string[]) =>
    `กดปุ่มจอแสดงอันดับ = เปิด ${n} หน้าต่าง: ${types.join(', ')} (ประเภทละหน้าต่าง)`,
  openFailed: (type: string, reason: string) => `เปิดหน้าต่างแสดงอันดับ${type}ไม่สำเร็จ: ${reason}`,
  tiePrefix: 'คะแนนเท่ากัน · ',
  tied: 'เสมอ',
  absent: 'ไม่มาแข่งขัน',
} as const;

export const COLUMNS = {
  place: 'อันดับ',
  name: 'ชื่อ-สกุล',
  province: 'จังหวัด',
  thru: 'เล่นแล้ว',
  courseA: 'คอร์ส A',
  courseB: 'คอร์ส B',
  total: 'คะแนนรวม',
  handicap: 'แต้มต่อ',
  net: 'สุทธิ',
  played: 'ลงแข่ง',
  average: 'คะแนนเฉลี่ย',
  best: 'คะแนนดีที่สุด',
  pair: 'คู่',
  members: 'สมาชิก',
  pairTotal: 'รวม',
  team: 'ทีม',
  teamPrinted: 'ทีม / จังหวัด',
  memberNo: 'ที่',
  memberScore: 'คะแนน',
  teamScore: 'คะแนนทีม',
} as const;

// The remembered settings are read by the live publisher too.
export { SETTING } from '../../display/rankingSettings';

/** Size and first position of a display window; each next one sits a step further down-right. */
export const DISPLAY_WINDOW = { width: 1280, height: 800, origin: 60, step: 60 } as const;
