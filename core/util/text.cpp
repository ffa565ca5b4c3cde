/*
 * Works on UTF-8 text byte by byte: fills message templates, trims and collapses white space, and
 * replaces invalid sequences. trim and collapse_spaces both rest on space_at, which measures a
 * white-space character at the front of a view, and space_before applies the same test to the end.
 * The input is only viewed, and each public function returns a new string.
 */
#include "util/text.hpp"

#include <cstdint>

namespace kestrune {

// Inserted values are not scanned again, so a {} inside one stays as it is. Surplus values are
// ignored and surplus placeholders are copied as text: "{} of {}" with the single value 3 gives "3
// of {}".
std::string format_message(std::string_view templ, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(templ.size() + 32);
  auto next = values.begin();
  for (size_t i = 0; i < templ.size(); ++i) {
    if (templ[i] == '{' && i + 1 < templ.size() && templ[i + 1] == '}' && next != values.end()) {
      out.append(*next++);
      ++i;
    } else {
      out.push_back(templ[i]);
    }
  }
  return out;
}

namespace {

// Length of the white-space code point at the start of s, or 0.
size_t space_at(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  // U+0085 next line, U+00A0 no-break space
  if (s.size() >= 2 && c == 0xC2 &&
      (static_cast<unsigned char>(s[1]) == 0x85 || static_cast<unsigned char>(s[1]) == 0xA0))
    return 2;
  // U+1680 ogham space mark
  if (s.size() >= 3 && c == 0xE1 && static_cast<unsigned char>(s[1]) == 0x9A &&
      static_cast<unsigned char>(s[2]) == 0x80)
    return 3;
  if (s.size() >= 3 && c == 0xE2) {
    unsigned char c1 = static_cast<unsigned char>(s[1]), c2 = static_cast<unsigned char>(s[2]);
    // U+2000..U+200A, U+2028, U+2029, U+202F, U+205F
    if (c1 == 0x80 && (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) return 3;
    if (c1 == 0x81 && c2 == 0x9F) return 3;
  }
  // U+3000 ideographic space
  if (s.size() >= 3 && c == 0xE3 && static_cast<unsigned char>(s[1]) == 0x80 &&
      static_cast<unsigned char>(s[2]) == 0x80)
    return 3;
  return 0;
}

// Tries the last one, two and three bytes, and accepts a length only if space_at uses exactly that
// many. For text ending in E3 80 80 the first two tries give 0 and the third matches.
size_t space_before(std::string_view s) {
  if (s.empty()) return 0;
  for (size_t len : {1u, 2u, 3u}) {
    if (s.size() >= len && space_at(s.substr(s.size() - len)) == len) return len;
  }
  return 0;
}

}  // namespace

std::string trim(std::string_view text) {
  while (size_t n = space_at(text)) text.remove_prefix(n);
  while (size_t n = space_before(text)) text.remove_suffix(n);
  return std::string(text);
}

std::string collapse_spaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool gap = false;
  // Continuation bytes never begin a white-space sequence, so stepping byte by
  // byte cannot split a character.
  while (!text.empty()) {
    if (size_t n = space_at(text)) {
      // The space is only noted here and written once another character follows, which drops a
      // trailing run; the test on out drops a leading one.
      gap = !out.empty();
      text.remove_prefix(n);
      continue;
    }
    if (gap) out.push_back(' ');
    gap = false;
    out.push_back(text.front());
    text.remove_prefix(1);
  }
  return out;
}

std::string utf8_lossy(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    size_t len = c < 0x80           ? 1
                 : (c >> 5) == 0x6  ? 2
                 : (c >> 4) == 0xE  ? 3
                 : (c >> 3) == 0x1E ? 4
                                    : 0;
    bool valid = len > 0 && i + len <= in.size();
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; valid && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(in[i + k]);
      if ((cc >> 6) != 0x2) valid = false;
      // Each continuation byte adds six bits: E0 B8 81 starts at 0, becomes 0x38, then 0xE01.
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (valid) {
      // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
      valid = !((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF);
    }
    if (valid) {
      out.append(in.substr(i, len));
      i += len;
    } else {
      out.append("\xEF\xBF\xBD");
      // Stepping one byte keeps a valid character that follows a broken lead byte. A cut-off E0 B8
      // at the end therefore gives two replacement characters.
      i += 1;
    }
  }
  return out;
}

}  // namespace kestrune
