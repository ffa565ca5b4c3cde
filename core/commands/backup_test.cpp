#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "storage/database.hpp"
#include "test_support.hpp"
#include "util/files.hpp"

namespace kestrune {
namespace {

using testing::read_file;
using testing::write_file;

class Backup : public testing::CoreTest {
 protected:
  std::string name_of(const std::string& id) {
    for (const auto& t : ok("list_tournaments"))
      if (t["id"] == id) return t["name"];
    return "";
  }
  void rename(const std::string& id, const std::string& name) {
    ok("update_tournament",
       {{"tournamentId", id}, {"name", name}, {"eventDate", nullptr}, {"venue", nullptr}});
  }
};

TEST_F(Backup, BackupChangeRestoreBringsTheTournamentBack) {
  std::string id = make_tournament("ก่อน");
  auto dest = data() / "out" / "backup.db";
  fs::create_directories(dest.parent_path());
  write_file(dest, "an older file there is replaced");
  EXPECT_TRUE(ok("backup_database", {{"tournamentId", id}, {"destPath", dest.string()}}).is_null());
  rename(id, "หลัง");
  EXPECT_EQ(name_of(id), "หลัง");
  EXPECT_TRUE(ok("restore_database", {{"srcPath", dest.string()}}).is_null());
  EXPECT_EQ(name_of(id), "ก่อน");
  EXPECT_EQ(ok("list_tournaments").size(), 1u);
}

TEST_F(Backup, RestoringOnAnotherComputerAddsTheTournament) {
  std::string id = make_tournament("ย้ายเครื่อง");
  auto dest = data() / "copy.db";
  ok("backup_database", {{"tournamentId", id}, {"destPath", dest.string()}});
  ok("delete_tournament", {{"id", id}});
  EXPECT_EQ(ok("list_tournaments").size(), 0u);
  ok("restore_database", {{"srcPath", dest.string()}});
  EXPECT_EQ(name_of(id), "ย้ายเครื่อง");
}

TEST_F(Backup, RestoringAnOldBackupUpgradesItFirst) {
  auto old = data() / "old.db";
  {
    SQLite::Database db(old.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(
        "CREATE TABLE tournaments (id TEXT PRIMARY KEY, name TEXT NOT NULL, event_date TEXT, "
        "created_at DATETIME)");
    db.exec("INSERT INTO tournaments (id, name) VALUES ('old-1', 'รุ่นเก่า')");
  }
  ok("restore_database", {{"srcPath", old.string()}});
  EXPECT_EQ(name_of("old-1"), "รุ่นเก่า");
  SQLite::Database chosen(old.string());
  SQLite::Statement q(
      chosen, "SELECT COUNT(*) FROM pragma_table_info('tournaments') WHERE name = 'format'");
  q.executeStep();
  EXPECT_EQ(q.getColumn(0).getInt(), 1) << "the chosen file itself is brought up to date";
}

TEST_F(Backup, FilesThatAreNotTournaments) {
  std::string id = make_tournament("อยู่เดิม");
  auto empty = data() / "empty.db";
  ASSERT_TRUE(open_db_file(empty).ok());
  EXPECT_EQ(err("restore_database", {{"srcPath", empty.string()}}),
            "ไฟล์นี้ไม่ใช่ไฟล์ทัวร์นาเมนต์ของ Kestrune");
  auto junk = data() / "junk.db";
  write_file(junk, std::string(4096, 'j'));
  EXPECT_NE(err("restore_database", {{"srcPath", junk.string()}}).find("not a database"),
            std::string::npos);
  EXPECT_EQ(ok("list_tournaments").size(), 1u);
  EXPECT_EQ(name_of(id), "อยู่เดิม");
}

TEST_F(Backup, FailuresAreReportedAndChangeNothing) {
  std::string id = make_tournament();
  EXPECT_EQ(err("backup_database", {{"tournamentId", "a/b"}, {"destPath", "/tmp/x.db"}}),
            "tournament id ไม่ถูกต้อง: a/b");
  EXPECT_FALSE(err("backup_database",
                   {{"tournamentId", "missing"}, {"destPath", (data() / "m.db").string()}})
                   .empty());
  EXPECT_FALSE(fs::exists(data() / "m.db"));
  EXPECT_FALSE(err("backup_database",
                   {{"tournamentId", id}, {"destPath", (data() / "no" / "dir" / "b.db").string()}})
                   .empty());
  EXPECT_TRUE(ok("list_tournaments").size() == 1u) << "the tournament reopens after a backup";
}

TEST(CopyFileAtomically, AFailedCopyLeavesTheTargetWhole) {
  testing::TempDir tmp;
  auto target = tmp.path / "t.db";
  write_file(target, "old content");
  // A folder cannot be read as a file: the copy fails part-way.
  fs::create_directories(tmp.path / "src-dir");
  EXPECT_FALSE(copy_file_atomically(tmp.path / "src-dir", target).ok());
  EXPECT_FALSE(copy_file_atomically(tmp.path / "missing", target).ok());
  EXPECT_EQ(read_file(target), "old content");
  size_t files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(tmp.path)) ++files;
  EXPECT_EQ(files, 2u) << "no temporary file left behind";
  write_file(tmp.path / "new", "new content");
  ASSERT_TRUE(copy_file_atomically(tmp.path / "new", target).ok());
  EXPECT_EQ(read_file(target), "new content");
}

}  // namespace
}  // namespace kestrune
