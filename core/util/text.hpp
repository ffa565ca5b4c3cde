#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kestrune {

// Hashes text wherever it lies, so a map keyed by std::string can be searched
// with a string_view (with std::equal_to<>) without building a string.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};

// Puts values into a message template in place of each "{}", in order.
std::string format_message(std::string_view templ, std::initializer_list<std::string_view> values);

// Removes leading and trailing white space (ASCII and Unicode spaces common in Thai typing).
std::string trim(std::string_view text);

// Drops leading and trailing white space and turns every inner run of it
// (any Unicode White_Space character) into one ASCII space.
std::string collapse_spaces(std::string_view text);

// Replaces every invalid UTF-8 sequence with U+FFFD.
std::string utf8_lossy(std::string_view in);

}  // namespace kestrune
