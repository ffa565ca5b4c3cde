import { useLayoutEffect, useRef } from 'react';
import {
  courseTotalIfComplete,
  gateInOneNote,
  thruOf,
  waitingCoursesNote,
  type Athlete,
  type CumulativeRow,
  type DailyRow,
  type MatchResult,
  type PairRow,
  type RankedRow,
  type Team,
  type TeamStanding,
  type Thru,
} from '../../rules';
import { PRINT_HIDDEN_CLASS as PRINT_HIDDEN, PRINT_ONLY_CLASS as PRINT_ONLY } from '../../export';
import { cardCellsOf } from './cardCells';
import { distinctProvinces, nameNotes, showsThru, thruCell } from './rankingView';
import { COLUMNS, TEXT } from './strings';

const DASH = '-';

/**
 * The widths of a table's columns when its rows are laid out one by one on
 * screen (`row-grid` in ranking.css): every row is a grid of the same
 * columns, so a row far below the view is laid out only once scrolled to.
 */
const WIDTH = {
  place: '4rem',
  name: 'minmax(8rem, 3fr)',
  province: 'minmax(5rem, 1.5fr)',
  thru: 'minmax(4.5rem, 1fr)',
  num: 'minmax(4rem, 1fr)',
  date: 'minmax(6.5rem, 1fr)',
} as const;

function rowColumns(widths: readonly string[]): React.CSSProperties {
  return { '--row-columns': widths.join(' ') } as React.CSSProperties;
}

function show(value: number | null | undefined): string | number {
  return value === null || value === undefined ? DASH : value;
}

function provinceOf(athlete: { province: string | null }): string {
  const p = (athlete.province ?? '').trim();
  return p === '' ? DASH : p;
}

/** A name with the notes under it; the export carries them after the name. */
function NameCell({
  name,
  badge = null,
  tieNote = null,
  waiting = null,
  rowSpan,
  extra,
  exportValue,
}: {
  name: string;
  badge?: string | null;
  tieNote?: string | null;
  waiting?: string | null;
  rowSpan?: number;
  extra?: React.ReactNode;
  exportValue?: string;
}) {
  const notes = nameNotes(badge, tieNote, waiting);
  return (
    <td
      className="entrant"
      rowSpan={rowSpan}
      data-export-value={exportValue ?? [name, ...notes].join(' · ')}
    >
      <div className="entrant-name">{name}</div>
      {extra}
      {badge && <div className="gio-badge">{badge}</div>}
      {tieNote && <div className="row-note tie-note">{TEXT.tiePrefix + tieNote}</div>}
      {waiting && <div className="row-note waiting-note">{waiting}</div>}
    </td>
  );
}

function EmptyRow({ columns, text }: { columns: number; text: string }) {
  return (
    <tr>
      <td className="empty-row" colSpan={columns}>
        {text}
      </td>
    </tr>
  );
}

/** How many gates are in, while some are missing (see `thruCell`). */
function ThruCell({ thru }: { thru: Thru | null }) {
  const { text, exported } = thruCell(thru);
  const open = text !== '' && text !== DASH;
  return (
    <td className={open ? 'num thru-cell' : 'num'} data-export-value={exported}>
      {text}
    </td>
  );
}

function CourseCells({ card }: { card: MatchResult }) {
  return (
    <>
      <td className="num">{show(courseTotalIfComplete(card, 'A'))}</td>
      <td className="num">{show(courseTotalIfComplete(card, 'B'))}</td>
    </>
  );
}

// ---- Daily ----

/** An element with its class and text, for rows made without React. */
function cell<K extends 'td' | 'div'>(
  tag: K,
  className: string | null,
  text: string | number | null,
): HTMLElementTagNameMap[K] {
  const el = document.createElement(tag);
  if (className !== null) el.className = className;
  if (text !== null) el.textContent = String(text);
  return el;
}

/** `NameCell` made without React. */
function nameCell(
  name: string,
  badge: string | null = null,
  tieNote: string | null = null,
  waiting: string | null = null,
) {
  const td = cell('td', 'entrant', null);
  td.dataset.exportValue = [name, ...nameNotes(badge, tieNote, waiting)].join(' · ');
  td.append(cell('div', 'entrant-name', name));
  if (badge) td.append(cell('div', 'gio-badge', badge));
  if (tieNote) td.append(cell('div', 'row-note tie-note', TEXT.tiePrefix + tieNote));
  if (waiting) td.append(cell('div', 'row-note waiting-note', waiting));
  return td;
}

