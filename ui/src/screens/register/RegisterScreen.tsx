import { useEffect, useMemo, useState } from 'react';
import { MatchTypeTabs } from '../../components/MatchTypeTabs';
import { PrintHeader, TablePrintPage } from '../../export';
import { isMultiMemberType, registrationModeOf, rules, type Athlete, type Team } from '../../rules';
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
import { duplicateNames, filterAthletes, searchAthletes, tableLabels } from './athleteTable';
import { scrollToTop, useFirstFieldFocus } from './formFocus';
import { useRegisterSettings } from './settings';
import { CONFIRM_DELETE_ATHLETE, TEAM_TEXT, TEXT } from './strings';
import { checkTeamForm, emptyTeamForm, isPairMode, tabBadge, type TeamFormState } from './teamForm';
import { TeamsPanel } from './TeamsPanel';
import { ImportDialog } from './ImportDialog';
import { IMPORT_TEXT } from './importModel';
import { useRegisterData } from './useRegisterData';
import './register.css';

export function RegisterScreen() {
  const { current, currentId } = useTournaments();
  const [form, setForm] = useState<AthleteForm>(emptyAthleteForm);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [teamForm, setTeamForm] = useState<TeamFormState>(emptyTeamForm);
  const [search, setSearch] = useState('');
  const [importing, setImporting] = useState(false);
  // Bumped after the age divisions change so the filters redraw with them.
  const [, setDivisionsVersion] = useState(0);

  const { mode, setMode, filters, setTypeFilter, changeFilters } = useRegisterSettings(currentId);

  const requestFocus = useFirstFieldFocus(currentId);
  const {
    athletes,
    teams,
    error,
    setError,
    saving,
    saveAthlete: storeAthlete,
    deleteAthlete: removeAthlete,
    saveTeam: storeTeam,
    deleteTeam: removeTeam,
    reloadAthletes,
  } = useRegisterData(currentId);

  const resetForms = () => {
    setForm(emptyAthleteForm());
    setEditingId(null);
    setTeamForm(emptyTeamForm());
  };

  // Another tournament: empty forms.
  useEffect(() => {
    setForm(emptyAthleteForm());
    setEditingId(null);
    setTeamForm(emptyTeamForm());
  }, [currentId]);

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
    await storeAthlete(check.args, editingId, () => {
      setForm(emptyAthleteForm());
      setEditingId(null);
      requestFocus();
    });
  };

  const editAthlete = (athlete: Athlete) => {
    setForm(athleteFormFrom(athlete));
    setEditingId(athlete.id);
    setError(null);
    scrollToTop();
  };

  const deleteAthlete = async (athlete: Athlete) => {
    if (currentId === null || !window.confirm(CONFIRM_DELETE_ATHLETE)) return;
    await removeAthlete(currentId, athlete, () => {
      if (editingId === athlete.id) {
        setForm(emptyAthleteForm());
        setEditingId(null);
      }
    });
  };

  const saveTeam = async () => {
    const check = checkTeamForm(teamForm, mode, teams, currentId);
    if (!check.ok) {
      setError(check.error);
      return;
    }
    await storeTeam(check.args, () => setTeamForm(emptyTeamForm()));
  };

  const editTeam = (team: Team) => {
    setTeamForm({ editingId: team.id, name: team.name, slots: team.members.map((m) => m.id) });
    setError(null);
    scrollToTop();
  };

  const deleteTeam = async (team: Team) => {
    if (currentId === null) return;
    if (!window.confirm(TEAM_TEXT.confirmDelete(team.name, isPairMode(mode)))) return;
    await removeTeam(currentId, team, () => {
      if (teamForm.editingId === team.id) setTeamForm(emptyTeamForm());
    });
  };

  return (
    <div className="page register-screen">
      <TablePrintPage />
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
        onFilters={changeFilters}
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
          onImported={() => reloadAthletes(currentId)}
        />
      )}
    </div>
  );
}
