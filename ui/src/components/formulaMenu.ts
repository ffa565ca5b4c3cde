import type { PrizeFormula } from '../rules';

export const FORMULA_TEXT = {
  menu: 'สร้างจากสูตร ▾',
  builtinIcon: '🏆',
  storedIcon: '📋',
  importIcon: '📥',
  importLabel: 'นำเข้าสูตรจาก Excel…',
  importHint: 'ไฟล์ .xlsx ตามแม่แบบ — ชื่อสูตรซ้ำจะแทนที่ของเดิม',
  templateIcon: '📄',
  templateLabel: 'ดาวน์โหลดแม่แบบ Excel',
  templateHint: 'มีตัวอย่างและวิธีกรอก',
  templateName: 'แม่แบบสูตรรางวัล.xlsx',
  filterName: 'Excel',
  imported: (name: string, count: number) =>
    `นำเข้าสูตร "${name}" แล้ว (${count} รายการ) — เลือกได้จากเมนู "สร้างจากสูตร"`,
  importFailed: (message: string) => `นำเข้าสูตรไม่สำเร็จ: ${message}`,
  templateSaved: (fileName: string) => `บันทึกแม่แบบแล้ว: ${fileName}`,
  deleteQuestion: (name: string) => `ลบสูตร "${name}"? (รายการรางวัลที่สร้างจากสูตรนี้ไปแล้วไม่หาย)`,
} as const;

/** The hint line of a built-in formula. */
export function builtinHint(formula: PrizeFormula, perCategoryBudget: number | null): string {
  const percents = formula.prizes.map((p) => p.percent ?? 0).join(' / ');
  const base =
    perCategoryBudget !== null ? `งบประเภทละ ${Math.floor(perCategoryBudget)}` : 'งบรางวัล';
  return `อันดับ 1-${formula.prizes.length} แบ่ง${base} ${percents}% — ล้างรายการเดิมก่อน`;
}

/** The hint line of a stored formula. */
export function storedHint(formula: PrizeFormula): string {
  return `${formula.prizes.length} รายการ — นำเข้าจาก Excel`;
}

/** The chosen save path with ".xlsx" added unless it already ends so (any case). */
export function withXlsxExtension(path: string): string {
  return path.toLowerCase().endsWith('.xlsx') ? path : `${path}.xlsx`;
}

/** The part of a path after its last "/" or backslash. */
export function fileNameOf(path: string): string {
  return path.split(/[\\/]/).pop() ?? path;
}

/**
 * The question before a formula replaces the rows of the active prize sheet;
 * the sheet is named only when the category has several.
 */
export function replaceQuestion(sheetDisplayName: string | null, formulaName: string): string {
  const where = sheetDisplayName !== null ? `ในแผ่น "${sheetDisplayName}"` : '';
  return `ล้างรายการรางวัลเดิม${where}ทั้งหมด แล้วสร้างใหม่จากสูตร "${formulaName}"?`;
}

/**
 * The rows after applying: the rows of the other sheets stay in order and the
 * generated rows of the active sheet follow them.
 */
export function replaceSheetRows<T extends { sheet: string }>(
  rows: readonly T[],
  sheet: string,
  generated: readonly T[],
): T[] {
  return [...rows.filter((r) => r.sheet !== sheet), ...generated];
}
