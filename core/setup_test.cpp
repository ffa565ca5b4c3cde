#include "setup.hpp"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <set>

#include "storage/database.hpp"
#include "test_support.hpp"

namespace kestrune {
namespace {

using testing::write_file;

class Setup : public testing::CoreTest {};

// What a crash can leave in the tournaments folder is gone after the next
// start-up; tournaments and files that cannot be read stay.
TEST_F(Setup, StartUpRemovesWhatACrashLeftAndKeepsEverythingElse) {
  std::string kept = make_tournament("อยู่");
  const fs::path t = tournaments();
  // A restore killed midway, with its log; a create cut short; a split cut
  // short; a copy's temporary file.
  write_file(t / "restore-0b6f.restoring", "partial copy");
  write_file(t / "restore-0b6f.restoring-wal", "log");
  write_file(t / "1f2e.db.creating", "half a file");
  write_file(t / "t9.db.split-part", "half a split");
  write_file(t / "c0de.db.tmp-77-3", "half a copy");
  // A delete cut short after the file went and before its log and index did.
  write_file(t / "gone.db-wal", "log");
  write_file(t / "gone.db-shm", "index");
  write_file(t / "gone.db-journal", "journal");
  // The index of a file that is there is the file's own.
  write_file(t / "damaged.db-shm", "its index");
  // A create of an older version that failed before its row: the schema, nothing else.
  ASSERT_TRUE(open_db_file(t / "rowless.db").ok());
  // Not ours to judge: a damaged file, and one without a tournament row but with data.
  write_file(t / "damaged.db", std::string(8192, 'd'));
  {
    auto db = open_db_file(t / "orphans.db");
    ASSERT_TRUE(db.ok());
    (*db)->exec(
        "INSERT INTO prize_config (id, tournament_id, category, sponsor_amount) VALUES "
        "('c', 'x', 'บุคคล', 100)");
  }

  // Replacements of the two files of the data folder cut short before their rename.
  write_file(data() / "config.json", "{}");
  write_file(data() / "config.json.tmp-412-0", "{\"gat");
  write_file(data() / "prize-formulas.json.tmp-412-1", "[");
  write_file(data() / "notes.tmp-1", "not ours");

  ASSERT_TRUE(setup().ok());
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(t)) left.insert(e.path().filename().string());
  EXPECT_EQ(left,
            (std::set<std::string>{kept + ".db", "damaged.db", "damaged.db-shm", "orphans.db"}));
  std::set<std::string> beside;
  for (const auto& e : fs::directory_iterator(data()))
    if (e.is_regular_file()) beside.insert(e.path().filename().string());
  EXPECT_EQ(beside, (std::set<std::string>{"config.json", "notes.tmp-1"}));
}

TEST_F(Setup, OneProcessPerDataFolder) {
  auto first = lock_data_dir(data());
  ASSERT_TRUE(first.ok()) << first.message();
  EXPECT_TRUE(first->held());
  auto second = lock_data_dir(data());
  ASSERT_FALSE(second.ok());
  EXPECT_NE(second.message().find(data().string()), std::string::npos) << second.message();
  EXPECT_NE(second.message().find("กำลังถูกใช้โดย Kestrune อีกโปรแกรมหนึ่ง"), std::string::npos);
  first->release();
  EXPECT_TRUE(lock_data_dir(data()).ok()) << "free again once the holder lets go";
}

TEST(OpenFileLimit, SoftIsRaisedToHard) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  if (saved.rlim_max < 512) GTEST_SKIP() << "hard limit too low to lower the soft one";
  rlimit low = saved;
  low.rlim_cur = 256;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  raise_open_file_limit();
  rlimit now{};
  ::getrlimit(RLIMIT_NOFILE, &now);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(now.rlim_cur, saved.rlim_max);
}

}  // namespace
}  // namespace kestrune
