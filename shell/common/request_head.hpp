// The head of an HTTP/1.x request (request line and header fields) as the
// venue network's ports read it from bytes that come from anyone there.
// Of the fields only those that choose the answer's form are kept (the tag
// the client holds, the codings it reads) and those that frame a body (its
// length, a transfer coding, its type); every one is checked to be well
// formed. The live port reads no body; the station port reads a small one.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kestrune::live {

enum class HeadState {
  incomplete,  // the blank line that ends the head has not arrived yet
  complete,
  malformed,  // not a request this port can read: answered 400
  too_large,  // no end within the bytes allowed: answered 431
};

struct RequestHead {
  HeadState state = HeadState::incomplete;
  // Views into the bytes read; set when complete.
  std::string_view method;   // a token, as sent ("GET", "HEAD", "POST", ...)
  std::string_view target;   // as sent
  std::string_view path;     // the target up to its query ("?") or fragment ("#")
  std::string_view version;  // "HTTP/1.0" or "HTTP/1.1"
  std::size_t length = 0;    // bytes of the head, the blank line included
  // The values of the first If-None-Match and Accept-Encoding fields, without
  // the spaces around them; empty when absent.
  std::string_view if_none_match;
  std::string_view accept_encoding;
  std::string_view content_type;
  // The Content-Length, when sent (digits only; two that differ are
  // malformed; one past what a size holds reads as the largest size).
  std::optional<std::size_t> content_length;
  // Whether a Transfer-Encoding field was sent (a chunked body, whose
  // length is not known before it is read).
  bool transfer_encoding = false;
  // The body that followed the head, when the listener reads bodies and
  // this one was whole (see ConnectionLimits::body_bytes); else empty.
  std::string_view body;
};

// Reads the head at the start of `bytes`. Lines end in CRLF or a bare LF;
// blank lines before the request line are skipped. The head must end within
// the first `max_bytes` bytes: when it does not and `bytes` already holds
// that many, the answer is too_large. Malformed: a request line that is not
// "token SP target SP HTTP/1.0|1.1" (the target without spaces or control
// characters), a header line that is not "token: value" (no control
// characters in the value), a folded header line, a CR that ends no line,
// a Content-Length that is not digits or is sent twice with two values.
RequestHead read_request_head(std::string_view bytes, std::size_t max_bytes);

// Whether the head of a connection whose bytes so far are `bytes` may have
// ended in what arrived after the first `checked` of them, or the bytes have
// reached `max_bytes`: only then is read_request_head worth calling, so a
// head trickled in byte by byte is read once, not once per byte.
bool head_may_be_complete(std::string_view bytes, std::size_t checked, std::size_t max_bytes);

// Whether an Accept-Encoding value takes gzip: "gzip", "x-gzip" or "*"
// listed without q=0 (and gzip not refused by name where "*" takes it).
bool accepts_gzip(std::string_view accept_encoding);

// Whether an If-None-Match value names `etag` (compared weakly, as this
// field is: W/"1" matches "1") or is "*".
bool none_match_names(std::string_view if_none_match, std::string_view etag);

}  // namespace kestrune::live
