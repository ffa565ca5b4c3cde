import type { AgeDivision, AppConfig } from './types';

/**
 * The rules every screen applies. They start as the built-in values (equal to
 * the core's own defaults) and are replaced once at start-up by the
 * configuration file. Screens read `rules.<name>` each time they compute and
 * never keep a copy, so a configuration change reaches all of them.
 */
export interface Rules extends AppConfig {
  /** `gates` × `gatePar`, recomputed whenever either changes. */
  coursePar: number;
}

/** A fresh copy of the built-in configuration (callers may change it freely). */
export function builtInConfig(): AppConfig {
  return {
    gates: 12,
    gatePar: 4,
    awardsTopN: 10,
    handicapRanges: [
      { min: 1, max: 3, handicap: 0 },
      { min: 4, max: 6, handicap: 2 },
      { min: 7, max: 10, handicap: 4 },
      { min: 11, max: 13, handicap: 6 },
      { min: 14, max: 16, handicap: 8 },
      { min: 17, max: 19, handicap: 10 },
    ],
    defaultBuckets: [
      { label: 'คืนเงินทุก ๆ คน', percentage: 20 },
      { label: 'รางวัล', percentage: 40 },
      { label: 'ปลายปี', percentage: 10 },
      { label: 'อาหาร', percentage: 20 },
      { label: 'สำรองไว้', percentage: 10 },
    ],
    matchTypes: ['บุคคล', 'ทีม', 'คู่ผสม'],
    awardsBonusBucketLabel: 'รางวัล',
    awardsRefundBucketLabel: 'คืนเงิน',
    awardsReserveBucketLabel: 'สำรอง',
    awardsRankPercents: [25, 18, 13, 10, 8, 7, 6, 5, 4, 4],
    awardsTop5Percents: [35, 26, 17, 12, 10],
    awardsGenderSplitMatchTypes: ['บุคคล'],
    registrationModes: [
      { matchType: 'บุคคล', label: 'แบบเดี่ยว', minMembers: 1, maxMembers: 1 },
      { matchType: 'ทีม', label: 'แบบทีม', minMembers: 4, maxMembers: 6, countBest: 4 },
      { matchType: 'คู่ผสม', label: 'แบบคู่', minMembers: 2, maxMembers: 2, sharedScorecard: true },
    ],
    cashRoundingStep: 20,
    groupMinSize: 3,
    groupMaxSize: 5,
    gateInOnePrize: 200,
    ageDivisions: [
      { key: 'u54', label: 'รุ่นอายุ 54 ปีลงมา', minAge: null, maxAge: 54 },
      { key: 'o55', label: 'รุ่นอายุ 55 ปีขึ้นไป', minAge: 55, maxAge: null },
      { key: 'u69', label: 'รุ่นอายุ 69 ปีลงมา', minAge: null, maxAge: 69 },
      { key: 'o70', label: 'รุ่นอายุ 70 ปีขึ้นไป', minAge: 70, maxAge: null },
    ],
  };
}

/** The configuration keys, in the order the core writes them. */
export const CONFIG_KEYS: readonly (keyof AppConfig)[] = Object.keys(
  builtInConfig(),
) as (keyof AppConfig)[];

function withCoursePar(config: AppConfig): Rules {
  return { ...config, coursePar: config.gates * config.gatePar };
}

/** The live rule constants. */
export const rules: Rules = withCoursePar(builtInConfig());

/**
 * Installs the configuration returned by `get_app_config`. Every value is
 * taken as it is; only a key the object does not carry at all keeps its
 * current value, so a partial object cannot blank out a rule.
 */
export function applyConfig(config: Partial<AppConfig>): void {
  const target = rules as unknown as Record<string, unknown>;
  const source = config as Record<string, unknown>;
  for (const key of CONFIG_KEYS) {
    if (source[key] !== undefined) target[key] = source[key];
  }
  rules.coursePar = rules.gates * rules.gatePar;
}

/** Replaces the age divisions alone, after they were saved to the configuration. */
export function setAgeDivisions(divisions: AgeDivision[]): void {
  rules.ageDivisions = divisions;
}

/** Puts every rule back to its built-in value. */
export function restoreBuiltInRules(): void {
  Object.assign(rules, withCoursePar(builtInConfig()));
}

/** Course par with the rules in force now. */
export function coursePar(): number {
  return rules.coursePar;
}
