// A throw-away data folder for the fuzz targets that run commands: one
// prepared tournament (athletes, a team, groups, scores, prizes, sponsors,
// a stored formula, config.json) plus a folder of files to import and
// restore, copied back to the same state before every input so that an
// input always meets the same data and a finding replays alone.
//
// Everything a command could write stays inside it: file-path arguments are
// moved into its files/ folder, and the commands that reach the network or
// replace the program are not run.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "invoke.hpp"
#include "json.hpp"
#include "state.hpp"

namespace kestrune::fuzz {

namespace fs = std::filesystem;

class Sandbox {
 public:
  // The process-wide sandbox, prepared on first use and removed at exit.
  static Sandbox& get();

  // Puts the data folder and files/ back as they were prepared and starts a
  // fresh AppState (no cached connections).
  AppState& reset();
  AppState& state() { return *state_; }

  // Ends the input's commands: a lock left poisoned is a finding (every later
  // command would be refused until a restart), then every connection closes
  // and every tournament file must pass the engine's check.
  void finish();

  // Runs one command the way the shells do (invoke_command), after moving
  // file-path arguments into files/ and replacing the placeholders "@t"
  // (the tournament), "@a0".."@a5" (athletes) and "@team" with their ids.
  // Commands that must not run here answer 403 without running.
  InvokeAnswer run(std::string_view command, std::string_view body);

  // The same treatment of an already parsed argument object.
  RequestJson sandboxed(const RequestJson& args) const;

  // Whether the command is kept out of fuzzing (network, program files).
  static bool excluded(std::string_view command);

  const fs::path& data_dir() const { return data_; }
  const fs::path& files_dir() const { return files_; }

  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  ~Sandbox();

 private:
  Sandbox();
  void prepare();
  Json prepare_call(std::string_view command, const std::string& body_with_placeholders);

  fs::path root_, data_, files_, template_;
  std::map<std::string, std::string> placeholders_;
  std::unique_ptr<AppState> state_;
};

// Aborts with the message: how a fuzz target reports a broken promise, so
// the fuzzer keeps the input as a finding.
[[noreturn]] void fail(std::string_view what, std::string_view detail = {});

}  // namespace kestrune::fuzz
