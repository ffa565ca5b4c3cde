// Placeholder handlers, replaced when the subject is built.
#include "commands/commands.hpp"

namespace kestrune::commands {

Result<Json> import_athletes(AppState&, Args&) { return not_ready("import_athletes"); }
Result<Json> read_xlsx_sheets(AppState&, Args&) { return not_ready("read_xlsx_sheets"); }

}  // namespace kestrune::commands
