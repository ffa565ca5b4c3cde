// Placeholder handlers, replaced when the subject is built.
#include "commands/commands.hpp"

namespace kestrune::commands {

Result<Json> get_groups(AppState&, Args&) { return not_ready("get_groups"); }
Result<Json> save_groups(AppState&, Args&) { return not_ready("save_groups"); }

}  // namespace kestrune::commands
