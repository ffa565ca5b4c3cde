/*
 * Checks what opening a tournament file does to real SQLite files, each test in a temporary folder
 * of its own. A test lays down a file in some starting state (absent, old, stamped by another
 * revision, not a database), opens it through open_db_file and then queries the schema, rows and
 * connection settings. State passes between steps through the file on disk, so connections are
 * closed before the file is reopened, edited from outside or compared byte by byte. The last tests
 * check the schema's own constraints and the category rename on a freshly made file.
 */
#include "storage/database.hpp"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "test_support.hpp"

namespace kestrune {
namespace {

using testing::TempDir;

// A failed open is recorded with its message but does not stop the test: the caller then gets a
// null pointer and must not use it. A call whose result is ignored drops the connection at the end
// of that statement, which is how several tests migrate a file and close it again.
std::unique_ptr<Db> open_ok(const fs::path& p) {
  auto r = open_db_file(p);
  EXPECT_TRUE(r.ok()) << (r ? "" : r.message());
  return r ? std::move(*r) : nullptr;
}

std::vector<std::string> columns(Db& db, const std::string& table) {
  std::vector<std::string> out;
  SQLite::Statement q(db, "PRAGMA table_info(" + table + ")");
  while (q.executeStep()) out.push_back(q.getColumn(1).getString());
  return out;
}

long long scalar(Db& db, const std::string& sql) {
  SQLite::Statement q(db, sql);
  q.executeStep();
  return q.getColumn(0).getInt64();
}

// Everything a file holds, as text: its schema and every row of every table.
std::string dump(Db& db) {
  std::string out;
  std::vector<std::string> tables;
  // Sorting by name makes two dumps comparable whatever order the objects were created in. Indexes
  // that SQLite makes itself for PRIMARY KEY or UNIQUE have a NULL sql and add just an empty line.
  SQLite::Statement q(db, "SELECT name, sql FROM sqlite_master ORDER BY name");
  while (q.executeStep()) {
    out += q.getColumn(1).getString() + "\n";
    // rfind with position 0 is a starts-with test, so indexes add their SQL to the dump but are
    // not read as tables.
    if (q.getColumn(1).getString().rfind("CREATE TABLE", 0) == 0)
      tables.push_back(q.getColumn(0).getString());
  }
  for (const auto& t : tables) {
    // Without an ORDER BY the row order would be up to the engine, and equal contents could give
    // different text. The first column is the id in most tables.
    SQLite::Statement rows(db, "SELECT * FROM " + t + " ORDER BY 1");
    while (rows.executeStep()) {
      for (int i = 0; i < rows.getColumnCount(); ++i) out += rows.getColumn(i).getString() + "|";
      out += "\n";
    }
  }
  return out;
}

// A file as an early version wrote it: no event column on scorecards, no
// owner on rows, fewer columns everywhere, a table that is gone today.
void write_old_file(const fs::path& path, bool with_results) {
  // A plain SQLite connection, so nothing of the current schema or its stamp gets into the file.
  // SQLiteCpp opens read-only by default, hence both flags.
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  // The tournaments table is left empty on purpose: the athlete, practice round and prize
  // configuration belong to nobody until an open gives them an owner.
  db.exec(R"SQL(
    CREATE TABLE tournaments (id TEXT PRIMARY KEY, name TEXT NOT NULL, event_date TEXT,
      created_at DATETIME DEFAULT CURRENT_TIMESTAMP);
    CREATE TABLE athletes (id TEXT PRIMARY KEY, name TEXT NOT NULL, gender TEXT NOT NULL,
      team TEXT NOT NULL, pair TEXT, created_at DATETIME DEFAULT CURRENT_TIMESTAMP);
    CREATE TABLE practice_rounds (id TEXT PRIMARY KEY, athlete_id TEXT NOT NULL,
      round_number INTEGER NOT NULL, score INTEGER NOT NULL, created_at DATETIME DEFAULT CURRENT_TIMESTAMP);
    CREATE TABLE match_results (id TEXT PRIMARY KEY, athlete_id TEXT NOT NULL, match_date TEXT NOT NULL,
      course_a_total INTEGER, course_b_total INTEGER, total INTEGER, net_score INTEGER,
      created_at DATETIME DEFAULT CURRENT_TIMESTAMP);
    CREATE TABLE gate_scores (id TEXT PRIMARY KEY, match_result_id TEXT NOT NULL,
      gate_number INTEGER NOT NULL, course TEXT NOT NULL, strokes INTEGER NOT NULL, gate_in_one BOOLEAN DEFAULT 0);
    CREATE TABLE prize_config (id TEXT PRIMARY KEY, category TEXT NOT NULL, sponsor_amount INTEGER NOT NULL,
      created_at DATETIME DEFAULT CURRENT_TIMESTAMP);
    CREATE TABLE prize_buckets (id TEXT PRIMARY KEY, config_id TEXT NOT NULL, label TEXT NOT NULL,
      percentage REAL NOT NULL, editable BOOLEAN DEFAULT 1, removable BOOLEAN DEFAULT 1);
    CREATE TABLE play_groups (id TEXT PRIMARY KEY, tournament_id TEXT NOT NULL, match_type TEXT NOT NULL,
      group_number INTEGER NOT NULL, created_at DATETIME DEFAULT CURRENT_TIMESTAMP);
    CREATE TABLE group_members (id TEXT PRIMARY KEY);
    INSERT INTO athletes (id, name, gender, team) VALUES ('a1', 'สมชาย', 'male', '');
    INSERT INTO practice_rounds (id, athlete_id, round_number, score) VALUES ('p1', 'a1', 1, 50);
    INSERT INTO prize_config (id, category, sponsor_amount) VALUES ('c1', 'individual', 1000);
    INSERT INTO prize_buckets (id, config_id, label, percentage) VALUES ('b1', 'c1', 'โบนัส Top 5', 40);
  )SQL");
  if (with_results) {
    // Two of the three flags contradict their strokes: g1 has 1 stroke but flag 0, g2 has 2
    // strokes but flag 1, and g3 is right with 3 and 0. An open has to correct both directions and
    // leave g3 alone.
    db.exec(R"SQL(
      INSERT INTO match_results (id, athlete_id, match_date) VALUES ('r1', 'a1', '2024-05-01');
      INSERT INTO gate_scores (id, match_result_id, gate_number, course, strokes, gate_in_one)
        VALUES ('g1', 'r1', 1, 'A', 1, 0), ('g2', 'r1', 2, 'A', 2, 1), ('g3', 'r1', 3, 'A', 3, 0);
    )SQL");
  }
}

TEST(OpenDbFile, NewFileHasEveryTableWithItsColumnsInOrder) {
  TempDir tmp;
  auto db = open_ok(tmp.path / "t.db");
  // Order matters here, since whole lists are compared. A column added to the schema must be
  // entered at the same place in its list.
  const std::map<std::string, std::vector<std::string>> want = {
      {"tournaments",
       {"id", "name", "event_date", "created_at", "venue", "start_course_male",
        "start_course_female", "format"}},
      {"athletes",
       {"id", "name", "gender", "team", "pair", "created_at", "age", "sex", "address", "province",
        "phone", "id_card", "match_type", "medical_condition", "tournament_id"}},
      {"practice_rounds",
       {"id", "athlete_id", "round_number", "score", "created_at", "tournament_id"}},
      {"match_dates", {"id", "tournament_id", "match_date", "created_at"}},
      {"match_results",
       {"id", "athlete_id", "match_date", "course_a_total", "course_b_total", "total", "net_score",
        "created_at", "tournament_id", "event", "team_id", "revision"}},
      {"gate_scores", {"id", "match_result_id", "gate_number", "course", "strokes", "gate_in_one"}},
      {"prize_config",
       {"id", "tournament_id", "category", "sponsor_amount", "fee_per_person",
        "registration_fee_total", "athlete_count", "created_at"}},
      {"teams", {"id", "tournament_id", "name", "match_type", "created_at"}},
      {"team_members", {"id", "team_id", "athlete_id"}},
      {"play_groups",
       {"id", "tournament_id", "match_type", "group_number", "start_course", "start_gate", "sex",
        "created_at", "age_division", "name"}},
      {"play_group_members", {"id", "group_id", "athlete_id", "position"}},
      {"sponsors", {"id", "tournament_id", "name", "amount", "position"}},
      {"prizes",
       {"id", "tournament_id", "category", "position", "name", "amount", "source", "rank_group",
        "rank", "recipient", "gates", "sheet"}},
      {"prize_buckets", {"id", "config_id", "label", "percentage", "editable", "removable"}},
      {"file_revision", {"id", "epoch", "revision", "history_from"}},
      {"revision_lists", {"list", "revision"}},
      {"removed_cards", {"id", "revision"}},
      {"removed_dates", {"match_date", "revision"}},
      {"stations",
       {"id", "tournament_id", "name", "match_date", "scope_kind", "scope_ids", "course",
        "key_nonce", "created_at", "revoked_at", "last_contact_at", "last_sequence",
        "gates_entered"}},
      {"gate_changes",
       {"id", "changed_at", "source", "tournament_id", "match_date", "event", "athlete_id",
        "team_id", "course", "gate_number", "old_strokes", "new_strokes"}},
  };
  for (const auto& [table, cols] : want) EXPECT_EQ(columns(*db, table), cols) << table;
  // Equals the number of entries in the map above, so a table added to the schema without being
  // listed there fails here. SQLite's internal tables, such as sqlite_sequence, would count too.
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), 20);
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM sqlite_master WHERE type IN ('view', 'trigger')"), 0);
  // SQLite keeps this setting per connection, not in the file, so every open has to turn it on;
  // the cascades of the schema depend on it.
  EXPECT_EQ(scalar(*db, "PRAGMA foreign_keys"), 1);
}

