// Placeholder handlers, replaced when the subject is built.
#include "commands/commands.hpp"

namespace kestrune::commands {

Result<Json> save_age_divisions(AppState&, Args&) { return not_ready("save_age_divisions"); }

}  // namespace kestrune::commands
