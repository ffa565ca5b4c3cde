// Any bytes as what a client on the venue network sends the live port on
// one connection: read by the port's own request-head reader and answered
// by the live page, with a ranking published. What must hold: a head is
// only complete once its end is in, and the listener's cheap check for an
// end never passes one by; every answer is one well-formed HTTP/1.1 answer
// with the port's headers and no others; only GET or HEAD of "/" or
// "/live.json" is answered 200 (or 304, without a body, to a client naming
// a tag), only GET /live.json carries the ranking, and only a client that
// takes gzip is sent it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "live_page.hpp"
#include "request_head.hpp"

namespace {

using namespace kestrune::live;

constexpr std::size_t kMaxHead = ConnectionLimits{}.head_bytes;
constexpr const char* kMarker = "ถ้วยทองของฟัซ";

[[noreturn]] void fail(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "fuzz_live: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// A page switched on (on a loopback port nothing else uses) with a ranking
// published, kept for the whole run.
LivePage& page() {
  static LivePage* live = [] {
    ListenerOptions options;
    options.preferred_port = 0;
    options.bind_address = "127.0.0.1";
    auto* p = new LivePage(options);
    if (!p->start()) fail("the page did not start", "");
    kestrune::Json side = {{"title", "ชาย"},
                           {"unit", "คน"},
                           {"columns", kestrune::Json::array({"คะแนน"})},
                           {"emphasised", 0},
                           {"rows", kestrune::Json::array()}};
    kestrune::Json snapshot = {
        {"tournament", kMarker},
        {"boards", kestrune::Json::array(
                       {{{"type", "บุคคล"},
                         {"line", "OPEN"},
                         {"sections",
                          kestrune::Json::array({{{"heading", nullptr}, {"sides", {side}}}})}}})}};
    auto published = p->publish("fuzz", snapshot);
    if (!published || !*published) fail("the ranking was not published", "");
    return p;
  }();
  return *live;
}

bool is_allowed_header(std::string_view name) {
  for (std::string_view allowed :
       {"Content-Type", "Content-Length", "Connection", "X-Content-Type-Options", "Referrer-Policy",
        "X-Frame-Options", "Cache-Control", "Content-Security-Policy", "Allow", "Vary", "ETag",
        "Content-Encoding"})
    if (name == allowed) return true;
  return false;
}

void check_answer(const RequestHead& head, const std::string& text) {
  auto end = text.find("\r\n\r\n");
  if (!text.starts_with("HTTP/1.1 ") || text.size() < 12 || end == std::string::npos)
    fail("not an HTTP/1.1 answer", text);
  const std::string status = text.substr(9, 3);
  std::string_view lines(text.data(), end + 2);
  lines.remove_prefix(lines.find("\r\n") + 2);
  std::string length;
  bool nosniff = false;
  bool close = false;
  bool allow = false;
  bool gzip = false;
  while (!lines.empty()) {
    std::string_view line = lines.substr(0, lines.find("\r\n"));
    lines.remove_prefix(line.size() + 2);
    auto colon = line.find(": ");
    if (colon == std::string_view::npos || !is_allowed_header(line.substr(0, colon)))
      fail("a header the port does not send", text.substr(0, end));
    std::string_view name = line.substr(0, colon);
    std::string_view value = line.substr(colon + 2);
    if (name == "Content-Length") length = value;
    nosniff = nosniff || (name == "X-Content-Type-Options" && value == "nosniff");
    close = close || (name == "Connection" && value == "close");
    allow = allow || (name == "Allow" && value == "GET, HEAD");
    if (name == "Content-Encoding") {
      if (value != "gzip") fail("a coding the port does not make", text);
      gzip = true;
    }
  }
  if (!nosniff || !close) fail("an answer without nosniff or Connection: close", text);
  const std::string body = text.substr(end + 4);
  const bool complete = head.state == HeadState::complete;
  const bool head_only = complete && head.method == "HEAD";
  const bool readable = complete && (head.method == "GET" || head_only);
  const bool served = readable && (head.path == "/" || head.path == "/live.json");
  if (status == "304") {
    if (!served || head.if_none_match.empty()) fail("304 to a client that named no tag", text);
    if (!body.empty() || !length.empty() || gzip) fail("a 304 with a body", text);
    return;
  }
  if (head_only ? !body.empty() : length != std::to_string(body.size()))
    fail("Content-Length does not match the body", text);
  if (gzip && !accepts_gzip(head.accept_encoding)) fail("gzip to a client that takes none", text);
  if (gzip && !head_only && !body.starts_with("\x1f\x8b")) fail("gzip that is not", text);

  if (head.state == HeadState::malformed && status != "400") fail("a malformed head not 400", text);
  if (head.state == HeadState::too_large && status != "431") fail("a large head not 431", text);
  if (status == "200" && !served) fail("200 for something the port does not serve", text);
  if (complete && !readable && (status != "405" || !allow)) fail("a write not refused", text);
  if (body.find(kMarker) != std::string::npos &&
      !(head.method == "GET" && head.path == "/live.json"))
    fail("the ranking answered to another request", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  RequestHead head = read_request_head(in, kMaxHead);
  if (head.state == HeadState::complete) {
    if (head.length == 0 || head.length > in.size() || head.length > kMaxHead)
      fail("a head longer than its bytes", in);
    if (head.version != "HTTP/1.1" && head.version != "HTTP/1.0") fail("another version", in);
    std::string_view whole = in.substr(0, head.length);
    if (read_request_head(whole, kMaxHead).length != head.length)
      fail("the head alone reads differently", in);
    for (std::size_t cut : {head.length - 1, head.length / 2})
      if (read_request_head(whole.substr(0, cut), kMaxHead).state != HeadState::incomplete)
        fail("a part of a head read as more than incomplete", in);
    for (std::size_t checked : {head.length - 1, head.length / 2, std::size_t{0}})
      if (!head_may_be_complete(whole, checked, kMaxHead))
        fail("the end of a head passed by unnoticed", in);
  }
  if (head.state == HeadState::incomplete) {
    if (in.size() >= kMaxHead) fail("incomplete past the bytes allowed", in);
    return 0;  // the listener reads on
  }
  check_answer(head, reply_text(page().answer(head)));
  return 0;
}
