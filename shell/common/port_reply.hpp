// The answers of the ports on the venue network (the phones' live ranking and
// the scoring stations), written whole as one HTTP/1.1 response each: both
// close the connection after every answer and send the same guard fields.
#pragma once

#include <string>
#include <string_view>

#include "event_listener.hpp"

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

}  // namespace kestrune::live
