// What both shells do with one "POST /invoke/<command>" request.
#pragma once

#include <string>
#include <string_view>

#include "json.hpp"
#include "state.hpp"
#include "util/result.hpp"

namespace kestrune {

struct InvokeAnswer {
  int status;        // 200 with the JSON result, otherwise the error as one JSON string
  std::string body;  // JSON text
};

// Decodes the body as the command's JSON object of arguments (an empty body
// counts as no arguments), runs the command and encodes its answer.
InvokeAnswer invoke_command(AppState& state, std::string_view command, std::string_view body);

// A request body as a JSON object; an empty body counts as no arguments.
Result<Json> parse_body_object(std::string_view body);

// An error answer carrying one JSON string.
InvokeAnswer error_answer(int status, std::string_view message);

// The platform description the interface asks for: which shell, which version.
std::string platform_info_json(std::string_view shell);

}  // namespace kestrune