// Starting from an old file with results makes the first open do real work: migration, repairs and
// generated ids. A later open that inserted the owner or the match date again would show up as an
// extra row or a different id.
TEST(OpenDbFile, OpeningACurrentFileAgainChangesNothing) {
  TempDir tmp;
  auto path = tmp.path / "t.db";
  write_old_file(path, true);
  std::string first;
  {
    auto db = open_ok(path);
    first = dump(*db);
  }
  for (int i = 0; i < 2; ++i) {
    auto db = open_ok(path);
    EXPECT_EQ(dump(*db), first);
  }
}

TEST(OpenDbFile, ResultsWithoutEventGetExactlyOneBackup) {
  TempDir tmp;
  auto path = tmp.path / "abc.db";
  auto backup = tmp.path / "abc.before-0.6.0.db.bak";
  write_old_file(path, true);
  open_ok(path);
  ASSERT_TRUE(fs::exists(backup));
  {
    // The copy is the file as it was: results there, no event column yet.
    Db b(backup.string());
    // Opened directly as a Db, because open_db_file would migrate the copy and hide the state it
    // is meant to preserve.
    EXPECT_EQ(scalar(b, "SELECT COUNT(*) FROM match_results"), 1);
    // The table-valued form of table_info lets a WHERE clause pick one column, so a count of 0
    // means the column is absent.
    EXPECT_EQ(
        scalar(b, "SELECT COUNT(*) FROM pragma_table_info('match_results') WHERE name = 'event'"),
        0);
  }
  auto stamp = fs::last_write_time(backup);
  testing::write_file(tmp.path / "marker", "");
  open_ok(path);
  EXPECT_EQ(fs::last_write_time(backup), stamp) << "second open wrote the backup again";
}

