// Every text, key and timing of the live ranking for phones, in one place.
// The phone page imports from here too, so keep this file free of imports.

export const TEXT = {
  // What the phones are told instead of a ranking.
  defaultHeading: 'อันดับการแข่งขัน',
  noTournament: 'ผู้จัดยังไม่ได้เลือกทัวร์นาเมนต์ที่จะแสดง',
  openOnly: 'อันดับสดบนมือถือใช้กับทัวร์นาเมนต์แบบ OPEN เท่านั้น',
  nothingChosen: 'ผู้จัดยังไม่ได้เลือกประเภทที่จะแสดง',

  // The ranking screen's display panel.
  switchLabel: '📱 ดูอันดับบนมือถือ',
  switchTip:
    'เปิดหน้าอันดับสดให้มือถือที่ต่อ Wi-Fi เดียวกับเครื่องนี้ดูได้ (ดูได้อย่างเดียว แก้ไขอะไรไม่ได้) — ปิดโปรแกรมแล้วจะหยุดเอง',
  switching: 'กำลังเปิด...',
  scanHint: 'ให้ผู้ชมสแกน QR หรือพิมพ์ที่อยู่นี้ในมือถือที่ต่อ Wi-Fi เดียวกับเครื่องนี้:',
  otherAddresses: 'ที่อยู่อื่นของเครื่องนี้: ',
  noNetwork: 'ไม่พบเครือข่ายของเครื่องนี้ — ต่อ Wi-Fi ของสนามก่อน แล้วปิดและเปิด "ดูอันดับบนมือถือ" ใหม่',
  onDisplay: 'แสดง QR นี้บนจอแสดงอันดับด้วย',
  privacy:
    'มือถือเห็นเฉพาะสิ่งที่จอแสดงอันดับแสดง: อันดับ ชื่อ จังหวัด คะแนน — ไม่มีเบอร์โทร เลขบัตรประชาชน ที่อยู่ หรือโรคประจำตัว',
  startFailed: (reason: string) => `เปิดหน้าอันดับบนมือถือไม่สำเร็จ: ${reason}`,
  stopFailed: (reason: string) => `ปิดหน้าอันดับบนมือถือไม่สำเร็จ: ${reason}`,

  // The display windows.
  displayQrLabel: '📱 ดูอันดับสดบนมือถือ ',

  // The phone page.
  phoneTitle: 'อันดับสด',
  waiting: 'ยังไม่มีอันดับให้ดู — รอผู้จัดเปิดแสดงอันดับ',
  unreachable:
    'ตอนนี้เชื่อมต่อเครื่องของผู้จัดไม่ได้ — ผู้จัดอาจปิดการแสดงอันดับบนมือถือแล้ว หรือมือถือไม่ได้ต่อ Wi-Fi เดียวกับสนาม',
  staleSince: (time: string) => `อันดับยังไม่ได้อัปเดตตั้งแต่ ${time} — ตัวเลขด้านล่างอาจไม่ใช่ล่าสุด`,
  loading: 'กำลังโหลด...',
  updatedPrefix: 'อัปเดต ',
  everyFive: ' · อัปเดตเองทุก 5 วินาที',
  search: 'ค้นหาชื่อหรือจังหวัด',
  noMatch: 'ไม่พบชื่อที่ค้นหา',
} as const;

/** Where the display windows are told whether to show the live page's QR code. */
export const ON_DISPLAY_KEY = 'ranking-display:live-qr';

/** The publisher's id in this window, kept across reloads of the same window. */
export const SOURCE_KEY = 'kestrune:live-source';

/** How often the phones' copy is made again, and how often a phone asks for it. */
export const LIVE_ROUND_MS = 5000;

/** A change typed in this window goes out this soon, without waiting for the round. */
export const AFTER_CHANGE_MS = 300;

/**
 * A window that still shows the same ranking says so when its last copy is
 * this old: half a round, so a round never finds it just short, and the port
 * hears from the window every round (it hands the page to another window
 * after 15 s of silence, and keeps one tag for a ranking 10 s).
 */
export const KEEP_ALIVE_MS = LIVE_ROUND_MS / 2;

/** Older than this, a phone says its copy may not be the latest. */
export const STALE_AFTER_S = 30;

/** How fast the sponsors run along the foot of a phone's screen. */
export const TICKER_PX_PER_S = 50;

/** The data path of the phone page on the live port. */
export const LIVE_DATA_PATH = '/live.json';
