#include "http_shell.hpp"

#include <httplib.h>
#include <sodium.h>

#include "assets.hpp"
#include "invoke.hpp"

namespace kestrune {

namespace {

constexpr const char* kCookieName = "kestrune_token";
constexpr size_t kMaxBody = 64u << 20;  // update packages are the largest bodies

bool same_secret(const std::string& a, const std::string& b) {
  return a.size() == b.size() && !a.empty() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

void answer(httplib::Response& res, const InvokeAnswer& a) {
  res.status = a.status;
  res.set_content(a.body, "application/json; charset=utf-8");
}

}  // namespace

bool host_allowed(std::string_view host, int port) {
  std::string p = ":" + std::to_string(port);
  return host == "127.0.0.1" + p || host == "localhost" + p;
}

std::string token_from_cookie(std::string_view header) {
  while (!header.empty()) {
    auto end = header.find(';');
    auto part = header.substr(0, end);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    std::string_view prefix = "kestrune_token=";
    if (part.substr(0, prefix.size()) == prefix) return std::string(part.substr(prefix.size()));
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return "";
}

void install_routes(httplib::Server& server, AppState& state, HttpShellOptions& options) {
  server.set_payload_max_length(kMaxBody);

  server.set_pre_routing_handler([&options](const httplib::Request& req, httplib::Response& res) {
    if (!host_allowed(req.get_header_value("Host"), options.port)) {
      answer(res, error_answer(403, "คำขอนี้ไม่ได้มาจากที่อยู่ของโปรแกรม (Host ไม่ถูกต้อง)"));
      return httplib::Server::HandlerResponse::Handled;
    }
    // The printed address carries the token once; it then lives in a cookie
    // that the browser only sends to this origin.
    if (req.method == "GET" && req.has_param("token")) {
      if (!same_secret(req.get_param_value("token"), options.token)) {
        answer(res, error_answer(403, "รหัสเข้าใช้ไม่ถูกต้อง"));
        return httplib::Server::HandlerResponse::Handled;
      }
      res.set_header("Set-Cookie", std::string(kCookieName) + "=" + options.token +
                                       "; Path=/; HttpOnly; SameSite=Strict");
      res.set_redirect(req.path.empty() ? "/" : req.path);
      return httplib::Server::HandlerResponse::Handled;
    }
    std::string presented = token_from_cookie(req.get_header_value("Cookie"));
    if (presented.empty()) presented = req.get_header_value("X-Kestrune-Token");
    if (!same_secret(presented, options.token)) {
      answer(res, error_answer(403, "กรุณาเปิดโปรแกรมจากที่อยู่ที่ kestrune-server พิมพ์ไว้ (มีรหัสเข้าใช้)"));
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server.Post(R"(/invoke/([A-Za-z0-9_]+))",
              [&state](const httplib::Request& req, httplib::Response& res) {
                answer(res, invoke_command(state, req.matches[1].str(), req.body));
              });
  server.Post(R"(/invoke/.*)", [](const httplib::Request& req, httplib::Response& res) {
    answer(res, error_answer(404, "ไม่รู้จักคำสั่ง: " + req.path.substr(std::string("/invoke/").size())));
  });

  server.Get("/platform/info", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(platform_info_json("server"), "application/json; charset=utf-8");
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
  });

  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    if (res.status == 413) {
      answer(res, error_answer(413, "ข้อมูลที่ส่งมาใหญ่เกินไป"));
    } else if (res.status == 404) {
      answer(res, error_answer(404, "ไม่พบสิ่งที่ขอ"));
    } else {
      answer(res, error_answer(res.status, "คำขอไม่ถูกต้อง (" + std::to_string(res.status) + ")"));
    }
  });
}

}  // namespace kestrune