TEST(OpenDbFile, ExistingBackupIsNeverOverwritten) {
  TempDir tmp;
  auto path = tmp.path / "abc.db";
  write_old_file(path, true);
  // The content is not even a database, so the test passes only if the file's presence is enough
  // to leave it alone. A copy made earlier holds the older state, which a second copy would
  // destroy.
  testing::write_file(tmp.path / "abc.before-0.6.0.db.bak", "keep me");
  open_ok(path);
  EXPECT_EQ(testing::read_file(tmp.path / "abc.before-0.6.0.db.bak"), "keep me");
}

TEST(OpenDbFile, NoResultsMeansNoBackup) {
  TempDir tmp;
  write_old_file(tmp.path / "abc.db", false);
  auto db = open_ok(tmp.path / "abc.db");
  EXPECT_FALSE(fs::exists(tmp.path / "abc.before-0.6.0.db.bak"));
  // The last column shows that the migration did run, so the missing backup comes from the empty
  // results table and not from a skipped upgrade.
  EXPECT_EQ(columns(*db, "match_results").back(), "revision");
}

TEST(OpenDbFile, OldFileIsBroughtUpToDate) {
  TempDir tmp;
  write_old_file(tmp.path / "old.db", true);
  auto db = open_ok(tmp.path / "old.db");

  // The gate-in-one flag follows the strokes.
  struct {
    const char* id;
    int flag;
  } gates[] = {{"g1", 1}, {"g2", 0}, {"g3", 0}};
  for (auto g : gates)
    EXPECT_EQ(
        scalar(*db, std::string("SELECT gate_in_one FROM gate_scores WHERE id = '") + g.id + "'"),
        g.flag)
        << g.id;

  // Rows without an owner all go to one new tournament.
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM tournaments"), 1);
  SQLite::Statement t(*db, "SELECT id, name FROM tournaments");
  ASSERT_TRUE(t.executeStep());
  std::string legacy = t.getColumn(0).getString();
  EXPECT_EQ(t.getColumn(1).getString(), "ข้อมูลเก่า");
  // IS NOT counts a NULL owner as different. With <> the comparison would yield NULL, and a row
  // left without an owner would slip past the count.
  for (const char* table : {"athletes", "practice_rounds", "match_results", "prize_config"})
    EXPECT_EQ(scalar(*db, std::string("SELECT COUNT(*) FROM ") + table +
                              " WHERE tournament_id IS NOT '" + legacy + "'"),
              0)
        << table;

  // A date with results becomes a declared match date.
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM match_dates WHERE match_date = '2024-05-01'"), 1);
  // The old file has no match_dates table, so this id was generated during the open.
  EXPECT_EQ(scalar(*db, "SELECT length(id) FROM match_dates"), 32);

  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM athletes WHERE sex = 'male'"), 1);
  EXPECT_EQ(
      scalar(*db,
             "SELECT fee_per_person + athlete_count + registration_fee_total FROM prize_config"),
      0);
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM prize_buckets WHERE label = 'รางวัล'"), 1);
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'group_members'"), 0);
  // The order differs from that of a new file: ALTER TABLE appends columns, so created_at stays
  // fifth here but comes eighth in a new file. Code that reads this table must name its columns
  // and not rely on their positions.
  EXPECT_EQ(
      columns(*db, "play_groups"),
      (std::vector<std::string>{"id", "tournament_id", "match_type", "group_number", "created_at",
                                "start_course", "start_gate", "sex", "age_division", "name"}));
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM match_results WHERE event = '' AND team_id IS NULL"),
            1);
}

