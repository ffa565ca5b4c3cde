// The command bridge: the catalogue of named commands and dispatch. Both
// shells hand every request to it; what a handler works with (its argument
// reader, its tournament's database) is in commands/handler.hpp.
#pragma once

#include <span>
#include <string_view>

#include "commands/handler.hpp"
#include "json.hpp"
#include "state.hpp"
#include "util/result.hpp"

namespace kestrune {

struct Command {
  std::string_view name;
  Handler handler;
  // For a command whose answer can be megabytes: the same answer written
  // straight as JSON text, which the shells send as it is.
  TextHandler text = nullptr;
};

// Every command the interface can call, in one table.
std::span<const Command> command_catalogue();

// The catalogue's entry of that name; nullptr when there is none.
const Command* find_command(std::string_view name);

// "ไม่รู้จักคำสั่ง: {name}": the answer to a name the catalogue lacks.
Error unknown_command(std::string_view name);

// Runs one command of the catalogue. Argument objects of the wrong shape and
// unexpected failures all come back as one error text; nothing escapes.
Result<Json> run_command(AppState& state, const Command& command, const RequestJson& args);

// run_command's answer as the JSON text a shell sends: the command's text
// handler when it has one, else its value written out (text that is not
// valid UTF-8 replaced rather than refused).
Result<std::string> run_command_text(AppState& state, const Command& command,
                                     const RequestJson& args);

// Looks the name up and runs it; an unknown name is unknown_command's error.
Result<Json> dispatch(AppState& state, std::string_view command, const RequestJson& args);

}  // namespace kestrune
