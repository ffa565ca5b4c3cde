import { Navigate, Route, Routes } from 'react-router-dom';
import { AwardsScreen } from '../screens/awards/AwardsScreen';
import { BudgetScreen } from '../screens/budget/BudgetScreen';
import { GroupsScreen } from '../screens/groups/GroupsScreen';
import { HandicapScreen } from '../screens/handicap/HandicapScreen';
import { HelpScreen } from '../screens/help/HelpScreen';
import { RankingScreen } from '../screens/ranking/RankingScreen';
import { RegisterScreen } from '../screens/register/RegisterScreen';
import { ScoreBoardScreen } from '../screens/score-board/ScoreBoardScreen';
import { Frame } from './Frame';
import { HomePage } from './HomePage';
import { ROUTES } from './strings';

/** The route table; the old /match-result address lands on the score board without a history entry. */
export function AppRoutes({ configWarning }: { configWarning: string | null }) {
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
