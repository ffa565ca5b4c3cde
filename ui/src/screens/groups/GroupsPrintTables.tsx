/**
 * The groups as a table, shown on paper only and read by the export menu.
 * On paper a group's name, course and division stand on its first row; the
 * export carries them on every row.
 */
import {
  EXPORT_TITLE_ATTRIBUTE,
  EXPORT_VALUE_ATTRIBUTE,
  PRINT_ONLY_CLASS,
  PrintHeader,
  type ExportTournament,
} from '../../export';
import type { GroupsView } from './groupsModel';
import { exportTables } from './groupsPrint';
import { TEXT } from './strings';

export function GroupsPrintTables({
  view,
  tournament,
}: {
  view: GroupsView;
  tournament: ExportTournament | null;
}) {
  const c = TEXT.columns;
  const pairMode = view.w.pairMode;
  return (
    <div className={'groups-print-tables ' + PRINT_ONLY_CLASS}>
      {exportTables(view).map((table, t) => (
        <section key={String(table.side)} className={t > 0 ? 'groups-print-new-page' : undefined}>
          <PrintHeader title={table.heading} subtitle={table.subtitle} tournament={tournament} />
          <table
            className="groups-print-table"
            {...{ [EXPORT_TITLE_ATTRIBUTE]: table.exportTitle }}
          >
            <thead>
              <tr>
                <th>{c.group}</th>
                <th>{c.startCourse}</th>
                <th>{c.division}</th>
                <th>{c.order}</th>
                <th>{c.name}</th>
                <th>{c.sex}</th>
                <th>{c.province}</th>
                {pairMode && <th>{c.pair}</th>}
              </tr>
            </thead>
            <tbody>
              {table.rows.map((row, r) => {
                const carried = (value: string) =>
                  row.first ? {} : { [EXPORT_VALUE_ATTRIBUTE]: value };
                return (
                  <tr key={r} className={row.first ? 'groups-print-first' : undefined}>
                    <td {...carried(row.group)}>{row.first ? row.group : ''}</td>
                    <td {...carried(row.startCourse)}>{row.first ? row.startCourse : ''}</td>
                    <td {...carried(row.division)}>{row.first ? row.division : ''}</td>
                    <td>{row.order}</td>
                    <td>{row.name}</td>
                    <td>{row.sex}</td>
                    <td>{row.province}</td>
                    {pairMode && <td>{row.pair}</td>}
                  </tr>
                );
              })}
            </tbody>
          </table>
        </section>
      ))}
    </div>
  );
}
