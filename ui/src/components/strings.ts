// Texts of the shared pickers.

export const PICKER_TEXT = {
  placeholder: 'พิมพ์ชื่อเพื่อค้นหา...',
  clear: '✕',
  clearLabel: 'ล้างการเลือก',
  noMatch: (query: string) => `ไม่พบนักกีฬาที่ตรงกับ "${query}"`,
  noteSeparator: ' — ',
} as const;

export const PROVINCE_TEXT = {
  placeholder: 'พิมพ์ชื่อจังหวัด เช่น เชียง...',
  noMatch: (text: string) => `ไม่พบจังหวัดที่ตรงกับ "${text}"`,
  unmatched: 'ไม่ตรงกับชื่อจังหวัดใด — เลือกจากรายการ',
} as const;
