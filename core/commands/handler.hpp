// What every command handler works with: the reader of its arguments (Args),
// the words a request of the wrong shape is answered with, and the lock and
// connection of one tournament's database (with_tournament). The bridge puts
// handlers in its catalogue; the handlers need nothing else of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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
// handlers check ok() before they lock anything or touch a database. The
// elements of a list are read by readers of their own that take the element's
// path ("sponsors[3].") as their prefix, so their messages name the key inside
// the list in the same words.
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
  // An integer where null (or absence) has a meaning of its own, such as an
  // open-ended bound; the message says that null would do.
  std::optional<int64_t> nullable_integer(std::string_view key);
  double number(std::string_view key);
  bool boolean(std::string_view key);
  // A required value of any JSON type except null, for records decoded by the handler.
  const RequestJson& value(std::string_view key);
  // A required text naming a file: a full path without NUL (checked_file_path),
  // else the failure is that check's own message.
  std::filesystem::path path(std::string_view key);
  // A required list of texts. With null_is_blank a null element is an empty
  // text (a table cell left blank); else it is as wrong as a number.
  std::vector<std::string> text_list(std::string_view key, bool null_is_blank = false);

  // A required list whose elements are read in order by
  // read(element, path) -> Result<T>, path naming the element ("rows[3]").
  // The first fault ends the list and is this reader's error.
  template <class Read>
  auto list(std::string_view key, Read&& read) {
    using T = std::remove_cvref_t<decltype(*read(std::declval<const RequestJson&>(),
                                                 std::declval<const std::string&>()))>;
    note(key, "value");
    std::vector<T> out;
    const RequestJson* items = find_list(key);
    if (!items) return out;
    out.reserve(items->size());
    for (std::size_t i = 0; i < items->size(); ++i) {
      auto item = read((*items)[i], element_path(key, i));
      if (!item) {
        error_ = item.error();
        return std::vector<T>{};
      }
      out.push_back(std::move(*item));
    }
    return out;
  }

  // A required list of records (JSON objects), each read in order by
  // read(fields) -> Result<T>, where fields reads that element and names it
  // in its messages ("sponsors[3].name"). A fault of fields comes before one
  // of read's own; the first ends the list and is this reader's error.
  template <class Read>
  auto records(std::string_view key, Read&& read) {
    return list(key, [&](const RequestJson& element, const std::string& at) {
      using R = std::remove_cvref_t<decltype(read(std::declval<Args&>()))>;
      if (!element.is_object()) return R{wrong_value(command_, at, request_fault::kNotObject)};
      Args fields(command_, element, at + ".");
      R record = read(fields);
      if (!fields.ok()) return R{fields.error()};
      return record;
    });
  }

  bool ok() const { return !error_; }
  const Error& error() const { return *error_; }

  // One key a handler asked for and how: "text", "text?" (opt_text),
  // "integer", "integer?", "number", "boolean", "value" (a record or list the
  // handler decodes) or "path".
  struct KeyRead {
    std::string key;
    std::string_view kind;
  };
  // Notes every key asked for from now on, also after a failure, so that a
  // handler given no arguments at all still names each of its keys: the test
  // that holds the interface's typed commands to the handlers reads them so.
  void record_reads(std::vector<KeyRead>* into) { reads_ = into; }

 private:
  void note(std::string_view key, std::string_view kind);
  const RequestJson* find(std::string_view key, bool required);
  // The value of key when it is a list, else the fault is remembered.
  const RequestJson* find_list(std::string_view key);
  std::string element_path(std::string_view key, std::size_t index) const;
  void fail(std::string_view key, std::string_view problem);
  // The value of key when is(value) holds, else nothing (and the fault, when
  // there is one, is remembered).
  template <class T, class Is>
  std::optional<T> typed(std::string_view key, bool required, Is is, std::string_view problem);

  std::string_view command_;
  std::string prefix_;
  const RequestJson& object_;
  std::optional<Error> error_;
  std::vector<KeyRead>* reads_ = nullptr;
};

// The signature of every handler in the catalogue.
using Handler = Result<Json> (*)(AppState&, Args&);
// A handler that answers its value as JSON text already written.
using TextHandler = Result<std::string> (*)(AppState&, Args&);

// The common shape of a command on one tournament's database: lock the
// connection cache, get the tournament's connection, run body(db). Engine
// errors come back as their text; any other exception poisons the lock.
template <class Body>
auto with_tournament(AppState& state, const std::string& tournament_id, Body&& body)
    -> decltype(body(std::declval<Db&>())) {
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
