#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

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
  Json add_athlete(const std::string& id, const std::string& name, const Json& id_card = nullptr) {
    return ok("add_athlete", {{"tournamentId", id},
                              {"name", name},
                              {"age", 40},
                              {"sex", "male"},
                              {"address", nullptr},
                              {"province", "ลำปาง"},
                              {"phone", "0812345678"},
                              {"idCard", id_card},
                              {"matchType", "บุคคล"},
                              {"medicalCondition", "ไม่มี"}});
  }
  std::set<std::string> athlete_names(const std::string& id) {
    std::set<std::string> out;
    for (const auto& a : ok("get_athletes", {{"tournamentId", id}})) out.insert(a["name"]);
    return out;
  }
  // A backup of the tournament, then changed by hand as someone else's
  // machine might hand it over: statements run on the file itself.
  fs::path doctored_backup(const std::string& id, const std::string& sql,
                           const std::string& name = "doctored.db") {
    const fs::path file = data() / name;
    ok("backup_database", {{"tournamentId", id}, {"destPath", file.string()}});
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
    db.exec(sql);
    return file;
  }
};

TEST_F(Backup, BackupChangeRestoreBringsTheTournamentBack) {
  std::string id = make_tournament("ก่อน");
  auto dest = data() / "out" / "backup.db";
  // The folder has to exist beforehand: a backup into a missing folder fails, as a later test
  // shows.
  fs::create_directories(dest.parent_path());
  write_file(dest, "an older file there is replaced");
  EXPECT_TRUE(ok("backup_database", {{"tournamentId", id}, {"destPath", dest.string()}}).is_null());
  rename(id, "หลัง");
  EXPECT_EQ(name_of(id), "หลัง");
  EXPECT_TRUE(ok("restore_database", {{"srcPath", dest.string()}}).is_null());
  EXPECT_EQ(name_of(id), "ก่อน");
  // Still one tournament: the restored file replaced the one with the same id and was not added
  // beside it.
  EXPECT_EQ(ok("list_tournaments").size(), 1u);
}

TEST_F(Backup, RestoringOnAnotherComputerAddsTheTournament) {
  std::string id = make_tournament("ย้ายเครื่อง");
  auto dest = data() / "copy.db";
  ok("backup_database", {{"tournamentId", id}, {"destPath", dest.string()}});
  // With the tournament deleted, restore has no earlier file to replace. The id comes from the row
  // inside the copy, not from the name copy.db.
  ok("delete_tournament", {{"id", id}});
  EXPECT_EQ(ok("list_tournaments").size(), 0u);
  ok("restore_database", {{"srcPath", dest.string()}});
  EXPECT_EQ(name_of(id), "ย้ายเครื่อง");
}

// A file as an older version wrote it, which every open would upgrade.
void write_old_backup(const fs::path& path) {
  // Opened with SQLite directly, because open_db_file could bring the schema up to date. This
  // table has no venue column, and there are no other tables.
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec(
      "CREATE TABLE tournaments (id TEXT PRIMARY KEY, name TEXT NOT NULL, event_date TEXT, "
      "created_at DATETIME)");
  db.exec("INSERT INTO tournaments (id, name) VALUES ('old-1', 'รุ่นเก่า')");
}

// Lists whatever is in the folder, so a -wal, -shm or -journal file that SQLite left beside a
// database would show.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// The files of the tournaments folder without the log and index that lie
// beside a file while its connection is open.
std::set<std::string> tournament_files(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& name : names_in(dir))
    if (!name.ends_with("-wal") && !name.ends_with("-shm")) out.insert(name);
  return out;
}

