// kestrune-server: the core behind a loopback HTTP server, so the interface
// also runs in an ordinary browser.
#include <httplib.h>
#include <sodium.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "http_shell.hpp"
#include "live_page.hpp"
#include "product.hpp"
#include "setup.hpp"
#include "station_port.hpp"
#include "storage/paths.hpp"
#include "update/settings.hpp"
#include "util/allocator.hpp"

namespace {

kestrune::GuardedServer* running = nullptr;

void stop(int) {
  if (running) running->stop();
}

int usage() {
  std::cerr << "usage: kestrune-server [--port N] [--data-dir DIR] [--update-server URL]\n"
               "                       [--update-public-key BASE64] | --version\n"
               "  --port N                    port on 127.0.0.1 (0 = any free port, the default)\n"
               "  --data-dir DIR              data folder (default: the desktop application's)\n"
               "  --update-server URL         where the interface looks for updates\n"
               "                              (default: the one this build was made with)\n"
               "  --update-public-key BASE64  the key update manifests must be signed with\n"
               "                              (default: the one this build was made with)\n"
               "  --version                   prints the version and ends\n";
  return 2;
}

// An installed update restarts the server with the same token, so that the
// page already open in the browser keeps working; it is handed over in the
// environment, which other users cannot read, never on the command line.
constexpr const char* kTokenHandover = "KESTRUNE_SERVER_TOKEN";

bool valid_token(const std::string& t) {
  return t.size() == 48 && t.find_first_not_of("0123456789abcdef") == std::string::npos;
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
  kestrune::tune_allocator();
  int port = 0;
  std::string data_dir;
  std::optional<std::string> update_server;
  std::optional<std::string> update_key;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--version" && argc == 2) {
      std::cout << kestrune::kVersion << "\n";
      return 0;
    }
    if ((a == "--port" || a == "--data-dir" || a == "--update-server" ||
         a == "--update-public-key") &&
        i + 1 < argc) {
      std::string v = argv[++i];
      if (a == "--data-dir") {
        data_dir = v;
      } else if (a == "--update-server") {
        update_server = v;
      } else if (a == "--update-public-key") {
        update_key = v;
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
  std::optional<kestrune::UpdatePublicKey> public_key;
  if (update_key) {
    auto key = kestrune::decode_public_key(*update_key);
    if (!key) {
      std::cerr << key.message() << "\n";
      return 2;
    }
    public_key = *key;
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
  kestrune::UpdateSettings& update = (*state)->update;
  if (update_server) update.server = *update_server;
  if (public_key) update.public_key = public_key;

  kestrune::GuardedServer server;
  // Off until the page switches it on; closed again when the server stops.
  kestrune::live::LivePage live;
  // The same for the scoring stations; each of its requests is a line of
  // the log (method, target, status; never a body), see the README.
  kestrune::live::StationPort stations(**state, {}, kestrune::live::station_log_from_environment());
  kestrune::HttpShellOptions options;
  options.token = random_token();
  options.live = &live;
  options.stations = &stations;
  if (const char* handed = std::getenv(kTokenHandover); handed && valid_token(handed)) {
    options.token = handed;
  }
  ::unsetenv(kTokenHandover);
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

  // After an update the new copy of this server starts with the same
  // options on the same port, once this process has ended.
  update.relaunch.program = "kestrune-server";
  update.relaunch.arguments = {"--port", std::to_string(port)};
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) != "--port") {
      update.relaunch.arguments.emplace_back(argv[i]);
      update.relaunch.arguments.emplace_back(argv[i + 1]);
    }
  }
  if (!data_dir.empty()) {
    // The new copy may start elsewhere; the folder is named in full.
    for (size_t i = 0; i + 1 < update.relaunch.arguments.size(); ++i) {
      if (update.relaunch.arguments[i] == "--data-dir")
        update.relaunch.arguments[i + 1] = std::filesystem::absolute(data_dir).string();
    }
  }
  update.relaunch.environment = {std::string(kTokenHandover) + "=" + options.token};
  update.quit = [&server] { server.stop(); };
  update.release_data_dir = [&lock] { lock.release(); };
  update.retake_data_dir = [&lock] {
    if (auto dir = kestrune::data_dir()) {
      if (auto taken = kestrune::lock_data_dir(*dir)) lock = std::move(*taken);
    }
  };

  running = &server;
  std::signal(SIGINT, stop);
  std::signal(SIGTERM, stop);
  std::signal(SIGPIPE, SIG_IGN);

  std::cout << "Kestrune พร้อมแล้ว — เปิดในเบราว์เซอร์: http://127.0.0.1:" << port
            << "/?token=" << options.token << std::endl;
  bool ok = server.listen_after_bind();
  running = nullptr;
  // Closed before anything else goes: no station call outlives the server.
  stations.stop();
  live.stop();
  return ok ? 0 : 1;
}
