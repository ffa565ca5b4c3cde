#include "request_head.hpp"

#include <algorithm>

namespace kestrune::live {

namespace {

// Blank lines a client may send before its request line (some send one
// after the body of a previous request); more is not a request.
constexpr int kLeadingBlankLines = 2;

bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return is_token_char(static_cast<unsigned char>(c));
  });
}

// A target is printable ASCII without spaces.
bool is_target(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7F;
  });
}

// A field value may carry tabs and bytes above ASCII, but no other control characters.
bool is_field_value(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u != 0x7F);
  });
}

bool parse_request_line(std::string_view line, RequestHead& head) {
  auto first = line.find(' ');
  if (first == std::string_view::npos) return false;
  auto second = line.find(' ', first + 1);
  if (second == std::string_view::npos) return false;
  head.method = line.substr(0, first);
  head.target = line.substr(first + 1, second - first - 1);
  head.version = line.substr(second + 1);
  if (!is_token(head.method) || !is_target(head.target)) return false;
  if (head.version != "HTTP/1.1" && head.version != "HTTP/1.0") return false;
  head.path = head.target.substr(0, head.target.find_first_of("?#"));
  return true;
}

bool is_header_line(std::string_view line) {
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  // No space before the colon, and no line folded onto the one before.
  return is_token(line.substr(0, colon)) && is_field_value(line.substr(colon + 1));
}

RequestHead refused(HeadState state) {
  RequestHead head;
  head.state = state;
  return head;
}

}  // namespace

RequestHead read_request_head(std::string_view bytes, std::size_t max_bytes) {
  const std::string_view within = bytes.substr(0, std::min(bytes.size(), max_bytes));
  const HeadState unended =
      bytes.size() >= max_bytes ? HeadState::too_large : HeadState::incomplete;
  RequestHead head;
  bool request_line = false;
  int blank_lines = 0;
  std::size_t pos = 0;
  for (;;) {
    auto end = within.find('\n', pos);
    if (end == std::string_view::npos) return refused(unended);
    std::string_view line = within.substr(pos, end - pos);
    pos = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos) return refused(HeadState::malformed);
    if (!request_line) {
      if (line.empty()) {
        if (++blank_lines > kLeadingBlankLines) return refused(HeadState::malformed);
        continue;
      }
      if (!parse_request_line(line, head)) return refused(HeadState::malformed);
      request_line = true;
      continue;
    }
    if (line.empty()) {
      head.state = HeadState::complete;
      head.length = pos;
      return head;
    }
    if (!is_header_line(line)) return refused(HeadState::malformed);
  }
}

bool head_may_be_complete(std::string_view bytes, std::size_t checked, std::size_t max_bytes) {
  if (bytes.size() >= max_bytes) return true;
  // The end is "\n\n" or "\n\r\n"; one that ends in the new bytes may begin
  // two bytes before them.
  std::size_t from = checked >= 2 ? checked - 2 : 0;
  for (auto nl = bytes.find('\n', from); nl != std::string_view::npos;
       nl = bytes.find('\n', nl + 1)) {
    std::string_view rest = bytes.substr(nl + 1);
    if (rest.starts_with('\n') || rest.starts_with("\r\n")) return true;
  }
  return false;
}

}  // namespace kestrune::live
