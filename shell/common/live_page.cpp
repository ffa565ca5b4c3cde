/*
 * Serves the latest ranking, read-only, on a port of its own that start opens and stop closes.
 * publish cleans and compresses a snapshot once, and the listener's thread then calls answer,
 * which shares that snapshot among the replies. The life_ mutex covers opening and closing the
 * listener; data_ covers the port number, the snapshot, its owner and its time. Where both are
 * needed, life_ is taken first, and data_ must be free while the listener is destroyed. live_route
 * maps the shells' requests onto these methods.
 */
#include "live_page.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <random>

#include "live_snapshot.hpp"
#include "port_reply.hpp"

namespace kestrune::live {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPagePath = "/live.html";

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

// A tag of its own for each run of the program.
std::string new_run_id() {
  std::random_device random;
  std::uniform_int_distribution<std::uint64_t> any;
  // Sixteen hex digits and the closing null. The tag goes into every data ETag, because
  // publication numbers start over with each run and a phone's remembered tag could otherwise
  // match a different ranking.
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(any(random)));
  return out;
}

}  // namespace

// The IPv4 addresses of interfaces that are up, loopback left out. A failed query gives an empty
// list, which phone_hosts turns into 127.0.0.1.
std::vector<NetworkAddress> network_addresses() {
  std::vector<NetworkAddress> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> hold(list, &::freeifaddrs);
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    // An interface without an address has a null ifa_addr, so that is tested before the family is
    // read.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    std::array<char, INET_ADDRSTRLEN> text{};
    const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    if (!::inet_ntop(AF_INET, &in->sin_addr, text.data(), text.size())) continue;
    out.push_back({i->ifa_name ? i->ifa_name : "", text.data()});
  }
  return out;
}

// Best guess first, and never empty. The stable sort keeps the system's order among equal ranks,
// and an address found on two interfaces keeps its better place.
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

LivePage::LivePage(ListenerOptions options)
    : options_(std::move(options)),
      page_(EmbeddedPage::load(kPagePath, "page")),
      run_(new_run_id()) {}

// The listener's callback holds a pointer to this object, so its thread has to end before the
// members go.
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
    // Starting while the port is open changes nothing: the ranking and its owner stay.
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
      // publish refuses while this is 0, so a new listener begins with no ranking and no owner.
      port_ = port;
      published_.reset();
      owner_.clear();
    }
  }
  return status();
}

Json LivePage::stop() {
  {
    // Held until the old listener is gone, so a start at the same moment cannot open a second one
    // beside it.
    std::lock_guard life(life_);
    {
      // Off first: nothing published from here on is kept.
      std::lock_guard lock(data_);
      port_ = 0;
      published_.reset();
      owner_.clear();
    }
    // Waits for the listener's thread, which may be answering (and so
    // waiting for data_) until then.
    listener_.reset();
  }
  return status();
}

// Returns true when the ranking was taken, false when the port is off or another source still owns
// it. The compression runs between two short locks, so the port's answers do not wait for it.
Result<bool> LivePage::publish(std::string_view source, const RequestJson& snapshot) {
  auto clean = clean_snapshot(snapshot);
  if (!clean) return clean.error();
  std::string text = clean->dump(-1, ' ', false, Json::error_handler_t::replace);
  // Call with data_ held. With a takeover of 10 s, for instance, a second source is refused 9 s
  // after the owner's last publication and accepted at 10 s.
  auto may_publish = [&](Clock::time_point now) {
    return port_ != 0 &&
           (owner_.empty() || owner_ == source || now - published_at_ >= options_.takeover);
  };
  std::shared_ptr<const Published> current;
  {
    std::lock_guard lock(data_);
    if (!may_publish(Clock::now())) return false;
    current = published_;
  }
  // Compressed here, on the publishing window's request, once: the port's
  // loop only puts a few bytes of its own around it.
  std::shared_ptr<const Published> next;
  if (!current || *current->text != text) {
    try {
      auto made = std::make_shared<Published>();
      // Must come before the move below, which empties text.
      made->deflated = deflate_part(text);
      made->text = std::make_shared<const std::string>(std::move(text));
      made->number = ++publications_;
      next = std::move(made);
    } catch (const std::exception&) {
      return Error{"บีบอัดข้อมูลอันดับสำหรับมือถือไม่สำเร็จ (หน่วยความจำไม่พอ)"};
    }
  }
  std::lock_guard lock(data_);
  const auto now = Clock::now();
  // Asked again because a stop or another source may have come in during the compression.
  if (!may_publish(now)) return false;
  owner_ = std::string(source);
  // The same ranking as before keeps its tag, unless another came in between.
  if (next || published_ != current) published_ = next ? std::move(next) : current;
  // Renewed for an unchanged ranking too, which sets its age back to zero and keeps the source's
  // ownership.
  published_at_ = now;
  return true;
}

