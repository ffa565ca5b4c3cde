// Placeholder handlers, replaced when the subject is built.
#include "commands/commands.hpp"

namespace kestrune::commands {

Result<Json> list_prize_formulas(AppState&, Args&) { return not_ready("list_prize_formulas"); }
Result<Json> import_prize_formula(AppState&, Args&) { return not_ready("import_prize_formula"); }
Result<Json> delete_prize_formula(AppState&, Args&) { return not_ready("delete_prize_formula"); }
Result<Json> export_prize_formula_template(AppState&, Args&) {
  return not_ready("export_prize_formula_template");
}

}  // namespace kestrune::commands
