// Opening tournament database files: schema, migrations, the connection cache.
#pragma once

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <memory>
#include <string>

#include "state.hpp"
#include "util/result.hpp"

namespace kestrune {

using Db = SQLite::Database;

// Opens (creating when absent) a database file and brings it to the current
// schema. Safe to run on every open: each step checks before it changes.
Result<std::unique_ptr<Db>> open_db_file(const std::filesystem::path& path);

// The cached connection of a tournament, opened on first use. Call with the
// connection-cache lock held. Never creates a database file.
Result<Db*> conn_for(ConnectionCache& cache, const std::string& id);

// Gives the old built-in category "individual" the primary category's name,
// unless a configuration of that name already exists.
Status rename_legacy_category(Db& db, const std::string& primary_category);

// Closes and forgets a tournament's cached connection, if any.
void drop_connection(ConnectionCache& cache, const std::string& id);

}  // namespace kestrune
