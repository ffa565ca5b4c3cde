// Every text and fixed value of the update notice, in one place.

export const UPDATE_TEXT = {
  available: 'มีเวอร์ชันใหม่ ',
  notesSeparator: ' — ',
  installing: 'กำลังติดตั้ง แล้วจะเปิดใหม่เอง...',
  downloading: 'กำลังดาวน์โหลด ',
  updateNow: 'อัปเดตเลย',
  later: 'ไว้ทีหลัง',
  confirm: (version: string) =>
    `อัปเดตเป็นเวอร์ชัน ${version}?\n\nโปรแกรมจะปิดแล้วเปิดใหม่เอง — ข้อมูลไม่หาย แต่ช่องที่พิมพ์ค้างไว้และยังไม่ได้บันทึกจะหาย`,
  checkButton: 'ตรวจหาอัปเดต',
  checking: 'กำลังตรวจ...',
  found: (version: string) => `มีเวอร์ชันใหม่ ${version} — กด "อัปเดตเลย" ที่แถบสีน้ำเงินด้านบน`,
  upToDate: 'เป็นเวอร์ชันล่าสุดแล้ว',
  manifestUnreachable: 'ต่ออินเทอร์เน็ตไม่ได้ — ตรวจการเชื่อมต่อแล้วลองใหม่',
  manifestStatus: (status: number) => `ตรวจอัปเดตไม่สำเร็จ (${status}) — ลองใหม่ภายหลัง`,
  packageUnreachable: 'ต่ออินเทอร์เน็ตไม่ได้ — ลองใหม่อีกครั้ง',
  packageStatus: (status: number) => `โหลดไฟล์อัปเดตไม่สำเร็จ (${status})`,
  packageTooLarge: 'ไฟล์อัปเดตใหญ่กว่าที่ควรเป็น — ลองใหม่อีกครั้ง',
} as const;

/** Automatic checks, while the window is open. */
export const CHECK_INTERVAL_MS = 30 * 60 * 1000;
export const MANIFEST_PATH = '/download/update.json';
export const BYTES_PER_MB = 1048576;

/**
 * A browser station's server restarts itself after an update: how often and
 * how long the page asks for it before it reloads.
 */
export const RESTART_POLL_MS = 1000;
export const RESTART_WAIT_MS = 120_000;
