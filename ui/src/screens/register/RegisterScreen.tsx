import { useEffect, useMemo, useRef, useState } from 'react';
import { MatchTypeTabs } from '../../components/MatchTypeTabs';
import { PrintHeader } from '../../export';
import { commands, errorText } from '../../platform';
import {
  isMultiMemberType,
  registrationModeOf,
  rules,
  usePersistedValue,
  type Athlete,
  type Team,
  isText,
} from '../../rules';
import { useTournaments } from '../../shell/TournamentContext';
import { AgeDivisionEditor } from './AgeDivisionEditor';
import { AthleteFormCard } from './AthleteFormCard';
import { AthleteTable } from './AthleteTable';
import {
  athleteFormFrom,
  checkAthleteForm,
  emptyAthleteForm,
  type AthleteForm,
} from './athleteForm';
import {
  duplicateNames,
  filterAthletes,
  searchAthletes,
  tableLabels,
  type AthleteFilters,
} from './athleteTable';
import { defaultMode, isSexFilter, registerKey } from './settings';
import { CONFIRM_DELETE_ATHLETE, SETTING_NAMES, TEAM_TEXT, TEXT } from './strings';
import {
  checkTeamForm,
  emptyTeamForm,
  isPairMode,
  memberRange,
  type TeamFormState,
} from './teamForm';
import { TeamsPanel } from './TeamsPanel';
import { ImportDialog } from './ImportDialog';
import { IMPORT_TEXT } from './importModel';
import './register.css';

/** The page scrolls inside the frame's main area, not the window. */
function scrollToTop() {
  const area = document.querySelector('main');
  if (area) area.scrollTo({ top: 0, behavior: 'smooth' });
  else window.scrollTo({ top: 0, behavior: 'smooth' });
}

/**
 * Puts the keyboard in the first field of the form on show: the athlete's
 * name, or on a team tab the team's name. Nothing happens when neither is
 * on the page.
 */
function focusFirstField() {
  const field = document.getElementById('athlete-name') ?? document.getElementById('team-name');
  field?.focus();
}

