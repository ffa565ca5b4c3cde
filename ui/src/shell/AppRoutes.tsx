import { Navigate, Route, Routes } from 'react-router-dom';
import { Frame } from './Frame';
import { lazyScreen } from './lazyScreen';
import { HomePage } from './HomePage';
import { useIdlePreload } from './preload';
import { useTournaments } from './TournamentContext';
import { ROUTES } from './strings';

// Every screen but the home page is read when first opened, or before when the window is idle.
const AwardsScreen = lazyScreen(() => import('../screens/awards/AwardsScreen'), 'AwardsScreen');
const BudgetScreen = lazyScreen(() => import('../screens/budget/BudgetScreen'), 'BudgetScreen');
const GroupsScreen = lazyScreen(() => import('../screens/groups/GroupsScreen'), 'GroupsScreen');
const HandicapScreen = lazyScreen(
  () => import('../screens/handicap/HandicapScreen'),
  'HandicapScreen',
);
const HelpScreen = lazyScreen(() => import('../screens/help/HelpScreen'), 'HelpScreen');
const RankingScreen = lazyScreen(() => import('../screens/ranking/RankingScreen'), 'RankingScreen');
const RegisterScreen = lazyScreen(
  () => import('../screens/register/RegisterScreen'),
  'RegisterScreen',
);
const ScoreBoardScreen = lazyScreen(
  () => import('../screens/score-board/ScoreBoardScreen'),
  'ScoreBoardScreen',
);

/** Read ahead in this order: the results screens first. */
const SCREENS = [
  RankingScreen,
  ScoreBoardScreen,
  RegisterScreen,
  GroupsScreen,
  HandicapScreen,
  AwardsScreen,
  BudgetScreen,
  HelpScreen,
] as const;

/** The route table; the old /match-result address lands on the score board without a history entry. */
export function AppRoutes({ configWarning }: { configWarning: string | null }) {
  const { currentId, current } = useTournaments();
  useIdlePreload(SCREENS, currentId, current);
  return (
    <Routes>
      <Route element={<Frame configWarning={configWarning} />}>
        <Route path={ROUTES.home} element={<HomePage />} />
        <Route path={ROUTES.register} element={<RegisterScreen />} />
        <Route path={ROUTES.groups} element={<GroupsScreen />} />
        <Route path={ROUTES.matchResult} element={<Navigate to={ROUTES.scoreBoard} replace />} />
        <Route path={ROUTES.scoreBoard} element={<ScoreBoardScreen />} />
        <Route path={ROUTES.handicap} element={<HandicapScreen />} />
        <Route path={ROUTES.ranking} element={<RankingScreen />} />
        <Route path={ROUTES.awards} element={<AwardsScreen />} />
        <Route path={ROUTES.budget} element={<BudgetScreen />} />
        <Route path={ROUTES.help} element={<HelpScreen />} />
        <Route path="*" element={<Navigate to={ROUTES.home} replace />} />
      </Route>
    </Routes>
  );
}
