// Linux: the executable from /proc, per-user data under the XDG data home.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/platform.hpp"
#include "product.hpp"

namespace kestrune::platform {

std::optional<std::filesystem::path> executable_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || p.empty()) return std::nullopt;
  return p;
}

Result<std::filesystem::path> user_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    return std::filesystem::path(xdg) / kAppIdentifier;
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
      home = pw->pw_dir;
  }
  if (!home || !*home) {
    return Error{"failed to resolve app data dir: neither XDG_DATA_HOME nor HOME is set"};
  }
  return std::filesystem::path(home) / ".local" / "share" / kAppIdentifier;
}

}  // namespace kestrune::platform
