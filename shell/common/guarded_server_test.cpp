// The guarded server's answers over real sockets, against clients that read
// slowly or not at all.
#include "guarded_server.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "test_sockets.hpp"

namespace kestrune {
namespace {

using namespace std::chrono_literals;

constexpr auto kWriteIdle = 300ms;
constexpr size_t kBody = 100u << 10;

// A server whose connections have small send buffers, so an answer of
// kBody cannot leave at once and waits on its client.
class SmallBufferServer {
 public:
  SmallBufferServer() : server_(limits()) {
    server_.set_socket_options([](socket_t s) {
      int size = 32u << 10;  // the connections take it from the listening socket
      ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    });
    body_.reserve(kBody);
    for (size_t i = 0; body_.size() < kBody; ++i) body_ += std::to_string(i) + ",";
    body_.resize(kBody);
    server_.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(body_, "text/plain");
    });
    port = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~SmallBufferServer() {
    server_.stop();
    thread_.join();
  }
  SmallBufferServer(const SmallBufferServer&) = delete;
  SmallBufferServer& operator=(const SmallBufferServer&) = delete;

  // A connection with a small receive buffer that has asked for the body.
  int ask() const {
    int fd = testing::connect_loopback(port, 4096);
    EXPECT_GE(fd, 0);
    std::string request = "GET /big HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    return fd;
  }

  const std::string& body() const { return body_; }
  int port = -1;

 private:
  static RequestLimits limits() {
    RequestLimits l;
    l.write_idle = kWriteIdle;
    return l;
  }
  GuardedServer server_;
  std::string body_;
  std::thread thread_;
};

// Everything the server sends until it closes or `whole` bytes are in,
// reading `chunk` bytes every `pause`.
std::string read_all(int fd, size_t whole, size_t chunk, std::chrono::milliseconds pause) {
  std::string text;
  std::string buf(chunk, '\0');
  while (text.size() < whole) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) break;
    ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
    if (n <= 0) break;
    text.append(buf.data(), static_cast<size_t>(n));
    std::this_thread::sleep_for(pause);
  }
  return text;
}

// A client that reads all along, but too slowly to free much of the buffer
// within the write timeout, still gets the whole answer: the timeout is for
// a client that takes nothing, not for one that takes little.
TEST(GuardedServer, ASlowReaderGetsTheWholeAnswer) {
  SmallBufferServer server;
  int fd = server.ask();
  // About 40 kB a second: the socket would report room only after more than
  // the write timeout, while the client takes some every few tens of ms.
  std::string text = read_all(fd, kBody + 200, 1024, 25ms);
  ::close(fd);
  auto head_end = text.find("\r\n\r\n");
  ASSERT_NE(head_end, std::string::npos) << "no answer at all";
  EXPECT_TRUE(text.starts_with("HTTP/1.1 200"));
  const std::string received = text.substr(head_end + 4);
  EXPECT_EQ(received.size(), server.body().size()) << "the answer was cut short";
  EXPECT_TRUE(received == server.body()) << "the answer arrived changed";
}

// A client that stops reading is given up on after the write timeout, so it
// cannot hold a worker for ever.
TEST(GuardedServer, AClientThatReadsNothingIsLetGo) {
  SmallBufferServer server;
  int fd = server.ask();
  std::this_thread::sleep_for(kWriteIdle * 5);
  std::string text = read_all(fd, kBody + 200, 16384, 0ms);
  ::close(fd);
  EXPECT_TRUE(text.starts_with("HTTP/1.1 200"));
  EXPECT_LT(text.size(), kBody) << "the server should have closed before the end of the answer";
}

// Both ways of binding listen with the system's backlog, not httplib's 5:
// connections not yet accepted complete their handshake all the same.
TEST(GuardedServer, ListensWithTheSystemsBacklog) {
  GuardedServer any;
  int port = any.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  EXPECT_EQ(testing::connects_completing(port, 64, 5000ms), 64);

  // A port that was free a moment ago.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  ::close(probe);
  GuardedServer fixed;
  ASSERT_TRUE(fixed.bind_to_port("127.0.0.1", ntohs(addr.sin_port)));
  EXPECT_EQ(testing::connects_completing(ntohs(addr.sin_port), 64, 5000ms), 64);
}

// Connections that send half a request, or nothing, wait without a worker:
// with more of them than there are workers, a whole request is still answered
// at once, and the half-sent ones are closed when their headers' time is up.
TEST(GuardedServer, IdleConnectionsHoldNoWorker) {
  RequestLimits limits;
  limits.headers = 1000ms;
  GuardedServer server(limits, 4);
  server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("pong", "text/plain");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread listening([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(1ms);

  std::vector<int> idle;
  for (int i = 0; i < 200; ++i) {
    int fd = testing::connect_loopback(port);
    ASSERT_GE(fd, 0);
    if (i % 2 == 0) {
      const std::string line = "GET /ping HTTP/1.1\r\n";
      ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    }
    idle.push_back(fd);
  }
  std::this_thread::sleep_for(200ms);

  auto ask = [&] {
    int fd = testing::connect_loopback(port);
    const std::string request =
        "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    auto started = std::chrono::steady_clock::now();
    std::string text = read_all(fd, 1u << 16, 4096, 0ms);
    ::close(fd);
    EXPECT_TRUE(text.starts_with("HTTP/1.1 200")) << text;
    return std::chrono::steady_clock::now() - started;
  };
  EXPECT_LT(ask(), 1000ms);

  // Past the headers' deadline every idle connection has been let go.
  std::this_thread::sleep_for(1500ms);
  int closed = 0;
  for (int fd : idle) {
    char c;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) == 1 && ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0) ++closed;
    ::close(fd);
  }
  EXPECT_EQ(closed, 200);
  EXPECT_LT(ask(), 1000ms);

  server.stop();
  listening.join();
}

}  // namespace
}  // namespace kestrune
