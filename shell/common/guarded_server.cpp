#include "guarded_server.hpp"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrune {

namespace {

using Clock = std::chrono::steady_clock;

// ---- Reading requests under deadlines ----

// Waits until fd is ready for `events` or the time is up; true when ready.
bool wait_for(int fd, short events, std::chrono::milliseconds timeout) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, timeout.count())));
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

// One connection's socket as httplib reads and writes it, with the deadlines
// of the request being read: the headers must be in within limits.headers of
// the request's start and fit in limits.header_bytes, the whole request
// within limits.request.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(int sock, const RequestLimits& limits)
      : sock_(sock), limits_(limits), peer_(address_of(true)), local_(address_of(false)) {}

  void begin_request() {
    started_ = Clock::now();
    in_headers_ = true;
    header_bytes_ = 0;
    close_after_ = false;
    timed_out_ = false;
  }
  void headers_read() { in_headers_ = false; }
  void close_after_answer() { close_after_ = true; }
  bool must_close() const { return close_after_; }
  // A client too slow for its deadline is not waited for again while closing.
  bool timed_out() const { return timed_out_; }
  // Bytes of the client's next request already read off the socket.
  bool holds_more() const { return buffered() > 0; }

  bool is_readable() const override {
    if (buffered() > 0) return true;
    // Whatever is owed (a "100 Continue", say) goes out before waiting on the client.
    if (!const_cast<DeadlineStream*>(this)->flush()) return false;
    return wait_for(sock_, POLLIN, remaining());
  }
  bool is_writable() const override { return out_.size() < kCoalesce || wait_for_room(); }

  ssize_t read(char* ptr, size_t size) override {
    if (size == 0) return 0;
    if (buffered() == 0) {
      if (!flush()) return -1;
      // A request past its deadline leaves the connection out of step with
      // the client: it is closed after the answer, not read on for another.
      if (remaining().count() <= 0) return time_out();
      // The connection loop has just seen the request arrive, so what is
      // there is taken at once; only an empty socket is waited on.
      ssize_t n = receive(MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!wait_for(sock_, POLLIN, remaining())) return time_out();
        n = receive(0);
      }
      if (n <= 0) return n;
      off_ = 0;
      len_ = static_cast<size_t>(n);
    }
    size_t n = std::min(size, buffered());
    if (in_headers_) {
      header_bytes_ += n;
      if (header_bytes_ > limits_.header_bytes) {
        close_after_ = true;
        return -1;
      }
    }
    std::memcpy(ptr, buf_.data() + off_, n);
    off_ += n;
    return static_cast<ssize_t>(n);
  }

  // An answer's head and a small body leave in one segment: written one after
  // the other, each would wake the client on its own, and a saved cell would
  // wait for two wake-ups instead of one. Small writes are held until the
  // answer is complete (flush), the stream waits on the client, or they would
  // pass kCoalesce; a large write goes straight out after what is held.
  ssize_t write(const char* ptr, size_t size) override {
    if (out_.size() + size <= kCoalesce) {
      out_.append(ptr, size);
      return static_cast<ssize_t>(size);
    }
    if (!flush()) return -1;
    return send_some(ptr, size);
  }

  // Sends what is held; false (and the connection closed after) if it cannot.
  bool flush() {
    size_t sent = 0;
    while (sent < out_.size()) {
      ssize_t n = send_some(out_.data() + sent, out_.size() - sent);
      if (n <= 0) {
        out_.clear();
        close_after_ = true;
        return false;
      }
      sent += static_cast<size_t>(n);
    }
    out_.clear();
    return true;
  }

  // A connection's two ends never change; they are asked for once, when it
  // opens, not on every request it carries.
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = peer_.ip;
    port = peer_.port;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = local_.ip;
    port = local_.port;
  }
  socket_t socket() const override { return sock_; }

 private:
  static constexpr size_t kCoalesce = 16u << 10;

  // An answer usually fits in the socket's buffer at once; only a full
  // buffer is waited on.
  ssize_t send_some(const char* ptr, size_t size) {
    for (;;) {
      ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait_for_room()) return -1;
    }
  }

  // Waits until the socket takes more. The client is given up on only when
  // it takes nothing for limits.write_idle: the socket reports room only once
  // a good part of its buffer is free, which a slow reader (a phone on a weak
  // network, with megabytes waiting) can take far longer than that to drain
  // while reading all along.
  bool wait_for_room() const {
    int waiting = unsent();
    for (;;) {
      if (wait_for(sock_, POLLOUT, limits_.write_idle)) return true;
      int now = unsent();
      if (now < 0 || now >= waiting) return false;
      waiting = now;
    }
  }

  // Bytes sent but not yet taken by the client; -1 if unknown.
  int unsent() const {
    int n = 0;
    return ::ioctl(sock_, SIOCOUTQ, &n) == 0 ? n : -1;
  }

  ssize_t receive(int flags) {
    ssize_t n;
    do {
      n = ::recv(sock_, buf_.data(), buf_.size(), flags);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  ssize_t time_out() {
    close_after_ = true;
    timed_out_ = true;
    return -1;
  }

  size_t buffered() const { return len_ - off_; }

  std::chrono::milliseconds remaining() const {
    auto limit = in_headers_ ? limits_.headers : limits_.request;
    return std::chrono::duration_cast<std::chrono::milliseconds>(started_ + limit - Clock::now());
  }

  struct Address {
    std::string ip;
    int port = 0;
  };

  Address address_of(bool peer) const {
    Address out;
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    auto* sa = reinterpret_cast<sockaddr*>(&addr);
    if ((peer ? ::getpeername(sock_, sa, &len) : ::getsockname(sock_, sa, &len)) != 0) return out;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
      auto* in = reinterpret_cast<sockaddr_in*>(&addr);
      ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
      out.port = ntohs(in->sin_port);
    } else if (addr.ss_family == AF_INET6) {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&addr);
      ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
      out.port = ntohs(in6->sin6_port);
    }
    out.ip = text;
    return out;
  }

  int sock_;
  RequestLimits limits_;
  Address peer_;
  Address local_;
  Clock::time_point started_ = Clock::now();
  bool in_headers_ = true;
  size_t header_bytes_ = 0;
  bool close_after_ = false;
  bool timed_out_ = false;
  std::array<char, 4096> buf_{};
  size_t off_ = 0;
  size_t len_ = 0;
  std::string out_;
};

