// The scoring stations' port: a listener on the local network, beside the
// live port and hardened the same way (see event_listener.hpp), open only
// while the organiser has stations on, for the one tournament they were
// started for. It serves exactly two things: the station page (one embedded
// file) at GET and HEAD "/", and the stations' signed calls at POST "/api".
// No cookie, token or command of the organiser's interface means anything
// here: a call runs station_call (core/stations/stations.hpp) and nothing
// else, and every call is checked there against its station's key.
//
// A call needs the tournament file, which the loop must never wait for: it
// is handed to one worker thread of the port through a short queue, and the
// worker writes its answer to the connection as soon as it is made (the loop
// only writes what the socket could not take at once). A full queue is
// answered at once, busy.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "event_listener.hpp"
#include "gzip.hpp"
#include "invoke.hpp"
#include "json.hpp"
#include "port_reply.hpp"
#include "state.hpp"
#include "stations/station_keys.hpp"
#include "stations/stations.hpp"
#include "util/result.hpp"

namespace kestrune::live {

// The largest request body of the port: a station's envelope (its own body
// is at most kMaxStationBody, written inside as JSON text).
inline constexpr std::size_t kMaxStationEnvelope = 6u << 10;

// The live port's limits, with a body of at most kMaxStationEnvelope read
// within the head's own deadline.
ConnectionLimits station_limits();

struct StationPortOptions {
  // Tried first, so printed sheets and links stay good from one match day
  // to the next; any free port when it is taken.
  int preferred_port = 8766;
  std::string bind_address = "0.0.0.0";
  ConnectionLimits limits = station_limits();
  // Calls waiting for the worker. Twenty stations send one every few
  // seconds and each takes a millisecond or two; more waiting than this is
  // a flood, answered busy rather than queued.
  std::size_t queue = 32;
};

// Told of every request the port answers: its method, its target exactly as
// sent (never the body) and the answer's status. Called on the port's
// threads; it must not wait long.
using StationRequestLog =
    std::function<void(std::string_view method, std::string_view target, int status)>;

// The log kestrune-server keeps: one line "station-port: METHOD TARGET
// STATUS" per request, appended to the file KESTRUNE_STATION_LOG names, or
// to stderr when it names none (or the file cannot be opened).
StationRequestLog station_log_from_environment();

class StationPort {
 public:
  // `state` must outlive the port.
  explicit StationPort(AppState& state, StationPortOptions options = {},
                       StationRequestLog log = {});
  ~StationPort();
  StationPort(const StationPort&) = delete;
  StationPort& operator=(const StationPort&) = delete;

  // {"on": bool, "tournamentId": id or null, "urls": [...]}.
  Json status();
  // Opens the port for a tournament (closing it first when it is open for
  // another); an error when the tournament or the port cannot be opened.
  Result<Json> start(const std::string& tournament_id);
  // Closes the port; calls still waiting for the worker are dropped
  // unanswered (nothing of them was stored), one being run ends first.
  Json stop();
  // 0 while off.
  int port();

  // The port's answer to one request, or nothing when the worker will give
  // it through `later`: the page at "/", calls at "/api", 404 for any other
  // path, 405 for another method, 400 or 431 for a head that is malformed
  // or too large, 411 for a call without a stated length (or chunked), 413
  // for one too long, 415 for one that is not JSON, 503 when the queue is
  // full. A call's answer is 200 with {"body": text, "signature": hex or ""}.
  std::optional<Reply> answer(const RequestHead& head, const Later& later,
                              const std::shared_ptr<const std::string>& tournament_id);

 private:
  struct Task {
    std::shared_ptr<const std::string> tournament_id;
    SignedRequest request;
    std::string method, target;  // for the log
    Later later;
  };
  std::optional<Reply> call(const RequestHead& head, const Later& later,
                            const std::shared_ptr<const std::string>& tournament_id);
  void run_worker();
  void stop_worker();
  void log(std::string_view method, std::string_view target, int status) const;

  AppState& state_;
  StationPortOptions options_;
  StationRequestLog log_;
  EmbeddedPage page_;  // the embedded station page

  std::mutex life_;  // start and stop, one at a time
  std::unique_ptr<EventListener> listener_;
  std::thread worker_;

  // The installation's secret while the port is open, so no call reads it
  // again (the worker's alone; set before it starts, wiped after it ends).
  HeldSecret secret_;

  std::mutex work_;  // the queue: a ring of options_.queue places, made once
  std::condition_variable work_ready_;
  std::vector<std::optional<Task>> queue_;
  std::size_t first_ = 0;  // the oldest task waiting
  std::size_t waiting_ = 0;
  bool stopping_ = false;

  std::mutex data_;
  int port_ = 0;
  std::string tournament_id_;
};

// The platform routes of the interface, POST /platform/stations/<action>
// with a JSON object body, for both shells: "status" {}, "start"
// {tournamentId}, "stop" {}, each answering the status. Answered as
// commands are: 200 and JSON, or a status and one JSON string.
InvokeAnswer station_route(StationPort& port, std::string_view action, std::string_view body);

// Whether `action` names one of those routes.
bool is_station_route(std::string_view action);

}  // namespace kestrune::live
