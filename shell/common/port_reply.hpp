// The answers of the ports on the venue network (the phones' live ranking and
// the scoring stations), written whole as one HTTP/1.1 response each: both
// close the connection after every answer and send the same guard fields.
#pragma once

#include <string>
#include <string_view>

#include "event_listener.hpp"
#include "gzip.hpp"
#include "request_head.hpp"

namespace kestrune::live {

inline constexpr const char* kPlainText = "text/plain; charset=utf-8";
inline constexpr const char* kJsonText = "application/json; charset=utf-8";

// Sent with every answer of either port.
inline constexpr std::string_view kPortHeaders =
    "Connection: close\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Referrer-Policy: no-referrer\r\n"
    "X-Frame-Options: DENY\r\n";

// The reason phrase of a status either port answers.
std::string_view reason_of(int status);

// The answer's head followed by its body (left out for HEAD, whose head
// still gives the body's length). A 304 has no body, type or length.
// `headers` are whole lines, each ending in CRLF.
Reply port_reply(int status, std::string_view type, std::string_view headers, Reply body,
                 bool head_only);

// A plain-text answer.
Reply port_text(int status, std::string body, std::string_view headers = {},
                bool head_only = false);

// A head-only 304 that leads with the validator, followed by the guard
// fields and `headers` (the caching fields a 200 would have had).
Reply not_modified(std::string_view etag, std::string_view headers);

// A page built into the program, kept with its compressed form and its tag.
struct EmbeddedPage {
  Piece bytes;  // empty when the build has none
  DeflatedPart deflated;
  std::string etag;
  const char* type = "text/html";

  // The asset at `path`. Its tag, "<tag_prefix>-<crc>-<size>", is the
  // build's: it holds from one run of the program to the next.
  static EmbeddedPage load(std::string_view path, std::string_view tag_prefix);
  bool empty() const { return bytes.bytes.empty(); }
};

// Where a 304 of a page names its tag: before the guard fields, as
// `not_modified` does, or after the page's caching fields, as a 200 does.
enum class TagIn304 { leading, with_fields };

struct PageAnswer {
  int status = 200;
  Reply reply;
};

// The answer to a GET or HEAD of a page that is there: 304 when the asker
// already holds its tag, gzip when it takes it, never cached unchecked.
// `policy` is the page's Content-Security-Policy.
PageAnswer page_answer(const EmbeddedPage& page, const RequestHead& head, std::string_view policy,
                       TagIn304 tag_in_304, bool head_only);

// The address a phone or station opens to reach a port.
std::string url_for(const std::string& host, int port);

}  // namespace kestrune::live
