#include "port_reply.hpp"

#include <cstdio>
#include <utility>

#include "assets.hpp"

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

Reply not_modified(std::string_view etag, std::string_view headers) {
  std::string head = "HTTP/1.1 304 Not Modified\r\nETag: ";
  head += etag;
  head += "\r\n";
  head += kPortHeaders;
  head += headers;
  head += "\r\n";
  Reply out;
  out.push_back(Piece::of(std::move(head)));
  return out;
}

EmbeddedPage EmbeddedPage::load(std::string_view path, std::string_view tag_prefix) {
  EmbeddedPage page;
  if (const assets::Asset* a = assets::find(path)) {
    page.bytes = Piece::of_static({reinterpret_cast<const char*>(a->data), a->size});
    page.type = a->mime;
    page.deflated = deflate_part(page.bytes.bytes);
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", page.deflated.crc);
    page.etag = "\"";
    page.etag += tag_prefix;
    page.etag += "-" + std::string(crc) + "-" + std::to_string(page.deflated.size) + "\"";
  }
  return page;
}

PageAnswer page_answer(const EmbeddedPage& page, const RequestHead& head, std::string_view policy,
                       TagIn304 tag_in_304, bool head_only) {
  std::string headers = "Cache-Control: no-cache\r\nVary: Accept-Encoding\r\n";
  headers += "Content-Security-Policy: ";
  headers += policy;
  headers += "\r\n";
  const bool held = none_match_names(head.if_none_match, page.etag);
  if (held && tag_in_304 == TagIn304::leading) return {304, not_modified(page.etag, headers)};
  headers += "ETag: " + page.etag + "\r\n";
  if (held) return {304, port_reply(304, page.type, headers, {}, true)};
  if (accepts_gzip(head.accept_encoding)) {
    headers += "Content-Encoding: gzip\r\n";
    return {200,
            port_reply(200, page.type, headers, gzip_around("", page.deflated, ""), head_only)};
  }
  return {200, port_reply(200, page.type, headers, Reply{page.bytes}, head_only)};
}

std::string url_for(const std::string& host, int port) {
  return "http://" + host + ":" + std::to_string(port) + "/";
}

}  // namespace kestrune::live
