#include "port_reply.hpp"

#include <utility>

namespace kestrune::live {

std::string_view reason_of(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 411:
      return "Length Required";
    case 413:
      return "Content Too Large";
    case 415:
      return "Unsupported Media Type";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    default:
      return "Service Unavailable";
  }
}

Reply port_reply(int status, std::string_view type, std::string_view headers, Reply body,
                 bool head_only) {
  std::size_t length = 0;
  for (const auto& p : body) length += p.bytes.size();
  std::string head = "HTTP/1.1 " + std::to_string(status) + " ";
  head += reason_of(status);
  if (status != 304) {
    head += "\r\nContent-Type: ";
    head += type;
    head += "\r\nContent-Length: " + std::to_string(length);
  }
  head += "\r\n";
  head += kPortHeaders;
  head += headers;
  head += "\r\n";
  Reply out;
  out.reserve(body.size() + 1);
  out.push_back(Piece::of(std::move(head)));
  if (!head_only && status != 304)
    for (auto& p : body) out.push_back(std::move(p));
  return out;
}

Reply port_text(int status, std::string body, std::string_view headers, bool head_only) {
  Reply pieces;
  pieces.push_back(Piece::of(std::move(body)));
  return port_reply(status, kPlainText, headers, std::move(pieces), head_only);
}

}  // namespace kestrune::live
