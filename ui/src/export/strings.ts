// Every text of the export menu and the print header, in one place.

export const PRODUCT_NAME = 'Kestrune';

export const MENU_LABEL = 'Export ▾';
export const MENU_BUSY = 'กำลังส่งออก...';

export type ExportFormat = 'pdf' | 'excel' | 'csv';

/** The menu's entries, in the order they are offered. */
export const FORMAT_ENTRIES: readonly {
  key: ExportFormat;
  icon: string;
  label: string;
  hint: string;
}[] = [
  { key: 'pdf', icon: '📄', label: 'PDF', hint: 'พิมพ์ หรือบันทึกเป็นไฟล์ PDF' },
  { key: 'excel', icon: '📊', label: 'Excel', hint: 'ไฟล์ .xlsx เอาไปแก้/คำนวณต่อได้' },
  { key: 'csv', icon: '🧾', label: 'CSV', hint: 'ไฟล์ .csv ข้อความล้วน เปิดได้ทุกโปรแกรม' },
];

export const DEFAULT_FORMATS: readonly ExportFormat[] = ['pdf', 'excel'];

export const NOTHING_TO_EXPORT = 'ไม่มีข้อมูลให้ส่งออก';
export const SAVED_PREFIX = 'บันทึกแล้ว: ';
export const FAILED_PREFIX = 'ส่งออกไม่สำเร็จ: ';
export const EXPORTED_ON_PREFIX = 'ส่งออกเมื่อ ';
export const PRINTED_ON_PREFIX = 'พิมพ์เมื่อ ';

/** The name of a table that has neither an export title nor a panel heading. */
export const TABLE_NAME_PREFIX = 'ตาราง ';

export const EXCEL_FILTER = { name: 'Excel', extensions: ['xlsx'] };
export const CSV_FILTER = { name: 'CSV', extensions: ['csv'] };

export const TITLE_SHEET_SEPARATOR = ' — ';
export const DETAIL_SEPARATOR = ' · ';
export const BASE_NAME_SEPARATOR = ' - ';
