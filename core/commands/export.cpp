// Placeholder handlers, replaced when the subject is built.
#include "commands/commands.hpp"

namespace kestrune::commands {

Result<Json> export_xlsx(AppState&, Args&) { return not_ready("export_xlsx"); }
Result<Json> export_csv(AppState&, Args&) { return not_ready("export_csv"); }

}  // namespace kestrune::commands
