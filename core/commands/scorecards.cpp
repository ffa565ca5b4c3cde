// Placeholder handlers, replaced when the subject is built.
#include "commands/commands.hpp"

namespace kestrune::commands {

Result<Json> list_match_dates(AppState&, Args&) { return not_ready("list_match_dates"); }
Result<Json> create_match_date(AppState&, Args&) { return not_ready("create_match_date"); }
Result<Json> delete_match_date(AppState&, Args&) { return not_ready("delete_match_date"); }
Result<Json> get_match_results(AppState&, Args&) { return not_ready("get_match_results"); }
Result<Json> save_match_result(AppState&, Args&) { return not_ready("save_match_result"); }
Result<Json> delete_match_result(AppState&, Args&) { return not_ready("delete_match_result"); }
Result<Json> set_gate_score(AppState&, Args&) { return not_ready("set_gate_score"); }
Result<Json> delete_gate_score(AppState&, Args&) { return not_ready("delete_gate_score"); }

}  // namespace kestrune::commands
