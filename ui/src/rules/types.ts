// Shapes of the application configuration and of the records the core hands
// to the interface. JSON keys are camelCase, exactly as the core writes them.

export interface AgeDivision {
  key: string;
  label: string;
  minAge: number | null;
  maxAge: number | null;
}

export interface RegistrationMode {
  matchType: string;
  label: string;
  minMembers: number;
  maxMembers: number;
  /** Left out when unset. */
  sharedScorecard?: boolean;
  /** Left out when unset. */
  countBest?: number;
}

export interface HandicapRange {
  min: number;
  max: number;
  handicap: number;
}

export interface DefaultBucket {
  label: string;
  percentage: number;
}

export interface AppConfig {
  gates: number;
  gatePar: number;
  awardsTopN: number;
  handicapRanges: HandicapRange[];
  defaultBuckets: DefaultBucket[];
  matchTypes: string[];
  awardsBonusBucketLabel: string;
  awardsRefundBucketLabel: string;
  awardsReserveBucketLabel: string;
  awardsRankPercents: number[];
  awardsTop5Percents: number[];
  awardsGenderSplitMatchTypes: string[];
  registrationModes: RegistrationMode[];
  cashRoundingStep: number;
  groupMinSize: number;
  groupMaxSize: number;
  gateInOnePrize: number;
  ageDivisions: AgeDivision[];
}

export type TournamentFormat = 'hat' | 'open';
export type Course = 'A' | 'B';
export type Sex = 'male' | 'female';

export interface Tournament {
  id: string;
  name: string;
  eventDate: string | null;
  venue: string | null;
  startCourseMale: Course;
  startCourseFemale: Course;
  format: TournamentFormat;
}

export interface Athlete {
  id: string;
  tournamentId: string;
  name: string;
  age: number;
  /** "male" or "female"; "" when the stored value is missing. */
  sex: string;
  address: string | null;
  province: string;
  phone: string | null;
  idCard: string | null;
  /** The athlete's match types as one list, read with `splitList`. */
  matchType: string;
  medicalCondition: string;
}

export interface Team {
  id: string;
  tournamentId: string;
  name: string;
  matchType: string;
  members: Athlete[];
}

export interface GateScore {
  gateNumber: number;
  course: string;
  strokes: number;
  gateInOne: boolean;
}

export interface MatchResult {
  id: string;
  tournamentId: string;
  athleteId: string;
  matchDate: string;
  /** Empty for individual cards, else the match type. */
  event: string;
  teamId: string | null;
  courseATotal: number;
  courseBTotal: number;
  total: number;
  gates: GateScore[];
}

/** One practice game's score of one athlete, always in strokes. */
export interface PracticeRound {
  athleteId: string;
  tournamentId: string;
  roundNumber: number;
  score: number;
}

export interface PrizeBucket {
  id: string;
  label: string;
  /** Share of the category's pot in percent (20 means 20 %). */
  percentage: number;
  editable: boolean;
  removable: boolean;
}

export type PrizeBucketInput = Omit<PrizeBucket, 'id'>;

/** The money of one category: where it comes from and the buckets it is divided into. */
export interface PrizeConfig {
  /** Empty for a category that has nothing saved yet. */
  id: string;
  tournamentId: string;
  category: string;
  sponsorAmount: number;
  feePerPerson: number;
  registrationFeeTotal: number;
  athleteCount: number;
  buckets: PrizeBucket[];
}

export interface Sponsor {
  id: string;
  name: string;
  amount: number;
}

export type SponsorInput = Omit<Sponsor, 'id'>;

/** One stored row of a category's prize list (`get_prizes`). */
export interface Prize {
  id: string;
  category: string;
  name: string;
  amount: number;
  /** "budget", "reserve", or "item" for a Gate in One prize that is not cash. */
  source: string;
  /** A rank group key, "gate-in-one", "gate-in-one-none", "prize-sheet", or null. */
  rankGroup: string | null;
  rank: number | null;
  recipient: string | null;
  /** Gate codes joined with ","; null for every gate. */
  gates: string | null;
  sheet: string | null;
}

/** One element of the `prizes` argument of `save_prizes`. */
export type PrizeInput = Omit<Prize, 'id' | 'category'>;

/** One play group as `save_groups` takes it. */
export interface GroupInput {
  startCourse: Course;
  startGate: number;
  sex: Sex | null;
  ageDivision: string | null;
  name: string | null;
  /** Athletes in playing order. */
  athleteIds: string[];
}

/** One stored play group as `get_groups` returns it. */
export interface GroupAssignment extends GroupInput {
  /** Kept through saves by the group's number within its match type (stations name it). */
  id: string;
  matchType: string;
  groupNumber: number;
}

/** One line of a prize formula (`list_prize_formulas`, `import_prize_formula`). */
export interface FormulaPrize {
  name: string;
  /** Place, 1 or more; null for a special prize without a place. */
  rank: number | null;
  /** Set only with a rank. */
  sex: 'male' | 'female' | 'each' | null;
  /** Percent of the budget (25 means 25 %). */
  percent: number | null;
  /** Fixed amount in baht. */
  amount: number | null;
  source: 'budget' | 'reserve';
}

export interface PrizeFormula {
  name: string;
  prizes: FormulaPrize[];
}

/** One sheet of a workbook as `read_xlsx_sheets` returns it. */
export interface SheetGrid {
  name: string;
  rows: string[][];
}

/** One record of `import_athletes`. */
export interface NewAthlete {
  name: string;
  age: number;
  sex: Sex;
  province: string;
  matchType: string;
}

export interface ImportAthletesResult {
  added: number;
  skipped: string[];
}
