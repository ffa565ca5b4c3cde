// macOS: the executable from dyld, per-user data under
// ~/Library/Application Support. Only documented C and POSIX calls, so the
// file builds without the Cocoa headers. (A copy run from a translocated,
// read-only place is recognised by the data-directory rule itself.)
#include <mach-o/dyld.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/platform.hpp"
#include "product.hpp"

namespace kestrune::platform {

std::optional<std::filesystem::path> executable_path() {
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);  // answers the size the path needs
  if (size == 0) return std::nullopt;
  std::vector<char> path(size + 1, '\0');
  if (_NSGetExecutablePath(path.data(), &size) != 0) return std::nullopt;
  // The reported path may pass through symbolic links; the bundle is found
  // on the real one.
  char real[PATH_MAX];
  if (::realpath(path.data(), real)) return std::filesystem::path(real);
  return std::filesystem::path(path.data());
}

Result<std::filesystem::path> user_data_dir() {
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir == '/')
      home = pw->pw_dir;
  }
  if (!home || *home != '/') return Error{"failed to resolve app data dir: HOME is not set"};
  return std::filesystem::path(home) / "Library" / "Application Support" / kAppIdentifier;
}

}  // namespace kestrune::platform
