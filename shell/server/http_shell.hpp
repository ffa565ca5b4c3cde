// The loopback HTTP shell: the core behind 127.0.0.1, reachable only with
// the random token it prints, only under its own host names and only from
// its own page.
#pragma once

#include <httplib.h>

#include <functional>
#include <string>
#include <string_view>

#include "guarded_server.hpp"
#include "invoke.hpp"

namespace kestrune {

struct AppState;

namespace live {
class LivePage;
class StationPort;
}  // namespace live

struct HttpShellOptions {
  std::string token;                      // the secret the start-up address carries
  int port = 0;                           // filled in once bound
  live::LivePage* live = nullptr;         // the phones' live ranking, switched from the page
  live::StationPort* stations = nullptr;  // the scoring stations' port, switched likewise
};

// What POST /invoke/<command> does once the guards have let it through. The
// server runs invoke_command; a harness may run the command in a sandbox.
using CommandRunner =
    std::function<InvokeAnswer(AppState& state, std::string_view command, std::string_view body)>;

// Installs the guards and the routes: GET / and assets, GET /platform/info,
// GET /platform/unreadable-files, POST /invoke/<command>, and, when
// options.live (options.stations) is set, POST /platform/live/<action>
// (POST /platform/stations/<action>).
void install_routes(httplib::Server& server, AppState& state, HttpShellOptions& options,
                    CommandRunner run = invoke_command);

// Whether a Host header names this server (127.0.0.1 or localhost on its port).
bool host_allowed(std::string_view host, int port);

// The cookie that carries the token; its name carries the port, so servers on
// two ports can each be signed in from one browser.
std::string cookie_name(int port);

// The value of the cookie `name` in a Cookie header, or "".
std::string cookie_value(std::string_view cookie_header, std::string_view name);

// Whether a request from the page at `origin` (the Origin header, "" when not
// sent) with the Sec-Fetch-Site header `fetch_site` ("" when not sent) may
// run a command on the server at `host` (an allowed Host header).
bool same_origin_request(std::string_view origin, std::string_view fetch_site,
                         std::string_view host);

// Whether a Content-Type header names `media_type` (parameters such as a
// charset allowed, letter case ignored).
bool content_type_is(std::string_view header, std::string_view media_type);

// Where the tokened address leads after setting the cookie: the asked path on
// this server. Leading slashes and backslashes are folded to one "/", so
// "//other-host/x" can never become a redirect to another host.
std::string local_redirect_target(std::string_view path);

}  // namespace kestrune
