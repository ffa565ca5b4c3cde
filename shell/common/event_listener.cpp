#include "event_listener.hpp"

#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>

namespace kestrune::live {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kListenId = 0;
constexpr std::uint64_t kWakeId = 1;
constexpr std::uint64_t kDoneId = 2;  // answers made elsewhere are in
// Connections taken from the backlog before the loop looks at the others again.
constexpr int kAcceptsPerTurn = 32;
// How long accepting rests when the process is out of file descriptors.
constexpr auto kAcceptRest = std::chrono::milliseconds(100);
// A connection's send buffer, fixed so the kernel does not grow it to
// megabytes for every client that reads slowly; plenty for a phone on Wi-Fi.
constexpr int kSendBuffer = 128 << 10;

enum class Phase {
  head,     // reading the request head
  body,     // reading the body the head announced
  waiting,  // for an answer made elsewhere (LateResponder)
  answer,   // writing the answer
  linger,   // answered: dropping what the client still sends until it closes
};

struct Connection {
  std::uint64_t id = 0;
  int fd = -1;
  std::string peer;  // the remote address, as bytes
  Phase phase = Phase::head;
  Clock::time_point deadline;
  std::string in;          // the head (and body) so far
  std::size_t wanted = 0;  // of a body being read: the bytes of head and body
  Reply reply;
  std::size_t piece = 0;   // the piece of the reply being written
  std::size_t offset = 0;  // into that piece
  int unsent = 0;          // bytes sent but not taken at the last progress
  std::size_t drained = 0;
};

std::string peer_key(const sockaddr_storage& addr) {
  if (addr.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    return {reinterpret_cast<const char*>(&in->sin_addr), sizeof in->sin_addr};
  }
  if (addr.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
    const auto* bytes = reinterpret_cast<const char*>(&in6->sin6_addr);
    // An IPv4 client of a dual-stack socket is the same client as over IPv4.
    if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) return {bytes + 12, 4};
    return {bytes, sizeof in6->sin6_addr};
  }
  return {};
}

// Bytes sent but not yet taken by the client; -1 if unknown.
int unsent_bytes(int fd) {
  int n = 0;
  return ::ioctl(fd, SIOCOUTQ, &n) == 0 ? n : -1;
}

bool try_again(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// Writes what the socket takes of `reply` at once from (piece, offset) on,
// moving them past it, without ever waiting; once all of it is in, the
// sending side is shut, so the client sees the answer end. The bytes go out
// corked and the end goes with them: a short answer and its end are one
// segment, and the client wakes once for both. False when the connection
// failed.
bool send_now(int fd, const Reply& reply, std::size_t& piece, std::size_t& offset, bool& progress) {
  int on = 1;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
  while (piece < reply.size()) {
    std::array<iovec, 16> iov{};
    std::size_t k = 0;
    for (std::size_t p = piece; p < reply.size() && k < iov.size(); ++p, ++k) {
      std::string_view bytes = reply[p].bytes.substr(p == piece ? offset : 0);
      iov[k].iov_base = const_cast<char*>(bytes.data());
      iov[k].iov_len = bytes.size();
    }
    msghdr msg{};
    msg.msg_iov = iov.data();
    msg.msg_iovlen = k;
    ssize_t n = ::sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      break;
    }
    progress = progress || n > 0;
    auto left = static_cast<std::size_t>(n);
    while (piece < reply.size()) {
      std::size_t rest = reply[piece].bytes.size() - offset;
      if (left < rest) {
        offset += left;
        break;
      }
      left -= rest;
      ++piece;
      offset = 0;
    }
  }
  if (piece == reply.size()) {
    // Sends what is held with the end (the cork no longer holds anything).
    ::shutdown(fd, SHUT_WR);
    return true;
  }
  // The rest waits for room; what is in goes now.
  int off = 0;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &off, sizeof off);
  return true;
}

// What accept reports about one connection that went wrong before it was
// taken; the next one may be fine.
bool lost_one_connection(int error) {
  switch (error) {
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EPERM:
      return true;
    default:
      return false;
  }
}

}  // namespace

struct Later::Mailbox {
  Mailbox() = default;
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;
  ~Mailbox() {
    if (fd >= 0) ::close(fd);
  }

  // An answer handed back: what of it is still to write, and from where.
  struct Done {
    std::uint64_t connection = 0;
    Reply reply;
    std::size_t piece = 0;
    std::size_t offset = 0;
  };

