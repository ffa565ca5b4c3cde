/*
 * Replaces the running application's bundle with one unpacked from the given package bytes.
 * install finds the executable and install_for does the rest: it writes the package into a work
 * folder beside the bundle, unpacks it there, checks that the new bundle holds the same program,
 * then swaps the two by renaming. The installed bundle is not moved until those checks pass. A
 * failed step removes the work folder and returns a message for the user, and a failed second
 * rename also tries to put the old bundle back.
 */
#include "update/install.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/platform.hpp"
#include "util/files.hpp"
#include "util/log.hpp"
#include "util/text.hpp"

namespace kestrune {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNoProgramFolder = "หาโฟลเดอร์โปรแกรมไม่เจอ";
constexpr std::string_view kTranslocated =
    "ย้ายโปรแกรมไปไว้ในโฟลเดอร์ Applications ก่อน แล้วเปิดใหม่และกดอัปเดตอีกครั้ง";
constexpr std::string_view kUnpackFailed = "แตกไฟล์อัปเดตไม่ได้";
constexpr std::string_view kUnpackFailedWith = "แตกไฟล์อัปเดตไม่ได้ ({})";
// step_failure puts ไม่ได้ (cannot) right after these labels, so each must read as a verb phrase.
constexpr std::string_view kStepPrepare = "เตรียมไฟล์อัปเดต";
constexpr std::string_view kStepSave = "บันทึกไฟล์อัปเดต";
constexpr std::string_view kStepSwap = "สลับโปรแกรม";

std::error_code errno_code() { return {errno, std::generic_category()}; }

// The package is written whole and flushed before anything reads it.
std::error_code write_package(const fs::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errno_code();
  // write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on from
  // what is already done.
  for (size_t done = 0; done < bytes.size();) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      // Taken before close, which may change errno.
      auto ec = errno_code();
      ::close(fd);
      return ec;
    }
    done += static_cast<size_t>(w);
  }
  if (::fsync(fd) != 0) {
    auto ec = errno_code();
    ::close(fd);
    return ec;
  }
  if (::close(fd) != 0) return errno_code();
  return {};
}

// The unpacked bundle: the first entry of the folder, by name, whose
// extension is "app" and that is a folder of its own. A link by that name
// could make the installed copy point anywhere, so it never counts.
Result<std::optional<fs::path>> new_bundle_in(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec, so an entry whose type cannot be read is passed over without ending the
    // listing. is_directory follows links, hence the separate link test.
    std::error_code type_ec;
    if (it->path().extension() == ".app" && it->is_directory(type_ec) && !it->is_symlink(type_ec)) {
      found.push_back(it->path());
    }
  }
  if (ec) return file_error(ec);
  if (found.empty()) return std::optional<fs::path>{};
  std::sort(found.begin(), found.end());
  return std::optional<fs::path>{found.front()};
}

void remove_quietly(const fs::path& p) {
  std::error_code ignored;
  fs::remove_all(p, ignored);
}

}  // namespace

std::string step_failure(std::string_view label, const std::error_code& ec) {
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
      ec == std::errc::read_only_file_system) {
    return format_message(
        "{}ไม่ได้ — โฟลเดอร์โปรแกรมไม่ให้เขียนไฟล์ (ย้ายโฟลเดอร์โปรแกรมไปไว้ที่ Desktop / Documents แล้วลองใหม่)",
        {label});
  }
  return format_message("{}ไม่ได้ ({})", {label, ec.message()});
}

std::optional<fs::path> bundle_of(const fs::path& executable) {
  // Climbs from the executable, so the innermost bundle wins: /a/X.app/b/Y.app/c/y gives
  // /a/X.app/b/Y.app. A bare relative X.app has no parent to hold the work folder and counts as
  // not found.
  for (fs::path p = executable; !p.empty(); p = p.parent_path()) {
    if (p.extension() == ".app") {
      if (!p.has_parent_path() || p.parent_path() == p) return std::nullopt;
      return p;
    }
    if (p == p.parent_path()) break;
  }
  return std::nullopt;
}

Result<fs::path> install(std::string_view bytes) {
  auto exe = platform::executable_path();
  if (!exe) return Error{std::string(kNoProgramFolder)};
  return install_for(*exe, bytes);
}

Result<fs::path> install_for(const fs::path& executable, std::string_view bytes,
                             const InstallSteps& steps) {
  auto found = bundle_of(executable);
  if (!found) return Error{std::string(kNoProgramFolder)};
  const fs::path bundle = *found;
  const fs::path parent = bundle.parent_path();

  bool translocated =
      steps.translocated ? steps.translocated(bundle) : platform::is_translocated(bundle);
  if (translocated) return Error{std::string(kTranslocated)};

  // Lies in the bundle's own parent folder, because a rename cannot cross from one file system to
  // another.
  const fs::path work = parent / kUpdateFolderName;
  remove_quietly(work);
  std::error_code ec;
  fs::create_directory(work, ec);
  if (ec) return Error{step_failure(kStepPrepare, ec)};

  const fs::path package = work / kPackageFileName;
  if (auto e = write_package(package, bytes)) {
    remove_quietly(work);
    return Error{step_failure(kStepSave, e)};
  }

  UnpackOutcome unpacked =
      steps.unpack ? steps.unpack(package, work) : platform::unpack_update(package, work);
  if (!unpacked.ok()) {
    remove_quietly(work);
    // Only an unpacker that could not even start is the system's trouble worth
    // naming; what a damaged package did to it is for the log.
    if (unpacked.kind == UnpackOutcome::Kind::could_not_run)
      return Error{format_message(kUnpackFailedWith, {unpacked.text})};
    if (!unpacked.text.empty()) log_line("unpacking the update package failed: " + unpacked.text);
    return Error{std::string(kUnpackFailed)};
  }
  auto listed = new_bundle_in(work);
  if (!listed) {
    remove_quietly(work);
    return listed.error();
  }
  // A bundle without the program this copy runs as would install a copy that
  // cannot start again.
  const fs::path program = executable.lexically_relative(bundle);
  // For /a/X.app/Contents/MacOS/x the relative path is Contents/MacOS/x, which must be a regular
  // file in the new bundle.
  if (!*listed || program.empty() || !fs::is_regular_file(**listed / program, ec)) {
    remove_quietly(work);
    return Error{std::string(kUnpackFailed)};
  }
  const fs::path fresh = **listed;

  const fs::path old = parent / kOldBundleName;
  // A bundle left from an earlier run would block the rename, since a folder cannot be renamed
  // onto a non-empty one.
  remove_quietly(old);
  steps.rename(bundle, old, ec);
  if (ec) {
    remove_quietly(work);
    return Error{step_failure(kStepSwap, ec)};
  }
  steps.rename(fresh, bundle, ec);
  if (ec) {
    // The way back gets its own code, so ec still holds the reason the swap failed.
    std::error_code ignored;
    steps.rename(old, bundle, ignored);
    remove_quietly(work);
    return Error{step_failure(kStepSwap, ec)};
  }
  (void)fsync_dir(parent);
  // The old bundle goes only once the new one stands under the installed name, whatever name it
  // had in the package.
  remove_quietly(old);
  remove_quietly(work);
  return bundle;
}

}  // namespace kestrune
