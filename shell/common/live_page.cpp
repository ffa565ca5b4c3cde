#include "live_page.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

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

// Sent with every answer of the port.
constexpr std::string_view kCommonHeaders =
    "Connection: close\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Referrer-Policy: no-referrer\r\n"
    "X-Frame-Options: DENY\r\n";

std::string_view reason_of(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 431:
      return "Request Header Fields Too Large";
    default:
      return "Service Unavailable";
  }
}

// The answer's head followed by its body (left out for HEAD, whose head
// still gives the body's length). `headers` are whole lines, each ending in CRLF.
Reply reply(int status, std::string_view type, std::string_view headers, Reply body,
            bool head_only) {
  std::size_t length = 0;
  for (const auto& p : body) length += p.bytes.size();
  std::string head = "HTTP/1.1 " + std::to_string(status) + " ";
  head += reason_of(status);
  head += "\r\nContent-Type: ";
  head += type;
  head += "\r\nContent-Length: " + std::to_string(length) + "\r\n";
  head += kCommonHeaders;
  head += headers;
  head += "\r\n";
  Reply out;
  out.reserve(body.size() + 1);
  out.push_back(Piece::of(std::move(head)));
  if (!head_only)
    for (auto& p : body) out.push_back(std::move(p));
  return out;
}

Reply text(int status, std::string body, std::string_view headers, bool head_only) {
  Reply pieces;
  pieces.push_back(Piece::of(std::move(body)));
  return reply(status, kText, headers, std::move(pieces), head_only);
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

LivePage::LivePage(ListenerOptions options) : options_(std::move(options)) {
  if (const assets::Asset* a = assets::find(kPagePath)) {
    page_ = Piece::of_static({reinterpret_cast<const char*>(a->data), a->size});
    page_type_ = a->mime;
  }
}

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
    if (!listener_) {
      auto respond = [this](const RequestHead& head) { return answer(head); };
      std::unique_ptr<EventListener> listener;
      if (options_.preferred_port > 0)
        listener = EventListener::open(options_.bind_address, options_.preferred_port,
                                       options_.limits, respond);
      if (!listener)
        listener = EventListener::open(options_.bind_address, 0, options_.limits, respond);
      if (!listener) return Error{"เปิดพอร์ตสำหรับมือถือไม่ได้ (เครือข่ายของเครื่องนี้ไม่ยอมให้เปิด)"};
      int port = listener->port();
      listener_ = std::move(listener);
      std::lock_guard lock(data_);
      port_ = port;
      snapshot_.reset();
      owner_.clear();
    }
  }
  return status();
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
    // Waits for the listener's thread, which may be answering (and so
    // waiting for data_) until then.
    listener_.reset();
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

Reply LivePage::data_pieces() {
  std::shared_ptr<const std::string> snapshot;
  long long age = 0;
  {
    std::lock_guard lock(data_);
    snapshot = snapshot_;
    age = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - published_at_).count();
  }
  Reply pieces;
  if (!snapshot) {
    pieces.push_back(Piece::of_static(R"({"state":"waiting"})"));
    return pieces;
  }
  // The published ranking is shared, not copied, by every answer that carries it.
  pieces.push_back(
      Piece::of(R"({"state":"live","age":)" + std::to_string(age) + R"(,"snapshot":)"));
  pieces.push_back(Piece::of(std::move(snapshot)));
  pieces.push_back(Piece::of_static("}"));
  return pieces;
}

std::string LivePage::data_json() { return reply_text(data_pieces()); }

Reply LivePage::answer(const RequestHead& head) {
  if (head.state == HeadState::too_large) return text(431, "คำขอยาวเกินไป (431)", "", false);
  if (head.state != HeadState::complete) return text(400, "คำขอไม่ถูกต้อง (400)", "", false);
  const bool head_only = head.method == "HEAD";
  if (head.method != "GET" && !head_only)
    return text(405, "หน้านี้ดูได้อย่างเดียว (ใช้ " + std::string(head.method) + " ไม่ได้)",
                "Allow: GET, HEAD\r\n", false);
  if (head.path == "/") {
    if (page_.bytes.empty()) return text(503, "โปรแกรมนี้ไม่มีหน้าอันดับสำหรับมือถือ", "", head_only);
    std::string headers = "Cache-Control: no-cache\r\nContent-Security-Policy: ";
    headers += kPagePolicy;
    headers += "\r\n";
    return reply(200, page_type_, headers, Reply{page_}, head_only);
  }
  if (head.path == "/live.json")
    return reply(200, kJson, "Cache-Control: no-store\r\n", data_pieces(), head_only);
  return text(404, "ไม่พบหน้านี้ — หน้าอันดับสดอยู่ที่ /", "", head_only);
}

bool is_live_route(std::string_view action) {
  return action == "status" || action == "start" || action == "stop" || action == "publish";
}

InvokeAnswer live_route(LivePage& page, std::string_view action, std::string_view body) {
  auto json = [](const Json& v) {
    return InvokeAnswer{200, v.dump(-1, ' ', false, Json::error_handler_t::replace)};
  };
  if (!is_live_route(action)) return error_answer(404, "ไม่พบสิ่งที่ขอ");
  if (body.size() > kMaxLiveBody) return body_too_large();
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
