#include "util/json_text.hpp"

#include <charconv>
#include <cstddef>

#include "json.hpp"

namespace kestrune::json_text {

namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at text[i] (a lead byte of
// 0x80 or above), or 0 when it is not one: overlong forms, surrogates and
// code points past U+10FFFF are refused, as the JSON library refuses them.
size_t sequence_length(std::string_view text, size_t i) {
  const auto at = [&](size_t k) -> unsigned char {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
  };
  const unsigned char lead = at(0);
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(at(1)) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char second = at(1);
    const bool ok = lead == 0xE0   ? (second >= 0xA0 && second <= 0xBF)
                    : lead == 0xED ? (second >= 0x80 && second <= 0x9F)
                                   : continuation(second);
    return ok && continuation(at(2)) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char second = at(1);
    const bool ok = lead == 0xF0   ? (second >= 0x90 && second <= 0xBF)
                    : lead == 0xF4 ? (second >= 0x80 && second <= 0x8F)
                                   : continuation(second);
    return ok && continuation(at(2)) && continuation(at(3)) ? 4 : 0;
  }
  return 0;
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
  const size_t start = out.size();
  out += '"';
  size_t plain = 0;  // the first byte not yet copied
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t n = 1;
    if (c >= 0x80) {
      n = sequence_length(text, i);
    } else if (c == '"' || c == '\\') {
      out.append(text.substr(plain, i - plain));
      out += '\\';
      plain = i;
    } else if (c < 0x20) {
      n = 0;
    }
    if (n == 0) {
      // A byte the library escapes or replaces in its own way: it writes the text.
      out.resize(start);
      out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
    }
    i += n;
  }
  out.append(text.substr(plain));
  out += '"';
}

void append_integer(std::string& out, int64_t value) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  out.append(buf, end);
}

}  // namespace kestrune::json_text