// The stream of the request this worker thread is reading, for the routes.
thread_local DeadlineStream* current_stream = nullptr;

// After answering a request whose body was never read: stop sending, then
// read and drop what the client still sends for a moment, so that closing
// does not reset the connection before the client has read the answer.
void drain_and_close(int sock) {
  ::shutdown(sock, SHUT_WR);
  constexpr auto kDrainTime = std::chrono::seconds(2);
  constexpr size_t kDrainBytes = 128u << 20;
  auto until = Clock::now() + kDrainTime;
  std::array<char, 16384> sink{};
  size_t drained = 0;
  while (drained < kDrainBytes) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0 || !wait_for(sock, POLLIN, left)) break;
    ssize_t n = ::recv(sock, sink.data(), sink.size(), 0);
    if (n <= 0) break;
    drained += static_cast<size_t>(n);
  }
  ::close(sock);
}

// Listens again on a bound socket with the system's usual backlog; a
// listening socket takes the new backlog at once.
bool widen_backlog(socket_t sock) {
  return sock != INVALID_SOCKET && ::listen(sock, SOMAXCONN) == 0;
}

enum class Head { in, coming, gone };

// Whether a whole request head (or more than the head may be) waits on the
// socket, without taking it: only then is a worker worth its time.
Head peek_head(int sock, size_t most) {
  thread_local std::string buf;
  buf.resize(most + 4);
  ssize_t n = ::recv(sock, buf.data(), buf.size(), MSG_PEEK | MSG_DONTWAIT);
  if (n == 0) return Head::gone;
  if (n < 0)
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Head::coming : Head::gone;
  if (static_cast<size_t>(n) > most) return Head::in;  // the worker refuses it
  return std::string_view(buf.data(), static_cast<size_t>(n)).find("\r\n\r\n") !=
                 std::string_view::npos
             ? Head::in
             : Head::coming;
}

void close_socket(int sock) {
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

}  // namespace