export function RegisterScreen() {
  const { current, currentId } = useTournaments();
  const [athletes, setAthletes] = useState<Athlete[]>([]);
  const [teams, setTeams] = useState<Team[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [form, setForm] = useState<AthleteForm>(emptyAthleteForm);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [teamForm, setTeamForm] = useState<TeamFormState>(emptyTeamForm);
  const [search, setSearch] = useState('');
  const [saving, setSaving] = useState(false);
  const [importing, setImporting] = useState(false);
  // Bumped after the age divisions change so the filters redraw with them.
  const [, setDivisionsVersion] = useState(0);

  const [mode, setMode] = usePersistedValue(
    registerKey(currentId, SETTING_NAMES.mode),
    defaultMode(),
    isText,
  );
  const [typeFilter, setTypeFilter] = usePersistedValue(
    registerKey(currentId, SETTING_NAMES.typeFilter),
    mode,
    isText,
  );
  const [sexFilter, setSexFilter] = usePersistedValue<string>(
    registerKey(currentId, SETTING_NAMES.sexFilter),
    '',
    isSexFilter,
  );
  const [divisionFilter, setDivisionFilter] = usePersistedValue(
    registerKey(currentId, SETTING_NAMES.divisionFilter),
    '',
    isText,
  );

  // Registering is typing one athlete after another: the form's first field
  // takes the keyboard when the screen opens on a tournament and again after
  // every save. Only on opening, not on a later change of tournament, which
  // is made in the bar and would lose its place there.
  const [focusRequest, setFocusRequest] = useState(0);
  const focusedOnOpen = useRef(false);
  useEffect(() => {
    if (currentId === null || focusedOnOpen.current) return;
    focusedOnOpen.current = true;
    focusFirstField();
  }, [currentId]);
  useEffect(() => {
    if (focusRequest > 0) focusFirstField();
  }, [focusRequest]);

  const resetForms = () => {
    setForm(emptyAthleteForm());
    setEditingId(null);
    setTeamForm(emptyTeamForm());
  };

  useEffect(() => {
    setError(null);
    setForm(emptyAthleteForm());
    setEditingId(null);
    setTeamForm(emptyTeamForm());
    if (currentId === null) {
      setAthletes([]);
      setTeams([]);
      return;
    }
    let stale = false;
    const args = { tournamentId: currentId };
    Promise.all([commands.get_athletes(args), commands.get_teams(args)]).then(
      ([loadedAthletes, loadedTeams]) => {
        if (stale) return;
        setAthletes(loadedAthletes);
        setTeams(loadedTeams);
      },
      (failure: unknown) => {
        if (!stale) setError(errorText(failure));
      },
    );
    return () => {
      stale = true;
    };
  }, [currentId]);

  const reloadTeams = async (tournamentId: string) => {
    setTeams(await commands.get_teams({ tournamentId }));
  };

  const filters: AthleteFilters = { type: typeFilter, sex: sexFilter, division: divisionFilter };
  // Recomputed on every draw: the divisions live in the rules, not in state,
  // and a redraw after they are saved must see the new ones.
  const filtered = filterAthletes(athletes, filters);
  const rows = searchAthletes(filtered, search);
  const duplicates = useMemo(() => duplicateNames(athletes), [athletes]);
  const labels = tableLabels(filters, search, filtered.length, rows.length);
  const editingAthlete = athletes.find((a) => a.id === editingId) ?? null;
  const multi = isMultiMemberType(mode);

  const selectTab = (type: string) => {
    setMode(type);
    setTypeFilter(type);
    resetForms();
  };

  const saveAthlete = async () => {
    const check = checkAthleteForm(form, { tournamentId: currentId, athletes, editingId, mode });
    if (!check.ok) {
      setError(check.error);
      return;
    }
    setSaving(true);
    try {
      if (editingId !== null) {
        const saved = await commands.update_athlete({ ...check.args, id: editingId });
        setAthletes((list) => list.map((a) => (a.id === saved.id ? saved : a)));
        await reloadTeams(check.args.tournamentId);
      } else {
        const saved = await commands.add_athlete(check.args);
        setAthletes((list) => [saved, ...list]);
      }
      setForm(emptyAthleteForm());
      setEditingId(null);
      setError(null);
      setFocusRequest((n) => n + 1);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setSaving(false);
    }
  };

  const editAthlete = (athlete: Athlete) => {
    setForm(athleteFormFrom(athlete));
    setEditingId(athlete.id);
    setError(null);
    scrollToTop();
  };

  const deleteAthlete = async (athlete: Athlete) => {
    if (currentId === null || !window.confirm(CONFIRM_DELETE_ATHLETE)) return;
    try {
      await commands.delete_athlete({ tournamentId: currentId, id: athlete.id });
      setAthletes((list) => list.filter((a) => a.id !== athlete.id));
      if (editingId === athlete.id) {
        setForm(emptyAthleteForm());
        setEditingId(null);
      }
      await reloadTeams(currentId);
    } catch (failure) {
      setError(errorText(failure));
    }
  };

  const saveTeam = async () => {
    const check = checkTeamForm(teamForm, mode, teams, currentId);
    if (!check.ok) {
      setError(check.error);
      return;
    }
    setSaving(true);
    try {
      await commands.save_team(check.args);
      const args = { tournamentId: check.args.tournamentId };
      const [loadedAthletes, loadedTeams] = await Promise.all([
        commands.get_athletes(args),
        commands.get_teams(args),
      ]);
      setAthletes(loadedAthletes);
      setTeams(loadedTeams);
      setTeamForm(emptyTeamForm());
      setError(null);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setSaving(false);
    }
  };

  const editTeam = (team: Team) => {
    setTeamForm({ editingId: team.id, name: team.name, slots: team.members.map((m) => m.id) });
    setError(null);
    scrollToTop();
  };

  const deleteTeam = async (team: Team) => {
    if (currentId === null) return;
    if (!window.confirm(TEAM_TEXT.confirmDelete(team.name, isPairMode(mode)))) return;
    try {
      await commands.delete_team({ tournamentId: currentId, id: team.id });
      setTeams((list) => list.filter((t) => t.id !== team.id));
      if (teamForm.editingId === team.id) setTeamForm(emptyTeamForm());
    } catch (failure) {
      setError(errorText(failure));
    }
  };

  const tabBadge = (type: string) => {
    const m = registrationModeOf(type);
    return m.maxMembers > 1 ? `${type} ${memberRange(type)}${TEXT.people}` : type;
  };

  return (
    <div className="page register-screen">
      <PrintHeader title={labels.printTitle} subtitle={labels.subtitle} tournament={current} />
      <div className="page-title-row no-print">
        <h1 className="page-heading">{TEXT.heading}</h1>
        {/* The screen's own actions (such as a workbook import) sit here, beside the title. */}
        <div className="register-actions">
          <button
            type="button"
            className="btn"
            disabled={currentId === null}
            onClick={() => setImporting(true)}
          >
            {IMPORT_TEXT.open}
          </button>
        </div>
      </div>

      <AgeDivisionEditor onSaved={() => setDivisionsVersion((v) => v + 1)} />

      <MatchTypeTabs
        types={rules.registrationModes.map((m) => m.matchType)}
        active={mode}
        label={(type) => registrationModeOf(type).label}
        badge={tabBadge}
        onChange={selectTab}
      />

      {error !== null && (
        <div className="error-box no-print" role="alert">
          {error}
        </div>
      )}
      {currentId === null && <div className="notice no-print">{TEXT.noTournamentNotice}</div>}

      {multi && (
        <TeamsPanel
          mode={mode}
          athletes={athletes}
          teams={teams}
          form={teamForm}
          onForm={setTeamForm}
          canSave={currentId !== null && !saving}
          onSave={() => void saveTeam()}
          onCancel={() => setTeamForm(emptyTeamForm())}
          onEdit={editTeam}
          onDelete={(team) => void deleteTeam(team)}
        />
      )}

      {(!multi || editingId !== null) && (
        <AthleteFormCard
          form={form}
          onChange={setForm}
          editingName={editingId !== null ? (editingAthlete?.name ?? form.name) : null}
          mode={mode}
          canSave={currentId !== null && !saving}
          onSubmit={() => void saveAthlete()}
          onCancel={() => {
            setForm(emptyAthleteForm());
            setEditingId(null);
          }}
        />
      )}

      <AthleteTable
        athletes={athletes}
        rows={rows}
        duplicates={duplicates}
        filters={filters}
        onFilters={(change) => {
          if (change.type !== undefined) setTypeFilter(change.type);
          if (change.sex !== undefined) setSexFilter(change.sex);
          if (change.division !== undefined) setDivisionFilter(change.division);
        }}
        search={search}
        onSearch={setSearch}
        labels={labels}
        tournament={current}
        editingId={editingId}
        onEdit={editAthlete}
        onDelete={(athlete) => void deleteAthlete(athlete)}
      />
      {importing && currentId !== null && (
        <ImportDialog
          tournamentId={currentId}
          registeredNames={athletes.map((a) => a.name)}
          onClose={() => setImporting(false)}
          onImported={() => {
            commands
              .get_athletes({ tournamentId: currentId })
              .then(setAthletes)
              .catch((failure: unknown) => setError(errorText(failure)));
          }}
        />
      )}
    </div>
  );
}
