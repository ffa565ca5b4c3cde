// The handlers of the command catalogue, one file per subject.
#pragma once

#include "commands/handler.hpp"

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

// Athletes
Result<Json> get_athletes(AppState&, Args&);
Result<Json> add_athlete(AppState&, Args&);
Result<Json> update_athlete(AppState&, Args&);
Result<Json> delete_athlete(AppState&, Args&);

// Athlete import and workbook reading
Result<Json> import_athletes(AppState&, Args&);
Result<Json> read_xlsx_sheets(AppState&, Args&);

// Teams and pairs
Result<Json> get_teams(AppState&, Args&);
Result<Json> save_team(AppState&, Args&);
Result<Json> delete_team(AppState&, Args&);

// Age divisions
Result<Json> save_age_divisions(AppState&, Args&);

// Play groups
Result<Json> get_groups(AppState&, Args&);
Result<Json> save_groups(AppState&, Args&);

// Match days and scorecards
Result<Json> list_match_dates(AppState&, Args&);
Result<Json> create_match_date(AppState&, Args&);
Result<Json> delete_match_date(AppState&, Args&);
Result<Json> get_match_results(AppState&, Args&);
// The same answer written as JSON text, without building its values first.
Result<std::string> get_match_results_text(AppState&, Args&);
Result<Json> save_match_result(AppState&, Args&);
Result<Json> delete_match_result(AppState&, Args&);
Result<Json> set_gate_score(AppState&, Args&);
Result<Json> delete_gate_score(AppState&, Args&);

// Scoring stations and the record of gate changes
Result<Json> list_stations(AppState&, Args&);
Result<Json> add_station(AppState&, Args&);
Result<Json> revoke_station(AppState&, Args&);
Result<Json> get_station_key(AppState&, Args&);
Result<Json> get_gate_history(AppState&, Args&);
Result<Json> list_gate_changes(AppState&, Args&);

// Revisions: what changed since a client last read (see storage/revision.hpp)
Result<Json> get_revision(AppState&, Args&);
Result<Json> get_changes_since(AppState&, Args&);

// Practice rounds
Result<Json> get_practice_rounds(AppState&, Args&);
Result<Json> set_practice_score(AppState&, Args&);
Result<Json> delete_practice_score(AppState&, Args&);

// Prize configurations
Result<Json> save_prize_config(AppState&, Args&);
Result<Json> get_prize_config(AppState&, Args&);
Result<Json> list_prize_configs(AppState&, Args&);

// Sponsors
Result<Json> get_sponsors(AppState&, Args&);
Result<Json> save_sponsors(AppState&, Args&);

// Prizes
Result<Json> get_prizes(AppState&, Args&);
Result<Json> save_prizes(AppState&, Args&);

// Prize formulas
Result<Json> list_prize_formulas(AppState&, Args&);
Result<Json> import_prize_formula(AppState&, Args&);
Result<Json> delete_prize_formula(AppState&, Args&);
Result<Json> export_prize_formula_template(AppState&, Args&);

// Table export
Result<Json> export_xlsx(AppState&, Args&);
Result<Json> export_csv(AppState&, Args&);

// Self-update
Result<Json> check_update(AppState&, Args&);
Result<Json> install_update(AppState&, Args&);
// install_update as the shells call it: the request body is the package itself.
Result<Json> install_update_package(AppState&, std::string_view body);

}  // namespace kestrune::commands
