import { useCallback, useEffect, useMemo, useState } from 'react';
import {
  closeAppWindow,
  commands,
  emitAppEvent,
  errorText,
  findAppWindow,
  focusAppWindow,
  openAppWindow,
} from '../../platform';
import {
  cumulativeRanking,
  dailyRanking,
  divisionByKey,
  eventKeyOf,
  fitsDivision,
  formatLabel,
  freezeCards,
  freezeEntrants,
  handicapTable,
  individualCards,
  matchTypesInUse,
  pairRanking,
  rules,
  scoringKindOf,
  startCourseOf,
  teamInDivision,
  teamStandings,
  usePersistedValue,
  type Athlete,
  type Course,
  type MatchResult,
  type PracticeRound,
  type Team,
  isText,
} from '../../rules';
import { MatchTypeTabs } from '../../components/MatchTypeTabs';
import { ExportMenu, PrintHeader } from '../../export';
import { LivePanel } from '../../live/LivePanel';
import { useTournaments } from '../../shell/TournamentContext';
import { displayWindowLabel } from '../ranking-display/displayParams';
import { DISPLAY_EVENT } from '../ranking-display/strings';
import { CumulativeTable, DailyTable, PairTable, TeamTable } from './RankingTables';
import {
  absentAthletes,
  displayButtonText,
  displayChoices,
  displayMessage,
  displayPlanText,
  displayWindowSteps,
  divisionChoices,
  effectiveDivisionKey,
  emptyTextOf,
  explanationOf,
  headingOf,
  isHatView,
  isSex,
  keyOf,
  pickDate,
  sectionOf,
  sexWord,
  subtitleOf,
  titleOf,
  toggleDisplayDivision,
  tournamentPrefix,
  typePrefix,
  type HatView,
  type Selection,
} from './rankingView';
import { SETTING, TEXT } from './strings';
import { useDisplaySettings } from './useDisplaySettings';
import './ranking.css';

interface RankingData {
  tournamentId: string;
  athletes: readonly Athlete[];
  cards: readonly MatchResult[];
  dates: string[];
  teams: readonly Team[];
  practice: PracticeRound[];
}

const list = <T,>(value: T[] | null | undefined): T[] => (Array.isArray(value) ? value : []);

/** Everything the rankings are made from, loaded together whenever the tournament changes. */
function useRankingData(tournamentId: string | null) {
  const [data, setData] = useState<RankingData | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (tournamentId === null) return;
    let stale = false;
    const args = { tournamentId };
    Promise.all([
      commands.get_athletes(args),
      commands.get_match_results(args),
      commands.list_match_dates(args),
      commands.get_teams(args),
      commands.get_practice_rounds(args),
    ]).then(
      ([athletes, cards, dates, teams, practice]) => {
        if (stale) return;
        setData({
          tournamentId,
          // Frozen: the rankings keep what they work out of them between
          // recomputes, and frozen lists need no checking before each.
          athletes: freezeEntrants(list(athletes)),
          cards: freezeCards(list(cards)),
          dates: [...list(dates)].sort(),
          teams: freezeEntrants(list(teams)),
          practice: list(practice),
        });
        setError(null);
      },
      (e: unknown) => {
        // The previous data stays on screen.
        if (!stale) setError(errorText(e));
      },
    );
    return () => {
      stale = true;
    };
  }, [tournamentId]);

  return { data: data && data.tournamentId === tournamentId ? data : null, error, setError };
}

