/*
 * Exercises how the data folder is picked and how tournament ids become database paths, on real
 * temporary folders. A table of cases builds a fake layout per row, passes choose_data_dir an
 * executable path and a callback for the per-user folder, and compares the answer. Separate tests
 * cover refusals, a read-only parent and the process-wide override, which has to be cleared again
 * after use.
 */
#include "storage/paths.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace kestrune {
namespace {

using testing::TempDir;
using testing::write_file;

TEST(CheckedId, RefusesIdsThatCouldLeaveTheFolder) {
  for (const std::string& bad :
       std::vector<std::string>{"", "a/b", "a\\b", "..", "x..y", std::string("a\0b", 3)}) {
    auto r = checked_id(bad);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.message(), "tournament id ไม่ถูกต้อง: " + bad);
  }
  for (std::string good : {"abc", "0b4c8a36-4d7e-4bd4-9a3e-1f0f2b2f9a11", "ทัวร์.1"}) {
    EXPECT_TRUE(checked_id(good).ok()) << good;
  }
}

struct DataDirCase {
  const char* name;
  const char* executable;         // relative to the temp folder; "" for unknown
  const char* expected;           // relative to the temp folder; "USER" for the per-user folder
  const char* blocker = nullptr;  // a file placed here makes the candidate unusable
};

class ChooseDataDir : public ::testing::TestWithParam<DataDirCase> {};

TEST_P(ChooseDataDir, PicksTheFolderBesideTheApplicationOrThePerUserOne) {
  const auto& c = GetParam();
  TempDir tmp;
  auto user = tmp.path / "user-home" / "app.id";
  std::optional<fs::path> exe;
  // An empty executable leaves exe without a value, which stands for a program path that could not
  // be determined.
  if (*c.executable) exe = tmp.path / c.executable;
  // write_file creates parent folders too, so the blocker "ro2/data/.write-test/x" turns
  // .write-test into a folder.
  if (c.blocker) write_file(tmp.path / c.blocker, "");
  auto r = choose_data_dir(exe, [&]() -> Result<fs::path> { return user; });
  ASSERT_TRUE(r.ok()) << r.message();
  fs::path want = std::string(c.expected) == "USER" ? user : tmp.path / c.expected;
  EXPECT_EQ(*r, want);
  // Nothing in the test creates the wanted folder, so finding it here shows that choosing a folder
  // also creates it.
  EXPECT_TRUE(fs::is_directory(want));
  EXPECT_FALSE(fs::exists(want / ".write-test")) << "probe file left behind";
}

// Inside a bundle the folder is expected beside the .app, not within it:
// apps/Kestrune.app/Contents/MacOS/kestrune gives apps/data.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseDataDir,
    ::testing::Values(
        DataDirCase{"BuildTree", "build/kestrune-server", "build/data"},
        DataDirCase{"InsideBundle", "apps/Kestrune.app/Contents/MacOS/kestrune", "apps/data"},
        DataDirCase{"LinuxInstall", "opt/Kestrune.app/kestrune", "opt/data"},
        DataDirCase{"Translocated", "private/AppTranslocation/X1/d/Kestrune.app/Contents/MacOS/k",
                    "USER"},
        // "data" exists as a plain file: the folder cannot be used.
        DataDirCase{"CandidateIsAFile", "ro/Kestrune.app/kestrune", "USER", "ro/data"},
        // The probe cannot be written because its name is taken by a folder's file.
        DataDirCase{"ProbeFails", "ro2/Kestrune.app/kestrune", "USER", "ro2/data/.write-test/x"},
        DataDirCase{"UnknownExecutable", "", "USER"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChooseDataDirErrors, PerUserFolderThatCannotBeNamed) {
  auto r = choose_data_dir(std::nullopt, []() -> Result<fs::path> {
    return Error{"failed to resolve app data dir: no home"};
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "failed to resolve app data dir: no home");
}

TEST(ChooseDataDirErrors, ReadOnlyFolderGoesPerUser) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir tmp;
  fs::create_directories(tmp.path / "ro" / "Kestrune.app");
  // Without write permission on "ro", no data folder can be created beside the bundle.
  fs::permissions(tmp.path / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  auto user = tmp.path / "user";
  auto r = choose_data_dir(tmp.path / "ro" / "Kestrune.app" / "k",
                           [&]() -> Result<fs::path> { return user; });
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, user);
}

TEST(TournamentPaths, LiveUnderTheDataDirectory) {
  TempDir tmp;
  set_data_dir_override(tmp.path / "d");
  auto p = tournament_db_path("abc");
  // Cleared before the assertions, because a failed ASSERT returns at once and would leave the
  // override set for later tests.
  set_data_dir_override({});
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(*p, tmp.path / "d" / "tournaments" / "abc.db");
  EXPECT_TRUE(fs::is_directory(tmp.path / "d" / "tournaments"));
}

}  // namespace
}  // namespace kestrune
