/** The station page's Thai texts and timings. */
export const STATION_API = '/api';
/** How often the page reads its scope, so entries made elsewhere show within a tick. */
export const READ_EVERY_MS = 3000;
/** A request that has not been answered by then counts as lost. */
export const REQUEST_TIMEOUT_MS = 8000;

export const TEXT = {
  pageTitle: 'บันทึกคะแนน',
  stationPrefix: 'สถานี ',
  notPairedHeading: 'ยังไม่ได้จับคู่กับเครื่องผู้จัดการ',
  notPairedBody:
    'โปรดสแกน QR หรือเปิดลิงก์ของสถานีจากผู้จัดการแข่งขัน (อยู่บนใบบันทึกคะแนนหรือหน้าจอสถานีบันทึกคะแนน)',
  loading: 'กำลังอ่านข้อมูลของสถานี…',
  online: 'เชื่อมต่อแล้ว',
  offline: 'ไม่มีสัญญาณ: คะแนนเก็บไว้ในเครื่องนี้ก่อน',
  waiting: (n: number) => `รอส่ง ${n} รายการ`,
  allSent: 'ส่งครบแล้ว',
  untrusted: 'ไม่สามารถยืนยันคำตอบจากเครื่องผู้จัดการได้ จึงไม่แสดงข้อมูลที่ได้รับ',
  unsigned:
    'ไม่สามารถยืนยันคำตอบจากเครื่องผู้จัดการได้: เครื่องผู้จัดการไม่รู้จักสถานีนี้ (อาจถูกยกเลิก หรือเปิดสถานีของทัวร์นาเมนต์อื่นอยู่)',
  unreadable: 'คำตอบจากเครื่องผู้จัดการอ่านไม่ได้',
  storageFull: 'เครื่องนี้เก็บข้อมูลไม่ได้ (พื้นที่เต็มหรือปิดการเก็บข้อมูลไว้) คะแนนที่ยังไม่ส่งอาจหายเมื่อปิดหน้านี้',
  updatedAt: (clock: string) => `อัปเดต ${clock}`,
  matchDay: (date: string) => `วันแข่งขัน ${date}`,
  onlyCourse: (course: string) => `เฉพาะคอร์ส ${course}`,
  course: (course: string) => `คอร์ส ${course}`,
  gate: (n: number) => `เกท ${n}`,
  group: (n: number) => `กลุ่ม ${n}`,
  athletesGroup: 'นักกีฬาที่ดูแล',
  startsAt: (course: string, gate: number) => `เริ่ม ${course}${gate}`,
  playerOf: (i: number, n: number) => `ผู้เล่น ${i}/${n}`,
  previousPlayer: 'ผู้เล่นก่อนหน้า',
  nextPlayer: 'ผู้เล่นถัดไป',
  previousGate: 'เกทก่อนหน้า',
  nextGate: 'เกทถัดไป',
  strokes: 'ครั้ง',
  notEntered: 'ยังไม่ลง',
  more: 'มากกว่า 9',
  clear: 'ลบค่า',
  moreLabel: 'จำนวนครั้ง (10–99)',
  save: 'บันทึก',
  cancel: 'ยกเลิก',
  badCount: 'ใส่จำนวนครั้งเป็นตัวเลข 1–99',
  sum: 'รวม',
  total: 'รวมทั้งหมด',
  thru: (entered: number, gates: number) => `ลงแล้ว ${entered}/${gates} เกท`,
  noPlayers: 'สถานีนี้ยังไม่มีผู้เล่นในขอบเขต',
  pairWithoutCard: 'คู่นี้ยังไม่มีบัตรคะแนนร่วม โปรดให้ผู้จัดการลงคะแนนเกทแรกของคู่นี้ที่เครื่องผู้จัดการก่อน',
  conflictHeading: 'คะแนนไม่ตรงกัน',
  conflictBody: 'เกทนี้มีค่าอื่นบันทึกไว้แล้ว (จากเครื่องผู้จัดการหรือสถานีอื่น) โปรดเลือกค่าที่ถูกต้อง',
  keepStored: 'ใช้ค่าที่บันทึกไว้',
  keepOwn: 'ใช้ค่าของสถานีนี้',
  emptyValue: 'ว่าง',
  refusedHeading: 'ส่งไม่ได้',
  discard: 'ทิ้งรายการนี้',
  refusedAnswer: 'เครื่องผู้จัดการไม่รับรายการนี้',
} as const;
