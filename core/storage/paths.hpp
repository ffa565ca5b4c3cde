// Where the data lives and how a tournament id becomes a file name.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "util/result.hpp"

namespace kestrune {

namespace fs = std::filesystem;

// The data directory, chosen and created anew on every call: "data" beside the
// application when that folder is writable, else the per-user folder.
Result<fs::path> data_dir();

// The choice itself, with the executable's path and the per-user folder given,
// so that it can be exercised with made-up locations.
Result<fs::path> choose_data_dir(const std::optional<fs::path>& executable,
                                 const std::function<Result<fs::path>()>& user_dir);

// Makes data_dir() answer this folder instead (kestrune-server --data-dir, tests).
// Set before any command runs; an empty path restores the normal choice.
void set_data_dir_override(const fs::path& dir);

// data_dir()/tournaments, created with all missing parents.
Result<fs::path> tournaments_dir();

// The id when it can safely name a file, else "tournament id ไม่ถูกต้อง: {}".
Result<std::string> checked_id(const std::string& id);

// tournaments_dir()/<id>.db after checked_id.
Result<fs::path> tournament_db_path(const std::string& id);

}  // namespace kestrune
