// Placeholder handlers, replaced when the subject is built.
#include "commands/commands.hpp"

namespace kestrune::commands {

Result<Json> get_teams(AppState&, Args&) { return not_ready("get_teams"); }
Result<Json> save_team(AppState&, Args&) { return not_ready("save_team"); }
Result<Json> delete_team(AppState&, Args&) { return not_ready("delete_team"); }

}  // namespace kestrune::commands