export function RankingScreen() {
  const { current, setStartCourse } = useTournaments();
  const tournamentId = current?.id ?? null;
  const { data, error, setError } = useRankingData(tournamentId);

  const athletes = useMemo(() => data?.athletes ?? [], [data]);
  const cards = useMemo(() => data?.cards ?? [], [data]);
  const teams = useMemo(() => data?.teams ?? [], [data]);
  const dates = useMemo(() => data?.dates ?? [], [data]);
  const types = useMemo(() => matchTypesInUse(athletes), [athletes]);

  // ---- Remembered settings ----
  const P = tournamentId === null ? null : tournamentPrefix(tournamentId);
  const [storedType, setStoredType] = usePersistedValue(
    P && keyOf(P, SETTING.event),
    rules.matchTypes[0] ?? '',
    isText,
  );
  const type = types.includes(storedType) ? storedType : (types[0] ?? '');
  const Q = tournamentId === null ? null : typePrefix(tournamentId, type);
  const [sex, setSex] = usePersistedValue(Q && keyOf(Q, SETTING.gender), 'male', isSex);
  const [storedDate, setStoredDate] = usePersistedValue(P && keyOf(P, SETTING.date), '', isText);
  const [storedDivision, setDivision] = usePersistedValue(
    Q && keyOf(Q, SETTING.division),
    '',
    isText,
  );
  const [hatView, setHatView] = usePersistedValue<HatView>(
    P && keyOf(P, SETTING.hatView),
    'total',
    isHatView,
  );
  const display = useDisplaySettings(tournamentId);

  const format = current?.format ?? 'hat';
  const isOpen = format === 'open';
  const kind = useMemo(() => scoringKindOf(type), [type]);
  const date = pickDate(dates, storedDate);
  const divisionKey = kind.kind === 'pair' ? '' : effectiveDivisionKey(storedDivision);
  const division = divisionKey === '' ? null : divisionByKey(divisionKey);
  const startSex = kind.kind === 'individual' ? sex : 'male';
  const start: Course = startCourseOf(current, startSex);
  const view: HatView = isOpen ? 'daily' : hatView;
  const section = sectionOf(kind, format, view);

  const selection: Selection = {
    type,
    kind,
    format,
    view,
    sex,
    divisionKey,
    date,
    start,
    tournamentName: current?.name ?? '',
  };
  const title = titleOf(selection);
  const subtitle = subtitleOf(selection);

  // ---- Rankings: each only when its inputs change ----
  const divisionAthletes = useMemo(
    () => Object.freeze(athletes.filter((a) => fitsDivision(a, division))),
    [athletes, division],
  );
  const soloCards = useMemo(() => freezeCards(individualCards(cards)), [cards]);
  // The pairs and teams of the type are kept as lists too: the rankings keep
  // what they work out per list, so a change of day reuses it.
  const typeTeams = useMemo(
    () => Object.freeze(teams.filter((t) => t.matchType === type)),
    [teams, type],
  );
  const divisionTeams = useMemo(
    () => Object.freeze(typeTeams.filter((t) => teamInDivision(t, division))),
    [typeTeams, division],
  );

  const practice = useMemo(() => data?.practice ?? [], [data]);
  // Only hat tournaments subtract a handicap; it is measured over every athlete of a sex.
  const handicaps = useMemo(
    () => (isOpen ? null : handicapTable(athletes, practice)),
    [isOpen, athletes, practice],
  );
  const daily = useMemo(
    () =>
      section === 'daily'
        ? dailyRanking(divisionAthletes, soloCards, sex, date, start, (id) =>
            handicaps ? (handicaps.get(id) ?? null) : null,
          )
        : [],
    [section, divisionAthletes, soloCards, sex, date, start, handicaps],
  );
  const absent = useMemo(
    () =>
      section === 'daily'
        ? absentAthletes(divisionAthletes, type, sex, new Set(daily.map((r) => r.row.athlete.id)))
        : [],
    [section, divisionAthletes, type, sex, daily],
  );
  const cumulative = useMemo(
    () =>
      section === 'cumulative' ? cumulativeRanking(divisionAthletes, soloCards, sex, start) : [],
    [section, divisionAthletes, soloCards, sex, start],
  );
  const pairs = useMemo(
    () => (section === 'pair' ? pairRanking(typeTeams, cards, eventKeyOf(type), date, start) : []),
    [section, typeTeams, type, cards, date, start],
  );
  const countBest = kind.kind === 'team' ? kind.countBest : 0;
  const standings = useMemo(
    () =>
      section === 'team'
        ? teamStandings(divisionTeams, cards, eventKeyOf(type), date, countBest, () => start)
        : [],
    [section, divisionTeams, type, cards, date, countBest, start],
  );

  // ---- Display windows ----
  const chosenTypes = types.filter((t) => display.settingsOf(t).on);
  const selectedDisplay = display.settingsOf(type);
  const selectedDivisionsKey = selectedDisplay.divisions.join(',');
  const { settingsOf } = display;

  // Open display windows follow the screen; a failure to tell them is of no consequence.
  useEffect(() => {
    if (tournamentId === null) return;
    emitAppEvent(DISPLAY_EVENT, displayMessage(tournamentId, date, types, settingsOf)).catch(
      () => {},
    );
    // The message is sent on these changes only, not on every redraw.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
  }, [tournamentId, date, format, type, selectedDivisionsKey]);

  const openDisplays = useCallback(async () => {
    if (!current) return;
    const open = new Set<string>();
    for (const i of types.keys()) {
      const label = displayWindowLabel(i);
      try {
        if (await findAppWindow(label)) open.add(label);
      } catch {
        // An unanswered question counts as "not open".
      }
    }
    const message = displayMessage(current.id, date, types, settingsOf);
    const steps = displayWindowSteps(types, settingsOf, (label) => open.has(label), current, date);
    const failures: string[] = [];
    for (const step of steps) {
      try {
        if (step.kind === 'close') await closeAppWindow(step.label);
        else if (step.kind === 'show') {
          await emitAppEvent(DISPLAY_EVENT, message).catch(() => {});
          await focusAppWindow(step.label);
        } else {
          await openAppWindow(step);
        }
      } catch (e) {
        if (step.kind === 'open') failures.push(TEXT.openFailed(step.type, errorText(e)));
      }
    }
    setError(failures.length > 0 ? failures.join(' · ') : null);
  }, [current, types, settingsOf, date, setError]);

  const changeStart = (course: Course) => {
    setStartCourse(startSex, course).then(
      () => setError(null),
      (e: unknown) => setError(errorText(e)),
    );
  };

  if (!current) {
    return (
      <div className="page ranking-screen">
        <h1 className="page-heading">{TEXT.heading}</h1>
        <p className="notice">{TEXT.noTournament}</p>
      </div>
    );
  }

  const divisionList = divisionChoices(type, sex, athletes, teams);
  const showDate = section !== 'cumulative';
  const S = sexWord(sex);

  return (
    <div className="page ranking-screen">
      <PrintHeader title={title} subtitle={subtitle} tournament={current} />
      <div className="ranking-header no-print">
        <h1 className="page-heading">
          {TEXT.heading} <span className="format-badge">{formatLabel(format)}</span>
        </h1>
        <div className="ranking-actions no-print">
          {isOpen && (
            <button
              type="button"
              className="btn btn-primary"
              title={TEXT.displayButtonTip}
              disabled={chosenTypes.length === 0}
              onClick={() => void openDisplays()}
            >
              {displayButtonText(chosenTypes.length)}
            </button>
          )}
          <ExportMenu title={title} subtitle={subtitle} tournament={current} />
        </div>
      </div>

      {error !== null && (
        <p className="error-box no-print" role="alert">
          {error}
        </p>
      )}

      <MatchTypeTabs types={types} active={type} label={(t) => t} onChange={setStoredType} />

      <div className="ranking-controls no-print">
        {!isOpen && kind.kind === 'individual' && (
          <div className="segmented" role="group" aria-label={TEXT.viewLabel}>
            {(
              [
                ['total', TEXT.viewTotal],
                ['daily', TEXT.viewDaily],
              ] as const
            ).map(([value, label]) => (
              <button
                key={value}
                type="button"
                className={'btn' + (hatView === value ? ' active' : '')}
                aria-pressed={hatView === value}
                onClick={() => setHatView(value)}
              >
                {label}
              </button>
            ))}
          </div>
        )}
        {showDate && (
          <label className="control">
            <span>{TEXT.dateLabel}</span>
            <select value={date} onChange={(e) => setStoredDate(e.target.value)}>
              {dates.length === 0 && <option value="">{TEXT.noDay}</option>}
              {dates.map((d) => (
                <option key={d} value={d}>
                  {d}
                </option>
              ))}
            </select>
          </label>
        )}
        {kind.kind === 'individual' && (
          <div className="segmented" role="group" aria-label={TEXT.sexLabel}>
            {(['male', 'female'] as const).map((value) => (
              <button
                key={value}
                type="button"
                className={'btn' + (sex === value ? ' active' : '')}
                aria-pressed={sex === value}
                onClick={() => setSex(value)}
              >
                {sexWord(value)}
              </button>
            ))}
          </div>
        )}
        {kind.kind !== 'pair' && (
          <label className="control">
            <span>{TEXT.divisionLabel}</span>
            <select value={divisionKey} onChange={(e) => setDivision(e.target.value)}>
              {divisionList.map((d) => (
                <option key={d.key} value={d.key}>
                  {d.label}
                </option>
              ))}
            </select>
          </label>
        )}
        <label className="control">
          <span>
            {kind.kind === 'individual' ? S + TEXT.startCourse : type + TEXT.menStartCourse}
          </span>
          <select value={start} onChange={(e) => changeStart(e.target.value as Course)}>
            <option value="A">A</option>
            <option value="B">B</option>
          </select>
        </label>
      </div>

      {isOpen && (
        <div className="display-panel no-print">
          <label className="check">
            <input
              type="checkbox"
              checked={selectedDisplay.on}
              onChange={(e) => display.setOn(type, e.target.checked)}
            />
            {TEXT.displayOn(type)}
          </label>
          {selectedDisplay.on && kind.kind !== 'pair' && (
            <div className="display-divisions">
              <span>{TEXT.displayDivisions}</span>
              {displayChoices().map((choice) => (
                <label key={choice.key} className="check">
                  <input
                    type="checkbox"
                    checked={selectedDisplay.divisions.includes(choice.key)}
                    onChange={(e) =>
                      display.setDivisions(
                        type,
                        toggleDisplayDivision(
                          selectedDisplay.divisions,
                          choice.key,
                          e.target.checked,
                        ),
                      )
                    }
                  />
                  {choice.label}
                </label>
              ))}
              {selectedDisplay.divisions.length > 1 && (
                <span className="muted">
                  {TEXT.displayTogether(selectedDisplay.divisions.length)}
                </span>
              )}
            </div>
          )}
          <p className="hint">{displayPlanText(chosenTypes)}</p>
          <LivePanel />
        </div>
      )}

      <section className="panel ranking-section">
        <h2>{headingOf(selection)}</h2>
        <p className="hint explanation">{explanationOf(selection, absent.length)}</p>
        {section === 'daily' && (
          <DailyTable
            title={title}
            rows={daily}
            absent={absent}
            withHandicap={!isOpen}
            emptyText={emptyTextOf(selection)}
          />
        )}
        {section === 'cumulative' && (
          <CumulativeTable
            title={title}
            rows={cumulative}
            dates={dates}
            emptyText={emptyTextOf(selection)}
          />
        )}
        {section === 'pair' && (
          <PairTable title={title} rows={pairs} emptyText={emptyTextOf(selection)} />
        )}
        {section === 'team' && (
          <TeamTable
            title={title}
            standings={standings}
            countBest={countBest}
            emptyText={emptyTextOf(selection)}
          />
        )}
      </section>
    </div>
  );
}
