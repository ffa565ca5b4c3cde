#include "storage/database.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "stations/gate_log.hpp"
#include "stations/stations.hpp"
#include "storage/paths.hpp"
#include "storage/revision.hpp"
#include "util/files.hpp"
#include "util/text.hpp"
#include "util/uuid.hpp"

namespace kestrune {

namespace {

// Every table of a tournament file, in creation order. Columns that older
// files lack are added by the steps below, so a new file ends up with the
// script's columns followed by the added ones.
constexpr const char* kCreateSchema = R"SQL(
CREATE TABLE IF NOT EXISTS tournaments (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  event_date TEXT,
  created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS athletes (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  gender TEXT NOT NULL,
  team TEXT NOT NULL,
  pair TEXT,
  created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS practice_rounds (
  id TEXT PRIMARY KEY,
  athlete_id TEXT NOT NULL,
  round_number INTEGER NOT NULL,
  score INTEGER NOT NULL,
  created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (athlete_id) REFERENCES athletes(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS match_dates (
  id TEXT PRIMARY KEY,
  tournament_id TEXT NOT NULL,
  match_date TEXT NOT NULL,
  created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (tournament_id) REFERENCES tournaments(id) ON DELETE CASCADE,
  UNIQUE (tournament_id, match_date)
);
CREATE TABLE IF NOT EXISTS match_results (
  id TEXT PRIMARY KEY,
  athlete_id TEXT NOT NULL,
  match_date TEXT NOT NULL,
  course_a_total INTEGER,
  course_b_total INTEGER,
  total INTEGER,
  net_score INTEGER,
  created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (athlete_id) REFERENCES athletes(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS gate_scores (
  id TEXT PRIMARY KEY,
  match_result_id TEXT NOT NULL,
  gate_number INTEGER NOT NULL,
  course TEXT NOT NULL,
  strokes INTEGER NOT NULL,
  gate_in_one BOOLEAN DEFAULT 0,
  FOREIGN KEY (match_result_id) REFERENCES match_results(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS prize_config (
  id TEXT PRIMARY KEY,
  tournament_id TEXT,
  category TEXT NOT NULL,
  sponsor_amount INTEGER NOT NULL,
  fee_per_person INTEGER NOT NULL DEFAULT 0,
  registration_fee_total INTEGER NOT NULL DEFAULT 0,
  athlete_count INTEGER NOT NULL DEFAULT 0,
  created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS teams (
  id TEXT PRIMARY KEY,
  tournament_id TEXT NOT NULL,
  name TEXT NOT NULL,
  match_type TEXT NOT NULL,
  created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (tournament_id) REFERENCES tournaments(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS team_members (
  id TEXT PRIMARY KEY,
  team_id TEXT NOT NULL,
  athlete_id TEXT NOT NULL,
  FOREIGN KEY (team_id) REFERENCES teams(id) ON DELETE CASCADE,
  FOREIGN KEY (athlete_id) REFERENCES athletes(id) ON DELETE CASCADE,
  UNIQUE (team_id, athlete_id)
);
CREATE TABLE IF NOT EXISTS play_groups (
  id TEXT PRIMARY KEY,
  tournament_id TEXT NOT NULL,
  match_type TEXT NOT NULL,
  group_number INTEGER NOT NULL,
  start_course TEXT NOT NULL DEFAULT 'A',
  start_gate INTEGER NOT NULL DEFAULT 1,
  sex TEXT,
  created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (tournament_id) REFERENCES tournaments(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS play_group_members (
  id TEXT PRIMARY KEY,
  group_id TEXT NOT NULL,
  athlete_id TEXT NOT NULL,
  position INTEGER NOT NULL,
  FOREIGN KEY (group_id) REFERENCES play_groups(id) ON DELETE CASCADE,
  FOREIGN KEY (athlete_id) REFERENCES athletes(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS sponsors (
  id TEXT PRIMARY KEY,
  tournament_id TEXT NOT NULL,
  name TEXT NOT NULL,
  amount INTEGER NOT NULL,
  position INTEGER NOT NULL,
  FOREIGN KEY (tournament_id) REFERENCES tournaments(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS prizes (
  id TEXT PRIMARY KEY,
  tournament_id TEXT NOT NULL,
  category TEXT NOT NULL,
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  amount INTEGER NOT NULL,
  source TEXT NOT NULL,
  rank_group TEXT,
  rank INTEGER,
  recipient TEXT,
  FOREIGN KEY (tournament_id) REFERENCES tournaments(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS prize_buckets (
  id TEXT PRIMARY KEY,
  config_id TEXT NOT NULL,
  label TEXT NOT NULL,
  percentage REAL NOT NULL,
  editable BOOLEAN DEFAULT 1,
  removable BOOLEAN DEFAULT 1,
  FOREIGN KEY (config_id) REFERENCES prize_config(id) ON DELETE CASCADE
);
)SQL";

bool has_column(Db& db, const std::string& table, const std::string& column) {
  SQLite::Statement q(db, "PRAGMA table_info(" + table + ")");
  while (q.executeStep()) {
    if (q.getColumn(1).getString() == column) return true;
  }
  return false;
}

// ALTER TABLE ... ADD COLUMN, only when the column is missing.
void add_column(Db& db, const std::string& table, const std::string& column,
                const std::string& type) {
  if (!has_column(db, table, column)) {
    db.exec("ALTER TABLE " + table + " ADD COLUMN " + column + " " + type);
  }
}

long long count(Db& db, const std::string& sql) {
  SQLite::Statement q(db, sql);
  q.executeStep();
  return q.getColumn(0).getInt64();
}

// Tables of older versions that a migration step drops.
constexpr const char* kDroppedTables[] = {"group_members"};

constexpr const char* kLegacyTournamentName = "ข้อมูลเก่า";
constexpr const char* kOwnedTables[] = {"athletes", "practice_rounds", "match_results",
                                        "prize_config"};

// Copies the file once before the scorecard event column arrives, so results
// written by older versions can always be recovered. Never overwrites a copy.
Status backup_before_event_migration(Db& db, const std::filesystem::path& path) {
  if (count(db, "SELECT COUNT(*) FROM pragma_table_info('match_results') WHERE name = 'event'") >=
      1)
    return {};
  if (count(db, "SELECT COUNT(*) FROM match_results") == 0) return {};
  const std::filesystem::path backup = event_backup_path(path);
  std::error_code ec;
  if (std::filesystem::exists(backup, ec)) return {};
  try {
    SQLite::Statement vacuum(db, "VACUUM INTO ?1");
    vacuum.bind(1, backup.string());
    vacuum.exec();
  } catch (const SQLite::Exception& e) {
    return Error{format_message("สำรองไฟล์ทัวร์ก่อนอัปเดตไม่สำเร็จ ({})", {e.what()})};
  }
  return {};
}

void migrate(Db& db) {
  // Tournaments
  add_column(db, "tournaments", "venue", "TEXT");
  for (const char* c : {"start_course_male", "start_course_female", "format"})
    add_column(db, "tournaments", c, "TEXT");

  // Athletes
  add_column(db, "athletes", "age", "INTEGER");
  for (const char* c :
       {"sex", "address", "province", "phone", "id_card", "match_type", "medical_condition"})
    add_column(db, "athletes", c, "TEXT");
  db.exec("UPDATE athletes SET sex = gender WHERE sex IS NULL");

  // Prize configurations
  add_column(db, "prize_config", "registration_fee_total", "INTEGER");
  add_column(db, "prize_config", "athlete_count", "INTEGER");
  db.exec(
      "UPDATE prize_config SET registration_fee_total = 0 WHERE registration_fee_total IS NULL");
  db.exec("UPDATE prize_config SET athlete_count = 0 WHERE athlete_count IS NULL");
  add_column(db, "prize_config", "fee_per_person", "INTEGER");
  db.exec("UPDATE prize_config SET fee_per_person = 0 WHERE fee_per_person IS NULL");

  // Owner of every row
  for (const char* t : kOwnedTables) add_column(db, t, "tournament_id", "TEXT");
  std::optional<std::string> legacy_id;
  for (const char* t : kOwnedTables) {
    const std::string table = t;
    if (count(db, "SELECT COUNT(*) FROM " + table + " WHERE tournament_id IS NULL") < 1) continue;
    if (!legacy_id) {
      legacy_id = new_uuid();
      SQLite::Statement ins(db, "INSERT INTO tournaments (id, name) VALUES (?1, ?2)");
      ins.bind(1, *legacy_id);
      ins.bind(2, kLegacyTournamentName);
      ins.exec();
    }
    SQLite::Statement upd(
        db, "UPDATE " + table + " SET tournament_id = ?1 WHERE tournament_id IS NULL");
    upd.bind(1, *legacy_id);
    upd.exec();
  }

  {
    SQLite::Statement upd(db, "UPDATE prize_buckets SET label = ?1 WHERE label = ?2");
    upd.bind(1, "รางวัล");
    upd.bind(2, "โบนัส Top 5");
    upd.exec();
  }
  for (const char* t : kDroppedTables) db.exec(std::string("DROP TABLE IF EXISTS ") + t);

  // Play groups
  add_column(db, "play_groups", "start_course", "TEXT NOT NULL DEFAULT 'A'");
  add_column(db, "play_groups", "start_gate", "INTEGER NOT NULL DEFAULT 1");
  for (const char* c : {"sex", "age_division", "name"}) add_column(db, "play_groups", c, "TEXT");

  // Scorecards
  add_column(db, "match_results", "event", "TEXT NOT NULL DEFAULT ''");
  add_column(db, "match_results", "team_id", "TEXT");

  // Prizes
  for (const char* c : {"gates", "sheet"}) add_column(db, "prizes", c, "TEXT");

  // Lookups: a card by its entrant and day, a gate by its card (every cell
  // the score board saves does both), and the gates a deleted card takes with
  // it. Without them each of these reads every row of the table.
  db.exec(
      "CREATE INDEX IF NOT EXISTS gate_scores_by_card "
      "ON gate_scores (match_result_id, course, gate_number)");
  db.exec(
      "CREATE INDEX IF NOT EXISTS match_results_by_athlete "
      "ON match_results (athlete_id, match_date, event)");
  db.exec(
      "CREATE INDEX IF NOT EXISTS match_results_by_team ON match_results (team_id, match_date, "
      "event)");

  // What changed since a revision
  add_revision_schema(db);

  // Scoring stations and the record of every gate change
  add_station_schema(db);
  add_gate_log_schema(db);
}

constexpr const char* kGateInOneMismatch = "gate_in_one IS NOT (strokes = 1)";
constexpr const char* kUndeclaredDates =
    "FROM match_results r WHERE r.tournament_id IN (SELECT id FROM tournaments) AND NOT EXISTS "
    "(SELECT 1 FROM match_dates d WHERE d.tournament_id = r.tournament_id AND d.match_date = "
    "r.match_date)";

// Row repairs that hold on every open, whatever wrote the file last: the
// gate-in-one flag follows the strokes, and every scored date is a declared
// match date. Each is looked for first, so a file that needs nothing is only
// read, never written.
void repair_rows(Db& db) {
  if (count(db, std::string("SELECT EXISTS (SELECT 1 FROM gate_scores WHERE ") +
                    kGateInOneMismatch + ")") != 0) {
    db.exec(std::string("UPDATE gate_scores SET gate_in_one = (strokes = 1) WHERE ") +
            kGateInOneMismatch);
  }
  if (count(db, std::string("SELECT EXISTS (SELECT 1 ") + kUndeclaredDates + ")") != 0) {
    db.exec(
        "INSERT OR IGNORE INTO match_dates (id, tournament_id, match_date) "
        "SELECT lower(hex(randomblob(16))), tournament_id, match_date FROM match_results "
        "WHERE tournament_id IN (SELECT id FROM tournaments)");
  }
}

int user_version(Db& db) {
  SQLite::Statement q(db, "PRAGMA user_version");
  q.executeStep();
  return q.getColumn(0).getInt();
}

// An identifier from a file, quoted so that any text names that object.
std::string quoted_name(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// A foreign key of a table: (table, parent, from, to, on update, on delete, match).
using ForeignKey = std::tuple<std::string, std::string, std::string, std::string, std::string,
                              std::string, std::string>;

std::vector<ForeignKey> foreign_keys_of(Db& db, const std::string& table) {
  std::vector<ForeignKey> out;
  SQLite::Statement q(db,
                      "SELECT \"table\", \"from\", \"to\", on_update, on_delete, \"match\" "
                      "FROM pragma_foreign_key_list(?1)");
  q.bind(1, table);
  while (q.executeStep())
    out.emplace_back(table, q.getColumn(0).getString(), q.getColumn(1).getString(),
                     q.getColumn(2).getString(), q.getColumn(3).getString(),
                     q.getColumn(4).getString(), q.getColumn(5).getString());
  return out;
}

// What a file of this program may hold: the tables and indexes that the
// creation script and the migrations make (read from a new file built in
// memory, so the list never falls behind a new step), the tables older
// versions made that a step drops, and the foreign keys of the schema.
struct KnownSchema {
  std::set<std::string> tables;
  std::map<std::string, std::pair<std::string, std::string>> indexes;  // name: table, SQL text
  std::set<ForeignKey> foreign_keys;
};

const KnownSchema& known_schema() {
  static const KnownSchema known = [] {
    KnownSchema k;
    Db db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(kCreateSchema);
    migrate(db);
    SQLite::Statement q(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema");
    while (q.executeStep()) {
      const std::string type = q.getColumn(0).getString();
      if (type == "table") k.tables.insert(q.getColumn(1).getString());
      if (type == "index" && !q.getColumn(3).isNull())
        k.indexes[q.getColumn(1).getString()] = {q.getColumn(2).getString(),
                                                 q.getColumn(3).getString()};
    }
    for (const auto& t : k.tables)
      for (auto& fk : foreign_keys_of(db, t)) k.foreign_keys.insert(std::move(fk));
    return k;
  }();
  return known;
}

// Tables the engine itself makes (AUTOINCREMENT, ANALYZE).
bool is_engine_table(const std::string& name) {
  return name == "sqlite_sequence" || name == "sqlite_stat1" || name == "sqlite_stat2" ||
         name == "sqlite_stat3" || name == "sqlite_stat4";
}

// True when every object of the file is one this program makes. Triggers
// and views are dropped before this is asked.
bool holds_only_known_objects(Db& db) {
  const KnownSchema& known = known_schema();
  auto known_table = [&](const std::string& name) {
    if (known.tables.contains(name)) return true;
    return std::find(std::begin(kDroppedTables), std::end(kDroppedTables), name) !=
           std::end(kDroppedTables);
  };
  std::vector<std::string> checked_tables;
  SQLite::Statement q(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema");
  while (q.executeStep()) {
    const std::string type = q.getColumn(0).getString();
    const std::string name = q.getColumn(1).getString();
    const std::string table = q.getColumn(2).getString();
    const bool no_sql = q.getColumn(3).isNull();
    const std::string sql = q.getColumn(3).getString();
    if (type == "table") {
      if (is_engine_table(name)) continue;
      // A virtual table runs a module's code on every read.
      if (!known_table(name) || no_sql || !sql.starts_with("CREATE TABLE")) return false;
      if (known.tables.contains(name)) checked_tables.push_back(name);
    } else if (type == "index") {
      if (no_sql) {
        // The index the engine makes for a PRIMARY KEY or UNIQUE constraint.
        if (!name.starts_with("sqlite_autoindex_") || !known_table(table)) return false;
        continue;
      }
      auto it = known.indexes.find(name);
      if (it == known.indexes.end() || it->second != std::pair{table, sql}) return false;
    } else {
      return false;
    }
  }
  // A foreign key action is a trigger by another name: a key with ON DELETE
  // CASCADE that the schema does not have would let one save delete rows of
  // another table. Older files may lack keys, never have others.
  for (const auto& t : checked_tables)
    for (const auto& fk : foreign_keys_of(db, t))
      if (!known.foreign_keys.contains(fk)) return false;
  return true;
}

}  // namespace

bool made_by_newer_version(int user_version) {
  return (user_version >> 16) == (kSchemaVersion >> 16) &&
         (user_version & 0xFFFF) > (kSchemaVersion & 0xFFFF);
}

std::filesystem::path event_backup_path(const std::filesystem::path& path) {
  std::filesystem::path backup = path;
  backup.replace_extension(".before-0.6.0.db.bak");
  return backup;
}

Status disarm_foreign_copy(const std::filesystem::path& path) {
  try {
    Db db(path.string(), SQLite::OPEN_READWRITE);
    db.setBusyTimeout(kBusyTimeoutMs);
    // Its stamp says whether the rest may be judged at all: a newer version
    // may have tables this one does not know.
    if (made_by_newer_version(user_version(db))) return Error{kNewerVersionFile};
    std::vector<std::pair<std::string, std::string>> code;
    {
      // Triggers first: dropping a view takes its INSTEAD OF triggers along.
      SQLite::Statement q(db,
                          "SELECT type, name FROM sqlite_schema WHERE type IN ('trigger', 'view') "
                          "ORDER BY type = 'view'");
      while (q.executeStep())
        code.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getString());
    }
    SQLite::Transaction drop(db);
    for (const auto& [type, name] : code) {
      const std::string what = type == "trigger" ? "TRIGGER" : "VIEW";
      db.exec("DROP " + what + " IF EXISTS " + quoted_name(name));
    }
    // Its stamp proves nothing about a file from elsewhere: without one, the
    // open runs every schema step, so a table missing or made otherwise is
    // made or found out there.
    db.exec("PRAGMA user_version = 0");
    drop.commit();
    if (!holds_only_known_objects(db)) return Error{kNotATournamentFile};
    return {};
  } catch (const SQLite::Exception& e) {
    return Error{e.what()};
  }
}

Result<std::unique_ptr<Db>> open_db_file(const std::filesystem::path& path, FileUse use) {
  try {
    // Access is serialised by the connection-cache lock, so SQLite's own mutex is not needed.
    auto db = std::make_unique<Db>(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE |
                                                      SQLite::OPEN_URI | SQLITE_OPEN_NOMUTEX);
    // One process owns the data folder, but a file can still be busy for a
    // moment (a listing and a command on one file); wait instead of failing.
    db->setBusyTimeout(kBusyTimeoutMs);
    db->exec("PRAGMA foreign_keys = ON;");
    // A score the official saw saved must survive a power cut. In WAL mode,
    // synchronous=FULL flushes the log at every commit, so a commit that has
    // returned is on disk; that is one flush per saved gate, where a rollback
    // journal needs several (journal, file, journal header). WAL is chosen
    // once per file (it is kept in the file), synchronous per connection.
    db->exec(use == FileUse::live ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF");
    const int stamp = user_version(*db);
    // Taking it would stamp it down to this version, and this version's
    // steps know nothing of what the newer one changed.
    if (made_by_newer_version(stamp)) return Error{kNewerVersionFile};
    if (stamp != kSchemaVersion) {
      db->exec("PRAGMA journal_mode = WAL");
      {
        SQLite::Transaction create(*db);
        db->exec(kCreateSchema);
        create.commit();
      }
      if (auto st = backup_before_event_migration(*db, path); !st) return st.error();
      // All steps or none: an open that is cut short leaves the file as it was.
      SQLite::Transaction steps(*db);
      migrate(*db);
      repair_rows(*db);
      // The file is new, older, or a copy from elsewhere (a restore clears
      // the stamp): whatever a client learnt of its revisions no longer holds.
      start_epoch(*db);
      db->exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
      steps.commit();
    } else {
      repair_rows(*db);
      trim_history(*db);
    }
    return db;
  } catch (const SQLite::Exception& e) {
    return Error{e.what()};
  }
}

Result<std::unique_ptr<Db>> open_db_file_to_read(const std::filesystem::path& path) {
  try {
    auto db = std::make_unique<Db>(path.string(), SQLite::OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    db->setBusyTimeout(kBusyTimeoutMs);
    if (user_version(*db) == kSchemaVersion) return db;
  } catch (const SQLite::Exception&) {
    // The full open below meets the same fault and words it.
  }
  std::error_code ec;
  if (!std::filesystem::exists(path, ec))
    return Error{format_message("ไม่พบไฟล์ {}", {path.filename().string()})};
  return open_db_file(path);
}

FileStamp stamp_file(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return FileStamp{true,
                   static_cast<uint64_t>(st.st_dev),
                   static_cast<uint64_t>(st.st_ino),
                   static_cast<int64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                   static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

Result<Db*> conn_for(ConnectionCache& cache, const std::string& id) {
  if (auto ok = checked_id(id); !ok) return ok.error();
  if (Db* cached = cache.find(id)) return cached;
  auto path = tournament_db_path(id);
  if (!path) return path.error();
  std::error_code ec;
  if (!std::filesystem::exists(*path, ec)) {
    return Error{format_message("ไม่พบไฟล์ข้อมูลของทัวร์นาเมนต์นี้ ({}.db)", {id})};
  }
  auto db = open_db_file(*path);
  if (!db) return db.error();
  return cache.put(id, std::move(*db));
}

void drop_connection(ConnectionCache& cache, const std::string& id) { cache.drop(id); }

Status remove_db_file(const std::filesystem::path& path) {
  // The file itself goes first: a crash in between then leaves a log without
  // its file, which start-up removes, and never the file without the recent
  // commits its log held (a deleted tournament coming back older).
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) return file_error(ec);
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::filesystem::path side = path;
    side += suffix;
    std::filesystem::remove(side, ec);
  }
  return {};
}

void settle_db_file(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path wal = path;
  wal += "-wal";
  std::filesystem::path journal = path;
  journal += "-journal";
  if (!std::filesystem::exists(wal, ec) && !std::filesystem::exists(journal, ec)) return;
  try {
    // Opening replays a log or rolls back a hot journal; the last connection
    // to close checkpoints the log into the file and removes it.
    Db db(path.string(), SQLite::OPEN_READWRITE);
    db.setBusyTimeout(kBusyTimeoutMs);
    SQLite::Statement q(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    q.executeStep();
  } catch (const SQLite::Exception&) {
    // An unreadable file stays as it is; its own open will report it.
  }
}

namespace {

bool is_scratch_name(const std::string& name) {
  for (const char* marker : {".creating", ".restoring", ".split-part", ".tmp-"})
    if (name.find(marker) != std::string::npos) return true;
  return false;
}

// "x.db" for "x.db-wal", "x.db-shm" and "x.db-journal"; nothing for other names.
std::optional<std::string> db_side_file_owner(const std::string& name) {
  for (std::string_view suffix : {".db-wal", ".db-shm", ".db-journal"})
    if (name.size() > suffix.size() && name.ends_with(suffix))
      return name.substr(0, name.size() - suffix.size() + 3);
  return std::nullopt;
}

// A file small enough to be an empty schema, opened without migrating, with
// a tournaments table and no row in any table.
bool holds_nothing(const std::filesystem::path& path) {
  constexpr std::uintmax_t kEmptySchemaBytes = 1u << 20;
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kEmptySchemaBytes) return false;
  try {
    Db db(path.string(), SQLite::OPEN_READWRITE);
    db.setBusyTimeout(kBusyTimeoutMs);
    if (!db.tableExists("tournaments") || made_by_newer_version(user_version(db))) return false;
    std::vector<std::string> tables;
    SQLite::Statement q(db,
                        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                        "'sqlite_%'");
    while (q.executeStep()) tables.push_back(q.getColumn(0).getString());
    for (const auto& t : tables) {
      if (is_revision_table(t)) continue;
      if (count(db, "SELECT EXISTS (SELECT 1 FROM \"" + t + "\")") != 0) return false;
    }
    return true;
  } catch (const SQLite::Exception&) {
    return false;
  }
}

}  // namespace

void tidy_tournaments_dir() {
  auto dir = tournaments_dir();
  if (!dir) return;
  std::error_code ec;
  std::vector<std::filesystem::path> entries;
  for (std::filesystem::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path());
  for (const auto& p : entries) {
    std::string name = p.filename().string();
    if (name.ends_with(std::string(".db") + kReplacedFileSuffix)) {
      // A restore cut short between moving the old file aside and reading
      // the new one back: the old one returns unless a new one is in place.
      std::filesystem::path owner = p;
      owner.replace_extension();
      std::error_code ec2;
      if (!std::filesystem::exists(owner, ec2) && !ec2) {
        std::filesystem::rename(p, owner, ec2);
      } else if (!ec2) {
        std::filesystem::remove(p, ec2);
      }
    } else if (is_scratch_name(name)) {
      std::error_code ignored;
      std::filesystem::remove_all(p, ignored);
    } else if (p.extension() == ".db" && holds_nothing(p)) {
      (void)remove_db_file(p);
    } else if (const auto side = db_side_file_owner(name)) {
      // The log or index of a file a delete removed just before a crash.
      std::error_code ec2;
      if (!std::filesystem::exists(p.parent_path() / *side, ec2) && !ec2) {
        std::error_code ignored;
        std::filesystem::remove(p, ignored);
      }
    }
  }
}

Status rename_legacy_category(Db& db, const std::string& primary_category) {
  if (primary_category.empty()) return {};
  try {
    SQLite::Statement upd(
        db,
        "UPDATE prize_config SET category = ?1 WHERE category = ?2 AND NOT EXISTS "
        "(SELECT 1 FROM prize_config WHERE category = ?1)");
    upd.bind(1, primary_category);
    upd.bind(2, "individual");
    upd.exec();
  } catch (const SQLite::Exception& e) {
    return Error{e.what()};
  }
  return {};
}

}  // namespace kestrune
