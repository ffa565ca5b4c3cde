/*
 * Exercises the replacement of an installed bundle, from package bytes to a started new copy,
 * using real ZIP archives and temporary folders. make_zip turns Entry values into package bytes,
 * which the Install tests hand to install_for, sometimes with one InstallSteps function swapped
 * for a stub that fails or answers as needed. The InstallCommand tests go one level up: offer
 * signs a manifest for the package and must run before install_update_package, and hooks in the
 * shared state release and retake the data-folder lock. The Relaunch tests start shell scripts as
 * new copies and learn from the files they write how and when they were started.
 */
#include "update/install.hpp"

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "commands/commands.hpp"
#include "platform/platform.hpp"
#include "setup.hpp"
#include "test_support.hpp"
#include "update/unpack.hpp"
#include "update/update.hpp"

namespace kestrune {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// One archive entry to be. The type bits of mode decide what it becomes when unpacked, so a link
// or a device is stored like a file and differs only in its mode.
struct Entry {
  std::string name;
  std::string content;  // a link's target for links
  mode_t mode = S_IFREG | 0644;
};

Entry file(std::string name, std::string content, mode_t perms = 0644) {
  // The type bits are joined with the permissions because unpack_zip reads both from one value:
  // 0755 becomes S_IFREG | 0755, or 0100755 in octal.
  return {std::move(name), std::move(content), static_cast<mode_t>(S_IFREG | perms)};
}
Entry folder(std::string name) { return {std::move(name), "", S_IFDIR | 0755}; }
Entry link(std::string name, std::string target) {
  return {std::move(name), std::move(target), S_IFLNK | 0777};
}

// A ZIP archive holding exactly the given entries, names as written.
std::string make_zip(const std::vector<Entry>& entries) {
  TempDir dir;
  fs::path path = dir.path / "p.zip";
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(z, nullptr);
  for (const auto& e : entries) {
    zip_int64_t index = -1;
    // The type is a code within S_IFMT, not a set of flags: S_IFREG (0100000) and S_IFLNK
    // (0120000) share a bit, so it has to be masked out and compared whole.
    if ((e.mode & S_IFMT) == S_IFDIR) {
      index = zip_dir_add(z, e.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // The final 0 tells libzip not to free the buffer. It reads the data only in zip_close, so
      // the strings in entries must stay alive and unchanged until then.
      zip_source_t* src = zip_source_buffer(z, e.content.data(), e.content.size(), 0);
      index = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    }
    EXPECT_GE(index, 0) << e.name << ": " << zip_strerror(z);
    // For Unix entries the mode sits in the upper 16 bits of the external attributes, and
    // unpack_zip shifts it back down by 16. Without this call links and devices would unpack as
    // plain files and run bits would be lost.
    zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                     static_cast<zip_uint32_t>(e.mode) << 16);
  }
  // Nothing reaches the disk before this call, so the file can only be read back after it.
  EXPECT_EQ(zip_close(z), 0);
  // The library refuses two entries of one name; a twin is written as
  // "kestrun~" and renamed here, in both places the archive names it.
  std::string bytes = read_file(path);
  // The '~' is the eighth character, hence at + 7. Overwriting it keeps every length and offset in
  // the archive valid, and it also stops the next find from matching at the same place, so the
  // loop moves on.
  for (size_t at = 0; (at = bytes.find("kestrun~", at)) != std::string::npos;) bytes[at + 7] = 'e';
  return bytes;
}

// An installed copy: <root>/Kestrune.app with its program and one more file.
class Install : public ::testing::Test {
 protected:
  // Only the program gets its run bits here. Both files carry "old" texts that differ from those
  // in new_package, so reading a file tells which copy is in place.
  void SetUp() override {
    bundle_ = dir_.path / "Kestrune.app";
    write_file(bundle_ / "kestrune", "old program");
    write_file(bundle_ / "kestrune-server", "old server");
    fs::permissions(bundle_ / "kestrune", fs::perms(0755));
  }

