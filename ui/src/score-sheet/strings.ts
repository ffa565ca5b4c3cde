// The printed score sheet's texts.

export const SHEET_TEXT = {
  heading: 'ใบบันทึกคะแนนการแข่งขันวู้ดบอล ',
  group: 'กลุ่มที่',
  matchType: 'ประเภท',
  date: 'วันที่',
  round: 'รอบที่',
  time: 'เวลา',
  field: 'สนาม',
  course: (course: string) => `คอร์ส ${course}`,
  sheet: (n: number) => `แผ่นที่ ${n}/2`,
  number: 'No.',
  names: 'ชื่อผู้เล่น',
  gate: (n: number) => `เกท ${n}`,
  courseTotal: (course: string) => `รวม ${course}`,
  bothCourses: 'รวม 2 คอร์ส',
  playerPlace: (line: number) => `ผู้เล่นคนที่ ${line}`,
  pairPlace: (line: number) => `ผู้เล่นคู่ที่ ${line}`,
  scorer: 'ผู้บันทึกคะแนน',
  referee: 'ผู้ตัดสิน / กรรมการ',
  stationQr: 'QR ของสถานีบันทึกคะแนนของกลุ่มนี้',
  stationQrLabel: 'สแกนเพื่อกรอกคะแนนกลุ่มนี้',
} as const;
