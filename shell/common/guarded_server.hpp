// httplib's server with every request read under deadlines and size limits,
// for the loopback listener of kestrune-server.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace kestrune {

class WaitingRoom;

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
// briefly first, so the client still reads the answer). A connection is
// given to one of `workers` threads only once a whole request head is in;
// until then it waits in one epoll set with every other such connection, so
// idle connections hold no worker (the idle workers wait on that set).
class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(RequestLimits limits = {}, std::size_t workers = 16);
  ~GuardedServer() override;
  GuardedServer(const GuardedServer&) = delete;
  GuardedServer& operator=(const GuardedServer&) = delete;

  // Called by the routes: the headers are in, the body is next.
  static void headers_read();
  // Called by the routes when they answer without reading the body.
  static void close_after_answer();

  // httplib's own, then listening with the system's usual backlog
  // (SOMAXCONN) instead of httplib's 5: with several windows opening
  // connections at once, a backlog of 5 drops connection attempts, and each
  // dropped one waits a second for the client to try again. (httplib is a
  // compiled library here, so its CPPHTTPLIB_LISTEN_BACKLOG cannot be set
  // from this project.) They hide httplib's functions of the same names:
  // bind through a GuardedServer, not through an httplib::Server reference.
  bool bind_to_port(const std::string& host, int port, int socket_flags = 0);
  int bind_to_any_port(const std::string& host, int socket_flags = 0);
  bool listen(const std::string& host, int port, int socket_flags = 0);

 private:
  bool process_and_close_socket(socket_t sock) override;
  // Answers the requests of sock that are in; fresh while none has been yet.
  bool serve(int sock, bool fresh);

  RequestLimits limits_;
  std::atomic<bool> closing_{false};
  std::unique_ptr<WaitingRoom> room_;
};

}  // namespace kestrune
