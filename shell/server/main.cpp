// kestrune-server: the core behind a loopback HTTP server, so the interface
// also runs in an ordinary browser.
#include <httplib.h>
#include <sodium.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "http_shell.hpp"
#include "live_page.hpp"
#include "setup.hpp"
#include "storage/paths.hpp"

namespace {

kestrune::GuardedServer* running = nullptr;

void stop(int) {
  if (running) running->stop();
}

int usage() {
  std::cerr << "usage: kestrune-server [--port N] [--data-dir DIR]\n"
               "  --port N        port on 127.0.0.1 (0 = any free port, the default)\n"
               "  --data-dir DIR  data folder (default: the desktop application's)\n";
  return 2;
}

std::string random_token() {
  unsigned char bytes[24];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string data_dir;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--port" || a == "--data-dir") && i + 1 < argc) {
      std::string v = argv[++i];
      if (a == "--data-dir") {
        data_dir = v;
      } else {
        char* end = nullptr;
        long p = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0' || p < 0 || p > 65535) return usage();
        port = static_cast<int>(p);
      }
    } else {
      return usage();
    }
  }
  if (sodium_init() < 0) {
    std::cerr << "libsodium failed to start\n";
    return 1;
  }
  if (!data_dir.empty()) kestrune::set_data_dir_override(std::filesystem::absolute(data_dir));

  // One process per data folder: a second one stops here, naming the folder.
  kestrune::DataDirLock lock;
  if (auto dir = kestrune::data_dir()) {
    auto taken = kestrune::lock_data_dir(*dir);
    if (!taken) {
      std::cerr << taken.message() << "\n";
      return 1;
    }
    lock = std::move(*taken);
  }

  auto state = kestrune::setup();
  if (!state) {
    std::cerr << state.message() << "\n";
    return 1;
  }

  kestrune::GuardedServer server;
  server.new_task_queue = [] { return new httplib::ThreadPool(16); };
  // Off until the page switches it on; closed again when the server stops.
  kestrune::live::LivePage live;
  kestrune::HttpShellOptions options;
  options.token = random_token();
  options.live = &live;
  kestrune::install_routes(server, **state, options);

  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    port = -1;
  }
  if (port <= 0) {
    std::cerr << "เปิดพอร์ตบน 127.0.0.1 ไม่ได้\n";
    return 1;
  }
  options.port = port;

  running = &server;
  std::signal(SIGINT, stop);
  std::signal(SIGTERM, stop);
  std::signal(SIGPIPE, SIG_IGN);

  std::cout << "Kestrune พร้อมแล้ว — เปิดในเบราว์เซอร์: http://127.0.0.1:" << port
            << "/?token=" << options.token << std::endl;
  bool ok = server.listen_after_bind();
  running = nullptr;
  return ok ? 0 : 1;
}
