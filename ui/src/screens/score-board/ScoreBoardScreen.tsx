/**
 * The score board: officials type the strokes of the paper cards gate by
 * gate; every cell is saved on its own when the cursor leaves it.
 */
import {
  memo,
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ChangeEvent,
  type CSSProperties,
  type FocusEvent,
  type KeyboardEvent,
  type MouseEvent,
} from 'react';
import { MatchTypeTabs } from '../../components/MatchTypeTabs';
import { commands, errorText, invoke } from '../../platform';
import { makeInvoke } from '../../platform/invoke';
import {
  entersMatchType,
  eventKeyOf,
  gateNumbers,
  isMultiMemberType,
  matchTypesInUse,
  rules,
  scoringKindOf,
  settingKey,
  usePersistedValue,
  type Athlete,
  type Course,
  type Team,
  isText,
} from '../../rules';
import { useTournaments } from '../../shell/TournamentContext';
import { BoardCells } from './boardCells';
import { CellSaver, type CellTarget } from './cellSaver';
import { SaveProgressStore, savedText, statusOf } from './saveStatus';
import {
  blocksOf,
  buildBoard,
  buildScoreGrid,
  cellKey,
  COLUMN_REM,
  COURSES,
  defaultSexFilter,
  digitsOnly,
  filledNote,
  isMoveKey,
  isSexFilter,
  moveTarget,
  resolveDate,
  rowSums,
  scoreColumns,
  sexCounts,
  sidewaysScroll,
  sumText,
  textColumnRem,
  typedMatchDay,
  type BoardRow,
  type SexFilter,
} from './scoreBoardModel';
import { SETTING, SETTING_PREFIX, TEXT } from './strings';
import './scoreBoard.css';

interface Loaded {
  tournamentId: string | null;
  athletes: Athlete[];
  teams: Team[];
  dates: string[];
}

const NOTHING_LOADED: Loaded = { tournamentId: null, athletes: [], teams: [], dates: [] };

const isOptionalText = (v: unknown): v is string | null => v === null || typeof v === 'string';
// Saves made while the page is going away must outlive it.
const invokeKeepalive = makeInvoke((input, init) => fetch(input, { ...init, keepalive: true }));

/** Every cell: a text field while open for typing, plain text otherwise. */
const CELL_SELECTOR = '.score-cell';
/** A row's usual height, for the space of a block not drawn yet. */
const ROW_REM = 2.1;
/** The class of a block out of view, and how far around the view blocks are still drawn. */
const FAR = 'is-far';
const FAR_MARGIN = '25% 0px';

let measuring: CanvasRenderingContext2D | null | undefined;

/** Measures texts as the grid draws them (bold for names), or null when it cannot. */
function textWidth(bold: boolean): (text: string) => number | null {
  if (measuring === undefined) {
    try {
      measuring = document.createElement('canvas').getContext('2d');
    } catch {
      measuring = null;
    }
  }
  const context = measuring;
  if (!context) return () => null;
  const root = getComputedStyle(document.documentElement);
  const size = 0.9 * (parseFloat(root.fontSize) || 16);
  context.font = `${bold ? 700 : 400} ${size}px ${getComputedStyle(document.body).fontFamily}`;
  return (text) => context.measureText(text).width;
}

