// Placeholder handlers, replaced when the subject is built.
#include "commands/commands.hpp"

namespace kestrune::commands {

Result<Json> get_practice_rounds(AppState&, Args&) { return not_ready("get_practice_rounds"); }
Result<Json> set_practice_score(AppState&, Args&) { return not_ready("set_practice_score"); }
Result<Json> delete_practice_score(AppState&, Args&) { return not_ready("delete_practice_score"); }

}  // namespace kestrune::commands