  fs::path exe() const { return bundle_ / "kestrune"; }

  // Extra entries go last, so a bad one is met after good files have been listed. A refusal then
  // also has to clear away what was already unpacked.
  std::string new_package(std::vector<Entry> extra = {}) {
    std::vector<Entry> entries = {folder("Kestrune.app/"),
                                  file("Kestrune.app/kestrune", "new program", 0755),
                                  file("Kestrune.app/kestrune-server", "new server", 0755)};
    entries.insert(entries.end(), extra.begin(), extra.end());
    return make_zip(entries);
  }

  // Expected after each failed install: both files as before, and neither helper folder left
  // beside the bundle.
  void expect_old_copy_whole() {
    EXPECT_EQ(read_file(bundle_ / "kestrune"), "old program");
    EXPECT_EQ(read_file(bundle_ / "kestrune-server"), "old server");
    EXPECT_FALSE(fs::exists(dir_.path / ".woodball-old.app"));
    EXPECT_FALSE(fs::exists(dir_.path / ".woodball-update"));
  }

  TempDir dir_;
  fs::path bundle_;
};

TEST_F(Install, ReplacesTheBundleAndKeepsRunBits) {
  // This stands for user data in the folder that holds the bundle, which is also where the helper
  // folders are made and removed.
  write_file(dir_.path / "data" / "config.json", "{}");
  auto r = install_for(exe(), new_package({file("Kestrune.app/README", "อ่านฉัน")}));
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(*r, bundle_);
  EXPECT_EQ(read_file(bundle_ / "kestrune"), "new program");
  EXPECT_EQ(read_file(bundle_ / "README"), "อ่านฉัน");
  EXPECT_EQ(fs::status(bundle_ / "kestrune").permissions() & fs::perms::owner_exec,
            fs::perms::owner_exec);
  // The README is packed with 0644 and the program with 0755, so the pair shows that modes come
  // from the archive and are not set alike for all files.
  EXPECT_EQ(fs::status(bundle_ / "README").permissions() & fs::perms::owner_exec, fs::perms::none);
  // A successful install leaves neither helper folder, and the data beside it alone.
  EXPECT_FALSE(fs::exists(dir_.path / ".woodball-old.app"));
  EXPECT_FALSE(fs::exists(dir_.path / ".woodball-update"));
  EXPECT_EQ(read_file(dir_.path / "data" / "config.json"), "{}");
}

TEST_F(Install, KeepsItsOwnNameWhateverThePackageCallsTheBundle) {
  // The archive has no entry for the folder itself; unpack_zip creates it as the parent of the
  // file. The target name comes from the running executable's path, so Other.app ends up as
  // Kestrune.app.
  std::string package = make_zip({file("Other.app/kestrune", "new program", 0755)});
  ASSERT_TRUE(install_for(exe(), package));
  EXPECT_EQ(read_file(bundle_ / "kestrune"), "new program");
  EXPECT_FALSE(fs::exists(dir_.path / "Other.app"));
}

TEST_F(Install, LinksInsideThePackageAreKept) {
  // link_stays_inside allows fewer climbs than the link has parent folders. "start" has one parent
  // and climbs 0 times; "lib/main" has two parents and climbs once, so both pass.
  auto r = install_for(
      exe(), new_package({link("Kestrune.app/start", "kestrune"), folder("Kestrune.app/lib/"),
                          link("Kestrune.app/lib/main", "../kestrune")}));
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(fs::read_symlink(bundle_ / "start"), "kestrune");
  // Reading through the link shows that its relative target still resolves after the bundle has
  // been moved into place.
  EXPECT_EQ(read_file(bundle_ / "lib" / "main"), "new program");
}

// Each bad entry is added to an otherwise good package, so the refusal can only be due to that
// entry.
TEST_F(Install, MaliciousPackagesInstallNothing) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
  };
  // In unpack_zip, names with a ".." piece or a leading "/" yield no pieces and are refused. For
  // links, "../data" in Kestrune.app climbs 1 with a depth of 1, and 1 < 1 fails; A.app has depth
  // 0; "self/../.." is refused because a ".." follows a name, where counting climbs no longer
  // tells where the path leads if that name is a link.
  const Case cases[] = {
      {"a parent step", {file("../kestrune-escaped", "escaped")}},
      {"a parent step inside", {file("Kestrune.app/../../kestrune-escaped", "escaped")}},
      {"an absolute path", {file("/tmp/kestrune-update-test-x", "escaped")}},
      {"a link to /etc", {link("Kestrune.app/etc", "/etc")}},
      {"a link leading out", {link("Kestrune.app/up", "../../kestrune-escaped")}},
      // Once moved into place, the bundle's "../" is the folder beside it.
      {"a link leading beside the bundle", {link("Kestrune.app/data", "../data")}},
      {"a link at the top level", {link("A.app", "Kestrune.app")}},
      {"a climb after a name",
       {link("Kestrune.app/self", "."), link("Kestrune.app/y", "self/../../kestrune-escaped")}},
      {"a file under a link",
       {link("Kestrune.app/in", "."), file("Kestrune.app/in/kestrune-escaped", "via link")}},
      {"a duplicate name", {file("Kestrune.app/kestrun~", "second copy", 0755)}},
      {"a device", {Entry{"Kestrune.app/dev", "", S_IFCHR | 0644}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases run against the same installed copy, so the check for the old copy at the end of a
    // round also guarantees the starting state of the next.
    auto r = install_for(exe(), new_package(c.entries));
    ASSERT_FALSE(r);
    // Also an archive the library will not even open (a duplicate name).
    EXPECT_EQ(r.message(), "แตกไฟล์อัปเดตไม่ได้");
    expect_old_copy_whole();
    EXPECT_FALSE(fs::exists(dir_.path / "kestrune-escaped"));
    // Two climbs from inside the bundle in its final place end here:
    // Kestrune.app/../../kestrune-escaped is in the parent of the temporary folder.
    EXPECT_FALSE(fs::exists(dir_.path.parent_path() / "kestrune-escaped"));
    EXPECT_FALSE(fs::exists("/tmp/kestrune-update-test-x"));
  }
}

// Both archives are well formed and pass the entry checks of unpack_zip. They fail because the
// result holds no ".app" folder, or one without the program that is running, and the user gets the
// same message as for a failed unpacking.
TEST_F(Install, PackagesWithoutAUsableBundleInstallNothing) {
  const std::vector<Entry> cases[] = {
      {file("kestrune", "no bundle folder")},
      {file("Kestrune.app/kestrune-server", "but not the program that runs")},
  };
  for (const auto& entries : cases) {
    auto r = install_for(exe(), make_zip(entries));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.message(), "แตกไฟล์อัปเดตไม่ได้");
    expect_old_copy_whole();
  }
}

