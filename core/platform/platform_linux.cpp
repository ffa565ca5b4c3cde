// Linux: the executable from /proc, per-user data under the XDG data home,
// update packages unpacked by our own checked unpacker, and the new copy
// started as a process of its own session.
#include <fcntl.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "product.hpp"

// POSIX defines it but not every system declares it in a header.
extern char** environ;

namespace kestrune::platform {

namespace {

// How long the new copy waits for this process to end before it starts anyway.
constexpr int kWaitForExitSeconds = 60;

// The environment for the new copy: this process's own, with the given
// entries added or replacing those of the same name.
std::vector<std::string> environment_with(const std::vector<std::string>& additions) {
  std::vector<std::string> out;
  auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry = *e;
    bool replaced = false;
    for (const auto& a : additions) replaced = replaced || name_of(a) == name_of(entry);
    if (!replaced) out.emplace_back(entry);
  }
  out.insert(out.end(), additions.begin(), additions.end());
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// In the child, before exec: only calls that are safe after fork() in a
// process with threads. Descriptors beyond the standard three are closed
// by exec (the server's listening socket, database files).
[[noreturn]] void become_new_copy(char* const* argv, char* const* envp, pid_t parent, bool wait,
                                  int report_fd, long max_fd) {
  ::setsid();
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) ::signal(sig, SIG_DFL);
#ifdef SYS_close_range
  constexpr unsigned kCloseRangeCloexec = 1u << 2;
  if (::syscall(SYS_close_range, 3u, ~0u, kCloseRangeCloexec) != 0)
#endif
  {
    for (long fd = 3; fd < max_fd; ++fd) ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  }
  if (wait) {
    timespec step{0, 50L * 1000 * 1000};
    for (int i = 0; i < kWaitForExitSeconds * 20 && ::getppid() == parent; ++i) {
      ::nanosleep(&step, nullptr);
    }
  }
  ::execve(argv[0], argv, envp);
  int error = errno;
  if (report_fd >= 0) (void)!::write(report_fd, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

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

std::string_view update_platform() {
#if defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-x86_64";
#endif
}

bool is_translocated(const std::filesystem::path&) { return false; }

UnpackOutcome unpack_update(const std::filesystem::path& archive,
                            const std::filesystem::path& folder) {
  return unpack_zip(archive, folder);
}

Status start_new_copy(const std::filesystem::path& bundle, const RelaunchSpec& spec) {
  std::filesystem::path program = bundle / spec.program;
  if (::access(program.c_str(), X_OK) != 0) return Error{std::strerror(errno)};

  // Everything the child needs is made before fork().
  std::vector<std::string> args{program.string()};
  args.insert(args.end(), spec.arguments.begin(), spec.arguments.end());
  std::vector<std::string> env = environment_with(spec.environment);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  long max_fd = ::sysconf(_SC_OPEN_MAX);
  if (max_fd < 0 || max_fd > (1 << 20)) max_fd = 1 << 20;
  const pid_t parent = ::getpid();
  const bool wait = spec.after_this_process_ends;

  // When the new copy starts at once, a failed exec is reported back
  // through a pipe that a successful exec closes.
  int report[2] = {-1, -1};
  if (!wait && ::pipe2(report, O_CLOEXEC) != 0) return Error{std::strerror(errno)};

  pid_t pid = ::fork();
  if (pid < 0) {
    int error = errno;
    if (report[0] >= 0) ::close(report[0]);
    if (report[1] >= 0) ::close(report[1]);
    return Error{std::strerror(error)};
  }
  if (pid == 0) become_new_copy(argv.data(), envp.data(), parent, wait, report[1], max_fd);

  if (wait) return {};
  ::close(report[1]);
  int error = 0;
  ssize_t n = 0;
  do {
    n = ::read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof error)) {
    ::waitpid(pid, nullptr, 0);
    return Error{std::strerror(error)};
  }
  return {};
}

}  // namespace kestrune::platform
