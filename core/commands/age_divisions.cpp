// Saving the age divisions: only the "ageDivisions" member of config.json
// changes; every other member, read by this program or not, stays as it was.
#include "commands/age_divisions.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "commands/commands.hpp"
#include "storage/paths.hpp"
#include "util/files.hpp"
#include "util/text.hpp"

namespace kestrune {

namespace {

constexpr int64_t kOldestAge = 150;

// One element of the divisions argument. A bound is null when the division is
// open-ended on that side.
Result<AgeDivision> read_division(Args& fields) {
  AgeDivision d;
  d.key = fields.text("key");
  d.label = fields.text("label");
  d.minAge = fields.nullable_integer("minAge");
  d.maxAge = fields.nullable_integer("maxAge");
  return d;
}

Result<std::string> read_text_file(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return Error{std::strerror(errno)};
  std::ostringstream ss;
  ss << f.rdbuf();
  if (f.bad()) return Error{std::strerror(errno)};
  return ss.str();
}

// The configuration object the divisions go into: the file as it is, or the
// defaults when there is no file yet.
Result<Json> current_config(const fs::path& path) {
  std::error_code ec;
  bool exists = fs::exists(path, ec);
  if (ec) return file_error(ec);
  if (!exists) return app_config_to_json(default_app_config());
  auto text = read_text_file(path);
  if (!text) return text.error();
  Json parsed;
  try {
    parsed = Json::parse(*text);
  } catch (const Json::parse_error& e) {
    std::string_view what = e.what();
    if (what.starts_with('[')) {
      if (auto end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    return Error{format_message("อ่านไฟล์ config.json ไม่ได้ ({})", {what})};
  }
  if (!parsed.is_object()) return Error{"config.json ต้องเป็น object"};
  return parsed;
}

}  // namespace

std::optional<std::string> check_age_divisions(const std::vector<AgeDivision>& divisions) {
  for (size_t i = 0; i < divisions.size(); ++i) {
    const AgeDivision& d = divisions[i];
    bool repeated = std::any_of(divisions.begin(), divisions.begin() + static_cast<long>(i),
                                [&](const AgeDivision& e) { return e.key == d.key; });
    if (trim(d.key).empty() || d.key.find('@') != std::string::npos ||
        d.key.find(':') != std::string::npos || repeated)
      return "รหัสรุ่นอายุไม่ถูกต้องหรือซ้ำ: " + d.key;
    if (trim(d.label).empty()) return "รุ่นอายุต้องมีชื่อ";
    if (!d.minAge && !d.maxAge) return d.label + ": ต้องมีอายุต่ำสุดหรือสูงสุด";
    auto outside = [](const std::optional<int64_t>& age) {
      return age && (*age < 0 || *age > kOldestAge);
    };
    if (outside(d.minAge) || outside(d.maxAge)) return d.label + ": อายุต้องอยู่ระหว่าง 0-150 ปี";
    if (d.minAge && d.maxAge && *d.maxAge < *d.minAge) return d.label + ": อายุต่ำสุดมากกว่าอายุสูงสุด";
  }
  return std::nullopt;
}

namespace commands {

Result<Json> save_age_divisions(AppState&, Args& a) {
  auto divisions = a.records("divisions", read_division);
  if (!a.ok()) return a.error();
  if (auto problem = check_age_divisions(divisions)) return Error{*problem};

  auto dir = data_dir();
  if (!dir) return dir.error();
  const fs::path path = *dir / "config.json";
  std::lock_guard lock(config_file_mutex());
  auto config = current_config(path);
  if (!config) return config.error();

  Json stored = Json::array();
  for (const auto& d : divisions) stored.push_back(age_division_to_json(d));
  (*config)["ageDivisions"] = stored;

  // Members in ascending key order; what is inside each member stays as it was.
  std::vector<std::string> keys;
  for (auto it = config->begin(); it != config->end(); ++it) keys.push_back(it.key());
  std::sort(keys.begin(), keys.end());
  Json sorted = Json::object();
  for (const auto& key : keys) sorted[key] = std::move((*config)[key]);

  // Written beside the file and renamed over it: a failed write leaves the old file whole.
  if (auto st = write_json_file(path, sorted); !st) return st.error();
  return stored;
}

}  // namespace commands
}  // namespace kestrune
