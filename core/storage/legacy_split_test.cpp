/*
 * Runs the split on real files in a test data directory and reads the results back through plain
 * SQLite connections. write_legacy builds a small combined file with tournaments t1 and t2, whose
 * row counts differ so that a row landing in the wrong file shows up. The cases cover a full
 * split, a run blocked part-way and then resumed, a missing old file, and an unreadable one met
 * during setup().
 */
#include "storage/legacy_split.hpp"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "setup.hpp"
#include "storage/database.hpp"
#include "storage/paths.hpp"
#include "test_support.hpp"

namespace kestrune {
namespace {

// Reads the first column of the first row as an integer; the query must yield a row, since the
// result of executeStep is not checked.
long long scalar(SQLite::Database& db, const std::string& sql) {
  SQLite::Statement q(db, sql);
  q.executeStep();
  return q.getColumn(0).getInt64();
}

// A combined file of the single-database era with two tournaments.
void write_legacy(const fs::path& path) {
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  // Deliberately an old schema: practice_rounds, match_dates and columns such as fee_per_person
  // are absent although the copy statements name them. The split can succeed only if opening this
  // file first brings it up to date.
  db.exec(R"SQL(
    CREATE TABLE tournaments (id TEXT PRIMARY KEY, name TEXT NOT NULL, event_date TEXT, venue TEXT,
      created_at DATETIME DEFAULT CURRENT_TIMESTAMP);
    CREATE TABLE athletes (id TEXT PRIMARY KEY, name TEXT NOT NULL, gender TEXT NOT NULL, team TEXT NOT NULL,
      pair TEXT, created_at DATETIME DEFAULT CURRENT_TIMESTAMP, age INTEGER, sex TEXT, tournament_id TEXT);
    CREATE TABLE match_results (id TEXT PRIMARY KEY, athlete_id TEXT NOT NULL, match_date TEXT NOT NULL,
      course_a_total INTEGER, course_b_total INTEGER, total INTEGER, net_score INTEGER,
      created_at DATETIME DEFAULT CURRENT_TIMESTAMP, tournament_id TEXT);
    CREATE TABLE gate_scores (id TEXT PRIMARY KEY, match_result_id TEXT NOT NULL, gate_number INTEGER NOT NULL,
      course TEXT NOT NULL, strokes INTEGER NOT NULL, gate_in_one BOOLEAN DEFAULT 0);
    CREATE TABLE prize_config (id TEXT PRIMARY KEY, tournament_id TEXT, category TEXT NOT NULL,
      sponsor_amount INTEGER NOT NULL, created_at DATETIME DEFAULT CURRENT_TIMESTAMP);
    CREATE TABLE prize_buckets (id TEXT PRIMARY KEY, config_id TEXT NOT NULL, label TEXT NOT NULL,
      percentage REAL NOT NULL, editable BOOLEAN DEFAULT 1, removable BOOLEAN DEFAULT 1);
    INSERT INTO tournaments (id, name, event_date) VALUES ('t1', 'สนามหนึ่ง', '2024-05-01'), ('t2', 'สนามสอง', NULL);
    INSERT INTO athletes (id, name, gender, team, tournament_id) VALUES
      ('a1', 'หนึ่ง', 'male', '', 't1'), ('a2', 'สอง', 'female', '', 't2'), ('a3', 'สาม', 'male', '', 't2');
    INSERT INTO match_results (id, athlete_id, match_date, tournament_id) VALUES
      ('r1', 'a1', '2024-05-01', 't1'), ('r2', 'a2', '2024-06-01', 't2');
    INSERT INTO gate_scores (id, match_result_id, gate_number, course, strokes) VALUES
      ('g1', 'r1', 1, 'A', 1), ('g2', 'r2', 1, 'A', 4), ('g3', 'r2', 2, 'A', 3);
    INSERT INTO prize_config (id, tournament_id, category, sponsor_amount) VALUES ('c2', 't2', 'individual', 500);
    INSERT INTO prize_buckets (id, config_id, label, percentage) VALUES ('b2', 'c2', 'รางวัล', 40);
  )SQL");
}

class LegacySplit : public testing::CoreTest {
 protected:
  fs::path legacy() const { return data() / "woodball.db"; }
  long long count_in(const std::string& id, const std::string& sql) {
    // Opened with SQLiteCpp's default read-only flag, so a missing tournament file throws instead
    // of being created empty.
    SQLite::Database db((tournaments() / (id + ".db")).string());
    return scalar(db, sql);
  }
};

TEST_F(LegacySplit, TwoTournamentsBecomeTwoFilesAndTheOldFileIsRenamed) {
  write_legacy(legacy());
  ASSERT_TRUE(split_legacy_db().ok());

  EXPECT_FALSE(fs::exists(legacy()));
  EXPECT_TRUE(fs::exists(data() / "woodball-old-combined.db"));
  EXPECT_EQ(count_in("t1", "SELECT COUNT(*) FROM athletes"), 1);
  EXPECT_EQ(count_in("t2", "SELECT COUNT(*) FROM athletes"), 2);
  // g1 was stored with one stroke and gate_in_one left at its default 0. The copy takes that
  // column as it is, so the 1 expected here has to be set while a database file is opened.
  EXPECT_EQ(count_in("t1", "SELECT gate_in_one FROM gate_scores"), 1);
  EXPECT_EQ(count_in("t2", "SELECT COUNT(*) FROM gate_scores"), 2);
  EXPECT_EQ(count_in("t2", "SELECT COUNT(*) FROM prize_buckets"), 1);
  // The copy statement does not name event, so r2 gets its value from the new file's side. It must
  // be an empty string: a NULL would not match and the count would be 0.
  EXPECT_EQ(count_in("t2", "SELECT COUNT(*) FROM match_results WHERE event = ''"), 1);
  EXPECT_EQ(count_in("t1", "SELECT COUNT(*) FROM tournaments"), 1);

  auto list = ok("list_tournaments");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["name"], "สนามหนึ่ง");
  EXPECT_EQ(list[1]["name"], "สนามสอง");