// Connections whose next request has not arrived whole wait here, in one
// epoll set, instead of each holding a worker: a client that opens a
// connection and sends half a request, or nothing, costs a socket until its
// deadline, and the workers stay free for the requests that are in.
//
// The idle workers themselves wait on that set (and on the queue of new
// connections), so a request that comes in on a kept-alive connection wakes
// the worker that answers it and nothing else: handed from a thread watching
// the set to a worker, every saved cell waited for two threads to wake one
// after the other instead of one. One more thread only looks at the
// deadlines.
class WaitingRoom {
 public:
  WaitingRoom(size_t head_bytes, size_t workers, std::function<void(int)> ready)
      : head_bytes_(head_bytes),
        ready_(std::move(ready)),
        epoll_(::epoll_create1(EPOLL_CLOEXEC)),
        jobs_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE)),
        stop_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    for (int fd : {jobs_fd_, stop_fd_}) {
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.fd = fd;
      ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
    }
    workers_.reserve(workers);
    for (size_t i = 0; i < std::max<size_t>(workers, 1); ++i)
      workers_.emplace_back([this] { work(); });
    sweeper_ = std::thread([this] { sweep(); });
  }
  ~WaitingRoom() {
    stop_workers();
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    swept_.notify_all();
    sweeper_.join();
    for (const auto& [sock, deadline] : waiting_) close_socket(sock);
    ::close(stop_fd_);
    ::close(jobs_fd_);
    ::close(epoll_);
  }
  WaitingRoom(const WaitingRoom&) = delete;
  WaitingRoom& operator=(const WaitingRoom&) = delete;

  // Takes the socket until its request head is in (then ready_ has it, on
  // the worker that saw it come) or the deadline passes (then it is closed).
  void wait(int sock, Clock::time_point deadline) {
    std::lock_guard lock(mutex_);
    if (stopping_ || waiting_.size() >= kMostWaiting) {
      close_socket(sock);
      return;
    }
    waiting_[sock] = deadline;
    epoll_event ev{};
    // Edge-triggered: each arrival of bytes wakes one worker once, so a
    // request head that comes in parts is looked at once per part, never
    // again and again while it stays incomplete.
    ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
    ev.data.fd = sock;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, sock, &ev) != 0) {
      waiting_.erase(sock);
      close_socket(sock);
    }
  }

  // Runs fn on a worker (a new connection, from httplib's listening loop).
  void run(std::function<void()> fn) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(fn));
    }
    std::uint64_t one = 1;
    ssize_t n = ::write(jobs_fd_, &one, sizeof one);
    (void)n;
  }

  // Lets every worker finish what it serves, then runs what is still queued
  // (each job closes its connection, the server being closed).
  void stop_workers() {
    if (workers_.empty()) return;
    std::uint64_t one = 1;
    ssize_t n = ::write(stop_fd_, &one, sizeof one);
    (void)n;
    for (auto& t : workers_) t.join();
    workers_.clear();
    std::deque<std::function<void()>> left;
    {
      std::lock_guard lock(mutex_);
      left.swap(jobs_);
    }
    for (auto& job : left) job();
  }

 private:
  static constexpr size_t kMostWaiting = 1024;
  // How often the deadlines are looked at.
  static constexpr auto kTick = std::chrono::milliseconds(250);

  // Takes sock out of the room; false if it was not there.
  bool take(int sock) {
    std::lock_guard lock(mutex_);
    if (waiting_.erase(sock) == 0) return false;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, sock, nullptr);
    return true;
  }

  void work() {
    for (;;) {
      epoll_event ev{};
      int n = ::epoll_wait(epoll_, &ev, 1, -1);
      if (n < 0 && errno != EINTR) return;
      if (n <= 0) continue;
      const int fd = ev.data.fd;
      if (fd == stop_fd_) {
        // Each worker that stops wakes the next one still waiting.
        std::uint64_t one = 1;
        ssize_t w = ::write(stop_fd_, &one, sizeof one);
        (void)w;
        return;
      }
      if (fd == jobs_fd_) {
        std::uint64_t count = 0;
        if (::read(jobs_fd_, &count, sizeof count) != sizeof count) continue;
        std::function<void()> job;
        {
          std::lock_guard lock(mutex_);
          if (jobs_.empty()) continue;
          job = std::move(jobs_.front());
          jobs_.pop_front();
        }
        job();
        continue;
      }
      // A socket of the room. Looking takes nothing from it; a head not yet
      // whole stays in the room, and its next bytes wake a worker again.
      // Whoever takes it first (a worker, or its deadline) owns it.
      Head head = peek_head(fd, head_bytes_);
      if (head == Head::coming || !take(fd)) continue;
      if (head == Head::gone) {
        close_socket(fd);
      } else {
        ready_(fd);
      }
    }
  }

  void sweep() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      swept_.wait_for(lock, kTick);
      if (stopping_) return;
      std::vector<int> late;
      const auto now = Clock::now();
      for (const auto& [sock, deadline] : waiting_)
        if (deadline <= now) late.push_back(sock);
      for (int sock : late) {
        waiting_.erase(sock);
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, sock, nullptr);
        close_socket(sock);
      }
    }
  }

  const size_t head_bytes_;
  const std::function<void(int)> ready_;
  const int epoll_;
  const int jobs_fd_;
  const int stop_fd_;
  std::mutex mutex_;
  std::condition_variable swept_;
  std::unordered_map<int, Clock::time_point> waiting_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::thread sweeper_;
};

