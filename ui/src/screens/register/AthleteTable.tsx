import { sexLabel } from '../../components/athletePicker';
import { ExportMenu, type ExportTournament } from '../../export';
import { matchTypesInUse, rules, splitList, type Athlete } from '../../rules';
import { collapseSpaces } from './athleteForm';
import type { AthleteFilters, TableLabels } from './athleteTable';
import { TABLE_TEXT } from './strings';

export interface AthleteTableProps {
  /** Every athlete of the tournament (the filter choices and the duplicate badge use them all). */
  athletes: readonly Athlete[];
  rows: readonly Athlete[];
  duplicates: ReadonlySet<string>;
  filters: AthleteFilters;
  onFilters: (change: Partial<AthleteFilters>) => void;
  search: string;
  onSearch: (text: string) => void;
  labels: TableLabels;
  tournament: ExportTournament | null;
  editingId: string | null;
  onEdit: (athlete: Athlete) => void;
  onDelete: (athlete: Athlete) => void;
}

const COLUMN_COUNT = 10;

export function AthleteTable({
  athletes,
  rows,
  duplicates,
  filters,
  onFilters,
  search,
  onSearch,
  labels,
  tournament,
  editingId,
  onEdit,
  onDelete,
}: AthleteTableProps) {
  const c = TABLE_TEXT.columns;
  return (
    <section className="panel athlete-table-card">
      <div className="table-head">
        <h2>{labels.heading}</h2>
        <div className="table-controls no-print">
          <select
            title={TABLE_TEXT.typeFilter}
            aria-label={TABLE_TEXT.typeFilter}
            value={filters.type}
            onChange={(e) => onFilters({ type: e.target.value })}
          >
            <option value="">{TABLE_TEXT.allTypes}</option>
            {matchTypesInUse(athletes).map((type) => (
              <option key={type} value={type}>
                {type}
              </option>
            ))}
          </select>
          <select
            title={TABLE_TEXT.sexFilter}
            aria-label={TABLE_TEXT.sexFilter}
            value={filters.sex}
            onChange={(e) => onFilters({ sex: e.target.value })}
          >
            <option value="">{TABLE_TEXT.allSexes}</option>
            <option value="male">{sexLabel('male')}</option>
            <option value="female">{sexLabel('female')}</option>
          </select>
          <select
            title={TABLE_TEXT.divisionFilter}
            aria-label={TABLE_TEXT.divisionFilter}
            value={filters.division}
            onChange={(e) => onFilters({ division: e.target.value })}
          >
            <option value="">{TABLE_TEXT.allDivisions}</option>
            {rules.ageDivisions.map((d) => (
              <option key={d.key} value={d.key}>
                {d.label}
              </option>
            ))}
          </select>
          <input
            type="search"
            className="table-search"
            placeholder={TABLE_TEXT.search}
            aria-label={TABLE_TEXT.search}
            value={search}
            onChange={(e) => onSearch(e.target.value)}
          />
          <ExportMenu
            title={labels.exportTitle}
            subtitle={labels.subtitle}
            tournament={tournament}
            formats={['pdf', 'excel', 'csv']}
          />
        </div>
      </div>

      <div className="table-wrap">
        <table className="data-table athlete-table" data-export-title={labels.sheetTitle}>
          <thead>
            <tr>
              <th>{c.order}</th>
              <th>{c.name}</th>
              <th>{c.age}</th>
              <th>{c.sex}</th>
              <th>{c.province}</th>
              <th>{c.phone}</th>
              <th>{c.matchType}</th>
              <th className="no-print">{c.medical}</th>
              <th className="print-only">{c.sign}</th>
              <th className="no-print">{c.actions}</th>
            </tr>
          </thead>
          <tbody>
            {rows.length === 0 ? (
              <tr>
                <td colSpan={COLUMN_COUNT} className="empty-row">
                  {labels.empty}
                </td>
              </tr>
            ) : (
              rows.map((athlete, i) => (
                <tr
                  key={athlete.id}
                  className={athlete.id === editingId ? 'editing-row' : undefined}
                >
                  <td>{i + 1}</td>
                  <td>
                    {athlete.name}
                    {duplicates.has(collapseSpaces(athlete.name)) && (
                      <>
                        {' '}
                        <span className="duplicate-badge" title={TABLE_TEXT.duplicateTip}>
                          {TABLE_TEXT.duplicateBadge}
                        </span>
                      </>
                    )}
                  </td>
                  <td>{athlete.age}</td>
                  <td>{sexLabel(athlete.sex)}</td>
                  <td>{athlete.province}</td>
                  <td>{athlete.phone ?? TABLE_TEXT.noPhone}</td>
                  <td data-export-value={athlete.matchType}>
                    {splitList(athlete.matchType).map((type) => (
                      <span key={type} className="type-chip">
                        {type}
                      </span>
                    ))}
                  </td>
                  <td className="no-print">{athlete.medicalCondition}</td>
                  <td className="print-only sign-cell" />
                  <td className="no-print row-actions">
                    <button type="button" className="link-button" onClick={() => onEdit(athlete)}>
                      {TABLE_TEXT.edit}
                    </button>
                    <span className="muted"> | </span>
                    <button
                      type="button"
                      className="link-button danger"
                      onClick={() => onDelete(athlete)}
                    >
                      {TABLE_TEXT.remove}
                    </button>
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
    </section>
  );
}
