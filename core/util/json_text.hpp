// Writing JSON text directly, for answers too large to build as a tree of
// values first: the text comes out byte for byte as Json::dump(-1, ' ',
// false, replace) writes the same values, so a command may answer either way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune::json_text {

// Appends the text as a JSON string. Valid UTF-8 is copied as it is; a text
// with control characters or invalid UTF-8 is written by the JSON library
// itself, so its escapes and replacements are the library's.
void append_string(std::string& out, std::string_view text);

void append_integer(std::string& out, int64_t value);

inline void append_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

}  // namespace kestrune::json_text
