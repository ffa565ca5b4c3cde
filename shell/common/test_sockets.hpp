// What the shells' tests use to reach a server the way no client library
// would: raw connections on loopback.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace kestrune::testing {

// A connection to 127.0.0.1:port from the loopback address `source` (all
// of 127.0.0.0/8 is this machine, so each address stands for another
// client), or -1 when it cannot connect. A receive_buffer above 0 is set
// before connecting, so the client's window stays that small.
inline int connect_from(const char* source, int port, int receive_buffer = 0) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (receive_buffer > 0)
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if ((source && (::inet_pton(AF_INET, source, &from.sin_addr) != 1 ||
                  ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)) ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A connection to 127.0.0.1:port, or -1 when it cannot connect.
inline int connect_loopback(int port, int receive_buffer = 0) {
  return connect_from(nullptr, port, receive_buffer);
}

// How many of `count` connections opened at once to 127.0.0.1:port are
// established within `within`. Nothing need accept them: a listener's
// backlog holds that many connections that have completed their handshake,
// and the kernel drops the handshakes of any more (the clients would try
// again a second later, and again, until something accepts).
inline int connects_completing(int port, int count, std::chrono::milliseconds within) {
  std::vector<pollfd> pending;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int done = 0;
  std::vector<int> all;
  for (int i = 0; i < count; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) break;
    all.push_back(fd);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
      ++done;
    else
      pending.push_back({fd, POLLOUT, 0});
  }
  auto until = std::chrono::steady_clock::now() + within;
  while (!pending.empty()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (::poll(pending.data(), pending.size(), static_cast<int>(left.count())) <= 0) break;
    std::vector<pollfd> still;
    for (const auto& p : pending) {
      if (p.revents == 0) {
        still.push_back(p);
        continue;
      }
      int error = 0;
      socklen_t len = sizeof error;
      if (::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) ++done;
    }
    pending = std::move(still);
  }
  for (int fd : all) ::close(fd);
  return done;
}

}  // namespace kestrune::testing
