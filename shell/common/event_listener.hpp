// The venue network's listener (the live port, the station port): one
// thread and an epoll loop that read each request head (and, where the port
// takes one, a small body) under a deadline, answer it and write the answer
// without ever waiting on one client. An idle or slow connection costs a
// file descriptor and a few hundred bytes, never a thread, so however many
// connections the venue network opens and leaves idle, a phone that asks is
// answered at once. An answer that needs work the loop must not wait for (a
// tournament file) is made elsewhere and handed back (LateResponder).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "request_head.hpp"

namespace kestrune::live {

struct ConnectionLimits {
  // From the connection's opening to the end of its request head. A phone
  // sends a few hundred bytes at once; a client still silent after this has
  // no request to make.
  std::chrono::milliseconds head{2000};
  std::size_t head_bytes = 8u << 10;
  // A client that takes nothing of its answer for this long is let go; one
  // that reads slowly but steadily gets the whole answer.
  std::chrono::milliseconds write_idle{5000};
  // After the answer, what the client still sends (a body the port never
  // reads) is read and dropped for this long, so closing does not reset the
  // connection before the client has read the answer.
  std::chrono::milliseconds linger{2000};
  std::size_t linger_bytes = 1u << 20;
  // Connections open at once from one remote address, and in all. A new
  // connection beyond either makes room by closing the oldest one that is
  // not being answered (still silent, or already answered); when every one
  // is being answered, the new one is closed at once.
  std::size_t per_address = 16;
  std::size_t connections = 256;
  // The largest body read after a head that states its length; 0: no body
  // is ever read (the head is answered as soon as it is in, and what follows
  // is dropped as above). A head with a longer length, a transfer coding or
  // no length is answered at once, its body unread, for the responder to
  // refuse (411, 413).
  std::size_t body_bytes = 0;
  // From the end of the head to the end of its body: as short as the
  // head's, since a station's body is a few hundred bytes sent with it.
  std::chrono::milliseconds body{2000};
  // How long a request answered later may wait for its answer; past it the
  // connection is closed without one (the client asks again).
  std::chrono::milliseconds answer_wait{10000};
};

// An answer as pieces written one after another, none copied: each piece is
// a view of bytes that `keep` holds alive (or of static bytes, with no keep).
struct Piece {
  std::shared_ptr<const void> keep;
  std::string_view bytes;

  static Piece of(std::string text);
  static Piece of(std::shared_ptr<const std::string> text);
  static Piece of_static(std::string_view bytes) { return Piece{nullptr, bytes}; }
};
using Reply = std::vector<Piece>;

// The whole of a reply as one string (for tests and the fuzz target).
std::string reply_text(const Reply& reply);

// A listening TCP socket on address:port (port 0: any free port), with the
// system's usual backlog (SOMAXCONN) and SO_REUSEADDR only; -1 on failure.
int open_listening_socket(const std::string& address, int port);

// The way to answer one request later, from any thread, once. The caller
// writes what the connection's socket takes of the answer at once itself
// (never waiting for it), so the client need not wait for the loop to wake
// too; the loop writes the rest. Answering after the connection is gone
// (closed at a deadline, the listener stopped) does nothing.
class Later {
 public:
  struct Mailbox;
  Later(std::shared_ptr<Mailbox> box, std::uint64_t connection)
      : box_(std::move(box)), connection_(connection) {}
  void operator()(Reply reply) const;

 private:
  std::shared_ptr<Mailbox> box_;
  std::uint64_t connection_;
};

class EventListener {
 public:
  // What a request head is answered; called on the listener's thread for
  // every head that is complete, malformed or too large. The connection is
  // closed after each answer.
  using Responder = std::function<Reply(const RequestHead&)>;
  // The same, or nothing when the answer comes later through `later`; the
  // head's views last only for the call, so what the work needs is copied.
  using LateResponder = std::function<std::optional<Reply>(const RequestHead&, Later later)>;

  // Listens on address:port (port 0: any free port) and starts the loop;
  // nullptr when the port cannot be opened.
  static std::unique_ptr<EventListener> open(const std::string& address, int port,
                                             const ConnectionLimits& limits, Responder respond);
  static std::unique_ptr<EventListener> open(const std::string& address, int port,
                                             const ConnectionLimits& limits, LateResponder respond);
  ~EventListener();
  EventListener(const EventListener&) = delete;
  EventListener& operator=(const EventListener&) = delete;

  int port() const { return port_; }
  // Stops the loop and closes the port and every connection.
  void stop();

 private:
  struct Loop;
  EventListener() = default;

  int port_ = 0;
  std::unique_ptr<Loop> loop_;
  std::thread thread_;
};

}  // namespace kestrune::live
