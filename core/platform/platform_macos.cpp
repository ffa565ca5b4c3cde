// macOS: the executable from dyld, per-user data under
// ~/Library/Application Support, update packages unpacked with the system's
// ditto and the new copy started with open -n. Only documented C and POSIX
// calls, so the file builds without the Cocoa headers.
#include <mach-o/dyld.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "product.hpp"

// POSIX defines it but not every system declares it in a header.
extern char** environ;

namespace kestrune::platform {

namespace {

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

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

std::string_view update_platform() {
#if defined(__aarch64__) || defined(__arm64__)
  return "darwin-aarch64";
#else
  return "darwin-x86_64";
#endif
}

bool is_translocated(const std::filesystem::path& bundle) {
  return bundle.string().find("/AppTranslocation/") != std::string::npos;
}

UnpackOutcome unpack_update(const std::filesystem::path& archive,
                            const std::filesystem::path& folder) {
  std::vector<std::string> args{"ditto", "-x", "-k", archive.string(), folder.string()};
  std::vector<char*> argv = pointers(args);
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, "ditto", nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return {UnpackOutcome::Kind::could_not_run, std::strerror(rc)};
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {UnpackOutcome::Kind::unsuccessful, ""};
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {UnpackOutcome::Kind::unsuccessful, ""};
  return {};
}

Status start_new_copy(const std::filesystem::path& bundle, const RelaunchSpec& spec) {
  // A new instance even though this one still runs.
  std::vector<std::string> args{"open", "-n", bundle.string()};
  if (!spec.arguments.empty()) {
    args.emplace_back("--args");
    args.insert(args.end(), spec.arguments.begin(), spec.arguments.end());
  }
  std::vector<char*> argv = pointers(args);
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, "open", nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return Error{std::strerror(rc)};
  return {};
}

}  // namespace kestrune::platform
