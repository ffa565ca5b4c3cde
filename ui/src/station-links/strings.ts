// The texts of scoring stations that more than one screen shows: the score
// board's panel names them, the help screen tells how to use them.

export const STATION_TEXT = {
  panelHeading: 'สถานีบันทึกคะแนน',
  switchLabel: '📶 เปิดสถานีบันทึกคะแนน',
  addButton: '+ เพิ่มสถานี',
  revokeButton: 'เพิกถอน',
  copyButton: 'คัดลอกลิงก์',
  historyKey: 'Alt+H',
  logButton: '📜 ประวัติการแก้ไขคะแนน',
  sheetQrLabel: 'สแกนเพื่อกรอกคะแนนกลุ่มนี้',
} as const;