// Snapshot and age are read under one lock so they belong together. The shared pointer keeps the
// snapshot alive for an answer even if stop drops it. The age means nothing when published is
// null.
LivePage::Data LivePage::data() {
  std::lock_guard lock(data_);
  Data d;
  d.published = published_;
  d.age = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - published_at_).count();
  return d;
}

// With same_answer_for at 10 s, publication 3 is tagged run-3 at age 4 and run-3-12 at age 12. A
// young ranking thus keeps one tag, while an older one gets a new tag each second and phones
// receive the new age. The tag is weak because bodies under it differ in age and encoding.
std::string LivePage::etag_of(const Data& d) const {
  if (!d.published) return "W/\"" + run_ + "-waiting\"";
  std::string tag = "W/\"" + run_ + "-" + std::to_string(d.published->number);
  if (d.age >= options_.same_answer_for.count()) tag += "-" + std::to_string(d.age);
  return tag + "\"";
}

std::string LivePage::data_etag() { return etag_of(data()); }

namespace {

constexpr std::string_view kWaiting = R"({"state":"waiting"})";

// Leaves the object open: the caller adds the snapshot and the closing brace.
std::string live_prefix(long long age) {
  return R"({"state":"live","age":)" + std::to_string(age) + R"(,"snapshot":)";
}

}  // namespace

std::string LivePage::data_json() {
  const Data d = data();
  if (!d.published) return std::string(kWaiting);
  return live_prefix(d.age) + *d.published->text + "}";
}

Reply LivePage::data_answer(const RequestHead& head, bool head_only) {
  // Tag and body both come from this one copy, so a publication arriving meanwhile cannot give a
  // new ranking an old tag.
  const Data d = data();
  const std::string etag = etag_of(d);
  std::string headers = "Cache-Control: no-cache\r\nVary: Accept-Encoding\r\n";
  if (none_match_names(head.if_none_match, etag)) return not_modified(etag, headers);
  headers += "ETag: " + etag + "\r\n";
  Reply body;
  if (!d.published) {
    body.push_back(Piece::of_static(kWaiting));
  } else if (accepts_gzip(head.accept_encoding)) {
    headers += "Content-Encoding: gzip\r\n";
    body = gzip_around(live_prefix(d.age), d.published->deflated, "}");
  } else {
    // The published ranking is shared, not copied, by every answer that carries it.
    body.push_back(Piece::of(live_prefix(d.age)));
    body.push_back(Piece::of(d.published->text));
    body.push_back(Piece::of_static("}"));
  }
  return port_reply(200, kJsonText, headers, std::move(body), head_only);
}

Reply LivePage::answer(const RequestHead& head) {
  // The head's state comes first: the method and path are used only once the head is complete.
  if (head.state == HeadState::too_large) return port_text(431, "คำขอยาวเกินไป (431)", "", false);
  if (head.state != HeadState::complete) return port_text(400, "คำขอไม่ถูกต้อง (400)", "", false);
  const bool head_only = head.method == "HEAD";
  if (head.method != "GET" && !head_only)
    return port_text(405, "หน้านี้ดูได้อย่างเดียว (ใช้ " + std::string(head.method) + " ไม่ได้)",
                     "Allow: GET, HEAD\r\n", false);
  if (head.path == "/") {
    if (page_.empty()) return port_text(503, "โปรแกรมนี้ไม่มีหน้าอันดับสำหรับมือถือ", "", head_only);
    return page_answer(page_, head, kPagePolicy, TagIn304::leading, head_only).reply;
  }
  if (head.path == "/live.json") return data_answer(head, head_only);
  return port_text(404, "ไม่พบหน้านี้ — หน้าอันดับสดอยู่ที่ /", "", head_only);
}

// Keep in step with live_route, where a name that passes here and has no branch of its own is
// handled as publish.
bool is_live_route(std::string_view action) {
  return action == "status" || action == "start" || action == "stop" || action == "publish";
}

InvokeAnswer live_route(LivePage& page, std::string_view action, std::string_view body) {
  auto json = [](const Json& v) {
    return InvokeAnswer{200, v.dump(-1, ' ', false, Json::error_handler_t::replace)};
  };
  if (!is_live_route(action)) return error_answer(404, "ไม่พบสิ่งที่ขอ");
  if (body.size() > kMaxLiveBody) return body_too_large();
  // Parsed for every action, so even status answers 400 to a body such as [1].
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
  // The order matters: end() must not be dereferenced, and get_ref throws on a value that is not a
  // string. The limit counts bytes, so 33 Thai letters of three bytes pass and 34 do not.
  if (source == args->end() || !source->is_string() ||
      source->get_ref<const std::string&>().empty() ||
      source->get_ref<const std::string&>().size() > 100)
    return error_answer(400, "ค่า source ไม่ถูกต้อง");
  if (snapshot == args->end()) return error_answer(400, "ไม่มีข้อมูลอันดับ (snapshot)");
  auto published = page.publish(source->get_ref<const std::string&>(), *snapshot);
  if (!published) return error_answer(400, published.message());
  // A ranking that was not taken is still a 200, with false as its body.
  return json(*published);
}

}  // namespace kestrune::live
