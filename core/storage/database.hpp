// Opening tournament database files: schema, migrations, the connection cache.
#pragma once

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <memory>
#include <string>

#include "state.hpp"
#include "storage/db.hpp"
#include "util/result.hpp"

namespace kestrune {

// Stamped into PRAGMA user_version once a file has the whole schema, so that
// opening it again skips every schema check. The high half marks the file as
// ours (another program's database rarely carries it), the low half counts
// revisions of the schema: add a migration step, add one here.
inline constexpr int kSchemaVersion = (0x4B54 << 16) | 2;

// How long a statement waits for a file that is busy before it fails.
inline constexpr int kBusyTimeoutMs = 5000;

// How a connection writes. A live tournament file flushes every commit. A
// scratch file (a new tournament, a restore or a split being built under a
// name nobody reads) is flushed once as a whole before it is renamed into
// place, so its many schema steps need not flush one by one.
enum class FileUse { live, scratch };

// Opens (creating when absent) a database file and brings it to the current
// schema. Safe to run on every open: each step checks before it changes.
Result<std::unique_ptr<Db>> open_db_file(const std::filesystem::path& path,
                                         FileUse use = FileUse::live);

// The cached connection of a tournament, opened on first use. Call with the
// connection-cache lock held. Never creates a database file.
Result<Db*> conn_for(ConnectionCache& cache, const std::string& id);

// Gives the old built-in category "individual" the primary category's name,
// unless a configuration of that name already exists.
Status rename_legacy_category(Db& db, const std::string& primary_category);

// Closes and forgets a tournament's cached connection, if any.
void drop_connection(ConnectionCache& cache, const std::string& id);

// Removes a database file with the journal, write-ahead log and shared-memory
// index that may lie beside it. A missing file is no error.
Status remove_db_file(const std::filesystem::path& path);

// Folds a write-ahead log that lies beside a closed database file back into
// the file, so the file alone is complete (before it is copied or replaced).
// Nothing to do for a file without one; failures leave it as it was.
void settle_db_file(const std::filesystem::path& path);

// Start-up tidying of the tournaments folder, run before any command: scratch
// files of creates, restores and splits that a crash cut short, and database
// files without a tournament row and without any other row (a create that
// failed half-way in an older version) are removed. Files that cannot be
// read are left alone: the listing names them.
void tidy_tournaments_dir();

}  // namespace kestrune
