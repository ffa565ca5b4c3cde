// Answers made elsewhere (LateResponder): whoever makes one writes what the
// socket takes at once, the loop the rest, and the client gets every byte
// in order whichever of them wrote it.
#include "event_listener.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_sockets.hpp"

namespace kestrune::live {
namespace {

using kestrune::testing::connect_loopback;

// Everything up to the listener's close, taking at most 4 kB every `pause`.
std::string read_all(int fd, std::chrono::milliseconds pause) {
  std::string got;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
  }
  return got;
}

std::string answer_of(std::size_t body_bytes) {
  std::string body;
  body.reserve(body_bytes);
  for (std::size_t i = 0; i < body_bytes; ++i) body.push_back(static_cast<char>('a' + i % 26));
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

TEST(EventListener, AnAnswerMadeElsewhereReachesEvenASlowReaderWhole) {
  struct Case {
    const char* what;
    std::size_t bytes;
    bool from_the_responder;  // given before the responder returns
    std::chrono::milliseconds pause;
  };
  const Case cases[] = {
      {"a short answer from another thread", 300, false, std::chrono::milliseconds(0)},
      {"a short answer given before the loop waits for it", 300, true,
       std::chrono::milliseconds(0)},
      // Far more than the socket takes at once: the rest is the loop's.
      {"a long answer to a slow reader from another thread", 1u << 20, false,
       std::chrono::milliseconds(1)},
      {"a long answer to a slow reader given before the loop waits", 1u << 20, true,
       std::chrono::milliseconds(1)},
  };
  for (const Case& c : cases) {
    const std::string expected = answer_of(c.bytes);
    std::mutex mutex;
    std::vector<std::thread> makers;
    auto listener = EventListener::open(
        "127.0.0.1", 0, ConnectionLimits{},
        EventListener::LateResponder(
            [&](const RequestHead&, const Later& later) -> std::optional<Reply> {
              Reply reply;
              reply.push_back(Piece::of(expected));
              if (c.from_the_responder) {
                later(std::move(reply));
              } else {
                std::lock_guard lock(mutex);
                makers.emplace_back([later, reply = std::move(reply)]() mutable {
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  later(std::move(reply));
                });
              }
              return std::nullopt;
            }));
    ASSERT_NE(listener, nullptr) << c.what;
    int fd = connect_loopback(listener->port(), 4096);
    ASSERT_GE(fd, 0) << c.what;
    const std::string request = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    const std::string got = read_all(fd, c.pause);
    ::close(fd);
    EXPECT_EQ(got.size(), expected.size()) << c.what;
    EXPECT_TRUE(got == expected) << c.what << ": the answer was cut short or changed";
    {
      std::lock_guard lock(mutex);
      for (auto& t : makers) t.join();
    }
    listener.reset();
  }
}

// An answer made after its connection was let go writes nothing anywhere,
// least of all to a newer connection that got the same descriptor.
TEST(EventListener, AnAnswerForAConnectionLetGoGoesNowhere) {
  ConnectionLimits limits;
  limits.answer_wait = std::chrono::milliseconds(100);
  std::mutex mutex;
  std::vector<Later> pending;
  auto listener = EventListener::open(
      "127.0.0.1", 0, limits,
      EventListener::LateResponder(
          [&](const RequestHead& head, const Later& later) -> std::optional<Reply> {
            if (head.path == "/later") {
              std::lock_guard lock(mutex);
              pending.push_back(later);
              return std::nullopt;
            }
            Reply reply;
            reply.push_back(Piece::of(std::string(answer_of(10))));
            return reply;
          }));
  ASSERT_NE(listener, nullptr);
  int first = connect_loopback(listener->port());
  ASSERT_GE(first, 0);
  const std::string later_request = "GET /later HTTP/1.1\r\nHost: x\r\n\r\n";
  (void)::send(first, later_request.data(), later_request.size(), MSG_NOSIGNAL);
  // Past the wait: closed without an answer.
  EXPECT_EQ(read_all(first, std::chrono::milliseconds(0)), "");
  ::close(first);

  // A newer connection, taken by the loop (most likely on the descriptor the
  // first one had) before the late answer is made.
  int second = connect_loopback(listener->port());
  ASSERT_GE(second, 0);
  const std::string request = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
  (void)::send(second, request.data(), 5, MSG_NOSIGNAL);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(pending.size(), 1u);
    Reply stale;
    stale.push_back(Piece::of(std::string("stale answer")));
    pending[0](std::move(stale));
  }
  (void)::send(second, request.data() + 5, request.size() - 5, MSG_NOSIGNAL);
  EXPECT_EQ(read_all(second, std::chrono::milliseconds(0)), answer_of(10));
  ::close(second);
}

}  // namespace
}  // namespace kestrune::live