export function ScoreBoardScreen() {
  const { current } = useTournaments();
  const tournamentId = current?.id ?? null;

  const [loaded, setLoaded] = useState<Loaded>(NOTHING_LOADED);
  // The cells' strokes and typed texts: each row listens to its own.
  const cells = useMemo(() => new BoardCells(), []);
  const [reloads, setReloads] = useState(0);

  const [error, setError] = useState<string | null>(null);
  const progress = useMemo(() => new SaveProgressStore(), []);

  const key = (name: string) =>
    tournamentId === null ? null : settingKey(SETTING_PREFIX, tournamentId, name);
  const [rememberedDate, setRememberedDate] = usePersistedValue<string | null>(
    key(SETTING.date),
    null,
    isOptionalText,
  );
  const [type, setType] = usePersistedValue<string>(
    key(SETTING.type),
    rules.matchTypes[0] ?? '',
    isText,
  );
  const [sex, setSex] = usePersistedValue<SexFilter>(
    key(SETTING.gender(type)),
    defaultSexFilter(type),
    isSexFilter,
  );
  const [search, setSearch] = useState('');
  // The new day is typed in the form the day selector shows; the calendar fills it in too.
  const [newDayText, setNewDayText] = useState('');
  const newDate = typedMatchDay(newDayText);
  const dayPicker = useRef<HTMLInputElement>(null);

  const unloading = useRef(false);
  const saver = useMemo(
    () =>
      new CellSaver(
        (command, args) => (unloading.current ? invokeKeepalive : invoke)(command, args),
        {
          storedOf: (t) => cells.stored(t),
          onStored: (t, strokes) => cells.store(t, strokes),
          onSaved: () => {
            setError(null);
            progress.set({ savedAt: new Date() });
          },
          onError: setError,
          onInFlight: (inFlight) => progress.set({ inFlight }),
        },
      ),
    [progress, cells],
  );

  /** Saves every typed text that differs from what its cell holds or will hold. */
  const flushDrafts = useCallback(() => {
    for (const draft of cells.allDrafts()) {
      if (saver.wouldSend(draft.target, draft.text)) saver.save(draft.target, draft.text);
    }
  }, [saver, cells]);

  // A typed stroke is never dropped: leaving the screen or switching the
  // tournament saves what is still typed first.
  useEffect(() => {
    return () => {
      flushDrafts();
      cells.forgetDrafts();
    };
  }, [tournamentId, flushDrafts, cells]);

  // Closing the window too: the saves go out as requests that outlive the page.
  useEffect(() => {
    const onLeave = () => {
      unloading.current = true;
      flushDrafts();
      setTimeout(() => (unloading.current = false), 0);
    };
    window.addEventListener('pagehide', onLeave);
    window.addEventListener('beforeunload', onLeave);
    return () => {
      window.removeEventListener('pagehide', onLeave);
      window.removeEventListener('beforeunload', onLeave);
    };
  }, [flushDrafts]);

  // Load everything whenever the tournament changes (and after a day is deleted).
  useEffect(() => {
    if (tournamentId === null) {
      setLoaded(NOTHING_LOADED);
      cells.load(null, new Map());
      return;
    }
    let stale = false;
    const args = { tournamentId };
    // Saves still on their way land before the cards are read again.
    void saver
      .idle()
      .then(() =>
        Promise.all([
          commands.get_athletes(args),
          commands.get_match_results(args),
          commands.list_match_dates(args),
          commands.get_teams(args),
        ]),
      )
      .then(
        ([athletes, cards, dates, teams]) => {
          if (stale) return;
          cells.load(tournamentId, buildScoreGrid(cards ?? []));
          setLoaded({
            tournamentId,
            athletes: athletes ?? [],
            teams: teams ?? [],
            dates: dates ?? [],
          });
        },
        (e: unknown) => {
          if (!stale) setError(errorText(e));
        },
      );
    return () => {
      stale = true;
    };
  }, [tournamentId, reloads, saver, cells]);

  const data = loaded.tournamentId === tournamentId ? loaded : NOTHING_LOADED;
  const date = resolveDate(rememberedDate, data.dates);

  // A remembered day that is gone is replaced by the first day, once loaded.
  useEffect(() => {
    if (data.tournamentId !== null && date !== rememberedDate) setRememberedDate(date);
  }, [data.tournamentId, date, rememberedDate, setRememberedDate]);

  const types = useMemo(() => matchTypesInUse(data.athletes), [data.athletes]);
  const pairKind = scoringKindOf(type).kind === 'pair';
  const multi = isMultiMemberType(type);
  const event = eventKeyOf(type);
  const counts = useMemo(() => sexCounts(data.athletes, type), [data.athletes, type]);
  const board = useMemo(
    () => buildBoard({ type, athletes: data.athletes, teams: data.teams, sex, search }),
    [type, data.athletes, data.teams, sex, search],
  );
  const gates = useMemo(() => gateNumbers(), []);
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

  // The latest view, for handlers that stay the same between renders.
  const view = useRef({ tournamentId, date, event, rows: board.rows });
  view.current = { tournamentId, date, event, rows: board.rows };

  const targetOf = useCallback((row: BoardRow, course: Course, gate: number): CellTarget | null => {
    const { tournamentId: t, date: d, event: e } = view.current;
    if (t === null || d === null) return null;
    return {
      tournamentId: t,
      matchDate: d,
      event: e,
      athleteId: row.athleteId,
      teamId: row.teamId,
      rowName: row.name,
      cardKey: row.cardKey,
      course,
      gate,
    };
  }, []);

  const onCellText = useCallback(
    (row: BoardRow, course: Course, gate: number, text: string) => {
      const target = targetOf(row, course, gate);
      if (target !== null) cells.type(target, text);
    },
    [targetOf, cells],
  );

  const onCellLeave = useCallback(
    (row: BoardRow, course: Course, gate: number, text: string) => {
      const target = targetOf(row, course, gate);
      if (target !== null) saver.save(target, text);
    },
    [saver, targetOf],
  );

  // ---- Switching what is shown: what is still typed is saved first ----

  const chooseType = (next: string) => {
    flushDrafts();
    setType(next);
  };
  const chooseSex = (next: SexFilter) => {
    flushDrafts();
    setSex(next);
  };
  const chooseDate = (next: string | null) => {
    flushDrafts();
    setRememberedDate(next);
  };

  const addDay = async () => {
    const tid = tournamentId;
    if (tid === null || newDate === '' || data.dates.includes(newDate)) return;
    try {
      await commands.create_match_date({ tournamentId: tid, matchDate: newDate });
      flushDrafts();
      setLoaded((l) =>
        l.tournamentId === tid ? { ...l, dates: [...l.dates, newDate].sort() } : l,
      );
      setRememberedDate(newDate);
      setNewDayText('');
      setError(null);
    } catch (e) {
      setError(errorText(e));
    }
  };

  const deleteDay = async () => {
    const tid = tournamentId;
    if (tid === null || date === null) return;
    if (!window.confirm(TEXT.confirmDeleteDay(date))) return;
    flushDrafts();
    try {
      await commands.delete_match_date({ tournamentId: tid, matchDate: date });
      const left = data.dates.filter((d) => d !== date);
      setLoaded((l) => (l.tournamentId === tid ? { ...l, dates: left } : l));
      setRememberedDate(left[0] ?? null);
      setReloads((n) => n + 1);
      setError(null);
    } catch (e) {
      setError(errorText(e));
    }
  };

  const shown = tournamentId !== null && date !== null ? { tournamentId, date } : null;
  const ready = shown !== null;
  const tableWrap = useRef<HTMLDivElement>(null);

  // Blocks out of the grid's view are laid out but not drawn (see .is-far in
  // scoreBoard.css). The browser by itself draws every block within about two
  // views below the visible rows, and the frame it draws when a cell is left
  // goes over all of them again; here only the rows in view and a quarter of
  // a view around them are drawn.
  useEffect(() => {
    const wrap = tableWrap.current;
    if (!wrap || typeof IntersectionObserver !== 'function') return;
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) entry.target.classList.toggle(FAR, !entry.isIntersecting);
      },
      { root: wrap, rootMargin: FAR_MARGIN },
    );
    const drawn = wrap.querySelectorAll('tbody.score-block');
    drawn.forEach((block) => observer.observe(block));
    return () => {
      observer.disconnect();
      drawn.forEach((block) => block.classList.remove(FAR));
    };
  }, [blocks, ready]);

  /** A cell that gets the focus is drawn at once, before its block is seen to be in view. */
  const drawFocused = (e: FocusEvent<HTMLTableElement>) => {
    e.target.closest('tbody.' + FAR)?.classList.remove(FAR);
  };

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
    if (!(el instanceof HTMLInputElement) || !el.matches(CELL_SELECTOR)) return;
    if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey || !isMoveKey(e.key)) return;
    const pos = {
      row: Number(el.dataset.row),
      course: el.dataset.course as Course,
      gate: Number(el.dataset.gate),
    };
    const to = moveTarget(pos, e.key, view.current.rows.length);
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

  // ---- The save button keeps the focus where it is ----

  const pressSave = () => {
    const active = document.activeElement;
    if (active instanceof HTMLInputElement && active.matches(CELL_SELECTOR)) active.blur();
    else progress.set({ savedAt: new Date() });
  };

  const columnCount = 1 + (multi ? 1 : 0) + 2 * gates.length + 2 + 1;

  return (
    <div className="page score-board">
      <h1 className="page-heading">{TEXT.heading}</h1>

      <MatchTypeTabs
        types={types}
        active={type}
        label={(t) => t}
        badge={(t) =>
          String(data.athletes.filter((a) => entersMatchType(a, t)).length) + TEXT.personsSuffix
        }
        onChange={chooseType}
      />

      <div className="score-controls">
        <select
          aria-label={TEXT.dayLabel}
          value={date ?? ''}
          onChange={(e) => chooseDate(e.target.value === '' ? null : e.target.value)}
        >
          {data.dates.length === 0 ? (
            <option value="">{TEXT.noMatchDays}</option>
          ) : (
            data.dates.map((d) => (
              <option key={d} value={d}>
                {d}
              </option>
            ))
          )}
        </select>
        {ready && !pairKind && (
          <>
            <select
              aria-label={TEXT.sexLabel}
              value={sex}
              onChange={(e) => chooseSex(e.target.value as SexFilter)}
            >
              <option value="male">{TEXT.sexOption.male + counts.male + ')'}</option>
              <option value="female">{TEXT.sexOption.female + counts.female + ')'}</option>
              <option value="all">{TEXT.sexOption.all + counts.all + ')'}</option>
            </select>
            <input
              type="text"
              className="score-search"
              placeholder={multi ? TEXT.searchTeams : TEXT.searchAthletes}
              value={search}
              onChange={(e) => setSearch(e.target.value)}
            />
          </>
        )}
        <div className="score-day-actions">
          <span className="new-day">
            <input
              type="text"
              className="new-day-text"
              inputMode="numeric"
              aria-label={TEXT.newDayLabel}
              placeholder={TEXT.newDayPlaceholder}
              title={TEXT.newDayHint}
              aria-invalid={newDayText.trim() !== '' && newDate === ''}
              value={newDayText}
              onChange={(e) => setNewDayText(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') void addDay();
              }}
            />
            <button
              type="button"
              className="btn btn-icon new-day-calendar"
              aria-label={TEXT.pickDay}
              title={TEXT.pickDay}
              onClick={() => openCalendar(dayPicker.current)}
            >
              📅
            </button>
            {/* The browser's calendar, shown by the button; its own box would
                show the date in the system's form (mm/dd/yyyy), so it stays hidden. */}
            <input
              ref={dayPicker}
              type="date"
              className="new-day-picker"
              tabIndex={-1}
              aria-hidden="true"
              value={newDate}
              onChange={(e) => setNewDayText(e.target.value)}
            />
          </span>
          <button
            type="button"
            className="btn btn-primary"
            disabled={newDate === ''}
            onClick={() => void addDay()}
          >
            {TEXT.addDay}
          </button>
          <button
            type="button"
            className="btn btn-danger"
            disabled={date === null}
            onClick={() => void deleteDay()}
          >
            {TEXT.deleteDay}
          </button>
        </div>
      </div>

      {error !== null && (
        <div className="error-box" role="alert">
          {error}
        </div>
      )}

      {tournamentId === null ? (
        <p className="notice">{TEXT.noTournament}</p>
      ) : date === null ? (
        <p className="notice">{TEXT.noDay}</p>
      ) : null}

      <div className="score-hint-row">
        <p className="hint">{TEXT.hint}</p>
        {ready && (
          <div className="score-save">
            <SaveStatusLine error={error} progress={progress} />
            <button
              type="button"
              className="btn"
              onMouseDown={(e) => e.preventDefault()}
              onClick={pressSave}
            >
              {TEXT.save}
            </button>
          </div>
        )}
      </div>

      {shown && (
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
            <thead>
              <tr>
                <th rowSpan={2} className="col-name span-rows">
                  <span className="cell-text">{TEXT.name}</span>
                </th>
                {multi && (
                  <th rowSpan={2} className="col-note span-rows">
                    <span className="cell-text">{type}</span>
                  </th>
                )}
                <th
                  colSpan={gates.length}
                  className="course-head"
                  style={{ gridColumn: `span ${gates.length}` }}
                >
                  {TEXT.courseA}
                </th>
                <th
                  colSpan={gates.length}
                  className="course-head"
                  style={{ gridColumn: `span ${gates.length}` }}
                >
                  {TEXT.courseB}
                </th>
                <th
                  colSpan={2}
                  className="course-head sum-head-group"
                  style={{ gridColumn: 'span 2' }}
                >
                  {TEXT.courseSums}
                </th>
                <th rowSpan={2} className="col-total span-rows">
                  {TEXT.total}
                </th>
              </tr>
              <tr>
                {COURSES.map((course) =>
                  gates.map((g) => (
                    <th key={course + g} className="gate-head">
                      {g}
                    </th>
                  )),
                )}
                <th className="sum-head sum-a">A</th>
                <th className="sum-head sum-b">B</th>
              </tr>
            </thead>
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
                      />
                    ),
                  )}
                </tbody>
              ))
            )}
          </table>
        </div>
      )}
    </div>
  );
}

