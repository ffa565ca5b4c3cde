// Placeholder handlers, replaced when the subject is built.
#include "commands/commands.hpp"

namespace kestrune::commands {

Result<Json> get_sponsors(AppState&, Args&) { return not_ready("get_sponsors"); }
Result<Json> save_sponsors(AppState&, Args&) { return not_ready("save_sponsors"); }

}  // namespace kestrune::commands
