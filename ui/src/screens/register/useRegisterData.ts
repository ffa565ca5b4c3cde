/**
 * The register screen's data: the athletes and teams of the current
 * tournament, and their saving. What the forms do after a save is the
 * caller's, given as the callbacks that run once the save is through.
 */
import { useEffect, useState } from 'react';
import { commands, errorText } from '../../platform';
import { tournamentStore } from '../../store';
import type { Athlete, Team } from '../../rules';
import type { AthleteArgs } from './athleteForm';
import type { TeamArgs } from './teamForm';

export function useRegisterData(currentId: string | null) {
  const [athletes, setAthletes] = useState<readonly Athlete[]>([]);
  const [teams, setTeams] = useState<readonly Team[]>([]);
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
    tournamentStore(currentId)
      .loadCurrent(['athletes', 'teams'])
      .then(
        ({ athletes: loadedAthletes, teams: loadedTeams }) => {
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

  /** The named lists after the store has taken in the save just made. */
  const afterSave = async <K extends 'athletes' | 'teams'>(tournamentId: string, names: K[]) => {
    const store = tournamentStore(tournamentId);
    await store.refresh();
    return store.load(names);
  };

  const reloadTeams = async (tournamentId: string) => {
    setTeams((await afterSave(tournamentId, ['teams'])).teams);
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
      const loaded = await afterSave(teamArgs.tournamentId, ['athletes', 'teams']);
      setAthletes(loaded.athletes);
      setTeams(loaded.teams);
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
    afterSave(tournamentId, ['athletes'])
      .then((loaded) => setAthletes(loaded.athletes))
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