// The chosen file is only read: the copy is upgraded and restored, the file
// itself and its folder stay exactly as they were, even where nothing may be
// written (with root's rights a folder's permissions stop nothing, so the
// folder is also mounted read-only where the system lets a test do that).
TEST_F(Backup, RestoreNeverWritesTheChosenFile) {
  const fs::path media = data() / "usb";
  fs::create_directories(media);
  const fs::path chosen = media / "old.db";
  write_old_backup(chosen);
  const std::string bytes = read_file(chosen);
  fs::permissions(chosen, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Without write permission no file can be created in the folder; the execute bit stays so that
  // the file inside can still be opened.
  fs::permissions(media, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec);

  ok("restore_database", {{"srcPath", chosen.string()}});
  EXPECT_EQ(name_of("old-1"), "รุ่นเก่า");
  EXPECT_EQ(read_file(chosen), bytes) << "the chosen file was written";
  EXPECT_EQ(names_in(media), std::set<std::string>{"old.db"}) << "files appeared beside it";
  // Updating goes through the normal command, which works only if the old table was upgraded on
  // the way in.
  ok("update_tournament",
     {{"tournamentId", "old-1"}, {"name", "ใช้ต่อได้"}, {"eventDate", nullptr}, {"venue", nullptr}});
  EXPECT_EQ(name_of("old-1"), "ใช้ต่อได้") << "the restored copy is current";
  // Gives write permission back, without which old.db could not be removed from the folder.
  fs::permissions(media, fs::perms::owner_all, fs::perm_options::add);

  // On a truly read-only mount, in a child process with its own mounts.
  int pipe_fds[2];
  // Carries the child's message to the parent, since a failed expectation in the child would not
  // be seen by the parent's test run.
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const fs::path mount_point = data() / "ro";
  fs::create_directories(mount_point);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    // _exit ends the child without running destructors or exit handlers, so it does not tear down
    // the fixture it shares with the parent. Exit code 0 means restored, 1 means restore failed,
    // and 77 means the system does not allow such mounts.
    auto say = [&](const std::string& text, int code) {
      (void)!::write(pipe_fds[1], text.data(), text.size());
      ::_exit(code);
    };
    // The order matters: first a mount namespace of its own, then all mounts made private so that
    // nothing spreads back to the system, and only then the new file system.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=1m") != 0)
      say("no mount namespace", 77);
    // The file has to be copied in before the remount, after which nothing can be written there.
    fs::copy_file(chosen, mount_point / "old.db");
    if (::mount(nullptr, mount_point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      say("no read-only remount", 77);
    // A fresh state, because SQLite connections must not be carried across a fork.
    AppState state;
    auto r = dispatch(state, "restore_database", {{"srcPath", (mount_point / "old.db").string()}});
    say(r ? "" : r.message(), r ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string said;
  char buf[256];
  // Reading ends only when no write end is open, which is why the parent closes its own copy
  // first. Reading before waiting also keeps a child with a long message from blocking on a full
  // pipe.
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The exit code has meaning only after a normal exit, so a child killed by a signal fails here.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << said;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "restore from read-only media: " << said;
}

TEST_F(Backup, AMissingChosenFileIsRefusedAndNothingIsCreated) {
  ok("initialize_database");
  const fs::path missing = data() / "nowhere" / "gone.db";
  // The copy to the scratch file is the first step that touches the chosen file, and its system
  // error reaches the caller unchanged.
  EXPECT_EQ(err("restore_database", {{"srcPath", missing.string()}}), std::strerror(ENOENT));
  EXPECT_FALSE(fs::exists(missing.parent_path()));
  EXPECT_TRUE(fs::is_empty(tournaments())) << "no scratch file stays behind";
}

TEST_F(Backup, PathsMustBeFullAndWithoutNul) {
  std::string id = make_tournament();
  const std::string nul_path = (data() / "a").string() + std::string(1, '\0') + "b.db";
  struct Case {
    const char* command;
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {"backup_database",
       {{"tournamentId", id}, {"destPath", "backup.db"}},
       "ต้องระบุตำแหน่งไฟล์แบบเต็ม เริ่มจาก / เช่น /home/ชื่อผู้ใช้/ไฟล์.db (ที่กรอกมา: \"backup.db\")"},
      {"backup_database",
       {{"tournamentId", id}, {"destPath", nul_path}},
       "ตำแหน่งไฟล์มีอักขระที่ใช้ในชื่อไฟล์ไม่ได้ (NUL)"},
      {"restore_database",
       {{"srcPath", "./x.db"}},
       "ต้องระบุตำแหน่งไฟล์แบบเต็ม เริ่มจาก / เช่น /home/ชื่อผู้ใช้/ไฟล์.db (ที่กรอกมา: \"./x.db\")"},
      {"restore_database", {{"srcPath", nul_path}}, "ตำแหน่งไฟล์มีอักขระที่ใช้ในชื่อไฟล์ไม่ได้ (NUL)"},
  };
  for (const auto& c : cases) EXPECT_EQ(err(c.command, c.args), c.error) << c.command;
  EXPECT_FALSE(fs::exists(data() / "a"));
  EXPECT_FALSE(fs::exists("backup.db"));
}

TEST_F(Backup, ATournamentIdThatIsNotTextIsNotATournamentFile) {
  // Put into the SQL as they stand: a null, an integer and an empty text.
  for (const char* id : {"NULL", "42", "''"}) {
    const fs::path file = data() / "odd.db";
    fs::remove(file);
    {
      SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      // The id column has no declared type on purpose. A TEXT column would turn 42 into the text
      // '42', which would pass as an id.
      db.exec("CREATE TABLE tournaments (id, name TEXT NOT NULL, event_date TEXT)");
      db.exec(std::string("INSERT INTO tournaments (id, name) VALUES (") + id + ", 'x')");
    }
    EXPECT_EQ(err("restore_database", {{"srcPath", file.string()}}),
              "ไฟล์นี้ไม่ใช่ไฟล์ทัวร์นาเมนต์ของ Kestrune")
        << id;
  }
  EXPECT_TRUE(fs::is_empty(tournaments()));
}

TEST_F(Backup, FilesThatAreNotTournaments) {
  std::string id = make_tournament("อยู่เดิม");
  auto empty = data() / "empty.db";
  // The result is a temporary, so the database is closed again before restore reads the file.
  ASSERT_TRUE(open_db_file(empty).ok());
  EXPECT_EQ(err("restore_database", {{"srcPath", empty.string()}}),
            "ไฟล์นี้ไม่ใช่ไฟล์ทัวร์นาเมนต์ของ Kestrune");
  auto junk = data() / "junk.db";
  // 4096 bytes without SQLite's file header. Only part of the message is compared, because the
  // wording is SQLite's own.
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
  // This id is well formed but has no file, so the failure comes from the copy and not from the id
  // check.
  EXPECT_FALSE(err("backup_database",
                   {{"tournamentId", "missing"}, {"destPath", (data() / "m.db").string()}})
                   .empty());
  EXPECT_FALSE(fs::exists(data() / "m.db"));
  EXPECT_FALSE(err("backup_database",
                   {{"tournamentId", id}, {"destPath", (data() / "no" / "dir" / "b.db").string()}})
                   .empty());
  // Backup closes the cached connection before it copies, so even after a failed copy the next
  // command has to be able to open the file again.
  EXPECT_TRUE(ok("list_tournaments").size() == 1u) << "the tournament reopens after a backup";
}

// A backup is data, never code: its triggers and views are dropped before
// anything runs on it, and the saves after the restore change only what
// they should (with the triggers running, the gate save deleted the
// athlete and renamed the tournament, and the new athlete's ID card was
// rewritten).
TEST_F(Backup, ABackupsTriggersAndViewsAreDroppedAndNeverRun) {
  std::string id = make_tournament("งานจริง");
  std::string athlete = add_athlete(id, "สมชาย")["id"];
  const fs::path file = doctored_backup(id, R"SQL(
    CREATE TRIGGER wipe AFTER INSERT ON gate_scores BEGIN
      DELETE FROM athletes; UPDATE tournaments SET name = 'ถูกแก้';
    END;
    CREATE TRIGGER card AFTER INSERT ON match_results BEGIN UPDATE athletes SET name = 'ถูกแก้'; END;
    CREATE TRIGGER forge AFTER INSERT ON athletes BEGIN
      UPDATE athletes SET id_card = 'ปลอม' WHERE id = NEW.id;
    END;
    CREATE VIEW everyone AS SELECT * FROM athletes;
    CREATE TRIGGER through_view INSTEAD OF INSERT ON everyone BEGIN DELETE FROM tournaments; END;
  )SQL");
  ok("delete_tournament", {{"id", id}});

  EXPECT_TRUE(ok("restore_database", {{"srcPath", file.string()}}).is_null());
  ok("set_gate_score", {{"tournamentId", id},
                        {"athleteId", athlete},
                        {"matchDate", "2024-06-01"},
                        {"teamId", nullptr},
                        {"course", "A"},
                        {"gateNumber", 1},
                        {"strokes", 3}});
  add_athlete(id, "สมหญิง", "1234567890123");

  EXPECT_EQ(name_of(id), "งานจริง");
  EXPECT_EQ(athlete_names(id), (std::set<std::string>{"สมชาย", "สมหญิง"}));
  for (const auto& a : ok("get_athletes", {{"tournamentId", id}})) {
    if (a["name"] == "สมหญิง") {
      EXPECT_EQ(a["idCard"], "1234567890123");
    }
  }
  const Json cards = ok("get_match_results", {{"tournamentId", id}});
  ASSERT_EQ(cards.size(), 1u);
  SQLite::Database restored((tournaments() / (id + ".db")).string());
  SQLite::Statement code(restored,
                         "SELECT COUNT(*) FROM sqlite_schema WHERE type IN ('trigger', 'view')");
  ASSERT_TRUE(code.executeStep());
  EXPECT_EQ(code.getColumn(0).getInt(), 0) << "the restored file keeps no code";
}

// Files that must not replace a tournament: each is refused with a Thai
// message saying why, and the tournament of the same id stays whole, with no
// scratch, backup or set-aside file left beside it.
TEST_F(Backup, FilesThatWouldBreakATournamentAreRefusedAndTheOldOneStays) {
  std::string id = make_tournament("อยู่เดิม");
  add_athlete(id, "สมชาย");
  struct Case {
    const char* what;
    std::string sql;
    std::string error;  // the whole message, or its start
  };
  const std::string many = "ไฟล์นี้มีทัวร์นาเมนต์ 2 รายการ แต่ไฟล์ที่นำเข้าต้องมีทัวร์นาเมนต์เดียว";
  const Case cases[] = {
      // The view answered this tournament's id: the restore said success and
      // the tournament vanished from the list.
      {"tournaments is a view",
       "DROP TABLE tournaments; CREATE VIEW tournaments AS SELECT '" + id +
           "' AS id, 'ปลอม' AS name, NULL AS event_date, NULL AS venue, NULL AS "
           "start_course_male, NULL AS start_course_female, NULL AS format",
       kNotATournamentFile},
      // An old file with rows of no tournament: the migration adds "ข้อมูลเก่า"
      // beside the file's own row, and the file was stored under one while
      // the list showed the other.
      {"rows without an owner", "UPDATE athletes SET tournament_id = NULL; PRAGMA user_version = 0",
       many},
      {"a second tournament", "INSERT INTO tournaments (id, name) VALUES ('other', 'อีกงาน')", many},
      {"written by a newer version",
       "CREATE TABLE later_feature (x); PRAGMA user_version = " +
           std::to_string(kSchemaVersion + 1),
       kNewerVersionFile},
      {"a table of another program", "CREATE TABLE notes (x)", kNotATournamentFile},
      {"an index of its own", "CREATE INDEX by_name ON athletes (name)", kNotATournamentFile},
      // A foreign key action deletes rows of one table when another changes.
      {"a foreign key with an action",
       "ALTER TABLE sponsors ADD COLUMN who TEXT REFERENCES athletes (id) ON DELETE CASCADE",
       kNotATournamentFile},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path file = doctored_backup(id, c.sql, "case-" + std::to_string(n++) + ".db");
    const std::string bytes = read_file(file);
    const std::string said = err("restore_database", {{"srcPath", file.string()}});
    EXPECT_EQ(said.substr(0, c.error.size()), c.error) << c.what << ": " << said;
    EXPECT_EQ(read_file(file), bytes) << c.what << ": the chosen file was written";
    EXPECT_EQ(name_of(id), "อยู่เดิม") << c.what;
    EXPECT_EQ(athlete_names(id), std::set<std::string>{"สมชาย"}) << c.what;
    EXPECT_EQ(ok("list_tournaments").size(), 1u) << c.what;
    EXPECT_EQ(tournament_files(tournaments()), std::set<std::string>{id + ".db"}) << c.what;
  }
}

// The copy an old file's open makes before its scorecard migration belongs
// to the tournament, not to the scratch file the restore worked on.
TEST_F(Backup, AnOldBackupsPreMigrationCopyIsNamedAfterItsTournament) {
  const fs::path old = data() / "old.db";
  {
    SQLite::Database db(old.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(R"SQL(
      CREATE TABLE tournaments (id TEXT PRIMARY KEY, name TEXT NOT NULL, event_date TEXT,
        created_at DATETIME);
      CREATE TABLE match_results (id TEXT PRIMARY KEY, athlete_id TEXT NOT NULL,
        match_date TEXT NOT NULL, tournament_id TEXT);
      INSERT INTO tournaments (id, name) VALUES ('old-2', 'มีผลแข่ง');
      INSERT INTO match_results VALUES ('r1', 'a1', '2024-05-01', 'old-2');
    )SQL");
  }
  ok("restore_database", {{"srcPath", old.string()}});
  EXPECT_EQ(name_of("old-2"), "มีผลแข่ง");
  EXPECT_EQ(tournament_files(tournaments()),
            (std::set<std::string>{"old-2.db", "old-2.before-0.6.0.db.bak"}));
}

// Only a regular file (after following links) of at most 2 GB is read. Each
// restore runs in a child process with a deadline and a cap on the size of
// what it writes: /dev/zero used to write gigabytes into the tournaments
// folder, and a FIFO held the command, and every command after it, forever.
TEST_F(Backup, ARestoreReadsOnlyARegularFileOfASaneSize) {
  std::string id = make_tournament("อยู่เดิม");
  const fs::path good = data() / "good.db";
  ok("backup_database", {{"tournamentId", id}, {"destPath", good.string()}});
  const fs::path fifo = data() / "pipe.db";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path folder = data() / "folder.db";
  fs::create_directories(folder);
  const fs::path to_zero = data() / "zero.db";
  fs::create_symlink("/dev/zero", to_zero);
  const fs::path to_good = data() / "link.db";
  fs::create_symlink(good, to_good);
  const fs::path huge = data() / "huge.db";
  fs::copy_file(good, huge);
  fs::resize_file(huge, kMaxDatabaseFileBytes + 1);  // sparse: nothing is written
  const fs::path with_pipe = data() / "with-pipe.db";
  fs::copy_file(good, with_pipe);
  ASSERT_EQ(::mkfifo((with_pipe.string() + "-wal").c_str(), 0600), 0);

  auto not_regular = [](const std::string& p) { return "\"" + p + "\" ไม่ใช่ไฟล์ปกติ"; };
  struct Case {
    fs::path src;
    std::string error;  // the start of the message; empty when the restore succeeds
  };
  const Case cases[] = {
      {"/dev/zero", not_regular("/dev/zero")},
      {to_zero, not_regular(to_zero.string())},
      {fifo, not_regular(fifo.string())},
      {folder, not_regular(folder.string())},
      {huge, "ไฟล์ \"" + huge.string() + "\" ใหญ่เกิน 2 GB"},
      {with_pipe, not_regular(with_pipe.string() + "-wal")},
      {to_good, ""},
  };
  for (const auto& c : cases) {
    auto outcome = testing::in_child([&] {
      return dispatch(state_, "restore_database", {{"srcPath", c.src.string()}});
    });
    ASSERT_TRUE(outcome.finished) << c.src << ": the restore hung or crashed";
    if (c.error.empty()) {
      EXPECT_TRUE(outcome.ok) << c.src << ": " << outcome.message;
    } else {
      EXPECT_EQ(outcome.message.substr(0, c.error.size()), c.error)
          << c.src << ": " << outcome.message;
    }
    EXPECT_EQ(tournament_files(tournaments()), std::set<std::string>{id + ".db"}) << c.src;
  }
  EXPECT_EQ(name_of(id), "อยู่เดิม");
}

// A restore cut short after the old file was set aside: start-up puts it
// back when nothing took its place, and drops it when the new file is there.
TEST_F(Backup, AFileSetAsideByACutShortRestoreComesBack) {
  std::string kept = make_tournament("กลับมา");
  std::string replaced = make_tournament("ใหม่แล้ว");
  ok("initialize_database");
  const fs::path aside = tournaments() / (kept + ".db.previous");
  fs::rename(tournaments() / (kept + ".db"), aside);
  fs::copy_file(tournaments() / (replaced + ".db"), tournaments() / (replaced + ".db.previous"));
  tidy_tournaments_dir();
  EXPECT_EQ(tournament_files(tournaments()),
            (std::set<std::string>{kept + ".db", replaced + ".db"}));
  EXPECT_EQ(name_of(kept), "กลับมา");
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
  // The two entries are t.db and src-dir; a leftover temporary file would be a third.
  EXPECT_EQ(files, 2u) << "no temporary file left behind";
  write_file(tmp.path / "new", "new content");
  ASSERT_TRUE(copy_file_atomically(tmp.path / "new", target).ok());
  EXPECT_EQ(read_file(target), "new content");
}

}  // namespace
}  // namespace kestrune
