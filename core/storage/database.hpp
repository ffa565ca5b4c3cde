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
inline constexpr int kSchemaVersion = (0x4B54 << 16) | 4;

// A schema stamp this program did not make: its own mark with a revision
// above kSchemaVersion, written by a newer version of the program.
bool made_by_newer_version(int user_version);

// The refusals of a file that is not a current tournament file.
inline constexpr const char* kNotATournamentFile = "ไฟล์นี้ไม่ใช่ไฟล์ทัวร์นาเมนต์ของ Kestrune";
inline constexpr const char* kNewerVersionFile =
    "ไฟล์นี้สร้างด้วย Kestrune รุ่นที่ใหม่กว่ารุ่นนี้ — ต้องอัปเดตโปรแกรมเป็นรุ่นล่าสุดก่อนจึงจะเปิดไฟล์นี้ได้";

// The tournament row of a file, as the list shows it and as a restore names
// the file: id, name, event_date, venue and the three settings with their
// defaults. A file holds one row; the query never depends on which index the
// engine reads it through.
inline constexpr const char* kSelectTournamentRow =
    "SELECT id, name, event_date, venue, COALESCE(start_course_male, 'A'), "
    "COALESCE(start_course_female, 'A'), COALESCE(format, 'hat') FROM tournaments LIMIT 1";

// How long a statement waits for a file that is busy before it fails.
inline constexpr int kBusyTimeoutMs = 5000;

// How a connection writes. A live tournament file flushes every commit. A
// scratch file (a new tournament, a restore or a split being built under a
// name nobody reads) is flushed once as a whole before it is renamed into
// place, so its many schema steps need not flush one by one.
enum class FileUse { live, scratch };

// Opens (creating when absent) a database file and brings it to the current
// schema. Safe to run on every open: each step checks before it changes. A
// file written by a newer version is refused (kNewerVersionFile) before
// anything in it is changed.
Result<std::unique_ptr<Db>> open_db_file(const std::filesystem::path& path,
                                         FileUse use = FileUse::live);

// Opens a file only to read it: a file that already holds the current schema
// is taken as it is (no repairs, no pragmas a write needs), anything else
// goes through open_db_file. Never creates a file.
Result<std::unique_ptr<Db>> open_db_file_to_read(const std::filesystem::path& path);

// What stat() says of a file now; a file that is not there has exists false.
FileStamp stamp_file(const std::filesystem::path& path);

// Where the open of a file copies it once before the scorecard event column
// arrives: abc.db gets abc.before-0.6.0.db.bak beside it.
std::filesystem::path event_backup_path(const std::filesystem::path& path);

// Makes a copy of a file from elsewhere (a backup chosen for restore) safe
// to open as a tournament, before open_db_file touches it. A backup is data,
// never code: every trigger and view it carries is dropped. Refused with
// kNewerVersionFile when a newer version wrote it, and with
// kNotATournamentFile when it holds anything this program does not make
// (another table or index, a virtual table, a foreign key with other
// actions than the schema's).
Status disarm_foreign_copy(const std::filesystem::path& path);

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

// A tournament file that a restore replaces waits beside the new one under
// this suffix (abc.db.previous) until the new file has been read back, so a
// failure can put it back.
inline constexpr const char* kReplacedFileSuffix = ".previous";

// Start-up tidying of the tournaments folder, run before any command: scratch
// files of creates, restores and splits that a crash cut short, and database
// files without a tournament row and without any other row (a create that
// failed half-way in an older version) are removed. A file a restore was
// replacing is put back when a crash left nothing in its place, and removed
// otherwise. Files that cannot be read are left alone: the listing names them.
void tidy_tournaments_dir();

}  // namespace kestrune
