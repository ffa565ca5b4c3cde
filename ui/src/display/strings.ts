/** The query parameter that opens a window as a ranking display instead of the frame. */
export const VIEW_PARAM = 'view';
export const VIEW_VALUE = 'ranking-display';

/** The application event that hands a display window new parameters. */
export const DISPLAY_EVENT = 'ranking-display:show';

/** The label of the first display window; the others add their position. */
export const DISPLAY_LABEL = 'ranking-display';

/** Where the font scale of every display window is remembered. */
export const FONT_SCALE_KEY = 'ranking-display:font-scale';

/** Scrolling speeds, in pixels per second. */
export const LIST_SPEED = 40;
export const TICKER_SPEED = 80;

export const TEXT = {
  defaultHeading: 'อันดับการแข่งขัน',
  noDay: 'ยังไม่มีวันแข่ง',
  dayPrefix: 'วันที่ ',
  qrLabel: 'QR ดาวน์โหลดโปรแกรม ',
  smaller: 'A−',
  smallerTip: 'ตัวหนังสือเล็กลง (ปุ่ม -)',
  normalTip: 'ขนาดปกติ (ปุ่ม 0)',
  larger: 'A+',
  largerTip: 'ตัวหนังสือใหญ่ขึ้น (ปุ่ม +)',
  fullScreen: 'เต็มจอ',
  leaveFullScreen: 'ออกจากเต็มจอ',
  noTournament: 'ยังไม่ได้เลือกทัวร์นาเมนต์ — เปิดหน้าต่างนี้จากหน้าอันดับ',
  openOnly: 'จอแสดงอันดับใช้กับทัวร์นาเมนต์แบบ OPEN เท่านั้น',
  allDivisions: 'ทุกรุ่น',
  updatedPrefix: 'อัปเดต ',
  loading: 'กำลังโหลด...',
  sponsorsLabel: 'ขอบคุณผู้สนับสนุน',
  baht: ' บาท',
  sponsorMark: '✦',
  place: 'อันดับ',
  name: 'ชื่อ',
  empty: 'ยังไม่มีคะแนน',
  male: 'ชาย',
  female: 'หญิง',
  unitAthletes: 'คน',
  unitTeams: 'ทีม',
  unitPairs: 'คู่',
  colType: 'ประเภท',
  colScore: 'คะแนน',
  colTeamScore: 'คะแนนทีม',
  colA: 'คอร์ส A',
  colB: 'คอร์ส B',
  tiePrefix: 'คะแนนเท่ากัน · ',
  thruPrefix: 'เล่นแล้ว ',
  noPlace: '–',
  titlePrefix: 'อันดับ',
} as const;

/**
 * "เล่นแล้ว 18/24" while an entrant still has gates to enter; nothing once
 * every gate is in, as the waiting note. The phone page says it the same way,
 * so this stays free of imports.
 */
export function thruNote(thru: { entered: number; of: number } | null | undefined): string | null {
  if (!thru || !(thru.entered < thru.of)) return null;
  return `${TEXT.thruPrefix}${thru.entered}/${thru.of}`;
}

export function isRankingDisplay(search: string): boolean {
  return new URLSearchParams(search).get(VIEW_PARAM) === VIEW_VALUE;
}
