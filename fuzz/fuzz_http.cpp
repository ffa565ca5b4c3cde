// Any bytes as what a client sends the loopback server on one connection:
// up to a few requests, parsed and answered by the server's own request
// reading, guards and routes, from memory instead of a socket. Commands run
// in the prepared data folder. No answer other than a refusal may go to a
// request that does not carry the server's token.
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "http_shell.hpp"
#include "sandbox.hpp"

namespace {

using kestrune::fuzz::fail;

constexpr int kPort = 8123;
constexpr const char* kToken = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a6978";
constexpr int kMaxRequests = 4;

// The input as the connection's incoming bytes; what the server writes is kept.
class MemoryStream final : public httplib::Stream {
 public:
  explicit MemoryStream(std::string_view in) : in_(in) {}
  bool is_readable() const override { return pos_ < in_.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    size_t n = std::min(size, in_.size() - pos_);
    std::memcpy(ptr, in_.data() + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    out.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 50000;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = kPort;
  }
  socket_t socket() const override { return INVALID_SOCKET; }
  bool at_end() const { return pos_ >= in_.size(); }

  std::string out;

 private:
  std::string_view in_;
  size_t pos_ = 0;
};

class MemoryServer : public httplib::Server {
 public:
  // One request from the stream; false when the connection ends with it.
  bool next(httplib::Stream& strm) {
    bool closed = false;
    return process_request(strm, false, closed, nullptr) && !closed;
  }
};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Whether the token appears in the bytes as sent or percent-decoded.
bool carries_token(std::string_view raw) {
  if (raw.find(kToken) != std::string_view::npos) return true;
  std::string decoded;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%' && i + 2 < raw.size() && hex_value(raw[i + 1]) >= 0 &&
        hex_value(raw[i + 2]) >= 0) {
      decoded.push_back(static_cast<char>(hex_value(raw[i + 1]) * 16 + hex_value(raw[i + 2])));
      i += 2;
    } else {
      decoded.push_back(raw[i]);
    }
  }
  return decoded.find(kToken) != std::string::npos;
}

// Every status line in what one request got back (an interim 100 comes first).
void check_answers(std::string_view written, bool token_sent) {
  for (size_t at = 0; (at = written.find("HTTP/1.1 ", at)) != std::string_view::npos; at += 9) {
    if (at != 0 && written[at - 1] != '\n') continue;
    int status = std::atoi(std::string(written.substr(at + 9, 3)).c_str());
    if (status >= 200 && status < 400 && !token_sent)
      fail("the server answered a request without its token", written.substr(0, 400));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& box = kestrune::fuzz::Sandbox::get();
  box.reset();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const bool token_sent = carries_token(input);
  {
    MemoryServer server;
    kestrune::HttpShellOptions options{kToken, kPort};
    kestrune::install_routes(server, box.state(), options,
                             [&box](kestrune::AppState&, std::string_view command,
                                    std::string_view body) { return box.run(command, body); });
    MemoryStream strm(input);
    for (int n = 0; n < kMaxRequests && !strm.at_end(); ++n) {
      size_t before = strm.out.size();
      bool more = server.next(strm);
      check_answers(std::string_view(strm.out).substr(before), token_sent);
      static const bool show = std::getenv("KESTRUNE_FUZZ_SHOW") != nullptr;
      if (show) std::fprintf(stderr, "%.300s\n", strm.out.c_str() + before);
      if (!more) break;
    }
  }
  box.finish();
  return 0;
}
