#include "http_shell.hpp"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "assets.hpp"
#include "invoke.hpp"
#include "live_page.hpp"
#include "station_port.hpp"

namespace kestrune {

namespace {

// ---- The guards ----

constexpr size_t kMaxRawBodyHint = kMaxPackageBody;
// Requests served on one connection before it is closed; idle connections
// still close after the keep-alive timeout.
constexpr size_t kKeepAliveRequests = 100000;

bool same_secret(const std::string& a, const std::string& b) {
  return a.size() == b.size() && !a.empty() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

constexpr const char* kJsonType = "application/json; charset=utf-8";

void answer(httplib::Response& res, const InvokeAnswer& a) {
  res.status = a.status;
  res.set_content(a.body, kJsonType);
}

// A command's answer, moved in rather than copied: a full read of a large
// tournament is megabytes, and a copy of it was held beside the answer
// until it had been sent.
void answer(httplib::Response& res, InvokeAnswer&& a) {
  res.status = a.status;
  res.body = std::move(a.body);
  res.set_header("Content-Type", kJsonType);
}

// Refuses the request with a JSON error and closes the connection after it.
httplib::Server::HandlerResponse refuse(httplib::Response& res, const InvokeAnswer& error) {
  answer(res, error);
  GuardedServer::close_after_answer();
  return httplib::Server::HandlerResponse::Handled;
}

httplib::Server::HandlerResponse refuse(httplib::Response& res, int status,
                                        std::string_view message) {
  return refuse(res, error_answer(status, message));
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

constexpr std::string_view kInvokePrefix = "/invoke/";
constexpr std::string_view kLivePrefix = "/platform/live/";
constexpr std::string_view kStationsPrefix = "/platform/stations/";

}  // namespace

bool host_allowed(std::string_view host, int port) {
  std::string p = ":" + std::to_string(port);
  return host == "127.0.0.1" + p || host == "localhost" + p;
}

std::string cookie_name(int port) { return "kestrune_token_" + std::to_string(port); }

std::string cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    auto end = header.find(';');
    auto part = trimmed(header.substr(0, end));
    if (part.size() > name.size() && part.substr(0, name.size()) == name &&
        part[name.size()] == '=')
      return std::string(part.substr(name.size() + 1));
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return "";
}

bool same_origin_request(std::string_view origin, std::string_view fetch_site,
                         std::string_view host) {
  // A page elsewhere, even on this machine under another port, sends its own
  // Origin with every POST; the browser's Sec-Fetch-Site says the same.
  if (!origin.empty() && origin != "http://" + std::string(host)) return false;
  if (!fetch_site.empty() && fetch_site != "same-origin" && fetch_site != "none") return false;
  return true;
}

bool content_type_is(std::string_view header, std::string_view media_type) {
  auto type = trimmed(header.substr(0, header.find(';')));
  return lower(type) == lower(media_type);
}

std::string local_redirect_target(std::string_view path) {
  size_t start = 0;
  while (start < path.size() && (path[start] == '/' || path[start] == '\\')) ++start;
  std::string_view rest = path.substr(start);
  for (unsigned char c : rest)
    if (c < 0x20 || c == 0x7f) return "/";
  return "/" + std::string(rest);
}

void install_routes(httplib::Server& server, AppState& state, HttpShellOptions& options,
                    CommandRunner run) {
  // A backstop for bodies without a stated length; each command's own limit
  // is checked from Content-Length before any of the body is read.
  server.set_payload_max_length(kMaxRawBodyHint);
  server.set_read_timeout(5);
  server.set_keep_alive_timeout(5);
  // httplib closes a connection after 5 requests by default, so every fifth
  // saved cell paid for a new connection and a hand-over to a worker; the
  // page's connections now stay open until they are idle for the timeout.
  server.set_keep_alive_max_count(kKeepAliveRequests);
  // An answer goes out as headers and then body. Held back until the first
  // part is acknowledged, the body waits for the browser's delayed
  // acknowledgement: tens of milliseconds on every saved cell.
  server.set_tcp_nodelay(true);

  server.set_pre_routing_handler([&options](const httplib::Request& req, httplib::Response& res) {
    GuardedServer::headers_read();
    const std::string host = req.get_header_value("Host");
    if (!host_allowed(host, options.port))
      return refuse(res, 403, "คำขอนี้ไม่ได้มาจากที่อยู่ของโปรแกรม (Host ไม่ถูกต้อง)");
    // Only the server's own page: a page of another site, or of another port
    // on this machine (which the browser counts as the same site and so
    // sends the cookie to), is refused whatever it carries.
    if (!same_origin_request(req.get_header_value("Origin"),
                             req.method == "GET" || req.method == "HEAD"
                                 ? std::string()
                                 : req.get_header_value("Sec-Fetch-Site"),
                             host))
      return refuse(res, 403, "คำขอนี้ไม่ได้มาจากหน้าของโปรแกรม จึงไม่ทำตาม");

    // The printed address carries the token once; it then lives in a cookie
    // that the browser only sends to this host.
    if (req.method == "GET" && req.has_param("token")) {
      if (!same_secret(req.get_param_value("token"), options.token))
        return refuse(res, 403, "รหัสเข้าใช้ไม่ถูกต้อง");
      res.set_header("Set-Cookie", cookie_name(options.port) + "=" + options.token +
                                       "; Path=/; HttpOnly; SameSite=Strict");
      res.set_redirect(local_redirect_target(req.path));
      return httplib::Server::HandlerResponse::Handled;
    }
    // Either proof is enough; a stale cookie never hides a correct header.
    if (!same_secret(req.get_header_value("X-Kestrune-Token"), options.token) &&
        !same_secret(cookie_value(req.get_header_value("Cookie"), cookie_name(options.port)),
                     options.token))
      return refuse(res, 403, "กรุณาเปิดโปรแกรมจากที่อยู่ที่ kestrune-server พิมพ์ไว้ (มีรหัสเข้าใช้)");

    const bool live_route =
        req.path.starts_with(kLivePrefix) || req.path.starts_with(kStationsPrefix);
    if (req.method == "POST" && (req.path.starts_with(kInvokePrefix) || live_route)) {
      std::string command = live_route ? "" : req.path.substr(kInvokePrefix.size());
      // JSON only: a form or a no-cors fetch of another page can only send
      // text/plain, form or multipart bodies.
      const char* wanted =
          !live_route && takes_raw_body(command) ? "application/octet-stream" : "application/json";
      if (!content_type_is(req.get_header_value("Content-Type"), wanted))
        return refuse(res, 415, std::string("ข้อมูลที่ส่งมาต้องเป็น ") + wanted);
      if (req.has_header("Transfer-Encoding"))
        return refuse(res, 411, "ต้องบอกขนาดข้อมูลที่ส่งมา (Content-Length)");
      const std::string length = req.get_header_value("Content-Length");
      if (!length.empty()) {
        char* end = nullptr;
        errno = 0;
        unsigned long long n = std::strtoull(length.c_str(), &end, 10);
        size_t most = req.path.starts_with(kLivePrefix) ? live::kMaxLiveBody
                      : live_route                      ? kMaxJsonBody
                                                        : max_request_body(command);
        if (errno != 0 || *end != '\0' || n > most) return refuse(res, body_too_large());
      }
    } else if (req.method != "GET" && req.method != "HEAD") {
      return refuse(res, 405, "ใช้ " + req.method + " กับ " + req.path + " ไม่ได้");
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server.Post(R"(/invoke/([A-Za-z0-9_]+))",
              [&state, run = std::move(run)](const httplib::Request& req, httplib::Response& res) {
                answer(res, run(state, req.matches[1].str(), req.body));
              });
  server.Post(R"(/invoke/.*)", [](const httplib::Request& req, httplib::Response& res) {
    answer(res, no_such_command(req.path.substr(kInvokePrefix.size())));
  });

  // The live ranking for phones: switched and fed by this page, served on a port of its own.
  server.Post(R"(/platform/live/([a-z]+))", [&options](const httplib::Request& req,
                                                       httplib::Response& res) {
    answer(res, options.live ? live::live_route(*options.live, req.matches[1].str(), req.body)
                             : error_answer(404, "ไม่พบสิ่งที่ขอ"));
  });

  // The scoring stations' port: switched by this page, for one tournament.
  server.Post(R"(/platform/stations/([a-z]+))", [&options](const httplib::Request& req,
                                                           httplib::Response& res) {
    answer(res, options.stations
                    ? live::station_route(*options.stations, req.matches[1].str(), req.body)
                    : error_answer(404, "ไม่พบสิ่งที่ขอ"));
  });

  server.Get("/platform/info", [&state](const httplib::Request&, httplib::Response& res) {
    res.set_content(platform_info_json("server", state.update.server),
                    "application/json; charset=utf-8");
  });
  server.Get("/platform/unreadable-files",
             [&state](const httplib::Request&, httplib::Response& res) {
               res.set_content(unreadable_files_json(state), "application/json; charset=utf-8");
             });

  server.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
    const assets::Asset* a = assets::find(req.path);
    if (!a) {
      res.status = 404;
      res.set_content("ไม่พบไฟล์", "text/plain; charset=utf-8");
      return;
    }
    res.set_content(reinterpret_cast<const char*>(a->data), a->size, a->mime);
    // Hashed asset names never change content; the document itself always reloads.
    bool hashed = std::string_view(a->path).starts_with("/assets/");
    res.set_header("Cache-Control", hashed ? "public, max-age=31536000, immutable" : "no-cache");
    // Another local page may not frame the interface and steer the user's clicks.
    res.set_header("Content-Security-Policy", "frame-ancestors 'self'");
  });

  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    if (res.status == 413) {
      answer(res, body_too_large());
    } else if (res.status == 404) {
      answer(res, error_answer(404, "ไม่พบสิ่งที่ขอ"));
    } else {
      answer(res, error_answer(res.status, "คำขอไม่ถูกต้อง (" + std::to_string(res.status) + ")"));
    }
  });
}

}  // namespace kestrune
