/**
 * The register screen's data: the athletes and teams of the current
 * tournament, and their saving. What the forms do after a save is the
 * caller's, given as the callbacks that run once the save is through.
 */
import { useEffect, useState } from 'react';
import { commands, errorText } from '../../platform';
import type { Athlete, Team } from '../../rules';
import type { AthleteArgs } from './athleteForm';
import type { TeamArgs } from './teamForm';

export function useRegisterData(currentId: string | null) {
  const [athletes, setAthletes] = useState<Athlete[]>([]);
  const [teams, setTeams] = useState<Team[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    setError(null);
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

  /** Runs a save with the save buttons held; what went wrong, or nothing, shows after. */
  const whileSaving = async (save: () => Promise<void>) => {
    setSaving(true);
    try {
      await save();
      setError(null);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setSaving(false);
    }
  };

  const saveAthlete = (args: AthleteArgs, editingId: string | null, onSaved: () => void) =>
    whileSaving(async () => {
      if (editingId !== null) {
        const saved = await commands.update_athlete({ ...args, id: editingId });
        setAthletes((list) => list.map((a) => (a.id === saved.id ? saved : a)));
        await reloadTeams(args.tournamentId);
      } else {
        const saved = await commands.add_athlete(args);
        setAthletes((list) => [saved, ...list]);
      }
      onSaved();
    });

  const deleteAthlete = async (tournamentId: string, athlete: Athlete, onDeleted: () => void) => {
    try {
      await commands.delete_athlete({ tournamentId, id: athlete.id });
      setAthletes((list) => list.filter((a) => a.id !== athlete.id));
      onDeleted();
      await reloadTeams(tournamentId);
    } catch (failure) {
      setError(errorText(failure));
    }
  };

  const saveTeam = (teamArgs: TeamArgs, onSaved: () => void) =>
    whileSaving(async () => {
      await commands.save_team(teamArgs);
      const args = { tournamentId: teamArgs.tournamentId };
      const [loadedAthletes, loadedTeams] = await Promise.all([
        commands.get_athletes(args),
        commands.get_teams(args),
      ]);
      setAthletes(loadedAthletes);
      setTeams(loadedTeams);
      onSaved();
    });

  const deleteTeam = async (tournamentId: string, team: Team, onDeleted: () => void) => {
    try {
      await commands.delete_team({ tournamentId, id: team.id });
      setTeams((list) => list.filter((t) => t.id !== team.id));
      onDeleted();
    } catch (failure) {
      setError(errorText(failure));
    }
  };

  /** Reads the athletes again, after an import. */
  const reloadAthletes = (tournamentId: string) => {
    commands
      .get_athletes({ tournamentId })
      .then(setAthletes)
      .catch((failure: unknown) => setError(errorText(failure)));
  };

  return {
    athletes,
    teams,
    error,
    setError,
    saving,
    saveAthlete,
    deleteAthlete,
    saveTeam,
    deleteTeam,
    reloadAthletes,
  };
}
