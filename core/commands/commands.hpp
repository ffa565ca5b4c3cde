// The handlers of the command catalogue, one file per subject.
#pragma once

#include "bridge.hpp"

namespace kestrune::commands {

// Tournaments
Result<Json> initialize_database(AppState&, Args&);
Result<Json> list_tournaments(AppState&, Args&);
Result<Json> create_tournament(AppState&, Args&);
Result<Json> update_tournament(AppState&, Args&);
Result<Json> delete_tournament(AppState&, Args&);
Result<Json> set_tournament_format(AppState&, Args&);
Result<Json> set_start_course(AppState&, Args&);

// Configuration
Result<Json> get_app_config(AppState&, Args&);

// Backup and restore
Result<Json> backup_database(AppState&, Args&);
Result<Json> restore_database(AppState&, Args&);

}  // namespace kestrune::commands
