// Placeholder handlers, replaced when the subject is built.
#include "commands/commands.hpp"

namespace kestrune::commands {

Result<Json> check_update(AppState&, Args&) { return not_ready("check_update"); }
Result<Json> install_update(AppState&, Args&) { return not_ready("install_update"); }

}  // namespace kestrune::commands
