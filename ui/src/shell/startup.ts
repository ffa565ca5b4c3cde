import { errorText } from '../platform/invoke';
import {
  applyConfig,
  individualCards,
  type AppConfig,
  type Athlete,
  type MatchResult,
} from '../rules';
import { INIT_FAILURE_LOG } from './strings';

type Invoke = <T>(command: string, args?: object) => Promise<T>;

export type StartResult =
  { kind: 'failed'; error: string } | { kind: 'ready'; configWarning: string | null };

/**
 * Prepares the core and installs the configuration. A database that cannot be
 * prepared stops everything; an unreadable configuration only costs the
 * custom rules, so the built-in ones stay and a warning is kept for display.
 */
export async function startInterface(
  invoke: Invoke,
  logError: (...data: unknown[]) => void = console.error,
): Promise<StartResult> {
  try {
    await invoke<null>('initialize_database');
  } catch (error) {
    logError(INIT_FAILURE_LOG, error);
    return { kind: 'failed', error: errorText(error) };
  }
  try {
    const config = await invoke<AppConfig>('get_app_config');
    if (config === null || typeof config !== 'object' || Array.isArray(config)) {
      throw new Error('get_app_config: ค่าตั้งค่าที่ได้รับไม่ใช่ object');
    }
    applyConfig(config);
    return { kind: 'ready', configWarning: null };
  } catch (error) {
    return { kind: 'ready', configWarning: errorText(error) };
  }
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
  athletes: Athlete[],
  matchDates: string[],
  cards: MatchResult[],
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
