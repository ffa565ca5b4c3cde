/*
 * Exercises the tournament commands end to end: a request goes in as a command name and JSON
 * arguments, and the answer is checked against the listing, the database files on disk and the
 * record of unreadable files. Most tests call through the fixture's helpers, while the threaded
 * and open-file-limit tests call dispatch directly so that a failure comes back as a Result they
 * can collect. Listing refreshes state_.unreadable_files, so a test must list first and read that
 * record afterwards. Several tests change files behind the program's back with raw SQLite handles
 * or file operations, then list again.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "storage/database.hpp"
#include "test_support.hpp"

namespace kestrune {
namespace {

using testing::read_file;
using testing::write_file;

class Tournaments : public testing::CoreTest {
 protected:
  // Runs a real listing and keeps its order, so comparing the result checks sorting as well as
  // content. The call also refreshes state_.unreadable_files, which some tests rely on even when
  // they drop the returned names.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& t : ok("list_tournaments")) out.push_back(t["name"]);
    return out;
  }
};

TEST_F(Tournaments, EmptyDataDirectoryListsNone) {
  EXPECT_TRUE(ok("initialize_database").is_null());
  EXPECT_TRUE(fs::is_directory(tournaments()));
  EXPECT_EQ(ok("list_tournaments"), Json::array());
}

TEST_F(Tournaments, CreateAnswersTheNewTournamentWithDefaults) {
  Json t = ok(
      "create_tournament",
      {{"name", "ชิงแชมป์"}, {"eventDate", "2024-06-01"}, {"venue", "สนามกลาง"}, {"format", "open"}});
  EXPECT_EQ(t["id"].get<std::string>().size(), 36u);
  // Comparing the dumped text pins the order of the keys as well as their values. The id differs
  // on each run, so the expected object borrows it from the answer; both start courses were not
  // sent and must come back as A.
  EXPECT_EQ(t.dump(), Json({{"id", t["id"]},
                            {"name", "ชิงแชมป์"},
                            {"eventDate", "2024-06-01"},
                            {"venue", "สนามกลาง"},
                            {"startCourseMale", "A"},
                            {"startCourseFemale", "A"},
                            {"format", "open"}})
                          .dump());
  EXPECT_TRUE(fs::exists(tournaments() / (t["id"].get<std::string>() + ".db")));
  // The listing reads the tournament back, so equality here shows that what create answered is
  // also what was stored.
  EXPECT_EQ(ok("list_tournaments")[0], t);
}

TEST_F(Tournaments, ListsDatedNewestFirstThenUndatedByName) {
  make_tournament("ข", nullptr);
  make_tournament("พฤษภา", "2024-05-01");
  make_tournament("ก", nullptr);
  make_tournament("มิถุนา-ข", "2024-06-01");
  make_tournament("มิถุนา-ก", "2024-06-01");
  // The two June entries share a date and fall back to name order, ก before ข; May follows as the
  // older date, and the undated pair comes last, again by name. Creation order differs from this
  // on purpose, so an unsorted listing would fail.
  EXPECT_EQ(names(), (std::vector<std::string>{"มิถุนา-ก", "มิถุนา-ข", "พฤษภา", "ก", "ข"}));
}

TEST_F(Tournaments, StrayFilesInTheFolder) {
  make_tournament("จริง");
  write_file(tournaments() / "notes.txt", "hello");
  // A database without its tournament row is left out.
  ASSERT_TRUE(open_db_file(tournaments() / "abc.db").ok());
  EXPECT_EQ(names(), std::vector<std::string>{"จริง"});
  // A file name that is not a valid id is named, and the others still list.
  ASSERT_TRUE(open_db_file(tournaments() / "x..y.db").ok());
  EXPECT_EQ(names(), std::vector<std::string>{"จริง"});
  auto unreadable = state_.unreadable_files.get();
  // Exactly one entry means that neither notes.txt nor the rowless abc.db counts as unreadable:
  // both are passed over silently, and just the file with the invalid id is reported.
  ASSERT_EQ(unreadable.size(), 1u);
  EXPECT_EQ(unreadable[0].file, "x..y.db");
  EXPECT_EQ(unreadable[0].error, "tournament id ไม่ถูกต้อง: x..y");
}

TEST_F(Tournaments, ADamagedFileIsNamedAndEveryOtherTournamentStillLists) {
  make_tournament("ก", "2024-01-01");
  make_tournament("ข");
  // The content is plain text without SQLite's file header, so the failure comes from SQLite when
  // it reads the file, not from the check on the id.
  write_file(tournaments() / "broken.db", std::string(8192, 'x'));
  EXPECT_EQ(names(), (std::vector<std::string>{"ก", "ข"}));
  auto unreadable = state_.unreadable_files.get();
  ASSERT_EQ(unreadable.size(), 1u);
  EXPECT_EQ(unreadable[0].file, "broken.db");
  EXPECT_EQ(fs::path(unreadable[0].folder), tournaments());
  // Looks for a fragment because the wording comes from SQLite and may have other text around it.
  EXPECT_NE(unreadable[0].error.find("not a database"), std::string::npos) << unreadable[0].error;
  // Once the file is gone, so is the warning.
  fs::remove(tournaments() / "broken.db");
  // Called for its effect alone: the record of unreadable files changes when a listing runs, not
  // when a file is removed.
  names();
  EXPECT_TRUE(state_.unreadable_files.get().empty());
}

// A file of a newer version is named like any file the list cannot read,
// every command on it says the program must be updated, and it stays as it was.
TEST_F(Tournaments, AFileOfANewerVersionIsNamedAndLeftAsItIs) {
  make_tournament("ก");
  const std::string newer = make_tournament("ของรุ่นใหม่");
  const fs::path file = tournaments() / (newer + ".db");
  {
    // The handle lives in its own block so that it is closed before the bytes are read below;
    // otherwise the comparison at the end could be made against a file still being written.
    // Opening without the create flag also makes a wrong path fail instead of producing a new
    // file.
    SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
    // One above the current schema version is the smallest value that counts as newer, so this
    // tests the boundary itself.
    raw.exec("CREATE TABLE later (x); PRAGMA user_version = " + std::to_string(kSchemaVersion + 1));
  }
  const std::string bytes = read_file(file);
  EXPECT_EQ(names(), std::vector<std::string>{"ก"});
  auto unreadable = state_.unreadable_files.get();
  ASSERT_EQ(unreadable.size(), 1u);
  EXPECT_EQ(unreadable[0].file, newer + ".db");
  EXPECT_EQ(unreadable[0].error, kNewerVersionFile);
  EXPECT_EQ(err("get_athletes", {{"tournamentId", newer}}), kNewerVersionFile);
  // Compared after both a listing and a direct command, so neither path may migrate or otherwise
  // touch the file.
  EXPECT_EQ(read_file(file), bytes);
}

// The listing keeps each row it read and answers an unchanged file from
// memory; any change to a file, by this program or behind its back, must
// show at the next listing.
TEST_F(Tournaments, TheListingSeesEveryChangeOfAFile) {
  struct Case {
    const char* what;
    // Changes tournament "ก" (file a) after a first listing; may list in between.
    std::function<void(const std::string& a, const fs::path& file)> change;
    // Names expected from the listing after the change. Each new name still begins with ก, so it
    // sorts ahead of ข and the order stays the same from case to case.
    std::vector<std::string> expected;
  };
  auto rename_behind = [](const fs::path& file, const std::string& name) {
    SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
    // Waits up to five seconds for a lock held by the program's own connection instead of failing
    // at once.
    raw.setBusyTimeout(5000);
    // No WHERE clause is needed, since each tournament has a file of its own holding its row.
    SQLite::Statement upd(raw, "UPDATE tournaments SET name = ?1");
    upd.bind(1, name);
    upd.exec();
  };
  auto rename = [&](const std::string& a, const std::string& name) {
    ok("update_tournament",
       {{"tournamentId", a}, {"name", name}, {"eventDate", nullptr}, {"venue", nullptr}});
  };
  const std::vector<Case> cases = {
      {"written twice through the program, its connection open in between",
       [&](const std::string& a, const fs::path&) {
         rename(a, "ก-1");
         // Listing between the two writes makes the program remember ก-1, so the second write has
         // to displace a remembered row rather than a missing one.
         EXPECT_EQ(names(), (std::vector<std::string>{"ก-1", "ข"}));
         rename(a, "ก-2");
       },
       {"ก-2", "ข"}},
      {"written by another program while the connection is open",
       [&](const std::string& a, const fs::path& file) {
         // Any command on the tournament would do; this one opens its connection, so the outside
         // write happens while the program has the file open.
         ok("get_athletes", {{"tournamentId", a}});
         EXPECT_EQ(names(), (std::vector<std::string>{"ก", "ข"}));
         rename_behind(file, "ก-นอก");
       },
       {"ก-นอก", "ข"}},
      {"written by another program while no connection is open",
       [&](const std::string&, const fs::path& file) { rename_behind(file, "ก-นอก"); },
       {"ก-นอก", "ข"}},
      {"replaced by another file of the same name",
       [&](const std::string&, const fs::path& file) {
         // The copy is prepared outside the tournaments folder, so it never shows up as a
         // tournament itself, and the rename then puts a different file under the same path in one
         // step.
         const fs::path copy = data() / "copy.db";
         fs::copy_file(file, copy);
         rename_behind(copy, "ก-สำรอง");
         fs::rename(copy, file);
       },
       {"ก-สำรอง", "ข"}},
      {"removed", [&](const std::string&, const fs::path& file) { fs::remove(file); }, {"ข"}},
      {"removed, listed, and put back",
       [&](const std::string&, const fs::path& file) {
         const fs::path aside = data() / "aside.db";
         fs::rename(file, aside);
         // This listing must drop the row; once the same unchanged file returns, it has to appear
         // again.
         EXPECT_EQ(names(), std::vector<std::string>{"ข"});
         fs::rename(aside, file);
       },
       {"ก", "ข"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cached connections are dropped before the folder is removed, so no case starts with a handle
    // on a file deleted by the previous one.
    state_.connection_cache.lock().value()->clear();
    fs::remove_all(tournaments());
    const std::string a = make_tournament("ก");
    make_tournament("ข");
    const fs::path file = tournaments() / (a + ".db");
    // The first listing reads the files and the second can answer from memory, so the change that
    // follows is always made against a remembered row.
    EXPECT_EQ(names(), (std::vector<std::string>{"ก", "ข"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"ก", "ข"})) << "listed from memory";
    c.change(a, file);
    EXPECT_EQ(names(), c.expected);
    EXPECT_TRUE(state_.unreadable_files.get().empty());
  }
}

// One client creating while others list used to meet files still being built
// ("database is locked"), and every failed create left a file without its row.
TEST_F(Tournaments, CreatingAndListingFromManyThreadsNeverFails) {
  ok("initialize_database");
  constexpr int kCreators = 3, kCreatesEach = 15, kListers = 3;
  std::atomic<int> creators_left{kCreators};
  std::mutex errors_mutex;
  std::vector<std::string> errors;
  // Shared by the worker threads, hence the lock around the vector. Successful answers are
  // ignored.
  auto record = [&](const Result<Json>& r) {
    if (r) return;
    std::lock_guard lock(errors_mutex);
    errors.push_back(r.message());
  };
  std::vector<std::thread> threads;
  for (int c = 0; c < kCreators; ++c) {
    // The creator's number is captured by value because the loop goes on changing it; the rest is
    // captured by reference, which holds because the threads are joined before those locals go
    // away.
    threads.emplace_back([&, c] {
      for (int i = 0; i < kCreatesEach; ++i)
        record(dispatch(state_, "create_tournament",
                        {{"name", "ทัวร์ " + std::to_string(c) + "-" + std::to_string(i)},
                         {"eventDate", nullptr},
                         {"venue", nullptr},
                         {"format", "hat"}}));
      --creators_left;
    });
  }
  for (int l = 0; l < kListers; ++l) {
    threads.emplace_back([&] {
      // The body runs before the test of the counter, so each lister lists at least once even if
      // the creators have already finished.
      do {
        record(dispatch(state_, "list_tournaments", Json::object()));
      } while (creators_left > 0);
    });
  }
  for (auto& t : threads) t.join();
  // The streamed message is evaluated on failure alone, so front() is not reached while the vector
  // is empty.
  EXPECT_TRUE(errors.empty()) << errors.size() << " errors, the first: " << errors.front();
  // Three creators times fifteen creates gives 45 tournaments, and the file count below must
  // match, so no create may leave a file without its row or any temporary file.
  EXPECT_EQ(ok("list_tournaments").size(), size_t{kCreators * kCreatesEach});
  EXPECT_TRUE(state_.unreadable_files.get().empty());
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(tournaments())) {
    EXPECT_EQ(e.path().extension(), ".db") << "left behind: " << e.path();
    ++files;
  }
  EXPECT_EQ(files, size_t{kCreators * kCreatesEach});
}

// A listing reads the folder before it takes the lock; a tournament deleted
// in between must not come back as an empty file when the listing opens it.
TEST_F(Tournaments, DeletingWhileOthersListLeavesNoFileBehind) {
  constexpr int kTournaments = 30, kListers = 2;
  std::vector<std::string> ids;
  for (int i = 0; i < kTournaments; ++i) ids.push_back(make_tournament("ลบ " + std::to_string(i)));
  std::atomic<bool> deleting{true};
  std::mutex errors_mutex;
  std::vector<std::string> errors;
  auto record = [&](const Result<Json>& r) {
    if (r) return;
    std::lock_guard lock(errors_mutex);
    errors.push_back(r.message());
  };
  std::vector<std::thread> threads;
  for (int l = 0; l < kListers; ++l) {
    threads.emplace_back([&] {
      while (deleting) record(dispatch(state_, "list_tournaments", Json::object()));
    });
  }
  for (const auto& id : ids) record(dispatch(state_, "delete_tournament", {{"id", id}}));
  // Cleared after the last delete, so the listers keep running throughout the deletions; joining
  // them before the checks means no listing can still be opening files.
  deleting = false;
  for (auto& t : threads) t.join();
  EXPECT_TRUE(errors.empty()) << errors.size() << " errors, the first: " << errors.front();
  EXPECT_EQ(ok("list_tournaments"), Json::array());
  std::vector<std::string> left;
  // Collects names rather than a count, so a failure shows which files were left.
  for (const auto& e : fs::directory_iterator(tournaments())) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{});
}

// With the common limit of open files below the number of tournaments, a
// listing must still read them all and a create must still work afterwards.
TEST_F(Tournaments, MoreTournamentsThanTheOpenFileLimit) {
  constexpr int kTournaments = 100;
  for (int i = 0; i < kTournaments; ++i) make_tournament("ทัวร์ " + std::to_string(i));
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  // Lowers just the soft limit, which a process may raise again up to the unchanged hard limit.
  // With 100 tournaments and 64 descriptors, a listing that kept each file open would run out.
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  AppState fresh;  // as after a restart: nothing cached yet
  auto listed = dispatch(fresh, "list_tournaments", Json::object());
  auto created =
      dispatch(fresh, "create_tournament",
               {{"name", "อีกหนึ่ง"}, {"eventDate", nullptr}, {"venue", nullptr}, {"format", "open"}});
  auto again = dispatch(fresh, "list_tournaments", Json::object());
  ::setrlimit(RLIMIT_NOFILE, &saved);
  // The results are checked after the limit is restored, because a failing ASSERT returns from the
  // test at once and would leave later tests in this process with the low limit.
  ASSERT_TRUE(listed.ok()) << listed.message();
  EXPECT_EQ(listed->size(), size_t{kTournaments});
  ASSERT_TRUE(created.ok()) << created.message();
  ASSERT_TRUE(again.ok()) << again.message();
  // The 100 from before plus the one created under the low limit.
  EXPECT_EQ(again->size(), size_t{kTournaments + 1});
}

TEST_F(Tournaments, CreateRefusesAnUnknownFormatAndWritesNothing) {
  ok("initialize_database");
  // Formats are matched by exact case: hat is accepted elsewhere in these tests, HAT is not.
  EXPECT_EQ(err("create_tournament",
                {{"name", "x"}, {"eventDate", nullptr}, {"venue", nullptr}, {"format", "HAT"}}),
            "รูปแบบการแข่งขันไม่ถูกต้อง: HAT");
  EXPECT_TRUE(fs::is_empty(tournaments()));
}

TEST_F(Tournaments, UpdateTrimsTheNameAndRefusesABlankOne) {
  std::string id = make_tournament("เดิม");
  // Three spaces trim down to nothing, so the name is judged after trimming, not as sent.
  EXPECT_EQ(
      err("update_tournament",
          {{"tournamentId", id}, {"name", "   "}, {"eventDate", nullptr}, {"venue", nullptr}}),
      "กรุณาใส่ชื่อทัวร์นาเมนต์");
  EXPECT_TRUE(
      ok("update_tournament",
         {{"tournamentId", id}, {"name", "  ใหม่ "}, {"eventDate", "2025-01-02"}, {"venue", "ลาน"}})
          .is_null());
  Json t = ok("list_tournaments")[0];
  EXPECT_EQ(t["name"], "ใหม่");
  EXPECT_EQ(t["eventDate"], "2025-01-02");
  EXPECT_EQ(t["venue"], "ลาน");
}

TEST_F(Tournaments, StartCourseAndFormatChecks) {
  std::string id = make_tournament();
  struct Case {
    const char* sex;
    const char* course;
    const char* error;
  };
  const Case cases[] = {
      {"male", "a", "คอร์สต้องเป็น A หรือ B (ได้ a)"},
      {"male", "AB", "คอร์สต้องเป็น A หรือ B (ได้ AB)"},
      {"Male", "B", "เพศไม่ถูกต้อง: Male"},
      {"", "B", "เพศไม่ถูกต้อง: "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(err("set_start_course", {{"tournamentId", id}, {"sex", c.sex}, {"course", c.course}}),
              c.error);
  ok("set_start_course", {{"tournamentId", id}, {"sex", "female"}, {"course", "B"}});
  EXPECT_EQ(err("set_tournament_format", {{"tournamentId", id}, {"format", "Open"}}),
            "รูปแบบการแข่งขันไม่ถูกต้อง: Open");
  ok("set_tournament_format", {{"tournamentId", id}, {"format", "open"}});
  Json t = ok("list_tournaments")[0];
  // Still A after the refused calls and after setting the female course, so each sex keeps its own
  // value.
  EXPECT_EQ(t["startCourseMale"], "A");
  EXPECT_EQ(t["startCourseFemale"], "B");
  EXPECT_EQ(t["format"], "open");
}

TEST_F(Tournaments, MissingOrInvalidTournament) {
  ok("initialize_database");
  EXPECT_EQ(err("set_tournament_format", {{"tournamentId", "nope"}, {"format", "hat"}}),
            "ไม่พบไฟล์ข้อมูลของทัวร์นาเมนต์นี้ (nope.db)");
  // A command on an unknown id must report the missing file without creating an empty database in
  // its place.
  EXPECT_FALSE(fs::exists(tournaments() / "nope.db"));
  // The id becomes part of a file name, so one containing a path is refused as invalid rather than
  // looked up.
  EXPECT_EQ(err("delete_tournament", {{"id", "../x"}}), "tournament id ไม่ถูกต้อง: ../x");
}

TEST_F(Tournaments, DeleteRemovesTheFileAndIsHarmlessTwice) {
  std::string keep = make_tournament("คง");
  std::string gone = make_tournament("ลบ");
  // A backup whose name begins with the same id: the delete must match the tournament's own file
  // exactly and leave this one alone.
  write_file(tournaments() / (gone + ".before-0.6.0.db.bak"), "old");
  EXPECT_TRUE(ok("delete_tournament", {{"id", gone}}).is_null());
  EXPECT_EQ(names(), std::vector<std::string>{"คง"});
  EXPECT_FALSE(fs::exists(tournaments() / (gone + ".db")));
  EXPECT_TRUE(fs::exists(tournaments() / (gone + ".before-0.6.0.db.bak")));
  // Deleting what is already gone answers the same null as the first delete, so a repeated request
  // is not an error.
  EXPECT_TRUE(ok("delete_tournament", {{"id", gone}}).is_null());
}

}  // namespace
}  // namespace kestrune
