// Placeholder handlers, replaced when the subject is built.
#include "commands/commands.hpp"

namespace kestrune::commands {

Result<Json> save_prize_config(AppState&, Args&) { return not_ready("save_prize_config"); }
Result<Json> get_prize_config(AppState&, Args&) { return not_ready("get_prize_config"); }
Result<Json> list_prize_configs(AppState&, Args&) { return not_ready("list_prize_configs"); }

}  // namespace kestrune::commands
