// Placeholder handlers, replaced when the subject is built.
#include "commands/commands.hpp"

namespace kestrune::commands {

Result<Json> get_prizes(AppState&, Args&) { return not_ready("get_prizes"); }
Result<Json> save_prizes(AppState&, Args&) { return not_ready("save_prizes"); }

}  // namespace kestrune::commands