TEST_F(Install, ADamagedPackageSaysSoPlainlyAndLogsTheLibrarysText) {
  std::string package = new_package();
  // A ZIP archive keeps its directory at the end, so the first half of a good package has lost it
  // and cannot be opened, just like the plain text.
  for (const std::string& damaged :
       {std::string("this is not a zip archive"), package.substr(0, package.size() / 2)}) {
    ::testing::internal::CaptureStderr();
    auto r = install_for(exe(), damaged);
    // The capture is ended before the first assertion, since a failing ASSERT leaves the test at
    // once and would leave stderr redirected.
    std::string logged = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.message(), "แตกไฟล์อัปเดตไม่ได้");
    EXPECT_TRUE(logged.starts_with("kestrune: unpacking the update package failed: ")) << logged;
    // The + 1 leaves room for a closing newline: a log line with the prefix and no reason would be
    // exactly that long and fail the comparison.
    EXPECT_GT(logged.size(),
              std::string_view("kestrune: unpacking the update package failed: ").size() + 1)
        << "the library's own words are kept in the log";
    expect_old_copy_whole();
  }
}

// The outcome's kind decides what the user sees. With could_not_run the text is added in
// parentheses, while an unsuccessful unpacking gives the bare message and leaves its text to the
// log.
TEST_F(Install, AnUnpackerThatCannotStartIsNamedWithTheSystemsText) {
  InstallSteps steps;
  steps.unpack = [](const fs::path&, const fs::path&) {
    return UnpackOutcome{UnpackOutcome::Kind::could_not_run, "No such file or directory"};
  };
  auto r = install_for(exe(), new_package(), steps);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), "แตกไฟล์อัปเดตไม่ได้ (No such file or directory)");
  expect_old_copy_whole();
}

