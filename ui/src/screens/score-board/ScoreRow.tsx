/** One entrant's line of the score board and the cells in it. */
import {
  memo,
  useCallback,
  useMemo,
  useSyncExternalStore,
  type ChangeEvent,
  type FocusEvent,
  type MouseEvent,
} from 'react';
import type { Course } from '../../rules';
import type { BoardCells } from './boardCells';
import {
  cellKey,
  COURSES,
  digitsOnly,
  filledNote,
  rowSums,
  sumText,
  type BoardRow,
} from './scoreBoardModel';
import { STATION_TEXTS, TEXT } from './strings';

/** Every cell: a text field while open for typing, plain text otherwise. */
export const CELL_SELECTOR = '.score-cell';

interface ScoreRowProps {
  row: BoardRow;
  index: number;
  multi: boolean;
  gates: readonly number[];
  store: BoardCells;
  tournamentId: string;
  date: string;
  onText: (row: BoardRow, course: Course, gate: number, text: string) => void;
  onLeave: (row: BoardRow, course: Course, gate: number, text: string) => void;
  /** The organiser asks for a cell's history (right click, the menu key). */
  onHistory: (row: BoardRow, course: Course, gate: number) => void;
}

/** The course and gate a cell of a row stands for, from its data attributes. */
function placeOf(cell: HTMLElement): { course: Course; gate: number } {
  return { course: cell.dataset.course as Course, gate: Number(cell.dataset.gate) };
}

/** The cell key (course and gate) a cell of a row stands for. */
function cellKeyOf(cell: HTMLElement): string {
  const { course, gate } = placeOf(cell);
  return cellKey(course, gate);
}

/**
 * One entrant's line. It listens to its own cells only, so it is drawn again
 * when one of them is typed in, saved, or opened or closed for typing, and
 * for nothing else; its cells share the row's handlers.
 *
 * A cell is plain focusable text until it is to be typed in: then it is drawn
 * as a text field, which takes the focus, and it goes back to text when
 * another cell opens. A grid of a few thousand text fields makes the browser
 * go over every one of them each time the focus leaves one.
 */
export const ScoreRow = memo(function ScoreRow({
  row,
  index,
  multi,
  gates,
  store,
  tournamentId,
  date,
  onText,
  onLeave,
  onHistory,
}: ScoreRowProps) {
  const subscribe = useCallback(
    (listener: () => void) => store.subscribe(tournamentId, date, row.cardKey, listener),
    [store, tournamentId, date, row.cardKey],
  );
  const { cells, drafts, open, marks } = useSyncExternalStore(subscribe, () =>
    store.row(tournamentId, date, row.cardKey),
  );
  const card = row.cardKey;
  const change = useCallback(
    (e: ChangeEvent<HTMLInputElement>) => {
      const { course, gate } = placeOf(e.target);
      onText(row, course, gate, digitsOnly(e.target.value));
    },
    [row, onText],
  );
  const focusField = useCallback(
    (e: FocusEvent<HTMLInputElement>) => {
      store.focus(card, cellKeyOf(e.target));
      e.target.select();
    },
    [store, card],
  );
  const leave = useCallback(
    (e: FocusEvent<HTMLInputElement>) => {
      const { course, gate } = placeOf(e.target);
      onLeave(row, course, gate, e.target.value);
      store.left(card, cellKey(course, gate));
    },
    [row, onLeave, store, card],
  );
  const openCell = useCallback(
    (cell: HTMLElement) => store.edit(card, cellKeyOf(cell)),
    [store, card],
  );
  const focusCell = useCallback(
    (e: FocusEvent<HTMLElement>) => openCell(e.currentTarget),
    [openCell],
  );
  // The field is opened at once on a press, so the text under the pointer is
  // not selected and the focus does not rest on the plain cell first.
  const pressCell = useCallback(
    (e: MouseEvent<HTMLElement>) => {
      if (e.button !== 0) return;
      e.preventDefault();
      openCell(e.currentTarget);
    },
    [openCell],
  );
  const takeFocus = useCallback(
    (field: HTMLInputElement | null) => {
      if (field && store.takeFocus(card, cellKeyOf(field))) field.focus({ preventScroll: true });
    },
    [store, card],
  );

  const history = useCallback(
    (e: MouseEvent<HTMLElement>) => {
      e.preventDefault();
      const { course, gate } = placeOf(e.currentTarget);
      onHistory(row, course, gate);
    },
    [row, onHistory],
  );

  // One object for as long as the row's handlers stay: a cell whose own
  // value did not change is then not drawn again with its row.
  const handlers = useMemo<CellHandlers>(
    () => ({ change, focusField, leave, takeFocus, focusCell, pressCell, history }),
    [change, focusField, leave, takeFocus, focusCell, pressCell, history],
  );

  const sums = rowSums(cells);
  const filled = filledNote(sums.filled, gates.length);
  return (
    <tr className="score-row">
      <th scope="row" className="col-name">
        <span className="cell-text">{row.name}</span>
      </th>
      {multi && (
        <td className={'col-note' + (row.noTeam ? ' is-missing' : '')}>
          <span className="cell-text">{row.noTeam ? TEXT.noTeam : row.note}</span>
        </td>
      )}
      {COURSES.map((course) =>
        gates.map((gate) => {
          const key = cellKey(course, gate);
          const stored = cells?.get(key);
          const draft = drafts?.get(key);
          return (
            <ScoreCell
              key={key}
              name={row.name}
              index={index}
              course={course}
              gate={gate}
              text={draft?.text ?? (stored === undefined ? '' : String(stored))}
              // A station's entry is marked until something else is typed over it.
              station={draft === undefined ? marks?.get(key) : undefined}
              open={open?.has(key) === true}
              handlers={handlers}
            />
          );
        }),
      )}
      <td className="sum-cell sum-a">{sumText(sums.a)}</td>
      <td className="sum-cell sum-b">{sumText(sums.b)}</td>
      <td className="col-total">
        <div className="total-value">{sumText(sums.total)}</div>
        {filled !== null && <div className="filled-note">{filled}</div>}
      </td>
    </tr>
  );
});