/** `ThruCell` made without React. */
function thruTd(thru: Thru | null) {
  const { text, exported } = thruCell(thru);
  const open = text !== '' && text !== DASH;
  const td = cell('td', open ? 'num thru-cell' : 'num', text === '' ? null : text);
  td.dataset.exportValue = exported;
  return td;
}

interface DailyBodyProps {
  rows: readonly RankedRow<DailyRow>[];
  absent: readonly Athlete[];
  withThru: boolean;
  withHandicap: boolean;
  columns: number;
  emptyText: string;
}

/** The daily rows, as the cells of `NameCell` and the others would draw them. */
function dailyRows({ rows, absent, withThru, withHandicap, columns, emptyText }: DailyBodyProps) {
  const out: HTMLTableRowElement[] = [];
  if (rows.length === 0) {
    const tr = document.createElement('tr');
    const td = cell('td', 'empty-row', emptyText);
    td.colSpan = columns;
    tr.append(td);
    out.push(tr);
    return out;
  }
  rows.forEach(({ row, tieNote }, i) => {
    const c = cardCellsOf(row.result);
    const tr = document.createElement('tr');
    tr.append(
      cell('td', 'place', i + 1),
      nameCell(row.athlete.name, c.badge, tieNote, c.waiting),
      cell('td', null, provinceOf(row.athlete)),
    );
    if (withThru) tr.append(thruTd(c.thru));
    tr.append(
      cell('td', 'num', show(c.courseA)),
      cell('td', 'num', show(c.courseB)),
      cell('td', 'num strong', row.result.total),
    );
    if (withHandicap)
      tr.append(cell('td', 'num', row.handicap ?? 0), cell('td', 'num strong', row.net));
    out.push(tr);
  });
  for (const athlete of absent) {
    const tr = document.createElement('tr');
    tr.className = 'absent-row';
    tr.append(
      cell('td', 'place', DASH),
      nameCell(athlete.name),
      cell('td', null, provinceOf(athlete)),
    );
    if (withThru) tr.append(thruTd(null));
    tr.append(cell('td', 'num', DASH), cell('td', 'num', DASH), cell('td', 'num', TEXT.absent));
    if (withHandicap) tr.append(cell('td', 'num', DASH), cell('td', 'num', DASH));
    out.push(tr);
  }
  return out;
}

/**
 * The daily table's body, made with the DOM's own calls instead of React:
 * a long day's ranking is hundreds of rows of plain cells, and React's work
 * per element was most of the time the screen took to draw it. Every text
 * goes in as text; the body is made again whenever its rows change.
 */
function DailyBody(props: DailyBodyProps) {
  const body = useRef<HTMLTableSectionElement>(null);
  const { rows, absent, withThru, withHandicap, columns, emptyText } = props;
  useLayoutEffect(() => {
    body.current?.replaceChildren(
      ...dailyRows({ rows, absent, withThru, withHandicap, columns, emptyText }),
    );
  }, [rows, absent, withThru, withHandicap, columns, emptyText]);
  return <tbody ref={body} />;
}

export function DailyTable({
  title,
  rows,
  absent,
  withHandicap,
  emptyText,
}: {
  title: string;
  rows: readonly RankedRow<DailyRow>[];
  absent: readonly Athlete[];
  withHandicap: boolean;
  emptyText: string;
}) {
  const withThru = showsThru(rows.map(({ row }) => cardCellsOf(row.result).thru));
  const headers: string[] = [
    COLUMNS.place,
    COLUMNS.name,
    COLUMNS.province,
    ...(withThru ? [COLUMNS.thru] : []),
    COLUMNS.courseA,
    COLUMNS.courseB,
    COLUMNS.total,
    ...(withHandicap ? [COLUMNS.handicap, COLUMNS.net] : []),
  ];
  const widths = [
    WIDTH.place,
    WIDTH.name,
    WIDTH.province,
    ...(withThru ? [WIDTH.thru] : []),
    ...headers.slice(withThru ? 4 : 3).map(() => WIDTH.num),
  ];
  return (
    <table
      className="data-table ranking-table row-grid"
      style={rowColumns(widths)}
      data-export-title={title}
    >
      <thead>
        <tr>
          {headers.map((h, i) => (
            <th key={h} className={i >= 3 ? 'num' : undefined}>
              {h}
            </th>
          ))}
        </tr>
      </thead>
      <DailyBody
        rows={rows}
        absent={absent}
        withThru={withThru}
        withHandicap={withHandicap}
        columns={headers.length}
        emptyText={emptyText}
      />
    </table>
  );
}