TEST_F(Install, ABundleFolderThatIsALinkIsNotInstalled) {
  // Another unpacker (the system's own elsewhere) may keep a link by a
  // bundle's name; installing it would leave the copy pointing elsewhere.
  InstallSteps steps;
  // The link points at its own folder, so A.app/kestrune does exist when links are followed. A
  // check for the program alone would accept this bundle; the folder itself must be tested for
  // being a link. The default UnpackOutcome means success.
  steps.unpack = [](const fs::path&, const fs::path& folder) {
    write_file(folder / "kestrune", "new program");
    fs::create_directory_symlink(".", folder / "A.app");
    return UnpackOutcome{};
  };
  auto r = install_for(exe(), new_package(), steps);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), "แตกไฟล์อัปเดตไม่ได้");
  expect_old_copy_whole();
}

TEST_F(Install, AFailedSecondRenamePutsTheOldBundleBack) {
  InstallSteps steps;
  int renames = 0;
  steps.rename = [&](const fs::path& from, const fs::path& to, std::error_code& ec) {
    // The first rename moves the old bundle aside and the second, which should bring in the new
    // one, fails without touching the disk. The third puts the old bundle back, which is why
    // exactly 3 calls are expected.
    if (++renames == 2) {
      ec = std::make_error_code(std::errc::no_space_on_device);
      return;
    }
    fs::rename(from, to, ec);
  };
  auto r = install_for(exe(), new_package(), steps);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), "สลับโปรแกรมไม่ได้ (" +
                             std::make_error_code(std::errc::no_space_on_device).message() + ")");
  EXPECT_EQ(renames, 3);
  expect_old_copy_whole();
}

TEST_F(Install, AFailedFirstRenameChangesNothing) {
  InstallSteps steps;
  // Every rename fails here, so the old bundle has to be still in place without any step being
  // undone. A permission error also selects the message with advice on moving the folder instead
  // of the system's text.
  steps.rename = [](const fs::path&, const fs::path&, std::error_code& ec) {
    ec = std::make_error_code(std::errc::permission_denied);
  };
  auto r = install_for(exe(), new_package(), steps);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(),
            "สลับโปรแกรมไม่ได้ — โฟลเดอร์โปรแกรมไม่ให้เขียนไฟล์ (ย้ายโฟลเดอร์โปรแกรมไปไว้ที่ Desktop / "
            "Documents แล้วลองใหม่)");
  expect_old_copy_whole();
}

TEST_F(Install, ATranslocatedCopyIsNotTouched) {
  InstallSteps steps;
  // The package is valid and the other steps are the defaults, so this answer alone must stop the
  // install.
  steps.translocated = [](const fs::path&) { return true; };
  auto r = install_for(exe(), new_package(), steps);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), "ย้ายโปรแกรมไปไว้ในโฟลเดอร์ Applications ก่อน แล้วเปิดใหม่และกดอัปเดตอีกครั้ง");
  expect_old_copy_whole();
}