/** What every cell of a row shares: the row's handlers. */
interface CellHandlers {
  change: (e: ChangeEvent<HTMLInputElement>) => void;
  focusField: (e: FocusEvent<HTMLInputElement>) => void;
  leave: (e: FocusEvent<HTMLInputElement>) => void;
  takeFocus: (field: HTMLInputElement | null) => void;
  focusCell: (e: FocusEvent<HTMLElement>) => void;
  pressCell: (e: MouseEvent<HTMLElement>) => void;
  history: (e: MouseEvent<HTMLElement>) => void;
}

interface ScoreCellProps {
  name: string;
  index: number;
  course: Course;
  gate: number;
  text: string;
  /** The name of the station whose entry the cell shows, if any. */
  station: string | undefined;
  open: boolean;
  handlers: CellHandlers;
}

/**
 * One cell, drawn again only when what it shows changes: a saved cell's row
 * redraws its sums, not the other few dozen cells beside it.
 */
const ScoreCell = memo(function ScoreCell({
  name,
  index,
  course,
  gate,
  text,
  station,
  open,
  handlers,
}: ScoreCellProps) {
  const inOne = text !== '' && Number(text) === 1;
  const classes =
    'score-td' + (inOne ? ' is-gate-in-one' : '') + (station !== undefined ? ' is-station' : '');
  const tips = [
    inOne ? TEXT.gateInOne : null,
    station !== undefined ? STATION_TEXTS.markedBy(station) : null,
  ].filter((t) => t !== null);
  // Both forms of a cell carry its name and where it stands.
  const place = {
    className: 'score-cell',
    'aria-label': TEXT.cellLabel(name, course, gate),
    'data-row': index,
    'data-course': course,
    'data-gate': gate,
  };
  return (
    <td className={classes} title={tips.length > 0 ? tips.join(' · ') : undefined}>
      {open ? (
        <input
          ref={handlers.takeFocus}
          {...place}
          type="text"
          inputMode="numeric"
          autoComplete="off"
          value={text}
          onChange={handlers.change}
          onFocus={handlers.focusField}
          onBlur={handlers.leave}
          onContextMenu={handlers.history}
        />
      ) : (
        <span
          {...place}
          role="textbox"
          tabIndex={0}
          onFocus={handlers.focusCell}
          onMouseDown={handlers.pressCell}
          onContextMenu={handlers.history}
        >
          {text}
        </span>
      )}
    </td>
  );
});
