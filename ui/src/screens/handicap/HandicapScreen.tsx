/**
 * The handicap screen: practice games typed per athlete, with each athlete's
 * average and the handicap it gives against the best average of the sex.
 */
import { useEffect, useMemo, useRef, useState } from 'react';
import { ExportMenu, PrintHeader, TablePrintPage } from '../../export';
import { errorText, invoke } from '../../platform';
import { rules, settingKey, usePersistedValue, type Athlete, type Sex } from '../../rules';
import { useTournaments } from '../../shell/TournamentContext';
import { tournamentStore } from '../../store';
import {
  averageText,
  buildPracticeMap,
  cellText,
  handicapRows,
  isScoreMode,
  isSex,
  storedGameCount,
  withPracticeScore,
  type PracticeMap,
} from './handicapModel';
import { PracticeSaver, type PracticeCell } from './practiceSaver';
import { SETTING, SETTING_PREFIX, TEXT, type ScoreMode } from './strings';
import './handicap.css';

interface Loaded {
  tournamentId: string | null;
  athletes: readonly Athlete[];
}

const NOTHING: Loaded = { tournamentId: null, athletes: [] };
const MODES: readonly ScoreMode[] = ['stroke', 'vsPar'];
const SEXES: readonly Sex[] = ['male', 'female'];
const draftKey = (athleteId: string, game: number) => `${athleteId}:${game}`;