TEST_F(Install, AProgramOutsideAnyBundleHasNoFolderToUpdate) {
  write_file(dir_.path / "build" / "kestrune", "loose program");
  // No folder on this path ends in ".app", so bundle_of finds none and there is no place to put
  // the update folder; nothing may be created beside the loose program.
  auto r = install_for(dir_.path / "build" / "kestrune", new_package());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), "หาโฟลเดอร์โปรแกรมไม่เจอ");
  EXPECT_FALSE(fs::exists(dir_.path / "build" / ".woodball-update"));
}

TEST_F(Install, ALeftoverUpdateFolderIsReplaced) {
  // If old contents were merged with the new package, stale.app could be picked as the bundle to
  // install. The leftover old bundle matters as well, because a directory cannot be renamed onto
  // one that is not empty.
  write_file(dir_.path / ".woodball-update" / "stale.app" / "kestrune", "stale");
  write_file(dir_.path / ".woodball-old.app" / "kestrune", "older still");
  ASSERT_TRUE(install_for(exe(), new_package()));
  EXPECT_EQ(read_file(bundle_ / "kestrune"), "new program");
  EXPECT_FALSE(fs::exists(dir_.path / ".woodball-old.app"));
  EXPECT_FALSE(fs::exists(dir_.path / ".woodball-update"));
}

TEST(InstallMessages, StepFailuresNameTheStep) {
  EXPECT_EQ(
      step_failure("บันทึกไฟล์อัปเดต", std::make_error_code(std::errc::no_space_on_device)),
      "บันทึกไฟล์อัปเดตไม่ได้ (" + std::make_error_code(std::errc::no_space_on_device).message() + ")");
  // These three errors are treated alike, as a folder that refuses writing, so the system's text
  // is left out in favour of the advice.
  for (auto e : {std::errc::permission_denied, std::errc::operation_not_permitted,
                 std::errc::read_only_file_system}) {
    EXPECT_EQ(step_failure("เตรียมไฟล์อัปเดต", std::make_error_code(e)),
              "เตรียมไฟล์อัปเดตไม่ได้ — โฟลเดอร์โปรแกรมไม่ให้เขียนไฟล์ (ย้ายโฟลเดอร์โปรแกรมไปไว้ที่ "
              "Desktop / Documents แล้วลองใหม่)");
  }
}

// The search goes upwards from the executable, so of two nested bundles the inner one wins. The
// bare "Kestrune.app" has the right extension but no parent folder in which a replacement could be
// prepared, and so gives none.
TEST(InstallBundle, TheBundleIsTheFirstAppAncestor) {
  EXPECT_EQ(bundle_of("/opt/x/Kestrune.app/kestrune"), fs::path("/opt/x/Kestrune.app"));
  EXPECT_EQ(bundle_of("/Applications/Kestrune.app/Contents/MacOS/kestrune"),
            fs::path("/Applications/Kestrune.app"));
  EXPECT_EQ(bundle_of("/a.app/b.app/kestrune"), fs::path("/a.app/b.app"));
  EXPECT_EQ(bundle_of("/home/u/build/shell/kestrune"), std::nullopt);
  EXPECT_EQ(bundle_of("Kestrune.app"), std::nullopt);
}

