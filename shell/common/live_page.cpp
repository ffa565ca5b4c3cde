#include "live_page.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "assets.hpp"
#include "live_snapshot.hpp"

namespace kestrune::live {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPagePath = "/live.html";
constexpr const char* kText = "text/plain; charset=utf-8";
constexpr const char* kJson = "application/json; charset=utf-8";

// The page's own script and styles are written inside it; it may ask its own
// origin for data and nothing else, and no other page may frame it.
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
    "connect-src 'self'; img-src 'self' data:; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

// Lower is more likely the network the phones are on.
int rank_of(const NetworkAddress& a) {
  static constexpr std::array<std::string_view, 12> kVirtual = {"docker", "br-", "veth",  "virbr",
                                                                "lxc",    "lxd", "vmnet", "vboxnet",
                                                                "utun",   "tun", "tap",   "zt"};
  bool virtual_adapter = std::any_of(kVirtual.begin(), kVirtual.end(), [&](std::string_view p) {
    return a.interface_name.starts_with(p);
  });
  in_addr addr{};
  if (::inet_pton(AF_INET, a.ip.c_str(), &addr) != 1) return 9;
  std::uint32_t ip = ntohl(addr.s_addr);
  bool is_private = (ip >> 16) == 0xC0A8 ||       // 192.168.0.0/16
                    (ip >> 24) == 10 ||           // 10.0.0.0/8
                    (ip >> 20) == (0xAC10 >> 4);  // 172.16.0.0/12
  bool link_local = (ip >> 16) == 0xA9FE;         // 169.254.0.0/16
  if (link_local) return 6;
  if (virtual_adapter) return is_private ? 4 : 5;
  return is_private ? 0 : 2;
}

void refuse_method(const httplib::Request& req, httplib::Response& res) {
  res.status = 405;
  res.set_header("Allow", "GET, HEAD");
  res.set_content("หน้านี้ดูได้อย่างเดียว (ใช้ " + req.method + " ไม่ได้)", kText);
}

void common_headers(httplib::Response& res) {
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("X-Frame-Options", "DENY");
}

void install_routes(GuardedServer& server, LivePage& page, const ListenerOptions& options) {
  // One request per connection: a phone asks every few seconds, and an idle
  // connection kept open would hold a worker for nothing.
  server.set_keep_alive_max_count(1);
  server.set_keep_alive_timeout(3);
  server.set_read_timeout(3);
  server.set_write_timeout(5);
  server.set_payload_max_length(0);
  // Only SO_REUSEADDR: with SO_REUSEPORT a second copy of the program could
  // bind the same port and the phones would get either one.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server.bound_connections(options.workers, options.waiting);

  server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    GuardedServer::headers_read();
    common_headers(res);
    if (req.method == "GET" || req.method == "HEAD")
      return httplib::Server::HandlerResponse::Unhandled;
    refuse_method(req, res);
    GuardedServer::close_after_answer();
    return httplib::Server::HandlerResponse::Handled;
  });

  server.Get("/", [](const httplib::Request&, httplib::Response& res) {
    const assets::Asset* a = assets::find(kPagePath);
    if (!a) {
      res.status = 503;
      res.set_content("โปรแกรมนี้ไม่มีหน้าอันดับสำหรับมือถือ", kText);
      return;
    }
    res.set_content(reinterpret_cast<const char*>(a->data), a->size, a->mime);
    res.set_header("Cache-Control", "no-cache");
    res.set_header("Content-Security-Policy", kPagePolicy);
  });

  server.Get("/live.json", [&page](const httplib::Request&, httplib::Response& res) {
    res.set_content(page.data_json(), kJson);
    res.set_header("Cache-Control", "no-store");
  });

  server.Get(R"(/.*)", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("ไม่พบหน้านี้ — หน้าอันดับสดอยู่ที่ /", kText);
  });

  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    common_headers(res);
    res.set_content("คำขอไม่ถูกต้อง (" + std::to_string(res.status) + ")", kText);
  });
}

std::string url_for(const std::string& host, int port) {
  return "http://" + host + ":" + std::to_string(port) + "/";
}

}  // namespace

std::vector<NetworkAddress> network_addresses() {
  std::vector<NetworkAddress> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> hold(list, &::freeifaddrs);
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    std::array<char, INET_ADDRSTRLEN> text{};
    const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    if (!::inet_ntop(AF_INET, &in->sin_addr, text.data(), text.size())) continue;
    out.push_back({i->ifa_name ? i->ifa_name : "", text.data()});
  }
  return out;
}

