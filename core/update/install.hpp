// Replacing the installed bundle with the one an update package holds.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

#include "update/unpack.hpp"
#include "util/result.hpp"

namespace kestrune {

inline constexpr std::string_view kUpdateFolderName = ".woodball-update";
inline constexpr std::string_view kPackageFileName = "update.zip";
inline constexpr std::string_view kOldBundleName = ".woodball-old.app";

// The file-system steps install takes from outside, so that tests can make
// one of them fail.
struct InstallSteps {
  std::function<void(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::error_code&)>
      rename = [](const std::filesystem::path& from, const std::filesystem::path& to,
                  std::error_code& ec) { std::filesystem::rename(from, to, ec); };
  std::function<UnpackOutcome(const std::filesystem::path& archive,
                              const std::filesystem::path& folder)>
      unpack;  // the platform's own when empty
  std::function<bool(const std::filesystem::path& bundle)> translocated;  // never when empty
};

// The bundle the executable belongs to: its first ancestor whose extension
// is "app" (the executable itself counts). None when there is none or it has
// no parent folder.
std::optional<std::filesystem::path> bundle_of(const std::filesystem::path& executable);

// Writes the package beside the bundle of the running executable, unpacks it
// and swaps the new bundle in. Answers the bundle's path.
Result<std::filesystem::path> install(std::string_view bytes);

// The same for a given executable path.
Result<std::filesystem::path> install_for(const std::filesystem::path& executable,
                                          std::string_view bytes, const InstallSteps& steps = {});

// The message for a failed step: permission refusals point the user to a
// writable folder, anything else carries the system's text.
std::string step_failure(std::string_view label, const std::error_code& ec);

}  // namespace kestrune