// Waits (at most 10 s) for a file that another process writes.
std::string wait_for_file(const fs::path& path) {
  // 200 rounds of 50 ms make the 10 s limit; the loop ends early once the file exists.
  for (int i = 0; i < 200 && !fs::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // A shell creates the file for ">" before the command writes to it, so the file can exist while
  // still empty. The pause gives the writer time to finish.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return read_file(path);
}

// The whole command on an installed copy: a signed manifest checked, the
// package installed, the data folder handed over before the new copy starts.
class InstallCommand : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // sodium_init answers 0 the first time and 1 when the library is already set up, so both count
    // as success and only -1 fails.
    ASSERT_GE(sodium_init(), 0);
    // The public half goes straight into the settings, replacing any built-in key, so that
    // manifests signed with secret_ are accepted.
    crypto_sign_keypair(state_.update.public_key.emplace().data(), secret_);
    bundle_ = apps_.path / "Kestrune.app";
    write_file(bundle_ / "kestrune", "old program");
    state_.update.program_path = bundle_ / "kestrune";
    // The test process plays the old copy and lives on after the install, so a new copy waiting
    // for its end would not start in time.
    state_.update.relaunch.after_this_process_ends = false;
    // The new program notes whether the data folder was free when it started.
    state_.update.relaunch.arguments = {(data() / "kestrune.lock").string(),
                                        (apps_.path / "started.txt").string()};
    auto taken = lock_data_dir(data());
    ASSERT_TRUE(taken);
    lock_ = std::move(*taken);
    // These hooks act on the fixture's own lock. Retaking assigns a fresh lock only when one was
    // obtained, so after a failure lock_ stays released and held() shows it.
    state_.update.release_data_dir = [this] { lock_.release(); };
    state_.update.retake_data_dir = [this] {
      if (auto again = lock_data_dir(data())) lock_ = std::move(*again);
    };
    // Counting replaces ending the process, which would take the test run with it.
    state_.update.quit = [this] { ++quits_; };
  }

  // Offers the package as version 99.0.0 through a manifest signed with the test's key.
  void offer(const std::string& package) {
    // Size and hash are taken from the same bytes that the test later passes to
    // install_update_package, so manifest and package agree.
    Json asset = {{"url", "download/Kestrune-99.0.0.zip"},
                  {"size", package.size()},
                  {"sha256", sha256_hex(package)}};
    // The payload is turned into text once, and that exact text is both signed and encoded.
    // Serialising it again could give other bytes and break the signature. The platform key comes
    // from this build, so the asset is found wherever the test runs.
    std::string payload = Json{{"v", 1},
                               {"version", "99.0.0"},
                               {"date", "2025-03-01"},
                               {"notes", nullptr},
                               {"platforms", {{std::string(platform::update_platform()), asset}}}}
                              .dump();
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(payload.data()),
                         payload.size(), secret_);
    // The length is given explicitly because a signature is raw bytes and may contain zeros, where
    // a C string would end.
    std::string signature(reinterpret_cast<const char*>(sig), sizeof sig);
    ok("check_update", {{"manifest", Json{{"payload", encode_base64(payload)},
                                          {"signature", encode_base64(signature)}}
                                         .dump()}});
  }

  // The new program is a script that takes the lock file as $1 and the report file as $2. flock -n
  // fails at once instead of waiting when the lock is taken, so the script writes "held" if it was
  // started before the data folder was released.
  static std::string package() {
    return make_zip({folder("Kestrune.app/"),
                     file("Kestrune.app/kestrune",
                          "#!/bin/sh\nif flock -n \"$1\" true; then echo free; else echo held; fi"
                          " > \"$2\"\n",
                          0755)});
  }

  // Whether another process could take the data folder now.
  bool folder_free() { return lock_data_dir(data()).ok(); }

  unsigned char secret_[crypto_sign_SECRETKEYBYTES] = {};
  TempDir apps_;
  fs::path bundle_;
  DataDirLock lock_;
  int quits_ = 0;
};

TEST_F(InstallCommand, InstallsHandsTheDataFolderToTheNewCopyAndQuits) {
  std::string bytes = package();
  offer(bytes);
  auto r = commands::install_update_package(state_, bytes);
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(quits_, 1);
  // "free" proves the order: the lock was released before the new copy started, not merely by the
  // time the command returned.
  EXPECT_EQ(wait_for_file(apps_.path / "started.txt"), "free\n");
  EXPECT_TRUE(read_file(bundle_ / "kestrune").starts_with("#!/bin/sh"));
}