namespace {

// httplib's listening loop hands each accepted connection to its task
// queue: here, to the room's workers.
class HandToRoom final : public httplib::TaskQueue {
 public:
  explicit HandToRoom(WaitingRoom& room) : room_(room) {}
  void enqueue(std::function<void()> fn) override { room_.run(std::move(fn)); }
  void shutdown() override {}

 private:
  WaitingRoom& room_;
};

}  // namespace

GuardedServer::GuardedServer(RequestLimits limits, size_t workers) : limits_(limits) {
  room_ = std::make_unique<WaitingRoom>(limits_.header_bytes, workers,
                                        [this](int sock) { serve(sock, false); });
  new_task_queue = [this] { return new HandToRoom(*room_); };
}

GuardedServer::~GuardedServer() {
  // The workers finish first (closing what they hold), then the room closes
  // what waits in it.
  closing_ = true;
  room_->stop_workers();
  room_.reset();
}

void GuardedServer::headers_read() {
  if (current_stream) current_stream->headers_read();
}

void GuardedServer::close_after_answer() {
  if (current_stream) current_stream->close_after_answer();
}

bool GuardedServer::bind_to_port(const std::string& host, int port, int socket_flags) {
  return httplib::Server::bind_to_port(host, port, socket_flags) && widen_backlog(svr_sock_);
}

int GuardedServer::bind_to_any_port(const std::string& host, int socket_flags) {
  int port = httplib::Server::bind_to_any_port(host, socket_flags);
  return port > 0 && widen_backlog(svr_sock_) ? port : -1;
}

bool GuardedServer::listen(const std::string& host, int port, int socket_flags) {
  return bind_to_port(host, port, socket_flags) && listen_after_bind();
}

bool GuardedServer::process_and_close_socket(socket_t sock) { return serve(sock, true); }

bool GuardedServer::serve(int sock, bool fresh) {
  DeadlineStream strm(sock, limits_);
  bool ret = false;
  bool drain = false;
  const auto idle = std::chrono::seconds(keep_alive_timeout_sec_);
  while (svr_sock_ != INVALID_SOCKET && !closing_) {
    // A request not yet in whole waits in the room, not on this worker: the
    // headers within their deadline of the connection's start, the next
    // request of a kept-alive connection within the keep-alive time.
    if (!strm.holds_more()) {
      Head head = peek_head(sock, limits_.header_bytes);
      if (head == Head::gone) break;
      if (head == Head::coming) {
        room_->wait(sock, Clock::now() + (fresh ? limits_.headers : idle));
        return ret;
      }
    }
    fresh = false;
    strm.begin_request();
    current_stream = &strm;
    bool connection_closed = false;
    ret = process_request(strm, false, connection_closed, nullptr);
    current_stream = nullptr;
    if (!strm.flush()) break;
    if (strm.must_close()) {
      drain = !strm.timed_out();
      break;
    }
    if (!ret || connection_closed) break;
  }
  if (drain) {
    drain_and_close(sock);
  } else {
    close_socket(sock);
  }
  return ret;
}

}  // namespace kestrune
