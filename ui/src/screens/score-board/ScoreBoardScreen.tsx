/**
 * The score board: officials type the strokes of the paper cards gate by
 * gate; every cell is saved on its own when the cursor leaves it.
 */
import { useCallback, useEffect, useMemo, useState } from 'react';
import { MatchTypeTabs } from '../../components/MatchTypeTabs';
import {
  entersMatchType,
  eventKeyOf,
  gateNumbers,
  isMultiMemberType,
  isBoolean,
  isText,
  matchTypesInUse,
  rules,
  scoringKindOf,
  settingKey,
  usePersistedValue,
} from '../../rules';
import type { Course } from '../../rules';
import { useTournaments } from '../../shell/TournamentContext';
import { STATION_TEXT } from '../../station-links';
import { useTournamentLists } from '../../store';
import { CellHistory, type HistoryTarget } from './CellHistory';
import { GateLogView } from './GateLogView';
import { ScoreControls } from './ScoreControls';
import { ScoreSave } from './ScoreSave';
import { ScoreTable } from './ScoreTable';
import {
  buildBoard,
  defaultSexFilter,
  isSexFilter,
  resolveDate,
  sexCounts,
  type BoardRow,
  type SexFilter,
} from './scoreBoardModel';
import { StationsPanel } from './StationsPanel';
import { SETTING, SETTING_PREFIX, STATION_TEXTS, TEXT } from './strings';
import { useCellHandlers, useScoreBoardData } from './useScoreBoardData';
import './scoreBoard.css';

const STATION_LISTS = ['stations'] as const;

const isOptionalText = (v: unknown): v is string | null => v === null || typeof v === 'string';

export function ScoreBoardScreen() {
  const { current } = useTournaments();
  const tournamentId = current?.id ?? null;
  const { data, cells, progress, error, flushDrafts, saver, addDay, deleteDay } =
    useScoreBoardData(tournamentId);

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
  const [panelOpen, setPanelOpen] = usePersistedValue<boolean>(
    settingKey(SETTING_PREFIX, 'all', SETTING.stationsPanel),
    false,
    isBoolean,
  );
  const [showLog, setShowLog] = useState(false);
  const [history, setHistory] = useState<HistoryTarget | null>(null);
  const { lists: stationLists } = useTournamentLists(tournamentId, STATION_LISTS);

  const date = resolveDate(rememberedDate, data.dates);

  // A remembered day that is gone is replaced by the first day, once loaded.
  useEffect(() => {
    if (data.tournamentId !== null && date !== rememberedDate) setRememberedDate(date);
  }, [data.tournamentId, date, rememberedDate, setRememberedDate]);

  const types = useMemo(() => matchTypesInUse(data.athletes), [data.athletes]);
  // Counted once per list of athletes: the screen draws again after every
  // save's check of the tournament, and counting each tab's athletes anew
  // each time read every athlete once per tab.
  const typeCounts = useMemo(
    () => new Map(types.map((t) => [t, data.athletes.filter((a) => entersMatchType(a, t)).length])),
    [types, data.athletes],
  );
  const pairKind = scoringKindOf(type).kind === 'pair';
  const multi = isMultiMemberType(type);
  const event = eventKeyOf(type);
  const counts = useMemo(() => sexCounts(data.athletes, type), [data.athletes, type]);
  const board = useMemo(
    () => buildBoard({ type, athletes: data.athletes, teams: data.teams, sex, search }),
    [type, data.athletes, data.teams, sex, search],
  );
  const gates = useMemo(() => gateNumbers(), []);
  const { onCellText, onCellLeave } = useCellHandlers(cells, saver, { tournamentId, date, event });
  const onHistory = useCallback(
    (row: BoardRow, course: Course, gate: number) => {
      if (tournamentId === null || date === null) return;
      setHistory({
        tournamentId,
        matchDate: date,
        event,
        athleteId: row.athleteId,
        teamId: row.teamId,
        course,
        gate,
        rowName: row.name,
      });
    },
    [tournamentId, date, event],
  );
  const closeHistory = useCallback(() => setHistory(null), []);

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

  const removeDay = () => {
    if (tournamentId === null || date === null) return;
    if (!window.confirm(TEXT.confirmDeleteDay(date))) return;
    void deleteDay(date, (left) => setRememberedDate(left[0] ?? null));
  };

  const shown = tournamentId !== null && date !== null ? { tournamentId, date } : null;
  const ready = shown !== null;

  if (showLog && current) {
    return (
      <div className="page score-board">
        <GateLogView
          tournament={current}
          onBack={() => {
            setShowLog(false);
          }}
        />
      </div>
    );
  }

  const stationCount = stationLists?.stations.filter((s) => s.revokedAt === null).length ?? 0;
  return (
    <div className="page score-board">
      <div className="score-title-row">
        <h1 className="page-heading">{TEXT.heading}</h1>
        {current && (
          <button
            type="button"
            className="btn"
            onClick={() => {
              flushDrafts();
              setShowLog(true);
            }}
          >
            {STATION_TEXT.logButton}
          </button>
        )}
      </div>

      {current && (
        <details
          className="panel stations-panel"
          open={panelOpen}
          onToggle={(e) => setPanelOpen(e.currentTarget.open)}
        >
          <summary>
            <span className="stations-summary-title">📶 {STATION_TEXT.panelHeading}</span>
            {stationCount > 0 && (
              <span className="muted">{STATION_TEXTS.summaryCount(stationCount)}</span>
            )}
          </summary>
          {panelOpen && (
            <StationsPanel
              tournamentId={current.id}
              dates={data.dates}
              date={date}
              athletes={data.athletes}
            />
          )}
        </details>
      )}

      <MatchTypeTabs
        types={types}
        active={type}
        label={(t) => t}
        badge={(t) => String(typeCounts.get(t) ?? 0) + TEXT.personsSuffix}
        onChange={chooseType}
      />

      <ScoreControls
        dates={data.dates}
        date={date}
        onDate={chooseDate}
        filters={ready && !pairKind}
        sex={sex}
        counts={counts}
        onSex={chooseSex}
        multi={multi}
        search={search}
        onSearch={setSearch}
        onAddDay={(newDate, added) =>
          void addDay(newDate, () => {
            setRememberedDate(newDate);
            added();
          })
        }
        onDeleteDay={removeDay}
      />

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
        <p className="hint">
          {TEXT.hint}
          {stationCount > 0 && <> · {STATION_TEXTS.historyHint}</>}
        </p>
        {ready && <ScoreSave error={error} progress={progress} />}
      </div>

      {shown && (
        <ScoreTable
          board={board}
          multi={multi}
          type={type}
          gates={gates}
          cells={cells}
          shown={shown}
          onCellText={onCellText}
          onCellLeave={onCellLeave}
          onHistory={onHistory}
        />
      )}

      {history !== null && (
        <CellHistory
          target={history}
          stations={stationLists?.stations ?? []}
          onClose={closeHistory}
        />
      )}
    </div>
  );
}
