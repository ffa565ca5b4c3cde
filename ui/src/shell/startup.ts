import type { SendCommand } from '../platform/commands';
import { errorText } from '../platform/invoke';
import {
  applyConfig,
  individualCards,
  type Athlete,
  type MatchResult,
  type Tournament,
} from '../rules';
import { INIT_FAILURE_LOG } from './strings';

/** The warning when the configuration's answer is not a set of settings at all. */
export const UNREADABLE_CONFIG = 'ค่าตั้งค่าที่โปรแกรมหลักส่งมาอ่านไม่ได้';

/** The first answer of `list_tournaments`, or the message it failed with. */
export type TournamentListing = { ok: true; list: Tournament[] } | { ok: false; error: string };

export type StartResult =
  | { kind: 'failed'; error: string }
  | { kind: 'ready'; configWarning: string | null; tournaments: TournamentListing };

/**
 * Prepares the core and installs the configuration. A database that cannot be
 * prepared stops everything; an unreadable configuration only costs the
 * custom rules, so the built-in ones stay and a warning is kept for display.
 * The tournament list is asked for beside the configuration, so the first
 * full page already shows the current tournament instead of drawing once
 * without it and again after one more round trip.
 */
export async function startInterface(
  invoke: SendCommand,
  logError: (...data: unknown[]) => void = console.error,
): Promise<StartResult> {
  try {
    await invoke('initialize_database', {});
  } catch (error) {
    logError(INIT_FAILURE_LOG, error);
    return { kind: 'failed', error: errorText(error) };
  }
  const config = invoke('get_app_config', {});
  const tournaments = invoke('list_tournaments', {}).then(
    (list): TournamentListing => ({ ok: true, list: Array.isArray(list) ? list : [] }),
    (error: unknown): TournamentListing => ({ ok: false, error: errorText(error) }),
  );
  let configWarning: string | null = null;
  try {
    const answer = await config;
    if (answer === null || typeof answer !== 'object' || Array.isArray(answer)) {
      throw new Error(UNREADABLE_CONFIG);
    }
    applyConfig(answer);
  } catch (error) {
    configWarning = errorText(error);
  }
  return { kind: 'ready', configWarning, tournaments: await tournaments };
}

/** The home page's five figures, as shown ("-" where a tournament's figure is unknown). */
export interface HomeFigures {
  athletes: string;
  sexes: string;
  matchDates: string;
  cards: string;
}

export const NO_FIGURES: HomeFigures = { athletes: '-', sexes: '-', matchDates: '-', cards: '-' };

export function homeFigures(
  athletes: readonly Athlete[],
  matchDates: readonly string[],
  cards: readonly MatchResult[],
): HomeFigures {
  const men = athletes.filter((a) => a.sex === 'male').length;
  const women = athletes.filter((a) => a.sex === 'female').length;
  return {
    athletes: String(athletes.length),
    sexes: `${men} / ${women}`,
    matchDates: String(matchDates.length),
    cards: String(individualCards(cards).length),
  };
}