// A commit that has returned must survive a power cut, a busy file must be
// waited for, and a current file is recognised by its stamp.
TEST(OpenDbFile, DurableSettingsAndTheSchemaStamp) {
  TempDir tmp;
  auto path = tmp.path / "t.db";
  write_old_file(path, true);
  {
    Db plain(path.string());
    // Shows that the old file starts unstamped, and that constructing a Db by itself neither
    // migrates nor stamps.
    EXPECT_EQ(scalar(plain, "PRAGMA user_version"), 0);
  }
  auto db = open_ok(path);
  EXPECT_EQ(scalar(*db, "PRAGMA user_version"), kSchemaVersion);
  // In WAL mode a lower level such as NORMAL may lose the latest commits in a power cut; FULL
  // syncs the log at each commit.
  EXPECT_EQ(scalar(*db, "PRAGMA synchronous"), 2) << "FULL";
  EXPECT_EQ(scalar(*db, "PRAGMA busy_timeout"), kBusyTimeoutMs);
  {
    // The mode is text, which scalar would turn into 0, so it is read as a string.
    SQLite::Statement mode(*db, "PRAGMA journal_mode");
    ASSERT_TRUE(mode.executeStep());
    EXPECT_EQ(mode.getColumn(0).getString(), "wal");
  }
  db.reset();

  // A stamped file is taken as current: the schema checks are skipped, but
  // the row repairs of every open still run.
  {
    SQLite::Database raw(path.string(), SQLite::OPEN_READWRITE);
    // Raw edits leave user_version as it was, so the next open still sees a current file. They
    // break g1, the one gate with 1 stroke, and remove the declared date.
    raw.exec("UPDATE gate_scores SET gate_in_one = 0 WHERE strokes = 1");
    raw.exec("DELETE FROM match_dates");
  }
  db = open_ok(path);
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM gate_scores WHERE gate_in_one IS NOT (strokes = 1)"),
            0);
  // The date comes back from result r1, which still carries it.
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM match_dates"), 1);
}

