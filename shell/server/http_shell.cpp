#include "http_shell.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "assets.hpp"
#include "invoke.hpp"

namespace kestrune {

namespace {

using Clock = std::chrono::steady_clock;

// ---- Reading requests under deadlines ----

// Waits until fd is ready for `events` or the time is up; true when ready.
bool wait_for(int fd, short events, std::chrono::milliseconds timeout) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, timeout.count())));
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

// One connection's socket as httplib reads and writes it, with the deadlines
// of the request being read: the headers must be in within limits.headers of
// the request's start and fit in limits.header_bytes, the whole request
// within limits.request.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(int sock, const RequestLimits& limits) : sock_(sock), limits_(limits) {}

  void begin_request() {
    started_ = Clock::now();
    in_headers_ = true;
    header_bytes_ = 0;
    close_after_ = false;
  }
  void headers_read() { in_headers_ = false; }
  void close_after_answer() { close_after_ = true; }
  bool must_close() const { return close_after_; }

  bool is_readable() const override {
    return buffered() > 0 || wait_for(sock_, POLLIN, remaining());
  }
  bool is_writable() const override { return wait_for(sock_, POLLOUT, kWriteTimeout); }

  ssize_t read(char* ptr, size_t size) override {
    if (size == 0) return 0;
    if (buffered() == 0) {
      auto left = remaining();
      if (left.count() <= 0 || !wait_for(sock_, POLLIN, left)) return -1;
      ssize_t n;
      do {
        n = ::recv(sock_, buf_.data(), buf_.size(), 0);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      off_ = 0;
      len_ = static_cast<size_t>(n);
    }
    size_t n = std::min(size, buffered());
    if (in_headers_) {
      header_bytes_ += n;
      if (header_bytes_ > limits_.header_bytes) return -1;
    }
    std::memcpy(ptr, buf_.data() + off_, n);
    off_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    ssize_t n;
    do {
      n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    address_of(true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    address_of(false, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  static constexpr std::chrono::milliseconds kWriteTimeout{5000};

  size_t buffered() const { return len_ - off_; }

  std::chrono::milliseconds remaining() const {
    auto limit = in_headers_ ? limits_.headers : limits_.request;
    return std::chrono::duration_cast<std::chrono::milliseconds>(started_ + limit - Clock::now());
  }

  void address_of(bool peer, std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    auto* sa = reinterpret_cast<sockaddr*>(&addr);
    if ((peer ? ::getpeername(sock_, sa, &len) : ::getsockname(sock_, sa, &len)) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
      auto* in = reinterpret_cast<sockaddr_in*>(&addr);
      ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
      port = ntohs(in->sin_port);
    } else if (addr.ss_family == AF_INET6) {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&addr);
      ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
      port = ntohs(in6->sin6_port);
    }
    ip = text;
  }

  int sock_;
  RequestLimits limits_;
  Clock::time_point started_ = Clock::now();
  bool in_headers_ = true;
  size_t header_bytes_ = 0;
  bool close_after_ = false;
  std::array<char, 4096> buf_{};
  size_t off_ = 0;
  size_t len_ = 0;
};

// The stream of the request this worker thread is reading, for the routes.
thread_local DeadlineStream* current_stream = nullptr;

// After answering a request whose body was never read: stop sending, then
// read and drop what the client still sends for a moment, so that closing
// does not reset the connection before the client has read the answer.
void drain_and_close(int sock) {
  ::shutdown(sock, SHUT_WR);
  constexpr auto kDrainTime = std::chrono::seconds(2);
  constexpr size_t kDrainBytes = 128u << 20;
  auto until = Clock::now() + kDrainTime;
  std::array<char, 16384> sink{};
  size_t drained = 0;
  while (drained < kDrainBytes) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0 || !wait_for(sock, POLLIN, left)) break;
    ssize_t n = ::recv(sock, sink.data(), sink.size(), 0);
    if (n <= 0) break;
    drained += static_cast<size_t>(n);
  }
  ::close(sock);
}

// ---- The guards ----

constexpr size_t kMaxRawBodyHint = kMaxPackageBody;

bool same_secret(const std::string& a, const std::string& b) {
  return a.size() == b.size() && !a.empty() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

void answer(httplib::Response& res, const InvokeAnswer& a) {
  res.status = a.status;
  res.set_content(a.body, "application/json; charset=utf-8");
}

// Refuses the request with a JSON error and closes the connection after it.
httplib::Server::HandlerResponse refuse(httplib::Response& res, int status,
                                        std::string_view message) {
  answer(res, error_answer(status, message));
  GuardedServer::close_after_answer();
  return httplib::Server::HandlerResponse::Handled;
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

}  // namespace

void GuardedServer::headers_read() {
  if (current_stream) current_stream->headers_read();
}

void GuardedServer::close_after_answer() {
  if (current_stream) current_stream->close_after_answer();
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  DeadlineStream strm(sock, limits_);
  bool ret = false;
  bool drain = false;
  const auto idle = std::chrono::seconds(keep_alive_timeout_sec_);
  for (size_t count = keep_alive_max_count_;
       svr_sock_ != INVALID_SOCKET && count > 0 && wait_for(sock, POLLIN, idle); --count) {
    strm.begin_request();
    current_stream = &strm;
    bool connection_closed = false;
    ret = process_request(strm, count == 1, connection_closed, nullptr);
    current_stream = nullptr;
    if (strm.must_close()) {
      drain = true;
      break;
    }
    if (!ret || connection_closed) break;
  }
  if (drain) {
    drain_and_close(sock);
  } else {
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
  }
  return ret;
}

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

    if (req.method == "POST" && req.path.starts_with(kInvokePrefix)) {
      std::string command = req.path.substr(kInvokePrefix.size());
      // JSON only: a form or a no-cors fetch of another page can only send
      // text/plain, form or multipart bodies.
      const char* wanted =
          takes_raw_body(command) ? "application/octet-stream" : "application/json";
      if (!content_type_is(req.get_header_value("Content-Type"), wanted))
        return refuse(res, 415, std::string("ข้อมูลที่ส่งมาต้องเป็น ") + wanted);
      if (req.has_header("Transfer-Encoding"))
        return refuse(res, 411, "ต้องบอกขนาดข้อมูลที่ส่งมา (Content-Length)");
      const std::string length = req.get_header_value("Content-Length");
      if (!length.empty()) {
        char* end = nullptr;
        errno = 0;
        unsigned long long n = std::strtoull(length.c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || n > max_request_body(command))
          return refuse(res, 413, "ข้อมูลที่ส่งมาใหญ่เกินไป");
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
    answer(res, error_answer(404, "ไม่รู้จักคำสั่ง: " + req.path.substr(kInvokePrefix.size())));
  });

  server.Get("/platform/info", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(platform_info_json("server"), "application/json; charset=utf-8");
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
      answer(res, error_answer(413, "ข้อมูลที่ส่งมาใหญ่เกินไป"));
    } else if (res.status == 404) {
      answer(res, error_answer(404, "ไม่พบสิ่งที่ขอ"));
    } else {
      answer(res, error_answer(res.status, "คำขอไม่ถูกต้อง (" + std::to_string(res.status) + ")"));
    }
  });
}

}  // namespace kestrune
