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
  type FocusEvent,
  type KeyboardEvent,
} from 'react';
import { MatchTypeTabs } from '../../components/MatchTypeTabs';
import { errorText, invoke } from '../../platform';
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
  type MatchResult,
  type Team,
} from '../../rules';
import { useTournaments } from '../../shell/TournamentContext';
import { CellSaver, type CellTarget } from './cellSaver';
import { SaveProgressStore, statusOf } from './saveStatus';
import {
  buildBoard,
  buildScoreGrid,
  cellKey,
  COURSES,
  defaultSexFilter,
  digitsOnly,
  filledNote,
  isMoveKey,
  isSexFilter,
  moveTarget,
  resolveDate,
  rowSums,
  sexCounts,
  sidewaysScroll,
  sumText,
  withStoredCell,
  type BoardRow,
  type RowCells,
  type ScoreGrid,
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

/** A typed text and where it is to be saved. */
interface Draft {
  target: CellTarget;
  text: string;
}
/** Row id (tournament, day, card) → cell key → draft. */
type Drafts = ReadonlyMap<string, ReadonlyMap<string, Draft>>;

const rowId = (tournamentId: string, date: string, cardKey: string) =>
  [tournamentId, date, cardKey].join('\u0000');

const isOptionalText = (v: unknown): v is string | null => v === null || typeof v === 'string';
const isText = (v: unknown): v is string => typeof v === 'string';

// Saves made while the page is going away must outlive it.
const invokeKeepalive = makeInvoke((input, init) => fetch(input, { ...init, keepalive: true }));

const CELL_SELECTOR = 'input.score-cell';

export function ScoreBoardScreen() {
  const { current } = useTournaments();
  const tournamentId = current?.id ?? null;

  const [loaded, setLoaded] = useState<Loaded>(NOTHING_LOADED);
  const [grid, setGrid] = useState<ScoreGrid>(() => new Map());
  const gridRef = useRef<{ tournamentId: string | null; grid: ScoreGrid }>({
    tournamentId: null,
    grid: new Map(),
  });
  const [drafts, setDrafts] = useState<Drafts>(() => new Map());
  const draftsRef = useRef<Drafts>(drafts);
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
  const [newDate, setNewDate] = useState('');

  const unloading = useRef(false);
  const saver = useMemo(
    () =>
      new CellSaver(
        (command, args) => (unloading.current ? invokeKeepalive : invoke)(command, args),
        {
          storedOf: (t) => {
            const held = gridRef.current;
            if (held.tournamentId !== t.tournamentId) return undefined;
            return held.grid.get(t.matchDate)?.get(t.cardKey)?.get(cellKey(t.course, t.gate));
          },
          onStored: (t, strokes) => {
            const held = gridRef.current;
            if (held.tournamentId !== t.tournamentId) return;
            const next = withStoredCell(
              held.grid,
              t.matchDate,
              t.cardKey,
              cellKey(t.course, t.gate),
              strokes,
            );
            gridRef.current = { tournamentId: held.tournamentId, grid: next };
            setGrid(next);
          },
          onSaved: () => {
            setError(null);
            progress.set({ savedAt: new Date() });
          },
          onError: setError,
          onInFlight: (inFlight) => progress.set({ inFlight }),
        },
      ),
    [progress],
  );

  /** Saves every typed text that differs from what its cell holds or will hold. */
  const flushDrafts = useCallback(() => {
    for (const row of draftsRef.current.values()) {
      for (const draft of row.values()) {
        if (saver.wouldSend(draft.target, draft.text)) saver.save(draft.target, draft.text);
      }
    }
  }, [saver]);

  const clearDrafts = () => {
    draftsRef.current = new Map();
    setDrafts(draftsRef.current);
  };

  // A typed stroke is never dropped: leaving the screen or switching the
  // tournament saves what is still typed first.
  useEffect(() => {
    return () => {
      flushDrafts();
      draftsRef.current = new Map();
    };
  }, [tournamentId, flushDrafts]);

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
      gridRef.current = { tournamentId: null, grid: new Map() };
      setGrid(gridRef.current.grid);
      return;
    }
    let stale = false;
    const args = { tournamentId };
    // Saves still on their way land before the cards are read again.
    void saver
      .idle()
      .then(() =>
        Promise.all([
          invoke<Athlete[]>('get_athletes', args),
          invoke<MatchResult[]>('get_match_results', args),
          invoke<string[]>('list_match_dates', args),
          invoke<Team[]>('get_teams', args),
        ]),
      )
      .then(
        ([athletes, cards, dates, teams]) => {
          if (stale) return;
          gridRef.current = { tournamentId, grid: buildScoreGrid(cards ?? []) };
          setGrid(gridRef.current.grid);
          clearDrafts();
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
  }, [tournamentId, reloads, saver]);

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
  const dayGrid = date === null ? undefined : grid.get(date);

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
      if (target === null) return;
      const id = rowId(target.tournamentId, target.matchDate, row.cardKey);
      const next = new Map(draftsRef.current);
      const cells = new Map(next.get(id) ?? []);
      cells.set(cellKey(course, gate), { target, text });
      next.set(id, cells);
      draftsRef.current = next;
      setDrafts(next);
    },
    [targetOf],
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
      await invoke('create_match_date', { tournamentId: tid, matchDate: newDate });
      flushDrafts();
      setLoaded((l) =>
        l.tournamentId === tid ? { ...l, dates: [...l.dates, newDate].sort() } : l,
      );
      setRememberedDate(newDate);
      setNewDate('');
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
      await invoke('delete_match_date', { tournamentId: tid, matchDate: date });
      const left = data.dates.filter((d) => d !== date);
      setLoaded((l) => (l.tournamentId === tid ? { ...l, dates: left } : l));
      setRememberedDate(left[0] ?? null);
      setReloads((n) => n + 1);
      setError(null);
    } catch (e) {
      setError(errorText(e));
    }
  };

  // ---- Keyboard ----

  const tableWrap = useRef<HTMLDivElement>(null);

  const reveal = (cell: HTMLElement) => {
    const wrap = tableWrap.current;
    cell.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    if (!wrap) return;
    const name = wrap.querySelector<HTMLElement>('th.col-name');
    const total = wrap.querySelector<HTMLElement>('th.col-total');
    if (!name || !total) return;
    const delta = sidewaysScroll(
      cell.getBoundingClientRect(),
      name.getBoundingClientRect().right,
      total.getBoundingClientRect().left,
    );
    if (delta !== 0) wrap.scrollLeft += delta;
  };

  const onGridKey = (e: KeyboardEvent<HTMLTableSectionElement>) => {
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
    const next = tableWrap.current?.querySelector<HTMLInputElement>(
      `${CELL_SELECTOR}[data-row="${to.row}"][data-course="${to.course}"][data-gate="${to.gate}"]`,
    );
    if (!next) return;
    next.focus({ preventScroll: true });
    next.select();
    reveal(next);
  };

  // ---- The save button keeps the focus where it is ----

  const pressSave = () => {
    const active = document.activeElement;
    if (active instanceof HTMLInputElement && active.matches(CELL_SELECTOR)) active.blur();
    else progress.set({ savedAt: new Date() });
  };

  const shown = tournamentId !== null && date !== null ? { tournamentId, date } : null;
  const ready = shown !== null;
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
          <input
            type="date"
            aria-label={TEXT.newDayLabel}
            value={newDate}
            onChange={(e) => setNewDate(e.target.value)}
          />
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
          <table className="score-table">
            <thead>
              <tr>
                <th rowSpan={2} className="col-name">
                  {TEXT.name}
                </th>
                {multi && (
                  <th rowSpan={2} className="col-note">
                    {type}
                  </th>
                )}
                <th colSpan={gates.length} className="course-head">
                  {TEXT.courseA}
                </th>
                <th colSpan={gates.length} className="course-head">
                  {TEXT.courseB}
                </th>
                <th colSpan={2} className="course-head">
                  {TEXT.courseSums}
                </th>
                <th rowSpan={2} className="col-total">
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
                <th className="sum-head">A</th>
                <th className="sum-head">B</th>
              </tr>
            </thead>
            <tbody onKeyDown={onGridKey}>
              {board.empty !== null ? (
                <tr>
                  <td colSpan={columnCount} className="score-empty">
                    {board.empty}
                  </td>
                </tr>
              ) : (
                board.lines.map((line) =>
                  line.kind === 'section' ? (
                    <tr key={'section:' + line.sex} className="section-row">
                      <td colSpan={columnCount}>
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
                      cells={dayGrid?.get(line.row.cardKey)}
                      drafts={drafts.get(rowId(shown.tournamentId, shown.date, line.row.cardKey))}
                      onText={onCellText}
                      onLeave={onCellLeave}
                    />
                  ),
                )
              )}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}