  std::mutex mutex;
  bool open = true;  // false once the loop is gone
  int fd = -1;       // an eventfd the loop watches
  // The connections waiting for an answer and their sockets. Whoever makes
  // the answer writes what the socket takes of it at once, so the client
  // does not wait for the loop to wake as well; the loop takes a connection
  // out of here (under the mutex) before it closes the socket, so that
  // descriptor is never written after it could name another connection.
  // Room for every connection is reserved, so none is ever allocated.
  std::vector<std::pair<std::uint64_t, int>> waiting;
  std::vector<Done> done;
};

void Later::operator()(Reply reply) const {
  std::lock_guard lock(box_->mutex);
  if (!box_->open) return;
  Mailbox::Done out{connection_, std::move(reply), 0, 0};
  auto& waiting = box_->waiting;
  auto it = std::find_if(waiting.begin(), waiting.end(),
                         [&](const auto& w) { return w.first == connection_; });
  // Not there: the loop has not yet put it there (the answer came before the
  // responder returned) or the connection is gone; the loop sorts it out.
  if (it != waiting.end()) {
    const int fd = it->second;
    *it = waiting.back();
    waiting.pop_back();
    bool progress = false;
    // A failed connection is the loop's to close: it finds out writing the rest.
    (void)send_now(fd, out.reply, out.piece, out.offset, progress);
  }
  box_->done.push_back(std::move(out));
  std::uint64_t one = 1;
  (void)::write(box_->fd, &one, sizeof one);
}

Piece Piece::of(std::string text) {
  return of(std::make_shared<const std::string>(std::move(text)));
}

Piece Piece::of(std::shared_ptr<const std::string> text) {
  std::string_view bytes = text ? std::string_view(*text) : std::string_view();
  return Piece{std::move(text), bytes};
}

std::string reply_text(const Reply& reply) {
  std::string out;
  for (const auto& p : reply) out.append(p.bytes);
  return out;
}