/** Opens the browser's calendar of a date input; where it has none, the typed box is all there is. */
function openCalendar(input: HTMLInputElement | null) {
  if (!input) return;
  try {
    input.showPicker();
  } catch {
    // No calendar to show (an older engine, or not allowed just now).
  }
}

function SaveStatusLine({
  error,
  progress,
}: {
  error: string | null;
  progress: SaveProgressStore;
}) {
  const now = useSyncExternalStore(progress.subscribe, progress.get);
  const tone = statusOf(error, now)?.tone;
  // Always there, in a box of its own size, with every text in it and only
  // the one that holds shown: the status changes twice with every saved
  // cell, and a change of text would make the browser lay the page out again
  // in the very frame the save's answer waits behind. Only the time of the
  // last save changes as text, once its answer is in.
  const texts = [
    ['saving', TEXT.saving],
    ['saved', now.savedAt ? savedText(now.savedAt) : ''],
    ['failed', TEXT.saveFailed],
  ] as const;
  return (
    <span className="save-status" role="status">
      {texts.map(([t, text]) => (
        <span key={t} className={`status-text is-${t}` + (t === tone ? ' is-shown' : '')}>
          {text}
        </span>
      ))}
    </span>
  );
}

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
}: ScoreRowProps) {
  const subscribe = useCallback(
    (listener: () => void) => store.subscribe(tournamentId, date, row.cardKey, listener),
    [store, tournamentId, date, row.cardKey],
  );
  const { cells, drafts, open } = useSyncExternalStore(subscribe, () =>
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
          const text = drafts?.get(key)?.text ?? (stored === undefined ? '' : String(stored));
          const inOne = text !== '' && Number(text) === 1;
          // Both forms of a cell carry its name and where it stands.
          const place = {
            className: 'score-cell',
            'aria-label': TEXT.cellLabel(row.name, course, gate),
            'data-row': index,
            'data-course': course,
            'data-gate': gate,
          };
          return (
            <td
              key={key}
              className={inOne ? 'score-td is-gate-in-one' : 'score-td'}
              title={inOne ? TEXT.gateInOne : undefined}
            >
              {open?.has(key) ? (
                <input
                  ref={takeFocus}
                  {...place}
                  type="text"
                  inputMode="numeric"
                  autoComplete="off"
                  value={text}
                  onChange={change}
                  onFocus={focusField}
                  onBlur={leave}
                />
              ) : (
                <span
                  {...place}
                  role="textbox"
                  tabIndex={0}
                  onFocus={focusCell}
                  onMouseDown={pressCell}
                >
                  {text}
                </span>
              )}
            </td>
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
