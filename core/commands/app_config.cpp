/*
 * Exposes the application configuration as a command that needs no arguments.
 */
#include "config/app_config.hpp"

#include "commands/commands.hpp"

namespace kestrune::commands {

Result<Json> get_app_config(AppState&, Args&) { return kestrune::get_app_config(); }

}  // namespace kestrune::commands
