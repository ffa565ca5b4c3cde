/*
 * Finds the data folder and turns tournament ids into paths under it. data_dir prefers the
 * override, which a mutex guards, and otherwise leaves the choice to choose_data_dir. Nothing is
 * cached, so each call touches the disk again and can fail.
 */
#include "storage/paths.hpp"

#include <fstream>
#include <mutex>

#include "platform/platform.hpp"
#include "util/files.hpp"
#include "util/text.hpp"

namespace kestrune {

namespace {

std::mutex override_mutex;
fs::path data_dir_override;

Result<fs::path> ensure_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return file_error(ec);
  return dir;
}

// True when an empty probe file can be written into dir (and is removed again).
bool writable(const fs::path& dir) {
  fs::path probe = dir / ".write-test";
  {
    std::ofstream f(probe, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    // Closed by hand because buffered errors may surface only now, and the destructor would hide
    // them.
    f.close();
    if (f.fail()) return false;
  }
  std::error_code ignored;
  fs::remove(probe, ignored);
  return true;
}

}  // namespace

void set_data_dir_override(const fs::path& dir) {
  std::lock_guard lock(override_mutex);
  data_dir_override = dir;
}

Result<fs::path> choose_data_dir(const std::optional<fs::path>& executable,
                                 const std::function<Result<fs::path>()>& user_dir) {
  auto per_user = [&]() -> Result<fs::path> {
    auto dir = user_dir();
    if (!dir) return dir;
    return ensure_dir(*dir);
  };
  if (!executable) return per_user();

  fs::path candidate_folder = executable->parent_path();
  // Climbs to the nearest .app folder so that data sits beside the bundle:
  // /Apps/K.app/Contents/MacOS/k gives /Apps/data. Without a bundle, /opt/k/run gives /opt/k/data.
  for (fs::path p = *executable; !p.empty(); p = p.parent_path()) {
    if (p.extension() == ".app") {
      // A translocated bundle runs from a randomised read-only place.
      if (p.string().find("/AppTranslocation/") != std::string::npos) return per_user();
      candidate_folder = p.parent_path();
      break;
    }
    // The root is its own parent, so without this the loop would not end.
    if (p == p.parent_path()) break;
  }

  fs::path candidate = candidate_folder / "data";
  std::error_code ec;
  fs::create_directories(candidate, ec);
  if (ec || !fs::is_directory(candidate) || !writable(candidate)) return per_user();
  return candidate;
}

Result<fs::path> data_dir() {
  fs::path forced;
  {
    // Held only for the copy, so the folder work below runs unlocked.
    std::lock_guard lock(override_mutex);
    forced = data_dir_override;
  }
  if (!forced.empty()) return ensure_dir(forced);
  return choose_data_dir(platform::executable_path(), platform::user_data_dir);
}

Result<fs::path> tournaments_dir() {
  auto d = data_dir();
  if (!d) return d;
  return ensure_dir(*d / "tournaments");
}

// Two dots are refused anywhere, so "a..b" fails although it has no separator.
Result<std::string> checked_id(const std::string& id) {
  // A NUL would cut the file name short, so it is refused with the separators.
  if (id.empty() || id.find('\0') != std::string::npos || id.find('/') != std::string::npos ||
      id.find('\\') != std::string::npos || id.find("..") != std::string::npos) {
    return Error{format_message("tournament id ไม่ถูกต้อง: {}", {id})};
  }
  return id;
}

Result<fs::path> tournament_db_path(const std::string& id) {
  auto ok = checked_id(id);
  if (!ok) return ok.error();
  auto dir = tournaments_dir();
  if (!dir) return dir;
  return *dir / (id + ".db");
}

}  // namespace kestrune
