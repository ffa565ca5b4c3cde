/**
 * The ranking the screen would open on, worked out while the window is idle
 * after the start: the rankings keep it beside the store's lists, so the
 * first click on the screen only draws it.
 */
import {
  browserStorage,
  divisionByKey,
  isText,
  matchTypesInUse,
  readPersisted,
  rules,
  scoringKindOf,
  startCourseOf,
  type Tournament,
} from '../../rules';
import type { Lists } from '../../store';
import {
  effectiveDivisionKey,
  isHatView,
  isSex,
  keyOf,
  pickDate,
  sectionOf,
  tournamentPrefix,
  typePrefix,
} from './rankingView';
import { cardCellsOf } from './cardCells';
import { SETTING } from './strings';
import {
  divisionAthletesOf,
  handicapsOf,
  keptAbsent,
  keptCumulativeRanking,
  keptDailyRanking,
  soloCardsOf,
} from './useRankings';

type WarmLists = Pick<Lists, 'athletes' | 'cards' | 'matchDates' | 'practiceRounds'>;

/** Works out the individual ranking the screen's remembered settings show; others wait. */
export function warmRankings(tournament: Tournament, lists: WarmLists): void {
  const store = browserStorage();
  const P = tournamentPrefix(tournament.id);
  const types = matchTypesInUse(lists.athletes);
  const stored = readPersisted(store, keyOf(P, SETTING.event), rules.matchTypes[0] ?? '', isText);
  const type = types.includes(stored) ? stored : (types[0] ?? '');
  const kind = scoringKindOf(type);
  if (kind.kind !== 'individual') return;
  const Q = typePrefix(tournament.id, type);
  const sex = readPersisted(store, keyOf(Q, SETTING.gender), 'male', isSex);
  const date = pickDate(lists.matchDates, readPersisted(store, keyOf(P, SETTING.date), '', isText));
  const divisionKey = effectiveDivisionKey(
    readPersisted(store, keyOf(Q, SETTING.division), '', isText),
  );
  const division = divisionKey === '' ? null : divisionByKey(divisionKey);
  const isOpen = tournament.format === 'open';
  const view = isOpen
    ? 'daily'
    : readPersisted(store, keyOf(P, SETTING.hatView), 'total', isHatView);
  const start = startCourseOf(tournament, sex);
  const athletes = divisionAthletesOf(lists.athletes, division ?? null);
  const cards = soloCardsOf(lists.cards);
  if (sectionOf(kind, tournament.format, view) === 'daily') {
    const handicaps = isOpen ? null : handicapsOf(lists.athletes, lists.practiceRounds);
    const daily = keptDailyRanking(athletes, cards, handicaps, sex, date, start);
    keptAbsent(athletes, daily, type, sex);
    for (const { row } of daily) cardCellsOf(row.result);
  } else {
    keptCumulativeRanking(athletes, cards, sex, start);
  }
}