TEST_F(InstallCommand, ANewCopyThatCannotStartLeavesThisOneHoldingTheFolder) {
  // The package has no program of this name, so the install succeeds and only the start afterwards
  // fails.
  state_.update.relaunch.program = "kestrune-missing";
  std::string bytes = package();
  offer(bytes);
  auto r = commands::install_update_package(state_, bytes);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.message().starts_with("เปิดโปรแกรมใหม่ไม่ได้ ("));
  EXPECT_TRUE(r.message().ends_with(") — เปิดเองได้เลย อัปเดตเสร็จแล้ว")) << r.message();
  EXPECT_EQ(quits_, 0);
  EXPECT_TRUE(lock_.held());
  // held() asks only the fixture's own lock object; trying to lock the folder anew confirms that
  // it is really taken again.
  EXPECT_FALSE(folder_free());
  // The update itself is in place; only the start is left to the user.
  EXPECT_TRUE(read_file(bundle_ / "kestrune").starts_with("#!/bin/sh"));
}

TEST(Relaunch, StartsTheProgramWithItsArgumentsAndEnvironment) {
  TempDir dir;
  fs::path bundle = dir.path / "Kestrune.app";
  fs::path out = dir.path / "started.txt";
  write_file(bundle / "kestrune-server",
             "#!/bin/sh\necho \"$1 $2 $KESTRUNE_TEST_HANDOVER\" > \"$3\"\n");
  fs::permissions(bundle / "kestrune-server", fs::perms(0755));
  // A program other than the default "kestrune" is chosen, so the test also shows that the name in
  // the spec is honoured. The script prints two arguments and the added variable into the file
  // named by the third.
  RelaunchSpec spec;
  spec.program = "kestrune-server";
  spec.arguments = {"--port", "4321", out.string()};
  spec.environment = {"KESTRUNE_TEST_HANDOVER=passed"};
  spec.after_this_process_ends = false;
  ASSERT_TRUE(platform::start_new_copy(bundle, spec));
  EXPECT_EQ(wait_for_file(out), "--port 4321 passed\n");
}

TEST(Relaunch, ProgramsThatCannotStartAreReported) {
  TempDir dir;
  fs::path bundle = dir.path / "Kestrune.app";
  RelaunchSpec spec;
  spec.after_this_process_ends = false;
  EXPECT_FALSE(platform::start_new_copy(bundle, spec));  // no such program
  // The file exists and has its run bits, but is neither a binary nor a script with a "#!" line,
  // so the kernel refuses it. execvp would pass such a file to the shell instead and hide the
  // failure.
  write_file(bundle / "kestrune", "not a program at all");
  fs::permissions(bundle / "kestrune", fs::perms(0755));
  EXPECT_FALSE(platform::start_new_copy(bundle, spec));  // exec refuses it
}

// $PPID is the script's parent. While the old copy lives and is the parent, it equals the process
// id given as $1 and the script writes "running"; once the old copy has ended the script has
// another parent and writes "ended".
TEST(Relaunch, TheNewCopyWaitsForTheOldOneToEnd) {
  TempDir dir;
  fs::path bundle = dir.path / "Kestrune.app";
  fs::path out = dir.path / "started.txt";
  // The new copy notes whether the process that started it is still its parent.
  write_file(
      bundle / "kestrune",
      "#!/bin/sh\nif [ \"$PPID\" = \"$1\" ]; then echo running; else echo ended; fi > \"$2\"\n");
  fs::permissions(bundle / "kestrune", fs::perms(0755));
  pid_t old_copy = ::fork();
  ASSERT_GE(old_copy, 0);
  // The forked child plays the old copy. It leaves through _exit, so it neither runs this test's
  // destructors nor goes on with the remaining tests.
  if (old_copy == 0) {
    RelaunchSpec spec;
    spec.arguments = {std::to_string(::getpid()), out.string()};
    // after_this_process_ends keeps its default of true, so this call has to return success while
    // the new copy is still waiting.
    bool ok = platform::start_new_copy(bundle, spec).ok();
    ::usleep(300 * 1000);  // the new copy must not start during this
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(old_copy, &status, 0);
  // The exit status is the only way the child's result gets back here, since its memory is
  // separate; 0 means that start_new_copy reported success.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(wait_for_file(out), "ended\n");
}

}  // namespace
}  // namespace kestrune
