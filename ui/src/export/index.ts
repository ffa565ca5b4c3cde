export { ExportMenu, type ExportMenuProps } from './ExportMenu';
export { PrintHeader, type PrintHeaderProps } from './PrintHeader';
export { TablePrintPage, TABLE_PAGE, TABLE_PAGE_RULE } from './TablePrintPage';
export {
  collectPageTables,
  exportCellValue,
  exportValueOfText,
  mainContentArea,
  EXPORT_TITLE_ATTRIBUTE,
  EXPORT_VALUE_ATTRIBUTE,
  PRINT_HIDDEN_CLASS,
  PRINT_ONLY_CLASS,
  type CellValue,
  type PageSheet,
} from './tables';
export { csvField, buildCsv } from './csv';
export {
  runExport,
  exportBaseName,
  fileNameOf,
  tournamentLine,
  todayThaiLong,
  type ExportSettings,
  type ExportSheet,
  type ExportTournament,
} from './exportActions';
export { type ExportFormat } from './strings';
