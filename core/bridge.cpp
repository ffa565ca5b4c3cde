/*
 * Maps a command's name to its handler and runs it with JSON arguments, giving back either the
 * handler's value or an error. A constant table holds the names and handlers; dispatch looks a
 * name up there and passes the entry on to run_command. A caller that already holds an entry can
 * start at run_command, or at run_command_text when it wants the answer as JSON text. Both run the
 * handler inside run_guarded, which turns a thrown exception into an error result. The table is
 * read-only, so what changes between calls lives in the AppState handed to each handler.
 */
#include "bridge.hpp"

#include <array>
#include <exception>
#include <string>
#include <utility>

#include "commands/commands.hpp"
#include "util/text.hpp"

namespace kestrune {

namespace {

// Names must be unique: the lookup stops at the first match, so a second entry of the same name
// would never run. The optional third item is a handler that builds the answer's text itself;
// get_match_results is the one entry that has it.
constexpr std::array kCatalogue = {
    Command{"initialize_database", commands::initialize_database},
    Command{"list_tournaments", commands::list_tournaments},
    Command{"create_tournament", commands::create_tournament},
    Command{"update_tournament", commands::update_tournament},
    Command{"delete_tournament", commands::delete_tournament},
    Command{"set_tournament_format", commands::set_tournament_format},
    Command{"set_start_course", commands::set_start_course},
    Command{"get_app_config", commands::get_app_config},
    Command{"backup_database", commands::backup_database},
    Command{"restore_database", commands::restore_database},
    Command{"get_athletes", commands::get_athletes},
    Command{"add_athlete", commands::add_athlete},
    Command{"update_athlete", commands::update_athlete},
    Command{"delete_athlete", commands::delete_athlete},
    Command{"import_athletes", commands::import_athletes},
    Command{"read_xlsx_sheets", commands::read_xlsx_sheets},
    Command{"get_teams", commands::get_teams},
    Command{"save_team", commands::save_team},
    Command{"delete_team", commands::delete_team},
    Command{"save_age_divisions", commands::save_age_divisions},
    Command{"get_groups", commands::get_groups},
    Command{"save_groups", commands::save_groups},
    Command{"list_match_dates", commands::list_match_dates},
    Command{"create_match_date", commands::create_match_date},
    Command{"delete_match_date", commands::delete_match_date},
    Command{"get_match_results", commands::get_match_results, commands::get_match_results_text},
    Command{"save_match_result", commands::save_match_result},
    Command{"delete_match_result", commands::delete_match_result},
    Command{"set_gate_score", commands::set_gate_score},
    Command{"delete_gate_score", commands::delete_gate_score},
    Command{"get_gate_history", commands::get_gate_history},
    Command{"list_gate_changes", commands::list_gate_changes},
    Command{"list_stations", commands::list_stations},
    Command{"add_station", commands::add_station},
    Command{"revoke_station", commands::revoke_station},
    Command{"get_station_key", commands::get_station_key},
    Command{"get_revision", commands::get_revision},
    Command{"get_changes_since", commands::get_changes_since},
    Command{"get_practice_rounds", commands::get_practice_rounds},
    Command{"set_practice_score", commands::set_practice_score},
    Command{"delete_practice_score", commands::delete_practice_score},
    Command{"save_prize_config", commands::save_prize_config},
    Command{"get_prize_config", commands::get_prize_config},
    Command{"list_prize_configs", commands::list_prize_configs},
    Command{"get_sponsors", commands::get_sponsors},
    Command{"save_sponsors", commands::save_sponsors},
    Command{"get_prizes", commands::get_prizes},
    Command{"save_prizes", commands::save_prizes},
    Command{"list_prize_formulas", commands::list_prize_formulas},
    Command{"import_prize_formula", commands::import_prize_formula},
    Command{"delete_prize_formula", commands::delete_prize_formula},
    Command{"export_prize_formula_template", commands::export_prize_formula_template},
    Command{"export_xlsx", commands::export_xlsx},
    Command{"export_csv", commands::export_csv},
    Command{"check_update", commands::check_update},
    Command{"install_update", commands::install_update},
};

}  // namespace

std::span<const Command> command_catalogue() { return kCatalogue; }

// The match is exact and case-sensitive, so "Get_teams" finds nothing. The pointer leads into the
// constant table and stays valid for the whole run; it is null for an unknown name, so check it
// before use.
const Command* find_command(std::string_view name) {
  for (const auto& c : kCatalogue) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

Error unknown_command(std::string_view name) {
  return Error{format_message("ไม่รู้จักคำสั่ง: {}", {name})};
}

namespace {

// Reads the arguments and runs one of the command's handlers: arguments of
// the wrong shape and every exception come back as the command's error.
template <class Run>
auto run_guarded(const Command& command, const RequestJson& args, Run&& run)
    -> decltype(run(std::declval<Args&>())) {
  // A JSON null is not an object either: a command that needs no arguments must still be sent {}.
  if (!args.is_object()) return arguments_not_object(command.name);
  try {
    // Built inside the try, so that an exception from reading the arguments is caught like one
    // from the handler.
    Args a(command.name, args);
    return run(a);
  } catch (const std::exception& e) {
    return Error{format_message("คำสั่ง {} ล้มเหลวโดยไม่คาดคิด: {}", {command.name, e.what()})};
  } catch (...) {
    // Reached by a thrown value not derived from std::exception; it carries no what(), so the
    // message can only name the command.
    return Error{format_message("คำสั่ง {} ล้มเหลวโดยไม่คาดคิด", {command.name})};
  }
}

}  // namespace

Result<Json> run_command(AppState& state, const Command& command, const RequestJson& args) {
  return run_guarded(command, args, [&](Args& a) { return command.handler(state, a); });
}

Result<std::string> run_command_text(AppState& state, const Command& command,
                                     const RequestJson& args) {
  // Without a text handler the value is built first and then written out compactly.
  if (!command.text) {
    auto value = run_command(state, command, args);
    if (!value) return value.error();
    // This runs outside run_guarded. With the default error handler, dump throws on a string that
    // is not valid UTF-8, and that exception would reach the caller; replace writes U+FFFD for the
    // bad bytes instead.
    return value->dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  return run_guarded(command, args, [&](Args& a) { return command.text(state, a); });
}

Result<Json> dispatch(AppState& state, std::string_view command, const RequestJson& args) {
  const Command* found = find_command(command);
  // The name is checked before the arguments, so an unknown command sent with a bad argument shape
  // is reported as unknown.
  if (!found) return unknown_command(command);
  return run_command(state, *found, args);
}

}  // namespace kestrune
