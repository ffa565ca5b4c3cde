// The live ranking for spectators' phones: a second listener on the local
// network, off until the organiser switches it on and gone when the
// application quits. It serves exactly two things, GET and HEAD only: the
// phone page (one embedded file) and the ranking the interface last
// published, both from memory (see event_listener.hpp). It holds no handle
// on the core, so nothing that reaches it can run a command, read a record
// or touch a file.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "event_listener.hpp"
#include "gzip.hpp"
#include "invoke.hpp"
#include "json.hpp"
#include "port_reply.hpp"
#include "util/result.hpp"

namespace kestrune::live {

struct ListenerOptions {
  // Tried first, so the address (and a QR code printed from it) stays the
  // same from one match day to the next; any free port when it is taken.
  int preferred_port = 8765;
  std::string bind_address = "0.0.0.0";
  // A phone asks for a few hundred bytes and reads its answer; the
  // connections of anything else cost a descriptor, never a wait.
  ConnectionLimits limits;
  // Another window may take over publishing when the last one fell silent this long.
  std::chrono::seconds takeover{15};
  // Answers of one ranking this soon after its last publish differ only in
  // their age and share a tag (a window publishes every few seconds).
  std::chrono::seconds same_answer_for{10};
};

// The largest body of a platform route of the live page (a published ranking).
inline constexpr std::size_t kMaxLiveBody = 4u << 20;

// One IPv4 address of this machine, with the name of its interface.
struct NetworkAddress {
  std::string interface_name;
  std::string ip;
};

// This machine's IPv4 addresses, loopback left out.
std::vector<NetworkAddress> network_addresses();

// The hosts a phone could open, most likely first: private network
// addresses of real adapters before those of virtual bridges and link-local
// ones; 127.0.0.1 alone when there is no network.
std::vector<std::string> phone_hosts(const std::vector<NetworkAddress>& addresses);

class LivePage {
 public:
  explicit LivePage(ListenerOptions options = {});
  ~LivePage();
  LivePage(const LivePage&) = delete;
  LivePage& operator=(const LivePage&) = delete;

  // {"on": bool, "urls": [...]}.
  Json status();
  // Opens the port (or answers the status of the open one).
  Result<Json> start();
  // Closes the port and forgets what was published; answers the status.
  Json stop();
  // Takes a ranking from the window `source`: checked and copied (see
  // live_snapshot.hpp). False when the page is off or another window is
  // publishing; an error when the ranking is not of the expected shape.
  // The same ranking again only says the window is still there: what the
  // phones are served (and its tag) stays as it was, and is not compressed
  // again.
  Result<bool> publish(std::string_view source, const RequestJson& snapshot);

  // What GET /live.json answers: {"state":"waiting"} or
  // {"state":"live","age":seconds,"snapshot":{...}}.
  std::string data_json();
  // Its entity tag. A weak one: within same_answer_for of a publish the
  // answers of one ranking differ only in their age, and count as the same;
  // an older one (its window fell silent) gets a tag of each age, so a
  // phone is told how old it is.
  std::string data_etag();
  // 0 while off.
  int port();

  // The port's answer to one request head, whole (the connection is closed
  // after it): the page at "/", the data at "/live.json", 404 for any other
  // path, 405 for any method but GET and HEAD, 400 or 431 for a head that is
  // malformed or too large. Every answer says nosniff and no framing. The
  // page and the data carry entity tags (304 to an If-None-Match naming the
  // current one) and come gzipped to a client that accepts it.
  Reply answer(const RequestHead& head);

 private:
  // A ranking as published, with its compressed form and its tag.
  struct Published {
    std::shared_ptr<const std::string> text;
    DeflatedPart deflated;
    std::uint64_t number = 0;
  };
  struct Data {
    std::shared_ptr<const Published> published;
    long long age = 0;
  };
  Data data();
  std::string etag_of(const Data& d) const;
  Reply data_answer(const RequestHead& head, bool head_only);

  ListenerOptions options_;
  EmbeddedPage page_;  // the embedded phone page
  // Tags of this run, so a phone that kept one from an earlier run of the
  // program is never told its old ranking is current.
  std::string run_;
  std::atomic<std::uint64_t> publications_{0};

  std::mutex life_;  // start and stop, one at a time
  std::unique_ptr<EventListener> listener_;

  std::mutex data_;  // what is published, and by whom
  int port_ = 0;
  std::shared_ptr<const Published> published_;
  std::string owner_;
  std::chrono::steady_clock::time_point published_at_{};
};

// The platform routes of the interface, POST /platform/live/<action> with a
// JSON object body, for both shells: "status", "start", "stop", "publish"
// ({source, snapshot}). Answered as commands are: 200 and JSON, or a status
// and one JSON string.
InvokeAnswer live_route(LivePage& page, std::string_view action, std::string_view body);

// Whether `action` names one of those routes.
bool is_live_route(std::string_view action);

}  // namespace kestrune::live