std::vector<std::string> phone_hosts(const std::vector<NetworkAddress>& addresses) {
  std::vector<NetworkAddress> sorted = addresses;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return rank_of(a) < rank_of(b); });
  std::vector<std::string> hosts;
  for (const auto& a : sorted) {
    if (a.ip.starts_with("127.")) continue;
    if (std::find(hosts.begin(), hosts.end(), a.ip) == hosts.end()) hosts.push_back(a.ip);
  }
  if (hosts.empty()) hosts.emplace_back("127.0.0.1");
  return hosts;
}

LivePage::LivePage(ListenerOptions options) : options_(std::move(options)) {}

LivePage::~LivePage() { stop(); }

int LivePage::port() {
  std::lock_guard lock(data_);
  return port_;
}

Json LivePage::status() {
  int port = this->port();
  Json urls = Json::array();
  if (port > 0)
    for (const auto& host : phone_hosts(network_addresses())) urls.push_back(url_for(host, port));
  return Json{{"on", port > 0}, {"urls", std::move(urls)}};
}

Result<Json> LivePage::start() {
  {
    std::lock_guard life(life_);
    if (!server_) {
      auto server = std::make_unique<GuardedServer>(options_.limits);
      install_routes(*server, *this, options_);
      int port = -1;
      if (options_.preferred_port > 0 &&
          server->bind_to_port(options_.bind_address, options_.preferred_port))
        port = options_.preferred_port;
      else
        port = server->bind_to_any_port(options_.bind_address);
      if (port <= 0) return Error{"เปิดพอร์ตสำหรับมือถือไม่ได้ (เครือข่ายของเครื่องนี้ไม่ยอมให้เปิด)"};

      GuardedServer* raw = server.get();
      thread_ = std::thread([raw] { raw->listen_after_bind(); });
      // Stopping before the loop runs would be lost; wait until it does.
      auto until = Clock::now() + std::chrono::seconds(5);
      while (!raw->is_running() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      server_ = std::move(server);
      std::lock_guard lock(data_);
      port_ = port;
      snapshot_.reset();
      owner_.clear();
    }
  }
  return status();
}

void LivePage::close_listener() {
  if (!server_) return;
  server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

Json LivePage::stop() {
  {
    std::lock_guard life(life_);
    {
      // Off first: nothing published from here on is kept.
      std::lock_guard lock(data_);
      port_ = 0;
      snapshot_.reset();
      owner_.clear();
    }
    close_listener();
  }
  return status();
}

Result<bool> LivePage::publish(std::string_view source, const RequestJson& snapshot) {
  auto clean = clean_snapshot(snapshot);
  if (!clean) return clean.error();
  auto text = std::make_shared<const std::string>(
      clean->dump(-1, ' ', false, Json::error_handler_t::replace));
  std::lock_guard lock(data_);
  if (port_ == 0) return false;
  auto now = Clock::now();
  if (!owner_.empty() && owner_ != source && now - published_at_ < options_.takeover) return false;
  owner_ = std::string(source);
  snapshot_ = std::move(text);
  published_at_ = now;
  return true;
}

std::string LivePage::data_json() {
  std::shared_ptr<const std::string> snapshot;
  long long age = 0;
  {
    std::lock_guard lock(data_);
    snapshot = snapshot_;
    age = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - published_at_).count();
  }
  if (!snapshot) return R"({"state":"waiting"})";
  return R"({"state":"live","age":)" + std::to_string(age) + R"(,"snapshot":)" + *snapshot + "}";
}

bool is_live_route(std::string_view action) {
  return action == "status" || action == "start" || action == "stop" || action == "publish";
}

InvokeAnswer live_route(LivePage& page, std::string_view action, std::string_view body) {
  auto json = [](const Json& v) {
    return InvokeAnswer{200, v.dump(-1, ' ', false, Json::error_handler_t::replace)};
  };
  if (!is_live_route(action)) return error_answer(404, "ไม่พบสิ่งที่ขอ");
  if (body.size() > kMaxLiveBody) return error_answer(413, "ข้อมูลที่ส่งมาใหญ่เกินไป");
  auto args = parse_body_object(body);
  if (!args) return error_answer(400, args.message());
  if (action == "status") return json(page.status());
  if (action == "stop") return json(page.stop());
  if (action == "start") {
    auto started = page.start();
    if (!started) return error_answer(500, started.message());
    return json(*started);
  }
  auto source = args->find("source");
  auto snapshot = args->find("snapshot");
  if (source == args->end() || !source->is_string() ||
      source->get_ref<const std::string&>().empty() ||
      source->get_ref<const std::string&>().size() > 100)
    return error_answer(400, "ค่า source ไม่ถูกต้อง");
  if (snapshot == args->end()) return error_answer(400, "ไม่มีข้อมูลอันดับ (snapshot)");
  auto published = page.publish(source->get_ref<const std::string&>(), *snapshot);
  if (!published) return error_answer(400, published.message());
  return json(*published);
}

}  // namespace kestrune::live
