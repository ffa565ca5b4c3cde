// The command bridge: the catalogue of named commands, argument decoding and
// dispatch. Both shells hand every request to dispatch().
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json.hpp"
#include "state.hpp"
#include "storage/database.hpp"
#include "util/result.hpp"

namespace kestrune {

// Reads a command's arguments by their camelCase keys. The first missing key
// or wrong JSON type is remembered, and its text names the command and key;
// handlers check ok() before they lock anything or touch a database.
class Args {
 public:
  Args(std::string_view command, const Json& object) : command_(command), object_(object) {}
  Args(std::string_view, const Json&&) = delete;  // the arguments must outlive the reader

  std::string text(std::string_view key);
  std::optional<std::string> opt_text(std::string_view key);
  int64_t integer(std::string_view key);
  std::optional<int64_t> opt_integer(std::string_view key);
  double number(std::string_view key);
  bool boolean(std::string_view key);
  // A required value of any JSON type except null, for records decoded by the handler.
  const Json& value(std::string_view key);
  // A required text naming a file: a full path without NUL (checked_file_path),
  // else the failure is that check's own message.
  std::filesystem::path path(std::string_view key);

  bool ok() const { return !error_; }
  const Error& error() const { return *error_; }

  // One key a handler asked for and how: "text", "text?" (opt_text),
  // "integer", "integer?", "number", "boolean", "value" or "path".
  struct KeyRead {
    std::string key;
    std::string_view kind;
  };
  // Notes every key asked for from now on, also after a failure, so that a
  // handler given no arguments at all still names each of its keys: the test
  // that holds the interface's typed commands to the handlers reads them so.
  void record_reads(std::vector<KeyRead>* into) { reads_ = into; }

 private:
  const Json* find(std::string_view key, bool required);
  void fail(std::string_view key, std::string_view expected);
  void note(std::string_view key, std::string_view kind);
  std::optional<std::string> read_text(std::string_view key);
  std::string required_text(std::string_view key);
  std::optional<int64_t> read_integer(std::string_view key);

  std::string_view command_;
  const Json& object_;
  std::optional<Error> error_;
  std::vector<KeyRead>* reads_ = nullptr;
};

using Handler = Result<Json> (*)(AppState&, Args&);

struct Command {
  std::string_view name;
  Handler handler;
};

// Every command the interface can call, in one table.
std::span<const Command> command_catalogue();

// Runs one command. Unknown names, argument objects of the wrong shape and
// unexpected failures all come back as one error text; nothing escapes.
Result<Json> dispatch(AppState& state, std::string_view command, const Json& args);

// The common shape of a command on one tournament's database: lock the
// connection cache, get the tournament's connection, run body(db). Engine
// errors come back as their text; any other exception poisons the lock.
template <class Body>
Result<Json> with_tournament(AppState& state, const std::string& tournament_id, Body&& body) {
  auto guard = state.connection_cache.lock();
  if (!guard) return guard.error();
  auto db = conn_for(**guard, tournament_id);
  if (!db) return db.error();
  try {
    return body(**db);
  } catch (const SQLite::Exception& e) {
    return Error{e.what()};
  }
}

}  // namespace kestrune
