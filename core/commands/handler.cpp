/*
 * Reads a command's JSON arguments key by key and remembers the first fault instead of throwing.
 * The readers note the key, look it up through find and check its type before converting it. Once
 * a fault is held, find answers nothing and the readers return empty, zero or false values, so a
 * handler can read all its keys in a row but must look at ok() before using them.
 */
#include "commands/handler.hpp"

#include <cstdint>
#include <string>

#include "util/files.hpp"
#include "util/text.hpp"

namespace kestrune {

Error wrong_value(std::string_view command, std::string_view key, std::string_view problem) {
  return Error{
      format_message("ข้อผิดพลาดภายในโปรแกรม: คำสั่ง {} ได้รับค่า \"{}\" {}", {command, key, problem})};
}

Error missing_value(std::string_view command, std::string_view key) {
  return Error{format_message("ข้อผิดพลาดภายในโปรแกรม: คำสั่ง {} ไม่ได้รับค่า \"{}\"", {command, key})};
}

Error arguments_not_object(std::string_view command) {
  return Error{
      format_message("ข้อผิดพลาดภายในโปรแกรม: คำสั่ง {} ได้รับอาร์กิวเมนต์ที่ไม่ใช่ออบเจกต์", {command})};
}

// The library counts unsigned values as integers too, and only those can be too large:
// 9223372036854775807 passes and 9223372036854775808 does not. 1.0 is refused, being stored as a
// floating-point number.
bool is_int64(const RequestJson& v) {
  return v.is_number_integer() &&
         !(v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX));
}

void Args::note(std::string_view key, std::string_view kind) {
  if (reads_) reads_->push_back({prefix_ + std::string(key), kind});
}

void Args::fail(std::string_view key, std::string_view problem) {
  if (!error_) error_ = wrong_value(command_, prefix_ + std::string(key), problem);
}

const RequestJson* Args::find(std::string_view key, bool required) {
  // Needed to keep the first fault: the assignment for a missing key below does not look for an
  // earlier one.
  if (error_) return nullptr;
  auto it = object_.find(key);
  // A null counts as absent, so a required key sent as null is reported as missing, not as having
  // the wrong type.
  if (it == object_.end() || it->is_null()) {
    if (required) error_ = missing_value(command_, prefix_ + std::string(key));
    return nullptr;
  }
  return &*it;
}

template <class T, class Is>
std::optional<T> Args::typed(std::string_view key, bool required, Is is, std::string_view problem) {
  const RequestJson* v = find(key, required);
  if (!v) return std::nullopt;
  // Must come before get, which throws or silently converts when the JSON type does not match T.
  if (!is(*v)) {
    fail(key, problem);
    return std::nullopt;
  }
  return v->get<T>();
}

namespace {
bool is_text(const RequestJson& v) { return v.is_string(); }
// Whole numbers pass as well: 3 is read as 3.0.
bool is_number(const RequestJson& v) { return v.is_number(); }
bool is_boolean(const RequestJson& v) { return v.is_boolean(); }
}  // namespace

std::string Args::text(std::string_view key) {
  note(key, "text");
  return typed<std::string>(key, true, is_text, request_fault::kNotText).value_or("");
}

std::optional<std::string> Args::opt_text(std::string_view key) {
  note(key, "text?");
  return typed<std::string>(key, false, is_text, request_fault::kNotText);
}

int64_t Args::integer(std::string_view key) {
  note(key, "integer");
  return typed<int64_t>(key, true, is_int64, request_fault::kNotInteger).value_or(0);
}

std::optional<int64_t> Args::opt_integer(std::string_view key) {
  note(key, "integer?");
  return typed<int64_t>(key, false, is_int64, request_fault::kNotInteger);
}

std::optional<int64_t> Args::nullable_integer(std::string_view key) {
  note(key, "integer?");
  return typed<int64_t>(key, false, is_int64, request_fault::kNotIntegerOrNull);
}

double Args::number(std::string_view key) {
  note(key, "number");
  return typed<double>(key, true, is_number, request_fault::kNotNumber).value_or(0);
}

bool Args::boolean(std::string_view key) {
  note(key, "boolean");
  return typed<bool>(key, true, is_boolean, request_fault::kNotBoolean).value_or(false);
}

const RequestJson& Args::value(std::string_view key) {
  // Static because a reference to it is returned after a fault and must outlive the call.
  static const RequestJson null_value;
  note(key, "value");
  const RequestJson* v = find(key, true);
  return v ? *v : null_value;
}

std::filesystem::path Args::path(std::string_view key) {
  note(key, "path");
  std::string t = typed<std::string>(key, true, is_text, request_fault::kNotText).value_or("");
  // Stops on an earlier fault too, which the assignment below would otherwise replace with the
  // path check's error.
  if (!ok()) return {};
  auto checked = checked_file_path(t);
  if (!checked) {
    error_ = checked.error();
    return {};
  }
  return *checked;
}

const RequestJson* Args::find_list(std::string_view key) {
  const RequestJson* v = find(key, true);
  if (v && !v->is_array()) {
    fail(key, request_fault::kNotList);
    return nullptr;
  }
  return v;
}

std::string Args::element_path(std::string_view key, std::size_t index) const {
  return prefix_ + std::string(key) + "[" + std::to_string(index) + "]";
}

std::vector<std::string> Args::text_list(std::string_view key, bool null_is_blank) {
  note(key, "value");
  const RequestJson* v = find(key, true);
  if (!v) return {};
  std::vector<std::string> out;
  // The list is named as a whole, not its element: the fault is in its type.
  if (v->is_array()) {
    out.reserve(v->size());
    for (const RequestJson& item : *v) {
      if (item.is_string()) {
        out.push_back(item.get<std::string>());
      } else if (item.is_null() && null_is_blank) {
        out.emplace_back();
      } else {
        // Stopping early leaves out shorter than the list, which the size check below turns into
        // the fault: ["a", 1, "b"] gives 1 against 3. An empty list gives 0 against 0 and is
        // accepted.
        break;
      }
    }
    if (out.size() == v->size()) return out;
  }
  fail(key, request_fault::kNotTextList);
  return {};
}

}  // namespace kestrune