  // Starting again finds nothing to split.
  ASSERT_TRUE(split_legacy_db().ok());
  EXPECT_EQ(count_in("t2", "SELECT COUNT(*) FROM athletes"), 2);
}

TEST_F(LegacySplit, AFailedRunLeavesNoHalfFileAndTheNextRunResumes) {
  write_legacy(legacy());
  // Something occupies the scratch name of the second tournament, so its copy fails.
  testing::write_file(tournaments() / "t2.db.split-part" / "blocker", "x");
  // t2's scratch name is a directory with a file in it, which the split cannot clear, so it stops
  // there. t1.db exists afterwards only because t1 is handled before t2.
  auto first = split_legacy_db();
  ASSERT_FALSE(first.ok());
  EXPECT_TRUE(fs::exists(legacy())) << "the old file must stay until every tournament is out";
  EXPECT_TRUE(fs::exists(tournaments() / "t1.db"));
  EXPECT_FALSE(fs::exists(tournaments() / "t2.db")) << "a target is complete or absent";

  // A file the first run finished is never overwritten.
  {
    SQLite::Database db((tournaments() / "t1.db").string(), SQLite::OPEN_READWRITE);
    db.exec("UPDATE athletes SET name = 'แก้แล้ว'");
  }
  fs::remove_all(tournaments() / "t2.db.split-part");
  ASSERT_TRUE(split_legacy_db().ok());
  // t1 has one athlete, so the edit gives a count of 1; copying t1 again would bring back the old
  // name and give 0.
  EXPECT_EQ(count_in("t1", "SELECT COUNT(*) FROM athletes WHERE name = 'แก้แล้ว'"), 1);
  EXPECT_EQ(count_in("t2", "SELECT COUNT(*) FROM athletes"), 2);
  EXPECT_EQ(count_in("t2", "SELECT COUNT(*) FROM gate_scores"), 2);
  EXPECT_TRUE(fs::exists(data() / "woodball-old-combined.db"));
}

TEST_F(LegacySplit, NoLegacyFileDoesNothing) {
  ASSERT_TRUE(split_legacy_db().ok());
  EXPECT_FALSE(fs::exists(data() / "woodball-old-combined.db"));
}

TEST_F(LegacySplit, ABrokenLegacyFileStopsStartUp) {
  // 4096 letters do not form an SQLite header, so reading the ids fails before any tournament file
  // is made or the old file renamed.
  testing::write_file(legacy(), std::string(4096, 'z'));
  auto r = setup();
  ASSERT_FALSE(r.ok());
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the message free.
  EXPECT_EQ(r.message().rfind("failed to split legacy database", 0), 0u) << r.message();
  EXPECT_TRUE(fs::exists(legacy()));
}

}  // namespace
}  // namespace kestrune
