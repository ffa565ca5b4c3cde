// The loopback HTTP shell: the core behind 127.0.0.1, reachable only with
// the random token it prints and only under its own host names.
#pragma once

#include <string>
#include <string_view>

namespace httplib {
class Server;
}

namespace kestrune {

struct AppState;

struct HttpShellOptions {
  std::string token;  // the secret the start-up address carries
  int port = 0;       // filled in once bound
};

// Installs the routes: GET / and assets, GET /platform/info, POST /invoke/<command>.
void install_routes(httplib::Server& server, AppState& state, HttpShellOptions& options);

// Whether a Host header names this server (127.0.0.1 or localhost on its port).
bool host_allowed(std::string_view host, int port);

// The token carried in a Cookie header, or "".
std::string token_from_cookie(std::string_view cookie_header);

}  // namespace kestrune
