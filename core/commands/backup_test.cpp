#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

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

// A file as an older version wrote it, which every open would upgrade.
void write_old_backup(const fs::path& path) {
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec(
      "CREATE TABLE tournaments (id TEXT PRIMARY KEY, name TEXT NOT NULL, event_date TEXT, "
      "created_at DATETIME)");
  db.exec("INSERT INTO tournaments (id, name) VALUES ('old-1', 'รุ่นเก่า')");
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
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
  fs::permissions(media, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec);

  ok("restore_database", {{"srcPath", chosen.string()}});
  EXPECT_EQ(name_of("old-1"), "รุ่นเก่า");
  EXPECT_EQ(read_file(chosen), bytes) << "the chosen file was written";
  EXPECT_EQ(names_in(media), std::set<std::string>{"old.db"}) << "files appeared beside it";
  ok("update_tournament",
     {{"tournamentId", "old-1"}, {"name", "ใช้ต่อได้"}, {"eventDate", nullptr}, {"venue", nullptr}});
  EXPECT_EQ(name_of("old-1"), "ใช้ต่อได้") << "the restored copy is current";
  fs::permissions(media, fs::perms::owner_all, fs::perm_options::add);

  // On a truly read-only mount, in a child process with its own mounts.
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const fs::path mount_point = data() / "ro";
  fs::create_directories(mount_point);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    auto say = [&](const std::string& text, int code) {
      (void)!::write(pipe_fds[1], text.data(), text.size());
      ::_exit(code);
    };
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=1m") != 0)
      say("no mount namespace", 77);
    fs::copy_file(chosen, mount_point / "old.db");
    if (::mount(nullptr, mount_point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      say("no read-only remount", 77);
    AppState state;
    auto r = dispatch(state, "restore_database", {{"srcPath", (mount_point / "old.db").string()}});
    say(r ? "" : r.message(), r ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string said;
  char buf[256];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << said;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "restore from read-only media: " << said;
}

TEST_F(Backup, AMissingChosenFileIsRefusedAndNothingIsCreated) {
  ok("initialize_database");
  const fs::path missing = data() / "nowhere" / "gone.db";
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
  for (const char* id : {"NULL", "42", "''"}) {
    const fs::path file = data() / "odd.db";
    fs::remove(file);
    {
      SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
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
