#include "bridge.hpp"

#include <array>
#include <exception>

#include "commands/commands.hpp"
#include "util/files.hpp"
#include "util/text.hpp"

namespace kestrune {

namespace {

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
    Command{"get_match_results", commands::get_match_results},
    Command{"save_match_result", commands::save_match_result},
    Command{"delete_match_result", commands::delete_match_result},
    Command{"set_gate_score", commands::set_gate_score},
    Command{"delete_gate_score", commands::delete_gate_score},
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

void Args::fail(std::string_view key, std::string_view expected) {
  if (!error_) {
    error_ = Error{format_message("คำสั่ง {}: ค่า \"{}\" {}", {command_, key, expected})};
  }
}

const Json* Args::find(std::string_view key, bool required) {
  if (error_) return nullptr;
  auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) {
    if (required) fail(key, "ต้องมี แต่ไม่ได้ส่งมา");
    return nullptr;
  }
  return &*it;
}

void Args::note(std::string_view key, std::string_view kind) {
  if (reads_) reads_->push_back({std::string(key), kind});
}

std::optional<std::string> Args::read_text(std::string_view key) {
  const Json* v = find(key, false);
  if (!v) return std::nullopt;
  if (!v->is_string()) {
    fail(key, "ต้องเป็นข้อความ");
    return std::nullopt;
  }
  return v->get<std::string>();
}

std::string Args::required_text(std::string_view key) {
  auto v = read_text(key);
  if (!v && ok()) fail(key, "ต้องมี แต่ไม่ได้ส่งมา");
  return v.value_or("");
}

std::string Args::text(std::string_view key) {
  note(key, "text");
  return required_text(key);
}

std::optional<std::string> Args::opt_text(std::string_view key) {
  note(key, "text?");
  return read_text(key);
}

std::optional<int64_t> Args::read_integer(std::string_view key) {
  const Json* v = find(key, false);
  if (!v) return std::nullopt;
  if (!v->is_number_integer() ||
      (v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(INT64_MAX))) {
    fail(key, "ต้องเป็นจำนวนเต็ม");
    return std::nullopt;
  }
  return v->get<int64_t>();
}

std::optional<int64_t> Args::opt_integer(std::string_view key) {
  note(key, "integer?");
  return read_integer(key);
}

int64_t Args::integer(std::string_view key) {
  note(key, "integer");
  auto v = read_integer(key);
  if (!v && ok()) fail(key, "ต้องมี แต่ไม่ได้ส่งมา");
  return v.value_or(0);
}

double Args::number(std::string_view key) {
  note(key, "number");
  const Json* v = find(key, true);
  if (!v) return 0;
  if (!v->is_number()) {
    fail(key, "ต้องเป็นตัวเลข");
    return 0;
  }
  return v->get<double>();
}

bool Args::boolean(std::string_view key) {
  note(key, "boolean");
  const Json* v = find(key, true);
  if (!v) return false;
  if (!v->is_boolean()) {
    fail(key, "ต้องเป็น true หรือ false");
    return false;
  }
  return v->get<bool>();
}

const Json& Args::value(std::string_view key) {
  static const Json null_value;
  note(key, "value");
  const Json* v = find(key, true);
  return v ? *v : null_value;
}

std::filesystem::path Args::path(std::string_view key) {
  note(key, "path");
  std::string t = required_text(key);
  if (!ok()) return {};
  auto checked = checked_file_path(t);
  if (!checked) {
    error_ = checked.error();
    return {};
  }
  return *checked;
}

Result<Json> dispatch(AppState& state, std::string_view command, const Json& args) {
  const Command* found = nullptr;
  for (const auto& c : kCatalogue) {
    if (c.name == command) {
      found = &c;
      break;
    }
  }
  if (!found) return Error{format_message("ไม่รู้จักคำสั่ง: {}", {command})};
  if (!args.is_object()) {
    return Error{format_message("คำสั่ง {}: อาร์กิวเมนต์ต้องเป็น JSON object", {command})};
  }
  try {
    Args a(command, args);
    return found->handler(state, a);
  } catch (const std::exception& e) {
    return Error{format_message("คำสั่ง {} ล้มเหลวโดยไม่คาดคิด: {}", {command, e.what()})};
  } catch (...) {
    return Error{format_message("คำสั่ง {} ล้มเหลวโดยไม่คาดคิด", {command})};
  }
}

}  // namespace kestrune
