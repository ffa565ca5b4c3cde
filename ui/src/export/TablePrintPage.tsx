/**
 * The paper of the screens' printed tables: A4 upright, 12 mm above and
 * below and 10 mm at the sides, as the sign-in sheet. A screen renders
 * <TablePrintPage /> once while its tables are what it prints.
 *
 * The printed page is exactly as wide as the paper between its margins. The
 * desktop web view lays a document out a fifteenth narrower than the paper
 * and stretches it to fit; a document as wide as the paper is laid out at
 * that width instead, so every length prints at its true size, as in a
 * browser.
 */
export const TABLE_PAGE = { topBottom: 12, sides: 10 } as const;

export const TABLE_PAGE_RULE = `@page { size: A4 portrait; margin: ${TABLE_PAGE.topBottom}mm ${TABLE_PAGE.sides}mm; }`;

export const TABLE_PRINT_WIDTH = `${210 - 2 * TABLE_PAGE.sides}mm`;

export function TablePrintPage() {
  return (
    <style>{`${TABLE_PAGE_RULE}\n@media print { body { width: ${TABLE_PRINT_WIDTH}; } }`}</style>
  );
}
