// Placeholder handlers, replaced when the subject is built.
#include "commands/commands.hpp"

namespace kestrune::commands {

Result<Json> get_athletes(AppState&, Args&) { return not_ready("get_athletes"); }
Result<Json> add_athlete(AppState&, Args&) { return not_ready("add_athlete"); }
Result<Json> update_athlete(AppState&, Args&) { return not_ready("update_athlete"); }
Result<Json> delete_athlete(AppState&, Args&) { return not_ready("delete_athlete"); }

}  // namespace kestrune::commands