export function HandicapScreen() {
  const { current } = useTournaments();
  const tournamentId = current?.id ?? null;

  const [loaded, setLoaded] = useState<Loaded>(NOTHING);
  const [practice, setPractice] = useState<PracticeMap>(() => new Map());
  const practiceRef = useRef<{ tournamentId: string | null; map: PracticeMap }>({
    tournamentId: null,
    map: new Map(),
  });
  const [drafts, setDrafts] = useState<ReadonlyMap<string, string>>(() => new Map());
  const [addedGames, setAddedGames] = useState(0);
  const [error, setError] = useState<string | null>(null);

  const key = (name: string) =>
    tournamentId === null ? null : settingKey(SETTING_PREFIX, tournamentId, name);
  const [sex, setSex] = usePersistedValue<Sex>(key(SETTING.gender), 'male', isSex);
  const [mode, setMode] = usePersistedValue<ScoreMode>(key(SETTING.mode), 'stroke', isScoreMode);

  const saver = useMemo(
    () =>
      new PracticeSaver((command, args) => invoke(command, args), {
        storedOf: (cell: PracticeCell) => {
          const held = practiceRef.current;
          if (held.tournamentId !== cell.tournamentId) return undefined;
          return held.map.get(cell.athleteId)?.get(cell.game);
        },
        onStored: (cell, score) => {
          const held = practiceRef.current;
          if (held.tournamentId !== cell.tournamentId) return;
          const map = withPracticeScore(held.map, cell.athleteId, cell.game, score);
          practiceRef.current = { tournamentId: held.tournamentId, map };
          setPractice(map);
        },
        onSaved: () => setError(null),
        onError: setError,
      }),
    [],
  );

  useEffect(() => {
    setAddedGames(0);
    setDrafts(new Map());
    if (tournamentId === null) {
      setLoaded(NOTHING);
      practiceRef.current = { tournamentId: null, map: new Map() };
      setPractice(practiceRef.current.map);
      return;
    }
    let stale = false;
    const store = tournamentStore(tournamentId);
    // Scores still on their way land, and the store takes them in, first.
    void saver
      .idle()
      .then(() => store.loadCurrent(['athletes', 'practiceRounds']))
      .then(
        ({ athletes, practiceRounds: rounds }) => {
          if (stale) return;
          practiceRef.current = { tournamentId, map: buildPracticeMap(rounds) };
          setPractice(practiceRef.current.map);
          setLoaded({ tournamentId, athletes });
        },
        (e: unknown) => {
          if (!stale) setError(errorText(e));
        },
      );
    return () => {
      stale = true;
    };
  }, [tournamentId, saver]);

  const athletes = loaded.tournamentId === tournamentId ? loaded.athletes : NOTHING.athletes;
  const games = Math.max(storedGameCount(practice), addedGames);
  const gameNumbers = Array.from({ length: games }, (_, i) => i + 1);
  const rows = useMemo(
    () => handicapRows(athletes, sex, practice, games),
    [athletes, sex, practice, games],
  );

  const sexWord = TEXT.sexWord[sex];
  const title = TEXT.heading + sexWord;
  const subtitle = TEXT.subtitle[mode];

  const chooseMode = (next: ScoreMode) => {
    setDrafts(new Map());
    setMode(next);
  };

  const typeInto = (athleteId: string, game: number, text: string) =>
    setDrafts((d) => new Map(d).set(draftKey(athleteId, game), text));

  const leave = (athleteId: string, game: number, text: string) => {
    if (tournamentId === null) return;
    saver.leave({ tournamentId, athleteId, game }, text, mode);
  };

  return (
    <div className="page handicap">
      <TablePrintPage />
      <PrintHeader title={title} subtitle={subtitle} tournament={current} />
      <div className="handicap-head no-print">
        <h1 className="page-heading">{TEXT.heading}</h1>
        <div className="handicap-actions">
          {current && <ExportMenu title={title} subtitle={subtitle} tournament={current} />}
          <div className="segmented" role="group" aria-label={TEXT.modeLabel}>
            {MODES.map((m) => (
              <button
                key={m}
                type="button"
                className={'btn' + (m === mode ? ' btn-primary' : '')}
                aria-pressed={m === mode}
                onClick={() => chooseMode(m)}
              >
                {TEXT.mode[m]}
              </button>
            ))}
          </div>
          <select
            aria-label={TEXT.sexLabel}
            value={sex}
            onChange={(e) => setSex(e.target.value as Sex)}
          >
            {SEXES.map((s) => (
              <option key={s} value={s}>
                {TEXT.sexWord[s]}
              </option>
            ))}
          </select>
          <button type="button" className="btn" onClick={() => setAddedGames(games + 1)}>
            {TEXT.addGame}
          </button>
        </div>
      </div>

      {error !== null && (
        <div className="error-box no-print" role="alert">
          {error}
        </div>
      )}
      {tournamentId === null && <p className="notice no-print">{TEXT.noTournament}</p>}

      <p className="hint no-print">{TEXT.hint(rules.coursePar, rules.gates, rules.gatePar)}</p>

      <div className="handicap-table-wrap">
        <table className="handicap-table" data-export-title={title}>
          <thead>
            <tr>
              <th>{TEXT.columns.order}</th>
              <th className="col-name">{TEXT.columns.name}</th>
              {gameNumbers.map((g) => (
                <th key={g}>{TEXT.game(g)}</th>
              ))}
              <th>{TEXT.columns.played}</th>
              <th>{TEXT.columns.average}</th>
              <th>{TEXT.columns.handicap}</th>
            </tr>
          </thead>
          <tbody>
            {rows.length === 0 ? (
              <tr>
                <td colSpan={games + 5} className="handicap-empty">
                  {TEXT.noAthletes(sexWord)}
                </td>
              </tr>
            ) : (
              rows.map((row, i) => (
                <tr key={row.athlete.id}>
                  <td>{i + 1}</td>
                  <td className="col-name">{row.athlete.name}</td>
                  {row.scores.map((score, g) => {
                    const game = g + 1;
                    const shown = cellText(score, mode);
                    const text = drafts.get(draftKey(row.athlete.id, game)) ?? shown;
                    return (
                      <td key={game} className="game-td" data-export-value={shown}>
                        <input
                          type="number"
                          className="game-cell"
                          aria-label={TEXT.cellLabel(row.athlete.name, game)}
                          value={text}
                          onChange={(e) => typeInto(row.athlete.id, game, e.target.value)}
                          onBlur={(e) => leave(row.athlete.id, game, e.target.value)}
                        />
                      </td>
                    );
                  })}
                  <td>{row.games}</td>
                  <td>{averageText(row.average, mode)}</td>
                  <td className="hcp">{row.handicap === null ? TEXT.none : row.handicap}</td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
    </div>
  );
}
