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

// Field names and codings are compared without regard to ASCII case.
bool same_letters(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A Content-Length value: digits only (no sign, no list); a length past
// what a size holds reads as the largest size, which no limit takes.
std::optional<std::size_t> length_of(std::string_view value) {
  if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::size_t n = 0;
  for (char c : value) {
    const auto digit = static_cast<std::size_t>(c - '0');
    if (n > (static_cast<std::size_t>(-1) - digit) / 10) return static_cast<std::size_t>(-1);
    n = n * 10 + digit;
  }
  return n;
}

// Checks one header line and keeps the fields the port reads.
bool read_header_line(std::string_view line, RequestHead& head) {
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  // No space before the colon, and no line folded onto the one before.
  const std::string_view name = line.substr(0, colon);
  const std::string_view value = line.substr(colon + 1);
  if (!is_token(name) || !is_field_value(value)) return false;
  if (head.if_none_match.empty() && same_letters(name, "If-None-Match")) {
    head.if_none_match = trimmed(value);
  } else if (head.accept_encoding.empty() && same_letters(name, "Accept-Encoding")) {
    head.accept_encoding = trimmed(value);
  } else if (head.content_type.empty() && same_letters(name, "Content-Type")) {
    head.content_type = trimmed(value);
  } else if (same_letters(name, "Transfer-Encoding")) {
    head.transfer_encoding = true;
  } else if (same_letters(name, "Content-Length")) {
    // Two lengths that differ would frame the body two ways.
    const auto length = length_of(trimmed(value));
    if (!length || (head.content_length && *head.content_length != *length)) return false;
    head.content_length = length;
  }
  return true;
}

// Calls each(item) for the comma-separated items of a list field, trimmed,
// empty ones left out; stops early when each answers true.
template <class Each>
bool any_item(std::string_view list, Each&& each) {
  while (!list.empty()) {
    const auto comma = list.find(',');
    const std::string_view item = trimmed(list.substr(0, comma));
    if (!item.empty() && each(item)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// Whether the parameters of one coding ("q=0.5" of "gzip;q=0.5") weigh it
// 0, refusing it ("q=0", "q=0.000").
bool refused_by_weight(std::string_view params) {
  while (!params.empty()) {
    const auto semi = params.find(';');
    const std::string_view param = trimmed(params.substr(0, semi));
    if (param.size() >= 2 && (param[0] | 0x20) == 'q' && param[1] == '=') {
      const std::string_view q = trimmed(param.substr(2));
      return !q.empty() && q[0] == '0' && q.find_first_not_of("0.", 0) == std::string_view::npos;
    }
    if (semi == std::string_view::npos) break;
    params.remove_prefix(semi + 1);
  }
  return false;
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
    if (!read_header_line(line, head)) return refused(HeadState::malformed);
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

bool accepts_gzip(std::string_view accept_encoding) {
  bool by_name = false, refused_by_name = false, by_star = false;
  any_item(accept_encoding, [&](std::string_view item) {
    const auto semi = item.find(';');
    const std::string_view coding = trimmed(item.substr(0, semi));
    const bool refused = semi != std::string_view::npos && refused_by_weight(item.substr(semi + 1));
    if (same_letters(coding, "gzip") || same_letters(coding, "x-gzip")) {
      (refused ? refused_by_name : by_name) = true;
    } else if (coding == "*" && !refused) {
      by_star = true;
    }
    return false;
  });
  return by_name || (by_star && !refused_by_name);
}

bool none_match_names(std::string_view if_none_match, std::string_view etag) {
  auto opaque = [](std::string_view tag) {
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    return tag;
  };
  return any_item(if_none_match,
                  [&](std::string_view tag) { return tag == "*" || opaque(tag) == opaque(etag); });
}

}  // namespace kestrune::live