int open_listening_socket(const std::string& address, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> hold(found, &::freeaddrinfo);
  int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Only SO_REUSEADDR: with SO_REUSEPORT a second copy of the program could
  // bind the same port and the clients would get either one.
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

struct EventListener::Loop {
  Loop(const ConnectionLimits& l, LateResponder r)
      : limits(l), respond(std::move(r)), mailbox(std::make_shared<Later::Mailbox>()) {}
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;
  ~Loop() {
    {
      // Answers still being made go nowhere.
      std::lock_guard lock(mailbox->mutex);
      mailbox->open = false;
      mailbox->done.clear();
      mailbox->waiting.clear();
    }
    for (auto& c : connections) ::close(c.fd);
    for (int fd : {listen_fd, epoll_fd, wake_fd})
      if (fd >= 0) ::close(fd);
  }

  using Iter = std::list<Connection>::iterator;

  ConnectionLimits limits;
  LateResponder respond;
  std::shared_ptr<Later::Mailbox> mailbox;
  int listen_fd = -1;
  int epoll_fd = -1;
  int wake_fd = -1;
  std::list<Connection> connections;  // oldest first
  std::unordered_map<std::uint64_t, Iter> by_id;
  std::unordered_map<std::string, std::size_t> per_peer;
  std::uint64_t next_id = kDoneId + 1;
  bool accepting = true;
  Clock::time_point accept_again{};
  std::array<char, 16384> scratch{};
  std::vector<Later::Mailbox::Done> taken;  // the answers being taken

  bool watch(int op, int fd, std::uint32_t events, std::uint64_t id) const {
    epoll_event e{};
    e.events = events;
    e.data.u64 = id;
    return ::epoll_ctl(epoll_fd, op, fd, &e) == 0;
  }

  void run() {
    std::array<epoll_event, 64> events{};
    for (;;) {
      Clock::time_point next = expire(Clock::now());
      int timeout = -1;
      if (next != Clock::time_point::max()) {
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
        timeout = static_cast<int>(std::clamp<long long>(wait, 0, 60000));
      }
      int n = ::epoll_wait(epoll_fd, events.data(), static_cast<int>(events.size()), timeout);
      if (n < 0) {
        if (errno == EINTR) continue;
        return;
      }
      for (int i = 0; i < n; ++i) {
        std::uint64_t id = events[static_cast<std::size_t>(i)].data.u64;
        if (id == kWakeId) return;
        if (id == kDoneId) {
          take_answers();
          continue;
        }
        if (id == kListenId) {
          try {
            accept_some();
          } catch (...) {
            // Out of memory: the backlog is taken again in the next round.
          }
          continue;
        }
        // A connection closed earlier in this round (made room for another) is gone.
        auto found = by_id.find(id);
        if (found == by_id.end()) continue;
        Iter it = found->second;
        try {
          serve(it, events[static_cast<std::size_t>(i)].events);
        } catch (...) {
          // Out of memory for one answer: that client is let go, the port stays.
          if (by_id.count(id) != 0) close(it);
        }
      }
    }
  }

  // Closes the connections past their deadline; answers the next deadline.
  Clock::time_point expire(Clock::time_point now) {
    Clock::time_point next = Clock::time_point::max();
    for (Iter it = connections.begin(); it != connections.end();) {
      if (it->deadline <= now && !still_taking(*it, now)) {
        it = close(it);
        continue;
      }
      next = std::min(next, it->deadline);
      ++it;
    }
    if (!accepting) {
      if (now >= accept_again) {
        if (watch(EPOLL_CTL_MOD, listen_fd, EPOLLIN, kListenId))
          accepting = true;
        else
          accept_again = now + kAcceptRest;
      }
      if (!accepting) next = std::min(next, accept_again);
    }
    return next;
  }

  // A connection at its deadline whose client has still taken some of what
  // was sent since the last look gets another write_idle: the socket reports
  // room only once a good part of its buffer is free, which a slow reader
  // can take longer than that to drain while reading all along.
  bool still_taking(Connection& c, Clock::time_point now) const {
    if (c.phase != Phase::answer && c.phase != Phase::linger) return false;
    int unsent = unsent_bytes(c.fd);
    if (unsent <= 0 || unsent >= c.unsent) return false;
    c.unsent = unsent;
    c.deadline = now + limits.write_idle;
    return true;
  }

  void accept_some() {
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      int fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(&addr), &len,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd >= 0) {
        admit(fd, peer_key(addr));
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      if (lost_one_connection(errno)) continue;
      // Out of descriptors or memory: the backlog waits a moment instead of
      // the loop spinning on a listener that stays readable.
      if (watch(EPOLL_CTL_MOD, listen_fd, 0, kListenId)) {
        accepting = false;
        accept_again = Clock::now() + kAcceptRest;
      }
      return;
    }
  }

  void admit(int fd, std::string peer) {
    auto same = per_peer.find(peer);
    bool room = (same == per_peer.end() || same->second < limits.per_address || make_room(&peer)) &&
                (connections.size() < limits.connections || make_room(nullptr));
    if (!room) {
      turn_away(fd);
      return;
    }
    int size = kSendBuffer;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    try {
      std::size_t& count = per_peer[peer];
      Connection c;
      c.id = next_id++;
      c.fd = fd;
      c.peer = std::move(peer);
      c.deadline = Clock::now() + limits.head;
      connections.push_back(std::move(c));
      Iter it = std::prev(connections.end());
      try {
        by_id.emplace(it->id, it);
      } catch (...) {
        connections.pop_back();
        throw;
      }
      ++count;
      if (!watch(EPOLL_CTL_ADD, fd, EPOLLIN, it->id)) close(it);
    } catch (...) {
      // Out of memory for one more connection: it is not taken.
      ::close(fd);
    }
  }

  // Closes the oldest connection (of `peer`, when given) that is not being
  // answered (its answer written, or made elsewhere); false when every one is.
  bool make_room(const std::string* peer) {
    for (Iter it = connections.begin(); it != connections.end(); ++it) {
      if (it->phase != Phase::answer && it->phase != Phase::waiting &&
          (!peer || it->peer == *peer)) {
        close(it);
        return true;
      }
    }
    return false;
  }

  static void turn_away(int fd) {
    static constexpr std::string_view kBusy =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nRetry-After: 5\r\n"
        "Connection: close\r\n\r\n";
    // Never waits: a client that cannot take these few bytes at once gets nothing.
    (void)::send(fd, kBusy.data(), kBusy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
  }

  Iter close(Iter it) {
    if (it->phase == Phase::waiting) forget_waiting(it->id);
    ::close(it->fd);  // leaves the epoll set with it
    if (auto p = per_peer.find(it->peer); p != per_peer.end() && --p->second == 0)
      per_peer.erase(p);
    by_id.erase(it->id);
    return connections.erase(it);
  }

  // No answer is written to the connection from elsewhere from now on.
  void forget_waiting(std::uint64_t id) const {
    std::lock_guard lock(mailbox->mutex);
    auto& waiting = mailbox->waiting;
    auto it =
        std::find_if(waiting.begin(), waiting.end(), [&](const auto& w) { return w.first == id; });
    if (it == waiting.end()) return;
    *it = waiting.back();
    waiting.pop_back();
  }

  void serve(Iter it, std::uint32_t events) {
    if ((events & EPOLLERR) != 0) {
      close(it);
      return;
    }
    switch (it->phase) {
      case Phase::head:
      case Phase::body:
        read_head(it);
        return;
      case Phase::waiting:
        // Nothing is read meanwhile; a connection that ends is let go.
        if ((events & EPOLLHUP) != 0) close(it);
        return;
      case Phase::answer:
        if ((events & EPOLLHUP) != 0) {
          close(it);
          return;
        }
        write_answer(it);
        return;
      case Phase::linger:
        drain(it);
        return;
    }
  }

  void read_head(Iter it) {
    Connection& c = *it;
    const bool in_body = c.phase == Phase::body;
    const std::size_t most = in_body ? c.wanted : limits.head_bytes;
    std::size_t room = std::min(most - c.in.size(), scratch.size());
    ssize_t n = ::recv(c.fd, scratch.data(), room, 0);
    if (n < 0 && try_again(errno)) return;
    if (n <= 0) {
      close(it);
      return;
    }
    std::size_t checked = c.in.size();
    c.in.append(scratch.data(), static_cast<std::size_t>(n));
    if (in_body) {
      if (c.in.size() < c.wanted) return;
      // Read again over the bytes as they now lie (the views moved with them).
      RequestHead head = read_request_head(c.in, limits.head_bytes);
      head.body = std::string_view(c.in).substr(head.length, c.wanted - head.length);
      answer_request(it, head);
      return;
    }
    if (!head_may_be_complete(c.in, checked, limits.head_bytes)) return;
    RequestHead head = read_request_head(c.in, limits.head_bytes);
    if (head.state == HeadState::incomplete) return;
    if (takes_body(head)) {
      c.wanted = head.length + *head.content_length;
      if (c.in.size() < c.wanted) {
        c.phase = Phase::body;
        c.deadline = Clock::now() + limits.body;
        return;
      }
      head.body = std::string_view(c.in).substr(head.length, *head.content_length);
    }
    answer_request(it, head);
  }

  // A body is read only where the port takes one, of a stated length it takes.
  bool takes_body(const RequestHead& head) const {
    return limits.body_bytes > 0 && head.state == HeadState::complete && !head.transfer_encoding &&
           head.content_length && *head.content_length > 0 &&
           *head.content_length <= limits.body_bytes;
  }

  void answer_request(Iter it, const RequestHead& head) {
    Connection& c = *it;
    std::optional<Reply> reply = respond(head, Later(mailbox, c.id));
    c.in = std::string();
    if (!reply) {
      if (!watch(EPOLL_CTL_MOD, c.fd, 0, c.id)) {
        close(it);
        return;
      }
      c.phase = Phase::waiting;
      c.deadline = Clock::now() + limits.answer_wait;
      std::lock_guard lock(mailbox->mutex);
      mailbox->waiting.emplace_back(c.id, c.fd);
      return;
    }
    start_answer(it, std::move(*reply));
  }

  // Writes the answer from (piece, offset) on: an answer made elsewhere may
  // have been written in part, or whole, already.
  void start_answer(Iter it, Reply reply, std::size_t piece = 0, std::size_t offset = 0) {
    Connection& c = *it;
    c.reply = std::move(reply);
    c.piece = piece;
    c.offset = offset;
    c.phase = Phase::answer;
    c.deadline = Clock::now() + limits.write_idle;
    c.unsent = 0;
    if (c.piece < c.reply.size() && !watch(EPOLL_CTL_MOD, c.fd, EPOLLOUT, c.id)) {
      close(it);
      return;
    }
    write_answer(it);
  }

  // The answers made elsewhere since the last look, each to its connection
  // if that is still waiting for it.
  void take_answers() {
    std::uint64_t count = 0;
    (void)::read(mailbox->fd, &count, sizeof count);
    {
      // The two lists change places, so neither is ever allocated again.
      std::lock_guard lock(mailbox->mutex);
      taken.swap(mailbox->done);
    }
    for (auto& d : taken) {
      auto found = by_id.find(d.connection);
      if (found == by_id.end() || found->second->phase != Phase::waiting) continue;
      try {
        start_answer(found->second, std::move(d.reply), d.piece, d.offset);
      } catch (...) {
        if (auto again = by_id.find(d.connection); again != by_id.end()) close(again->second);
      }
    }
    taken.clear();
  }

  void write_answer(Iter it) {
    Connection& c = *it;
    bool progress = false;
    // Written whole elsewhere already (and shut): nothing to send.
    const bool sent = c.piece == c.reply.size() && c.piece > 0;
    if (!sent && !send_now(c.fd, c.reply, c.piece, c.offset, progress)) {
      close(it);
      return;
    }
    if (c.piece < c.reply.size()) {
      if (progress) {
        c.deadline = Clock::now() + limits.write_idle;
        c.unsent = unsent_bytes(c.fd);
      }
      return;
    }
    // All of it is in the socket and the sending side shut: the client's
    // own close ends the connection.
    c.reply.clear();
    c.phase = Phase::linger;
    c.deadline = Clock::now() + limits.linger;
    c.unsent = unsent_bytes(c.fd);
    if (!watch(EPOLL_CTL_MOD, c.fd, EPOLLIN, c.id)) close(it);
  }

  void drain(Iter it) {
    Connection& c = *it;
    for (int i = 0; i < 4; ++i) {
      ssize_t n = ::recv(c.fd, scratch.data(), scratch.size(), 0);
      if (n < 0 && try_again(errno)) return;
      if (n <= 0) {
        close(it);
        return;
      }
      c.drained += static_cast<std::size_t>(n);
      if (c.drained > limits.linger_bytes) {
        close(it);
        return;
      }
    }
  }
};

std::unique_ptr<EventListener> EventListener::open(const std::string& address, int port,
                                                   const ConnectionLimits& limits,
                                                   Responder respond) {
  return open(address, port, limits,
              LateResponder([respond = std::move(respond)](const RequestHead& head, const Later&) {
                return std::optional<Reply>(respond(head));
              }));
}

std::unique_ptr<EventListener> EventListener::open(const std::string& address, int port,
                                                   const ConnectionLimits& limits,
                                                   LateResponder respond) {
  auto loop = std::make_unique<Loop>(limits, std::move(respond));
  loop->listen_fd = open_listening_socket(address, port);
  if (loop->listen_fd < 0) return nullptr;
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(loop->listen_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return nullptr;
  int bound = 0;
  if (addr.ss_family == AF_INET)
    bound = ntohs(reinterpret_cast<const sockaddr_in*>(&addr)->sin_port);
  else if (addr.ss_family == AF_INET6)
    bound = ntohs(reinterpret_cast<const sockaddr_in6*>(&addr)->sin6_port);
  loop->epoll_fd = ::epoll_create1(EPOLL_CLOEXEC);
  loop->wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  loop->mailbox->fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  loop->mailbox->waiting.reserve(limits.connections + 1);
  if (loop->epoll_fd < 0 || loop->wake_fd < 0 || loop->mailbox->fd < 0 ||
      !loop->watch(EPOLL_CTL_ADD, loop->listen_fd, EPOLLIN, kListenId) ||
      !loop->watch(EPOLL_CTL_ADD, loop->wake_fd, EPOLLIN, kWakeId) ||
      !loop->watch(EPOLL_CTL_ADD, loop->mailbox->fd, EPOLLIN, kDoneId))
    return nullptr;
  std::unique_ptr<EventListener> listener(new EventListener());
  listener->port_ = bound;
  listener->loop_ = std::move(loop);
  Loop* raw = listener->loop_.get();
  listener->thread_ = std::thread([raw] { raw->run(); });
  return listener;
}

EventListener::~EventListener() { stop(); }

void EventListener::stop() {
  if (thread_.joinable()) {
    std::uint64_t one = 1;
    (void)::write(loop_->wake_fd, &one, sizeof one);
    thread_.join();
  }
  loop_.reset();
}

}  // namespace kestrune::live
