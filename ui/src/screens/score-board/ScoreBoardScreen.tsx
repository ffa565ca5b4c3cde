/**
 * The score board: officials type the strokes of the paper cards gate by
 * gate; every cell is saved on its own when the cursor leaves it.
 */
import { useEffect, useMemo, useState } from 'react';
import { MatchTypeTabs } from '../../components/MatchTypeTabs';
import {
  entersMatchType,
  eventKeyOf,
  gateNumbers,
  isMultiMemberType,
  isText,
  matchTypesInUse,
  rules,
  scoringKindOf,
  settingKey,
  usePersistedValue,
} from '../../rules';
import { useTournaments } from '../../shell/TournamentContext';
import { ScoreControls } from './ScoreControls';
import { ScoreSave } from './ScoreSave';
import { ScoreTable } from './ScoreTable';
import {
  buildBoard,
  defaultSexFilter,
  isSexFilter,
  resolveDate,
  sexCounts,
  type SexFilter,
} from './scoreBoardModel';
import { SETTING, SETTING_PREFIX, TEXT } from './strings';
import { useCellHandlers, useScoreBoardData } from './useScoreBoardData';
import './scoreBoard.css';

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
  const { onCellText, onCellLeave } = useCellHandlers(cells, saver, { tournamentId, date, event });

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
        <p className="hint">{TEXT.hint}</p>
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
        />
      )}
    </div>
  );
}
