// The live ranking for spectators' phones: a second listener on the local
// network, off until the organiser switches it on and gone when the
// application quits. It serves exactly two things, GET and HEAD only: the
// phone page (one embedded file) and the ranking the interface last
// published, both from memory (see event_listener.hpp). It holds no handle
// on the core, so nothing that reaches it can run a command, read a record
// or touch a file.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "event_listener.hpp"
#include "invoke.hpp"
#include "json.hpp"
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
  Result<bool> publish(std::string_view source, const RequestJson& snapshot);

  // What GET /live.json answers: {"state":"waiting"} or
  // {"state":"live","age":seconds,"snapshot":{...}}.
  std::string data_json();
  // 0 while off.
  int port();

  // The port's answer to one request head, whole (the connection is closed
  // after it): the page at "/", the data at "/live.json", 404 for any other
  // path, 405 for any method but GET and HEAD, 400 or 431 for a head that is
  // malformed or too large. Every answer says nosniff and no framing.
  Reply answer(const RequestHead& head);

 private:
  Reply data_pieces();

  ListenerOptions options_;
  Piece page_;  // the embedded phone page; empty when the build has none
  const char* page_type_ = "text/html";

  std::mutex life_;  // start and stop, one at a time
  std::unique_ptr<EventListener> listener_;

  std::mutex data_;  // what is published, and by whom
  int port_ = 0;
  std::shared_ptr<const std::string> snapshot_;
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