// A file stamped by the previous revision has every table but not the
// lookup indexes; opening it adds them, or every saved cell of a big
// tournament keeps reading whole tables.
TEST(OpenDbFile, AFileOfThePreviousRevisionGetsTheLookupIndexes) {
  TempDir tmp;
  auto path = tmp.path / "t.db";
  const std::string indexes =
      "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
      "('gate_scores_by_card', 'match_results_by_athlete', 'match_results_by_team')";
  {
    auto db = open_ok(path);
    EXPECT_EQ(scalar(*db, indexes), 3);
    db->exec(
        "DROP INDEX gate_scores_by_card; DROP INDEX match_results_by_athlete; "
        "DROP INDEX match_results_by_team; PRAGMA user_version = " +
        std::to_string(kSchemaVersion - 1));
  }
  auto db = open_ok(path);
  EXPECT_EQ(scalar(*db, indexes), 3);
  EXPECT_EQ(scalar(*db, "PRAGMA user_version"), kSchemaVersion);
}

// A newer version's file is refused before anything in it changes: taking
// it used to stamp it down to this version, keeping tables nobody here knows.
TEST(OpenDbFile, AFileOfANewerVersionIsRefusedAndNeverWritten) {
  TempDir tmp;
  auto path = tmp.path / "t.db";
  {
    auto db = open_ok(path);
    db->exec(
        "INSERT INTO tournaments (id, name) VALUES ('t', 'T'); CREATE TABLE later (x); "
        "PRAGMA user_version = " +
        std::to_string(kSchemaVersion + 1));
  }
  // Read after the connection above has closed, when SQLite has folded the write-ahead log into
  // the file. Comparing raw bytes also catches a change to the header, where the stamp lives.
  const std::string bytes = testing::read_file(path);
  auto r = open_db_file(path);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), kNewerVersionFile);
  EXPECT_EQ(testing::read_file(path), bytes);
  // Another program's stamp, or an older revision of ours, is no newer file.
  EXPECT_TRUE(made_by_newer_version(kSchemaVersion + 1));
  EXPECT_FALSE(made_by_newer_version(kSchemaVersion));
  EXPECT_FALSE(made_by_newer_version(kSchemaVersion - 1));
  // The high half is 0x1234 and not the 0x4B54 mark, so the low half says nothing about a
  // revision.
  EXPECT_FALSE(made_by_newer_version(0x12345678));
}

// Whatever put them in a file, its triggers and views never run on a
// connection of this program: it makes none and needs none.
TEST(OpenDbFile, TriggersAndViewsStoredInAFileNeverRun) {
  TempDir tmp;
  auto path = tmp.path / "t.db";
  open_ok(path);
  {
    SQLite::Database raw(path.string(), SQLite::OPEN_READWRITE);
    // Written through a plain connection after the schema exists, so the trigger and view sit in a
    // file whose stamp is current and which the next open accepts.
    raw.exec(
        "INSERT INTO tournaments (id, name) VALUES ('t', 'T');"
        "CREATE TRIGGER rename AFTER INSERT ON athletes BEGIN UPDATE tournaments SET name = 'X'; "
        "END; CREATE VIEW names AS SELECT name FROM tournaments");
  }
  auto db = open_ok(path);
  // Would fire the stored trigger and turn the tournament's name into X if triggers were enabled
  // on this connection.
  db->exec(
      "INSERT INTO athletes (id, name, gender, team, tournament_id) VALUES ('a', 'A', 'male', "
      "'', 't')");
  SQLite::Statement name(*db, "SELECT name FROM tournaments");
  ASSERT_TRUE(name.executeStep());
  EXPECT_EQ(name.getColumn(0).getString(), "T");
  EXPECT_THROW(db->exec("SELECT * FROM names"), SQLite::Exception);
  // Direct edits of the schema table have to fail even after asking for writable_schema; otherwise
  // one statement could wipe every table definition.
  EXPECT_THROW(db->exec("PRAGMA writable_schema = ON; DELETE FROM sqlite_schema"),
               SQLite::Exception);
}

