/*
 * Gives the tests throwaway folders, a guarded child process for a risky body, and a fixture that
 * sends commands to dispatch with its own state. CoreTest points the data directory at its folder
 * before a test and restores the normal choice after it. ok and err build on call and record a
 * mismatch as a non-fatal failure, so the test goes on with an empty result.
 */
#include "test_support.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <sstream>

#include "storage/paths.hpp"

namespace kestrune::testing {

TempDir::TempDir() {
  static std::atomic<int> n{0};
  path = fs::temp_directory_path() /
         ("kestrune-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  fs::remove_all(path);
  fs::create_directories(path);
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path, ec);
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

std::string read_file(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

ChildOutcome in_child(const std::function<Result<Json>()>& body, unsigned deadline_seconds) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return {};
  }
  if (child == 0) {
    ::close(fds[0]);
    ::alarm(deadline_seconds);
    // By default this signal kills a process that writes past the size limit; ignored, the write
    // fails with EFBIG and body can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{rlim_t{64} << 20, rlim_t{64} << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto r = body();
    const std::string said = r ? "" : r.message();
    (void)!::write(fds[1], said.data(), said.size());
    ::_exit(r ? 0 : 1);
  }
  ::close(fds[1]);
  ChildOutcome out;
  char buf[512];
  // Read to the end before waitpid: a child whose message is larger than the pipe's buffer would
  // block in write while the parent waited for it. The end comes only because the parent has
  // closed its own write end too.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.message.append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by the alarm or a crash did not exit by itself, so both flags stay false.
  out.finished = WIFEXITED(status);
  out.ok = out.finished && WEXITSTATUS(status) == 0;
  return out;
}

void CoreTest::SetUp() { set_data_dir_override(dir_.path); }
void CoreTest::TearDown() { set_data_dir_override({}); }

Result<Json> CoreTest::call(std::string_view command, const RequestJson& args) {
  return dispatch(state_, command, args);
}

Json CoreTest::ok(std::string_view command, const RequestJson& args) {
  auto r = call(command, args);
  EXPECT_TRUE(r.ok()) << command << " failed: " << (r ? "" : r.message());
  return r ? *r : Json();
}

std::string CoreTest::err(std::string_view command, const RequestJson& args) {
  auto r = call(command, args);
  EXPECT_FALSE(r.ok()) << command << " unexpectedly succeeded: " << (r ? r->dump() : "");
  return r ? "" : r.message();
}

std::string CoreTest::make_tournament(const std::string& name, const Json& event_date) {
  Json t = ok("create_tournament",
              {{"name", name}, {"eventDate", event_date}, {"venue", nullptr}, {"format", "hat"}});
  return t.value("id", "");
}

}  // namespace kestrune::testing
