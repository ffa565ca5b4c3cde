/*
 * Carries one request from a command name and raw body bytes to a status and JSON text.
 * invoke_command looks the name up, checks the body's size, may wait for a slot, parses and runs,
 * and turns failures into error answers. The slots belong to the whole process, so requests on
 * different threads wait for each other there. The last two functions describe the program and its
 * unreadable files without running a command.
 */
#include "invoke.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <semaphore>

#include "bridge.hpp"
#include "commands/commands.hpp"
#include "product.hpp"
#include "storage/paths.hpp"
#include "util/allocator.hpp"

namespace kestrune {

namespace {

// Bodies above this size take a parsing slot; smaller ones cost too little to count.
constexpr std::size_t kLargeBody = 256u << 10;
// Answers above this size give their freed memory back when made.
constexpr std::size_t kLargeAnswer = 1u << 20;
std::counting_semaphore<2> large_body_slots(2);

// Holds a slot for its scope, so a command that throws gives it back too. A copy would release the
// same slot twice, hence none can be made.
struct SlotHold {
  explicit SlotHold(bool take) : held(take) {
    if (held) large_body_slots.acquire();
  }
  ~SlotHold() {
    if (held) large_body_slots.release();
  }
  SlotHold(const SlotHold&) = delete;
  SlotHold& operator=(const SlotHold&) = delete;
  bool held;
};

std::string home_dir() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

}  // namespace

std::size_t max_request_body(std::string_view command) {
  return takes_raw_body(command) ? kMaxPackageBody : kMaxJsonBody;
}

bool takes_raw_body(std::string_view command) { return command == "install_update"; }

// Bytes that are not UTF-8 are replaced, since dump would otherwise throw. invoke_command calls
// this from its catch blocks, where a throw would escape to the caller.
InvokeAnswer error_answer(int status, std::string_view message) {
  return {status, Json(std::string(message)).dump(-1, ' ', false, Json::error_handler_t::replace)};
}

InvokeAnswer body_too_large() { return error_answer(413, "ข้อมูลที่ส่งมาใหญ่เกินไป"); }

InvokeAnswer no_such_command(std::string_view command) {
  return error_answer(404, unknown_command(command).message);
}

// Text that parses but is no object, such as [1] or 3, is refused like broken JSON.
Result<RequestJson> parse_body_object(std::string_view body) {
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return RequestJson::object();
  RequestJson v = RequestJson::parse(body, nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded() || !v.is_object())
    return Error{"ข้อผิดพลาดภายในโปรแกรม: ข้อมูลที่ส่งมาไม่ใช่ออบเจกต์"};
  return v;
}

InvokeAnswer invoke_command(AppState& state, std::string_view command, std::string_view body) {
  const Command* found = find_command(command);
  if (!found) return no_such_command(command);
  if (body.size() > max_request_body(command)) return body_too_large();

  try {
    // Held until the return, so it covers running the command as well as parsing. A third body
    // above 256 KiB blocks its thread here until one of the two before it is done.
    SlotHold slot(body.size() > kLargeBody);
    // The update package is the body itself, not a JSON object of arguments.
    if (takes_raw_body(command)) {
      auto result = commands::install_update_package(state, body);
      if (!result) return error_answer(400, result.message());
      return {200, result->dump()};
    }
    auto args = parse_body_object(body);
    if (!args) return error_answer(400, arguments_not_object(command).message);
    auto result = run_command_text(state, *found, *args);
    if (!result) return error_answer(400, result.message());
    InvokeAnswer answer{200, std::move(*result)};
    // What a large answer's making freed goes back to the system at once, so
    // repeated reads of a large tournament do not hold their peak.
    if (answer.body.size() > kLargeAnswer) release_free_memory();
    return answer;
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception, so this handler has to stand before the general one.
    return error_answer(507, "หน่วยความจำไม่พอสำหรับคำสั่ง " + std::string(command));
  } catch (const std::exception& e) {
    return error_answer(500, "คำสั่ง " + std::string(command) + " ล้มเหลวโดยไม่คาดคิด: " + e.what());
  }
}

std::string platform_info_json(std::string_view shell, std::string_view update_server) {
  auto data = data_dir();
  return Json{{"shell", std::string(shell)},
              {"version", std::string(kVersion)},
              {"homeDir", home_dir()},
              {"dataDir", data ? data->string() : std::string()},
              {"updateServer", std::string(update_server)}}
      .dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string unreadable_files_json(AppState& state) {
  // Made an array from the start: with no files a default Json would be written as null, not [].
  Json list = Json::array();
  for (const auto& f : state.unreadable_files.get())
    list.push_back({{"file", f.file}, {"folder", f.folder}, {"error", f.error}});
  return list.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace kestrune