TEST(OpenDbFile, NotADatabaseFailsWithTheEngineText) {
  TempDir tmp;
  // The junk has to have content: SQLite takes a zero-length file as a valid empty database, and
  // the open would then succeed.
  testing::write_file(tmp.path / "junk.db", std::string(4096, 'x'));
  auto r = open_db_file(tmp.path / "junk.db");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.message().find("not a database"), std::string::npos) << r.message();
}

TEST(Schema, DeletingAnAthleteCascadesToEverythingOfIt) {
  TempDir tmp;
  auto db = open_ok(tmp.path / "t.db");
  // The gate score hangs on the athlete through the match result, so its removal takes two
  // cascades in a row. The other tables checked refer to the athlete directly.
  db->exec(R"SQL(
    INSERT INTO tournaments (id, name) VALUES ('t', 'T');
    INSERT INTO athletes (id, name, gender, team, tournament_id) VALUES ('a', 'A', 'male', '', 't');
    INSERT INTO practice_rounds (id, athlete_id, round_number, score) VALUES ('p', 'a', 1, 40);
    INSERT INTO match_results (id, athlete_id, match_date, tournament_id) VALUES ('r', 'a', '2024-01-01', 't');
    INSERT INTO gate_scores (id, match_result_id, gate_number, course, strokes) VALUES ('g', 'r', 1, 'A', 3);
    INSERT INTO teams (id, tournament_id, name, match_type) VALUES ('tm', 't', 'ทีม 1', 'ทีม');
    INSERT INTO team_members (id, team_id, athlete_id) VALUES ('m', 'tm', 'a');
    INSERT INTO play_groups (id, tournament_id, match_type, group_number) VALUES ('pg', 't', 'บุคคล', 1);
    INSERT INTO play_group_members (id, group_id, athlete_id, position) VALUES ('pm', 'pg', 'a', 0);
    DELETE FROM athletes WHERE id = 'a';
  )SQL");
  for (const char* table :
       {"practice_rounds", "match_results", "gate_scores", "team_members", "play_group_members"})
    EXPECT_EQ(scalar(*db, std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
  // The ids differ and tournament t exists, so the repeated pair of tournament and date is what
  // must be rejected. Repairs that declare dates rely on there being one row per date.
  EXPECT_THROW(db->exec("INSERT INTO match_dates (id, tournament_id, match_date) VALUES ('1', 't', "
                        "'d'), ('2', 't', 'd')"),
               SQLite::Exception);
}

TEST(RenameLegacyCategory, RenamesOnlyWhenTheNameIsFree) {
  TempDir tmp;
  auto db = open_ok(tmp.path / "t.db");
  db->exec(
      "INSERT INTO prize_config (id, category, sponsor_amount) VALUES ('c1', 'individual', 0)");
  // This call leaves the row as it is and still reports success, so having nothing to rename is no
  // error.
  ASSERT_TRUE(rename_legacy_category(*db, "").ok());
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM prize_config WHERE category = 'individual'"), 1);
  ASSERT_TRUE(rename_legacy_category(*db, "บุคคล").ok());
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM prize_config WHERE category = 'บุคคล'"), 1);
  db->exec(
      "INSERT INTO prize_config (id, category, sponsor_amount) VALUES ('c2', 'individual', 0)");
  // By now c1 holds the wanted name, so c2 keeps the old one and the call still succeeds. Renaming
  // it would leave two configurations for one category.
  ASSERT_TRUE(rename_legacy_category(*db, "บุคคล").ok());
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM prize_config WHERE category = 'individual'"), 1);
}

}  // namespace
}  // namespace kestrune