function SaveStatusLine({
  error,
  progress,
}: {
  error: string | null;
  progress: SaveProgressStore;
}) {
  const status = statusOf(error, useSyncExternalStore(progress.subscribe, progress.get));
  if (status === null) return null;
  return (
    <span className={'save-status is-' + status.tone} role="status">
      {status.text}
    </span>
  );
}

interface ScoreRowProps {
  row: BoardRow;
  index: number;
  multi: boolean;
  gates: readonly number[];
  cells: RowCells | undefined;
  drafts: ReadonlyMap<string, Draft> | undefined;
  onText: (row: BoardRow, course: Course, gate: number, text: string) => void;
  onLeave: (row: BoardRow, course: Course, gate: number, text: string) => void;
}

/** One entrant's line. Drawn again only when its own cells or typed texts change. */
const ScoreRow = memo(function ScoreRow({
  row,
  index,
  multi,
  gates,
  cells,
  drafts,
  onText,
  onLeave,
}: ScoreRowProps) {
  const sums = rowSums(cells);
  const filled = filledNote(sums.filled, gates.length);
  return (
    <tr className="score-row">
      <th scope="row" className="col-name">
        {row.name}
      </th>
      {multi && (
        <td className={'col-note' + (row.noTeam ? ' is-missing' : '')}>
          {row.noTeam ? TEXT.noTeam : row.note}
        </td>
      )}
      {COURSES.map((course) =>
        gates.map((gate) => {
          const key = cellKey(course, gate);
          const stored = cells?.get(key);
          const text = drafts?.get(key)?.text ?? (stored === undefined ? '' : String(stored));
          const inOne = text !== '' && Number(text) === 1;
          return (
            <td
              key={key}
              className={'score-td' + (inOne ? ' is-gate-in-one' : '')}
              title={inOne ? TEXT.gateInOne : undefined}
            >
              <input
                className="score-cell"
                type="text"
                inputMode="numeric"
                autoComplete="off"
                aria-label={TEXT.cellLabel(row.name, course, gate)}
                data-row={index}
                data-course={course}
                data-gate={gate}
                value={text}
                onChange={(e: ChangeEvent<HTMLInputElement>) =>
                  onText(row, course, gate, digitsOnly(e.target.value))
                }
                onFocus={(e: FocusEvent<HTMLInputElement>) => e.target.select()}
                onBlur={(e: FocusEvent<HTMLInputElement>) =>
                  onLeave(row, course, gate, e.target.value)
                }
              />
            </td>
          );
        }),
      )}
      <td className="sum-cell">{sumText(sums.a)}</td>
      <td className="sum-cell">{sumText(sums.b)}</td>
      <td className="col-total">
        <div className="total-value">{sumText(sums.total)}</div>
        {filled !== null && <div className="filled-note">{filled}</div>}
      </td>
    </tr>
  );
});
