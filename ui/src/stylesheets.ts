// Every style sheet of the main window, in one file read at start and in the
// order its cascade was written for: the parts' own sheets first, then the
// font and the shared base. Screens are read when first opened, but their
// sheets are not: a screen then looks the same whichever screens were opened
// before it, on screen and in print. The build refuses a sheet missing here.
import './screens/ranking-display/display.css';
import './components/DropdownMenu.css';
import './export/export.css';
import './screens/awards/awards.css';
import './screens/budget/budget.css';
import './components/MatchTypeTabs.css';
import './score-sheet/scoreSheet.css';
import './screens/groups/groups.css';
import './screens/handicap/handicap.css';
import './live/live.css';
import './screens/ranking/ranking.css';
import './components/pickers.css';
import './screens/register/importDialog.css';
import './screens/register/register.css';
import './screens/score-board/scoreBoard.css';
import './fonts.css';
import './styles.css';
