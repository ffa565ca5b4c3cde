// httplib's server with every request read under deadlines and size limits,
// for both listeners of the application: the loopback one of kestrune-server
// and the live ranking port that phones read.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>

namespace kestrune {

// How long one request may take to arrive, and how long its client may take
// nothing of the answer. A browser on the same machine sends its headers at
// once; a connection that trickles them, or stops reading, would otherwise
// hold a worker for as long as it likes.
struct RequestLimits {
  std::chrono::milliseconds headers{5000};     // from the first byte to the end of the headers
  std::chrono::milliseconds request{60000};    // the whole request, body included
  std::size_t header_bytes = 64u << 10;        // request line and headers together
  std::chrono::milliseconds write_idle{5000};  // no byte of the answer taken
};

// httplib's server with the requests read under RequestLimits: each request
// gets its deadlines, and a connection whose request was refused before its
// body was read is closed after the answer (the rest of the body is drained
// briefly first, so the client still reads the answer).
class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(RequestLimits limits = {}) : limits_(limits) {}

  // Called by the routes: the headers are in, the body is next.
  static void headers_read();
  // Called by the routes when they answer without reading the body.
  static void close_after_answer();

  // At most `workers` connections are served at once and `waiting` more wait
  // for a worker; a connection beyond that is answered 503 at once and
  // closed, so a crowd (or a flood) costs neither threads nor memory.
  // Call before listening.
  void bound_connections(std::size_t workers, std::size_t waiting);

 private:
  bool process_and_close_socket(socket_t sock) override;
  RequestLimits limits_;
};

}  // namespace kestrune
