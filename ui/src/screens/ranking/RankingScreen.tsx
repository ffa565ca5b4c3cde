import { useMemo } from 'react';
import { errorText } from '../../platform';
import {
  divisionByKey,
  formatLabel,
  isText,
  matchTypesInUse,
  rules,
  scoringKindOf,
  startCourseOf,
  usePersistedValue,
  type Course,
} from '../../rules';
import { MatchTypeTabs } from '../../components/MatchTypeTabs';
import { ExportMenu, PrintHeader, TablePrintPage } from '../../export';
import { useTournaments } from '../../shell/TournamentContext';
import { DisplayPanel } from './DisplayPanel';
import { RankingControls } from './RankingControls';
import { RankingSection } from './RankingSection';
import {
  displayButtonText,
  divisionChoices,
  effectiveDivisionKey,
  isHatView,
  isSex,
  keyOf,
  pickDate,
  sectionOf,
  subtitleOf,
  titleOf,
  tournamentPrefix,
  typePrefix,
  type HatView,
  type Selection,
} from './rankingView';
import { SETTING, TEXT } from './strings';
import { useDisplaySettings } from './useDisplaySettings';
import { useDisplayWindows } from './useDisplayWindows';
import { useRankingData } from './useRankingData';
import { useRankings } from './useRankings';
import './ranking.css';

export function RankingScreen() {
  const { current, setStartCourse } = useTournaments();
  const tournamentId = current?.id ?? null;
  const { data, error, setError } = useRankingData(tournamentId);
  const { athletes, teams, dates } = data;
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

  const rankings = useRankings(data, selection, section, division);

  const { chosenTypes, selectedDisplay, openDisplays } = useDisplayWindows({
    current,
    date,
    types,
    type,
    display,
    setError,
  });

  const changeStart = (course: Course) => {
    setStartCourse(startSex, course).then(
      () => setError(null),
      (e: unknown) => setError(errorText(e)),
    );
  };

  if (!current) {
    return (
      <div className="page ranking-screen">
        <TablePrintPage />
        <h1 className="page-heading">{TEXT.heading}</h1>
        <p className="notice">{TEXT.noTournament}</p>
      </div>
    );
  }

  const divisionList = divisionChoices(type, sex, athletes, teams);
  const showDate = section !== 'cumulative';

  return (
    <div className="page ranking-screen">
      <TablePrintPage />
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

      <RankingControls
        isOpen={isOpen}
        kind={kind}
        type={type}
        hatView={hatView}
        onHatView={setHatView}
        showDate={showDate}
        dates={dates}
        date={date}
        onDate={setStoredDate}
        sex={sex}
        onSex={setSex}
        divisionList={divisionList}
        divisionKey={divisionKey}
        onDivision={setDivision}
        start={start}
        onStart={changeStart}
      />

      {isOpen && (
        <DisplayPanel
          type={type}
          kind={kind}
          selectedDisplay={selectedDisplay}
          chosenTypes={chosenTypes}
          display={display}
        />
      )}

      <RankingSection
        selection={selection}
        section={section}
        title={title}
        isOpen={isOpen}
        dates={dates}
        rankings={rankings}
      />
    </div>
  );
}
