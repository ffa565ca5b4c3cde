// Shared fixtures of the core's tests: a fresh data directory per test and
// short ways to call commands.
#pragma once

// Set in a build under AddressSanitizer, whose allocator and shadow memory
// make the C library's heap figures and address-space limits meaningless.
#if defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUNE_TEST_ASAN 1
#endif
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "bridge.hpp"
#include "json.hpp"
#include "state.hpp"

namespace kestrune {
namespace fs = std::filesystem;
}  // namespace kestrune

namespace kestrune::testing {

// A new empty folder, removed with everything in it afterwards.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  fs::path path;
};

void write_file(const fs::path& path, const std::string& text);
std::string read_file(const fs::path& path);

// How a body run by in_child ended.
struct ChildOutcome {
  bool finished = false;  // false: it was still running at the deadline, or crashed
  bool ok = false;
  std::string message;  // the error text when it failed
};

// Runs body in a child process, for code that may hang or write without end
// when it is wrong: the child is stopped after deadline_seconds, and no file
// it writes may grow past 64 MiB (the write fails instead). The child has a
// copy of the caller's state, so the data directory of a CoreTest holds.
ChildOutcome in_child(const std::function<Result<Json>()>& body, unsigned deadline_seconds = 20);

// Every test gets its own data directory and its own AppState.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Result<Json> call(std::string_view command, const RequestJson& args = RequestJson::object());
  // The result of a command that must succeed.
  Json ok(std::string_view command, const RequestJson& args = RequestJson::object());
  // The error text of a command that must fail.
  std::string err(std::string_view command, const RequestJson& args = RequestJson::object());

  // Creates a tournament and answers its id.
  std::string make_tournament(const std::string& name = "ทดสอบ", const Json& event_date = nullptr);

  fs::path data() const { return dir_.path; }
  fs::path tournaments() const { return dir_.path / "tournaments"; }

  TempDir dir_;
  AppState state_;
};

}  // namespace kestrune::testing
