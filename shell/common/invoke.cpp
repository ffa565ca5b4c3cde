#include "invoke.hpp"

#include "bridge.hpp"
#include "product.hpp"

namespace kestrune {

InvokeAnswer error_answer(int status, std::string_view message) {
  return {status, Json(std::string(message)).dump(-1, ' ', false, Json::error_handler_t::replace)};
}

Result<Json> parse_body_object(std::string_view body) {
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return Json::object();
  Json v = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded() || !v.is_object()) return Error{"ข้อมูลที่ส่งมาต้องเป็น JSON object"};
  return v;
}

InvokeAnswer invoke_command(AppState& state, std::string_view command, std::string_view body) {
  bool known = false;
  for (const auto& c : command_catalogue()) known = known || c.name == command;
  if (!known) return error_answer(404, "ไม่รู้จักคำสั่ง: " + std::string(command));

  auto args = parse_body_object(body);
  if (!args) return error_answer(400, "คำสั่ง " + std::string(command) + ": " + args.message());
  auto result = dispatch(state, command, *args);
  if (!result) return error_answer(400, result.message());
  // Text that is not valid UTF-8 (an odd file name, say) is replaced rather than refused.
  return {200, result->dump(-1, ' ', false, Json::error_handler_t::replace)};
}

std::string platform_info_json(std::string_view shell) {
  return Json{{"shell", std::string(shell)}, {"version", std::string(kVersion)}}.dump();
}

}  // namespace kestrune
