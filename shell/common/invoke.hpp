// What both shells do with one "POST /invoke/<command>" request.
#pragma once

#include <cstddef>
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

// A JSON command's arguments are small (the largest, an athlete import or a
// table export, is well under a megabyte), and a parsed body costs some
// twenty times its size: a few MiB is plenty and keeps a flood harmless.
inline constexpr std::size_t kMaxJsonBody = 8u << 20;
// The update package travels as raw bytes and is never parsed.
inline constexpr std::size_t kMaxPackageBody = 64u << 20;

// The largest request body the command accepts.
std::size_t max_request_body(std::string_view command);

// Whether the command takes its body as raw bytes rather than a JSON object.
bool takes_raw_body(std::string_view command);

// Decodes the body as the command's JSON object of arguments (an empty body
// counts as no arguments), runs the command and encodes its answer. An
// unknown command is a 404 and a body over max_request_body a 413, whichever
// shell the request came through. Large bodies wait for one of a few parsing
// slots, so that several at once cannot exhaust the memory; any failure,
// running out of memory included, is an error answer.
InvokeAnswer invoke_command(AppState& state, std::string_view command, std::string_view body);

// A request body as a JSON object; an empty body counts as no arguments.
// Its objects are sorted ones, read in n log n time whatever their size.
Result<RequestJson> parse_body_object(std::string_view body);

// An error answer carrying one JSON string.
InvokeAnswer error_answer(int status, std::string_view message);

// 413 with "ข้อมูลที่ส่งมาใหญ่เกินไป": a body over the limit of its route.
InvokeAnswer body_too_large();

// 404 with "ไม่รู้จักคำสั่ง: {command}": a name the catalogue lacks.
InvokeAnswer no_such_command(std::string_view command);

// The platform description the interface asks for: which shell, which
// version, the folders a path prompt can propose (the user's home folder
// and the data folder; "" when unknown), and the update server's address
// ("" when this build checks nowhere).
std::string platform_info_json(std::string_view shell, std::string_view update_server = {});

// The tournament files the last listing could not read, as a JSON list of
// {file, folder, error}: the interface names them on the tournament bar.
std::string unreadable_files_json(AppState& state);

}  // namespace kestrune
