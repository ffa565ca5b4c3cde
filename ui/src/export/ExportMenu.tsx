/**
 * The "Export ▾" menu a screen puts beside its tables:
 *
 *   <PrintHeader title={printTitle} subtitle={subtitle} tournament={current} />
 *   …
 *   <ExportMenu
 *     title="รายชื่อนักกีฬา"              // file name, workbook title lines
 *     subtitle="120 คน"                  // optional, on the tournament line
 *     tournament={current}               // name and venue; null without one
 *     formats={['pdf', 'csv', 'excel']}  // optional, default PDF and Excel
 *     extraSheets={() => [{ name, headers, rows }]}  // optional, not on the page
 *   />
 *
 * The menu reads every <table> of the page's content area when it exports
 * (see tables.ts for the markers): `className="no-print"` keeps a part off
 * paper and out of the export, `className="print-only"` shows a part on paper
 * only (and exports it), `data-export-title` names a table's sheet and
 * `data-export-value` gives a cell's exported text. The menu itself never
 * prints.
 */
import { useEffect, useRef, useState } from 'react';
import { DropdownMenu, type DropdownItem } from '../components/DropdownMenu';
import { invoke, saveFileDialog } from '../platform';
import {
  runExport,
  type ExportOutcome,
  type ExportServices,
  type ExportSettings,
} from './exportActions';
import {
  DEFAULT_FORMATS,
  FORMAT_ENTRIES,
  MENU_BUSY,
  MENU_LABEL,
  type ExportFormat,
} from './strings';
import { collectPageTables, PRINT_HIDDEN_CLASS } from './tables';
import './export.css';

export interface ExportMenuProps extends ExportSettings {
  /** The formats offered, shown in the menu's own order. */
  formats?: readonly ExportFormat[];
  /** Stand-ins for the page, dialogs and core (tests). */
  services?: Partial<ExportServices>;
}

function pageServices(): ExportServices {
  return {
    collectTables: () => collectPageTables(),
    saveFileDialog,
    invoke: (command, args) => invoke(command, args),
    // The desktop shell hands the document title over to its print dialog
    // from inside window.print, so the call must stay window.print itself.
    print: () => window.print(),
    document,
    now: () => new Date(),
  };
}

export function ExportMenu({ formats = DEFAULT_FORMATS, services, ...settings }: ExportMenuProps) {
  const [busy, setBusy] = useState(false);
  const [outcome, setOutcome] = useState<ExportOutcome>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const run = async (format: ExportFormat) => {
    setBusy(true);
    setOutcome(null);
    const result = await runExport(format, settings, { ...pageServices(), ...services });
    if (!mounted.current) return;
    setBusy(false);
    setOutcome(result);
  };

  const items: DropdownItem[] = FORMAT_ENTRIES.filter((entry) => formats.includes(entry.key)).map(
    (entry) => ({
      key: entry.key,
      icon: entry.icon,
      label: entry.label,
      hint: entry.hint,
      onSelect: () => void run(entry.key),
    }),
  );

  return (
    <div className={'export-menu ' + PRINT_HIDDEN_CLASS}>
      <DropdownMenu label={busy ? MENU_BUSY : MENU_LABEL} items={items} disabled={busy} />
      {outcome && (
        <span
          className={'export-message ' + (outcome.ok ? 'export-ok' : 'export-failed')}
          role={outcome.ok ? 'status' : 'alert'}
        >
          {outcome.text}
        </span>
      )}
    </div>
  );
}