// ---- Cumulative ----

export function CumulativeTable({
  title,
  rows,
  dates,
  emptyText,
}: {
  title: string;
  rows: readonly RankedRow<CumulativeRow>[];
  dates: readonly string[];
  emptyText: string;
}) {
  const columns = 6 + dates.length;
  const widths = [
    WIDTH.place,
    WIDTH.name,
    WIDTH.province,
    ...dates.map(() => WIDTH.date),
    WIDTH.num,
    WIDTH.num,
    WIDTH.num,
  ];
  return (
    <table
      className="data-table ranking-table row-grid"
      style={rowColumns(widths)}
      data-export-title={title}
    >
      <thead>
        <tr>
          <th>{COLUMNS.place}</th>
          <th>{COLUMNS.name}</th>
          <th>{COLUMNS.province}</th>
          {dates.map((d) => (
            <th key={d} className="num">
              {d}
            </th>
          ))}
          <th className="num">{COLUMNS.played}</th>
          <th className="num">{COLUMNS.average}</th>
          <th className="num">{COLUMNS.best}</th>
        </tr>
      </thead>
      <tbody>
        {rows.length === 0 && <EmptyRow columns={columns} text={emptyText} />}
        {rows.map(({ row, tieNote }, i) => (
          <tr key={row.athlete.id}>
            <td className="place">{row.average === null ? DASH : i + 1}</td>
            <NameCell name={row.athlete.name} tieNote={tieNote} />
            <td>{provinceOf(row.athlete)}</td>
            {dates.map((d) => (
              <td key={d} className="num">
                {show(row.byDate[d])}
              </td>
            ))}
            <td className="num">{row.gamesPlayed}</td>
            <td className="num strong">{show(row.average)}</td>
            <td className="num">{show(row.best)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

// ---- Pairs ----

export function PairTable({
  title,
  rows,
  emptyText,
}: {
  title: string;
  rows: readonly RankedRow<PairRow>[];
  emptyText: string;
}) {
  const withThru = showsThru(rows.map(({ row }) => thruOf([row.result])));
  const widths = [
    WIDTH.place,
    WIDTH.name,
    WIDTH.name,
    WIDTH.province,
    ...(withThru ? [WIDTH.thru] : []),
    WIDTH.num,
    WIDTH.num,
    WIDTH.num,
  ];
  return (
    <table
      className="data-table ranking-table row-grid"
      style={rowColumns(widths)}
      data-export-title={title}
    >
      <thead>
        <tr>
          <th>{COLUMNS.place}</th>
          <th>{COLUMNS.pair}</th>
          <th>{COLUMNS.members}</th>
          <th>{COLUMNS.province}</th>
          {withThru && <th className="num">{COLUMNS.thru}</th>}
          <th className="num">{COLUMNS.courseA}</th>
          <th className="num">{COLUMNS.courseB}</th>
          <th className="num">{COLUMNS.pairTotal}</th>
        </tr>
      </thead>
      <tbody>
        {rows.length === 0 && <EmptyRow columns={withThru ? 8 : 7} text={emptyText} />}
        {rows.map(({ row, tieNote }, i) => {
          const members = row.pair.members;
          const provinces = distinctProvinces(members);
          return (
            <tr key={row.pair.id}>
              <td className="place">{i + 1}</td>
              <NameCell
                name={row.pair.name}
                badge={gateInOneNote(row.result)}
                tieNote={tieNote}
                waiting={waitingCoursesNote(row.result)}
              />
              <td data-export-value={members.map((m) => m.name).join(' / ')}>
                {members.map((m) => (
                  <div key={m.id}>{m.name}</div>
                ))}
              </td>
              <td>{provinces.length === 0 ? DASH : provinces.join(' / ')}</td>
              {withThru && <ThruCell thru={thruOf([row.result])} />}
              <CourseCells card={row.result} />
              <td className="num strong">{row.result.total}</td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}

// ---- Teams ----

/** A team's count: over every member's own card of the day. */
const teamThru = (standing: TeamStanding) => thruOf(standing.members.map((m) => m.result));

function TeamBlock({
  standing,
  countBest,
  withThru,
}: {
  standing: TeamStanding;
  countBest: number;
  withThru: boolean;
}) {
  const { team, members, total, rank, tied, tieNote } = standing;
  const span = members.length + 1;
  const provinces = distinctProvinces(
    members.map((m) => m.athlete),
    team.name.trim(),
  );
  const provincesText = provinces.join(' / ');
  const exportValue =
    team.name +
    (provinces.length > 0 ? ` (${provincesText})` : '') +
    (tieNote ? ` · ${TEXT.tiePrefix}${tieNote}` : '');
  return (
    <tbody className="team-block">
      {members.map((m, i) => (
        <tr key={m.athlete.id}>
          {i === 0 && (
            <>
              <td className="place" rowSpan={span}>
                <div>{show(rank)}</div>
                {tied && <div className="row-note">{TEXT.tied}</div>}
              </td>
              <NameCell
                name={team.name}
                tieNote={tieNote}
                rowSpan={span}
                exportValue={exportValue}
                extra={
                  provinces.length > 0 && (
                    <div className={`row-note ${PRINT_ONLY}`}>{provincesText}</div>
                  )
                }
              />
            </>
          )}
          <td className="num">{i + 1}</td>
          <NameCell
            name={m.athlete.name}
            badge={m.result && gateInOneNote(m.result)}
            waiting={m.result && waitingCoursesNote(m.result)}
          />
          <td className={PRINT_HIDDEN}>{provinceOf(m.athlete)}</td>
          {withThru && <ThruCell thru={thruOf([m.result])} />}
          <td className="num">{show(m.result && courseTotalIfComplete(m.result, 'A'))}</td>
          <td className="num">{show(m.result && courseTotalIfComplete(m.result, 'B'))}</td>
          <td className="num">{show(m.total)}</td>
          <td className="num strong">{m.counted ? m.total : ''}</td>
        </tr>
      ))}
      <tr className="team-total-row">
        {members.length === 0 && (
          <>
            <td className="place">{show(rank)}</td>
            <NameCell name={team.name} exportValue={exportValue} />
          </>
        )}
        <td />
        <td />
        <td className={PRINT_HIDDEN} />
        {withThru && <ThruCell thru={teamThru(standing)} />}
        <td className="team-total-label" colSpan={3}>
          {total === null ? `คะแนนไม่ครบ ${countBest} คน` : `รวม ${countBest} คนที่น้อยที่สุด`}
        </td>
        <td className="num strong">{show(total)}</td>
      </tr>
    </tbody>
  );
}

export function TeamTable({
  title,
  standings,
  countBest,
  emptyText,
}: {
  title: string;
  standings: readonly TeamStanding<Team>[];
  countBest: number;
  emptyText: string;
}) {
  const withThru = showsThru(standings.map(teamThru));
  return (
    <table className="data-table ranking-table team-table" data-export-title={title}>
      <thead>
        <tr>
          <th>{COLUMNS.place}</th>
          <th data-export-value={COLUMNS.teamPrinted}>
            <span className={PRINT_HIDDEN}>{COLUMNS.team}</span>
            <span className={PRINT_ONLY}>{COLUMNS.teamPrinted}</span>
          </th>
          <th className="num">{COLUMNS.memberNo}</th>
          <th>{COLUMNS.name}</th>
          <th className={PRINT_HIDDEN}>{COLUMNS.province}</th>
          {withThru && <th className="num">{COLUMNS.thru}</th>}
          <th className="num">{COLUMNS.courseA}</th>
          <th className="num">{COLUMNS.courseB}</th>
          <th className="num">{COLUMNS.memberScore}</th>
          <th className="num">{COLUMNS.teamScore}</th>
        </tr>
      </thead>
      {standings.length === 0 && (
        <tbody>
          <EmptyRow columns={withThru ? 10 : 9} text={emptyText} />
        </tbody>
      )}
      {standings.map((s) => (
        <TeamBlock key={s.team.id} standing={s} countBest={countBest} withThru={withThru} />
      ))}
    </table>
  );
}
