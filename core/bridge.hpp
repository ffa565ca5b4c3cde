// The command bridge: the catalogue of named commands, argument decoding and
// dispatch. Both shells hand every request to dispatch().
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "json.hpp"
#include "state.hpp"
#include "storage/database.hpp"
#include "util/result.hpp"

namespace kestrune {

// What a request of the wrong shape is answered with. The interface always
// sends the keys and types a command takes, so these only appear after a fault
// of the program itself; they say so, and name the command and the key (a
// path such as "groups[2].startGate" inside a list) for whoever mends it.
namespace request_fault {
inline constexpr std::string_view kNotText = "ที่ไม่ใช่ข้อความ";
inline constexpr std::string_view kNotInteger = "ที่ไม่ใช่จำนวนเต็ม";
inline constexpr std::string_view kNotNumber = "ที่ไม่ใช่ตัวเลข";
inline constexpr std::string_view kNotBoolean = "ที่ไม่ใช่ true หรือ false";
inline constexpr std::string_view kNotList = "ที่ไม่ใช่รายการ";
inline constexpr std::string_view kNotTextList = "ที่ไม่ใช่รายการข้อความ";
inline constexpr std::string_view kNotObject = "ที่ไม่ใช่ออบเจกต์";
inline constexpr std::string_view kNotIntegerOrNull = "ที่ไม่ใช่จำนวนเต็มหรือ null";
}  // namespace request_fault

// "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง {command} ได้รับค่า "{key}" {problem}",
// problem being one of request_fault.
Error wrong_value(std::string_view command, std::string_view key, std::string_view problem);
// "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง {command} ไม่ได้รับค่า "{key}"".
Error missing_value(std::string_view command, std::string_view key);
// The arguments as a whole are not a JSON object.
Error arguments_not_object(std::string_view command);

// Whether a JSON number is an integer that fits a signed 64-bit value.
bool is_int64(const RequestJson& v);

// Reads a command's arguments by their camelCase keys. The first missing key
// or wrong JSON type is remembered, and its text names the command and key;
// handlers check ok() before they lock anything or touch a database. A reader
// of one element of a list takes the element's path ("sponsors[3]") as its
// prefix, so its messages name the key inside the list.
class Args {
 public:
  Args(std::string_view command, const RequestJson& object, std::string prefix = {})
      : command_(command), prefix_(std::move(prefix)), object_(object) {}
  // The arguments must outlive the reader.
  Args(std::string_view, const RequestJson&&, std::string = {}) = delete;

  std::string text(std::string_view key);
  std::optional<std::string> opt_text(std::string_view key);
  int64_t integer(std::string_view key);
  std::optional<int64_t> opt_integer(std::string_view key);
  double number(std::string_view key);
  bool boolean(std::string_view key);
  // A required value of any JSON type except null, for records decoded by the handler.
  const RequestJson& value(std::string_view key);
  // A required text naming a file: a full path without NUL (checked_file_path),
  // else the failure is that check's own message.
  std::filesystem::path path(std::string_view key);

  bool ok() const { return !error_; }
  const Error& error() const { return *error_; }

 private:
  const RequestJson* find(std::string_view key, bool required);
  void fail(std::string_view key, std::string_view problem);

  std::string_view command_;
  std::string prefix_;
  const RequestJson& object_;
  std::optional<Error> error_;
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
Result<Json> dispatch(AppState& state, std::string_view command, const RequestJson& args);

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
