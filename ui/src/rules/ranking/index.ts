/**
 * The ranking operations. The ranking screen, the display window and the
 * awards all order entrants through these functions, so an entrant gets the
 * same place everywhere. Lower scores are better; ties on the score are broken
 * by count-back (./countback.ts).
 *
 *   countback.ts   the count-back rule: vector, comparison, position names
 *   rankRows.ts    the reference order: rows compared one against another
 *   cards.ts       a card's complete courses, the gates entered, the notes under a name
 *   engine.ts      what makes a recompute fast (caches, packed keys, columns)
 *   daily.ts, cumulative.ts, pairs.ts, teams.ts   one file per ranking
 */
export {
  compareThai,
  completeCourses,
  courseTotalIfComplete,
  gateInOneNote,
  gatesEntered,
  isCardComplete,
  stillPlaying,
  thruOf,
  waitingCoursesNote,
  type CardLike,
  type Thru,
} from './cards';
export {
  ALL_GATES_EQUAL,
  compareCountback,
  countbackLabel,
  countbackLabels,
  countbackVector,
  laterCourseFirst,
  startCourseOf,
  type CountbackComparison,
  type CountbackVector,
} from './countback';
export { rankRows, type RankedRow } from './rankRows';
export { freezeCards, freezeEntrants } from './engine';
export { dailyRanking, type DailyRow } from './daily';
export { cumulativeRanking, meanVector, type CumulativeRow } from './cumulative';
export { pairRanking, type PairRow } from './pairs';
export {
  teamInDivision,
  teamStandings,
  TEAMS_TIED,
  type MemberScore,
  type TeamStanding,
} from './teams';
