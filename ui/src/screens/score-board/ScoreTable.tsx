/** The score board's grid: the head of courses and gates, then the entrants' rows in blocks. */
import { useMemo, useRef, type CSSProperties, type KeyboardEvent } from 'react';
import type { Course } from '../../rules';
import type { BoardCells } from './boardCells';
import { drawFocused, ROW_REM, textWidth, useFarBlocks } from './offScreen';
import { CELL_SELECTOR, ScoreRow } from './ScoreRow';
import { ScoreTableHead } from './ScoreTableHead';
import {
  blocksOf,
  COLUMN_REM,
  isHistoryKey,
  isMoveKey,
  moveTarget,
  scoreColumns,
  sidewaysScroll,
  textColumnRem,
  type BoardRow,
  type BoardView,
} from './scoreBoardModel';
import { TEXT } from './strings';

interface ScoreTableProps {
  board: BoardView;
  /** The type's entrants are teams or pairs: a note column names them. */
  multi: boolean;
  type: string;
  gates: readonly number[];
  cells: BoardCells;
  shown: { tournamentId: string; date: string };
  onCellText: (row: BoardRow, course: Course, gate: number, text: string) => void;
  onCellLeave: (row: BoardRow, course: Course, gate: number, text: string) => void;
  onHistory: (row: BoardRow, course: Course, gate: number) => void;
}

export function ScoreTable({
  board,
  multi,
  type,
  gates,
  cells,
  shown,
  onCellText,
  onCellLeave,
  onHistory,
}: ScoreTableProps) {
  // Every line shares one set of fixed columns, sized to the texts shown.
  const columns = useMemo(() => {
    const name = textColumnRem(
      [TEXT.name, ...board.rows.map((r) => r.name)],
      textWidth(true),
      COLUMN_REM.name,
    );
    const note = multi
      ? textColumnRem(
          [type, TEXT.noTeam, ...board.rows.map((r) => r.note ?? '')],
          textWidth(false),
          COLUMN_REM.note,
        )
      : null;
    return scoreColumns(name, note, gates.length);
  }, [board.rows, multi, type, gates.length]);
  const blocks = useMemo(() => blocksOf(board.lines), [board.lines]);
  const tableWrap = useRef<HTMLDivElement>(null);
  useFarBlocks(tableWrap, blocks);

  // ---- Keyboard ----

  const reveal = (cell: HTMLElement) => {
    const wrap = tableWrap.current;
    cell.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    if (!wrap) return;
    const name = wrap.querySelector<HTMLElement>('th.col-name');
    // The course sums stay fixed beside the total: the cell is to stay clear of both.
    const sums = wrap.querySelector<HTMLElement>('th.sum-a');
    if (!name || !sums) return;
    const delta = sidewaysScroll(
      cell.getBoundingClientRect(),
      name.getBoundingClientRect().right,
      sums.getBoundingClientRect().left,
    );
    if (delta !== 0) wrap.scrollLeft += delta;
  };

  const onGridKey = (e: KeyboardEvent<HTMLTableElement>) => {
    const el = e.target as HTMLElement;
    if (isHistoryKey(e) && el.matches(CELL_SELECTOR)) {
      const row = board.rows[Number(el.dataset.row)];
      if (row === undefined) return;
      e.preventDefault();
      onHistory(row, el.dataset.course as Course, Number(el.dataset.gate));
      return;
    }
    if (!(el instanceof HTMLInputElement) || !el.matches(CELL_SELECTOR)) return;
    if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey || !isMoveKey(e.key)) return;
    const pos = {
      row: Number(el.dataset.row),
      course: el.dataset.course as Course,
      gate: Number(el.dataset.gate),
    };
    const to = moveTarget(pos, e.key, board.rows.length);
    if (to === 'stay') return;
    e.preventDefault();
    if (to === 'leave') {
      el.blur();
      return;
    }
    const selector = `${CELL_SELECTOR}[data-row="${to.row}"][data-course="${to.course}"][data-gate="${to.gate}"]`;
    const next = tableWrap.current?.querySelector<HTMLElement>(selector);
    if (!next) return;
    // A plain cell opens as it takes the focus, and its field may stand in
    // its place by the time it is to be scrolled to.
    next.focus({ preventScroll: true });
    const shown = next.isConnected ? next : tableWrap.current?.querySelector<HTMLElement>(selector);
    if (shown) reveal(shown);
  };

  const columnCount = 1 + (multi ? 1 : 0) + 2 * gates.length + 2 + 1;

  return (
    <div className="score-table-wrap" ref={tableWrap}>
      <table
        className="score-table"
        onKeyDown={onGridKey}
        onFocus={drawFocused}
        style={
          {
            '--score-columns': columns,
            '--score-sum': `${COLUMN_REM.sum}rem`,
            '--score-total': `${COLUMN_REM.total}rem`,
          } as CSSProperties
        }
      >
        <ScoreTableHead multi={multi} type={type} gates={gates} />
        {board.empty !== null ? (
          <tbody>
            <tr>
              <td colSpan={columnCount} className="score-empty span-all">
                {board.empty}
              </td>
            </tr>
          </tbody>
        ) : (
          blocks.map((block, n) => (
            <tbody
              key={n}
              className="score-block"
              style={{ containIntrinsicHeight: `auto ${block.length * ROW_REM}rem` }}
            >
              {block.map((line) =>
                line.kind === 'section' ? (
                  <tr key={'section:' + line.sex} className="section-row">
                    <td colSpan={columnCount} className="span-all">
                      <span>{line.label}</span>
                    </td>
                  </tr>
                ) : (
                  <ScoreRow
                    key={line.row.cardKey}
                    row={line.row}
                    index={line.index}
                    multi={multi}
                    gates={gates}
                    store={cells}
                    tournamentId={shown.tournamentId}
                    date={shown.date}
                    onText={onCellText}
                    onLeave={onCellLeave}
                    onHistory={onHistory}
                  />
                ),
              )}
            </tbody>
          ))
        )}
      </table>
    </div>
  );
}
