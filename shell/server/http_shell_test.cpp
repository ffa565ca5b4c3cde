// Drives the real kestrune-server over HTTP, as the interface and a stranger would.
#include "http_shell.hpp"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "json.hpp"
#include "test_sockets.hpp"
#include "test_support.hpp"

namespace kestrune {
namespace {

using kestrune::testing::connect_loopback;

// One server process on a temporary data folder.
class ServerProcess {
 public:
  explicit ServerProcess(const fs::path& data_dir) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      ::close(out[0]);
      ::close(err[0]);
      ::execl(KESTRUNE_SERVER_PATH, KESTRUNE_SERVER_PATH, "--port", "0", "--data-dir",
              data_dir.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    std::string line = read_line(out[0]);
    ::close(out[0]);
    err_fd_ = err[0];
    std::smatch m;
    if (std::regex_search(line, m,
                          std::regex(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))"))) {
      port = std::stoi(m[1]);
      token = m[2];
    }
  }
  ~ServerProcess() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (err_fd_ >= 0) ::close(err_fd_);
  }
  // Waits for the process to end: its exit code and what it wrote to stderr.
  std::pair<int, std::string> wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(err_fd_, buf, sizeof buf)) > 0;)
      text.append(buf, static_cast<size_t>(n));
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(5);
    c.set_read_timeout(10);
    return c;
  }
  httplib::Headers auth() const { return {{"Cookie", cookie_name(port) + "=" + token}}; }

  int port = 0;
  std::string token;

 private:
  static std::string read_line(int fd) {
    std::string line;
    char ch;
    while (::read(fd, &ch, 1) == 1 && ch != '\n') line.push_back(ch);
    return line;
  }
  pid_t pid_ = -1;
  int err_fd_ = -1;
  bool exited_ = false;
};

// Sends the whole text on a raw connection; false if it could not.
bool send_text(int fd, std::string_view text) {
  return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
}

// A request's head as the page sends it, with the server's cookie; `more`
// adds header lines, each ending in CRLF.
std::string request_head(const ServerProcess& server, std::string_view line,
                         std::string_view more = "") {
  return std::string(line) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port) +
         "\r\nCookie: " + cookie_name(server.port) + "=" + server.token + "\r\n" +
         std::string(more) + "\r\n";
}

// Reads one whole answer from a raw connection: the headers, then as many
// bytes as they announce; empty if the server closes first.
std::string read_answer(int fd) {
  std::string text;
  size_t end = std::string::npos;
  size_t length = 0;
  char buf[4096];
  while (end == std::string::npos || text.size() < end + 4 + length) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return {};
    text.append(buf, static_cast<size_t>(n));
    if (end == std::string::npos && (end = text.find("\r\n\r\n")) != std::string::npos) {
      std::smatch m;
      std::string headers = text.substr(0, end);
      if (!std::regex_search(headers, m, std::regex(R"(Content-Length: (\d+))"))) return text;
      length = std::stoul(m[1]);
    }
  }
  return text;
}

TEST(HttpShell, HostAndCookieHelpers) {
  EXPECT_TRUE(host_allowed("127.0.0.1:8080", 8080));
  EXPECT_TRUE(host_allowed("localhost:8080", 8080));
  for (const char* bad :
       {"evil.example:8080", "127.0.0.1:8081", "127.0.0.1", "", "localhost.evil:8080"})
    EXPECT_FALSE(host_allowed(bad, 8080)) << bad;
  EXPECT_EQ(cookie_name(8080), "kestrune_token_8080");
  EXPECT_EQ(cookie_value("a=1; kestrune_token_8080=abc; b=2", "kestrune_token_8080"), "abc");
  EXPECT_EQ(cookie_value("kestrune_token_80801=abc", "kestrune_token_8080"), "");
  EXPECT_EQ(cookie_value("a=1", "kestrune_token_8080"), "");

  struct Guard {
    const char* origin;
    const char* fetch_site;
    bool allowed;
  };
  const Guard guards[] = {
      {"", "", true},
      {"http://127.0.0.1:8080", "same-origin", true},
      {"", "none", true},
      {"http://127.0.0.1:3000", "", false},
      {"http://localhost:8080", "", false},  // another origin than the page's own
      {"null", "", false},
      {"", "same-site", false},
      {"", "cross-site", false},
  };
  for (const auto& g : guards)
    EXPECT_EQ(same_origin_request(g.origin, g.fetch_site, "127.0.0.1:8080"), g.allowed)
        << g.origin << " / " << g.fetch_site;

  EXPECT_TRUE(content_type_is("application/json", "application/json"));
  EXPECT_TRUE(content_type_is("Application/JSON; charset=utf-8", "application/json"));
  EXPECT_FALSE(content_type_is("text/plain", "application/json"));
  EXPECT_FALSE(content_type_is("application/json-patch+json", "application/json"));
  EXPECT_FALSE(content_type_is("", "application/json"));

  EXPECT_EQ(local_redirect_target("/"), "/");
  EXPECT_EQ(local_redirect_target("/help"), "/help");
  EXPECT_EQ(local_redirect_target("//evil.example:80/x"), "/evil.example:80/x");
  EXPECT_EQ(local_redirect_target("/\\evil.example/"), "/evil.example/");
  EXPECT_EQ(local_redirect_target("/a\r\nSet-Cookie: x=1"), "/");
}

TEST(HttpShell, AnswersOnlyItsOwnPageWithTheToken) {
  testing::TempDir tmp;
  ServerProcess server(tmp.path);
  ASSERT_GT(server.port, 0) << "no address printed";
  auto c = server.client();

  // Without the token: refused, whatever the path.
  for (const char* path : {"/", "/help"}) {
    auto r = c.Get(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403) << path;
  }
  auto r = c.Post("/invoke/list_tournaments", "{}", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 403);
  r = c.Get("/?token=0000");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 403);

  // A foreign Host is refused even with the token (a rebinding page).
  r = c.Post("/invoke/list_tournaments",
             httplib::Headers{{"Cookie", cookie_name(server.port) + "=" + server.token},
                              {"Host", "evil.example:" + std::to_string(server.port)}},
             "{}", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 403);

  // The printed address sets the cookie and leads to the interface.
  r = c.Get("/?token=" + server.token);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 302);
  EXPECT_NE(r->get_header_value("Set-Cookie").find("SameSite=Strict"), std::string::npos);
  r = c.Get("/", server.auth());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(r->body.find("<html"), std::string::npos);
  r = c.Get("/score-board", server.auth());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << "screens of the interface load the document";
}

TEST(HttpShell, RunsCommandsAndRefusesBadRequestsWithoutDying) {
  testing::TempDir tmp;
  ServerProcess server(tmp.path);
  ASSERT_GT(server.port, 0);
  auto c = server.client();
  auto post = [&](const std::string& cmd, const std::string& body) {
    return c.Post("/invoke/" + cmd, server.auth(), body, "application/json");
  };

  auto r = post("initialize_database", "");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "null");
  r = post("create_tournament",
           R"({"name":"สนามทดสอบ","eventDate":null,"venue":null,"format":"hat"})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(Json::parse(r->body)["name"], "สนามทดสอบ");

  struct Bad {
    const char* cmd;
    std::string body;
    int status;
    const char* error;
  };
  const Bad cases[] = {
      {"no_such", "{}", 404, "ไม่รู้จักคำสั่ง: no_such"},
      {"list_tournaments", "[1,2]", 400,
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง list_tournaments ได้รับอาร์กิวเมนต์ที่ไม่ใช่ออบเจกต์"},
      {"list_tournaments", "{oops", 400,
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง list_tournaments ได้รับอาร์กิวเมนต์ที่ไม่ใช่ออบเจกต์"},
      {"create_tournament", R"({"name":"x","eventDate":null,"venue":null,"format":"HAT"})", 400,
       "รูปแบบการแข่งขันไม่ถูกต้อง: HAT"},
      {"delete_tournament", "{}", 400,
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง delete_tournament ไม่ได้รับค่า \"id\""},
  };
  for (const auto& b : cases) {
    r = post(b.cmd, b.body);
    ASSERT_TRUE(r) << b.cmd;
    EXPECT_EQ(r->status, b.status) << b.cmd;
    EXPECT_EQ(Json::parse(r->body), b.error) << b.cmd;
  }

  r = post("list_tournaments", "{}");
  ASSERT_TRUE(r) << "the server is still there";
  EXPECT_EQ(Json::parse(r->body).size(), 1u);
  r = c.Get("/platform/info", server.auth());
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body)["shell"], "server");
}

// Eight clients at once, each creating, listing and changing tournaments:
// creates used to collide with listings ("database is locked").
TEST(HttpShell, ManyClientsAtOnceNeverFail) {
  testing::TempDir tmp;
  ServerProcess server(tmp.path);
  ASSERT_GT(server.port, 0);
  constexpr int kClients = 8, kCommands = 500;
  std::atomic<int> failures{0};
  std::mutex first_mutex;
  std::string first;
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      auto client = server.client();
      client.set_read_timeout(60);
      auto post = [&](const std::string& cmd, const Json& args) {
        auto r = client.Post("/invoke/" + cmd, server.auth(), args.dump(), "application/json");
        if (r && r->status == 200) return Json::parse(r->body);
        if (failures++ == 0) {
          std::lock_guard lock(first_mutex);
          first = cmd + ": " + (r ? r->body : httplib::to_string(r.error()));
        }
        return Json();
      };
      std::string mine;
      for (int i = 0; i < kCommands; ++i) {
        const std::string name = "ทัวร์ " + std::to_string(c) + "-" + std::to_string(i);
        if (i % 50 == 0 || mine.empty()) {
          Json t =
              post("create_tournament",
                   {{"name", name}, {"eventDate", nullptr}, {"venue", nullptr}, {"format", "hat"}});
          if (t.is_object()) mine = t["id"];
        } else if (i % 20 == 5) {
          post("list_tournaments", Json::object());
        } else if (i % 2 == 0) {
          post("update_tournament", {{"tournamentId", mine},
                                     {"name", name},
                                     {"eventDate", "2025-03-01"},
                                     {"venue", nullptr}});
        } else {
          post("set_start_course",
               {{"tournamentId", mine}, {"sex", i % 3 ? "male" : "female"}, {"course", "B"}});
        }
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(failures.load(), 0) << "first failure: " << first;
  auto r =
      server.client().Post("/invoke/list_tournaments", server.auth(), "{}", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body).size(), size_t{kClients * (kCommands / 50)});
}

// Only the server's own page may run commands: a page on another local port
// carries the cookie too (the browser counts every port as the same site),
// but it cannot send JSON, and its Origin and Sec-Fetch-Site give it away.
TEST(HttpShell, RefusesCommandsFromOtherPages) {
  testing::TempDir tmp;
  ServerProcess server(tmp.path);
  ASSERT_GT(server.port, 0);
  auto c = server.client();
  const std::string own = "http://127.0.0.1:" + std::to_string(server.port);
  const std::string create = R"({"name":"ไม่ควรมี","eventDate":null,"venue":null,"format":"hat"})";
  struct Case {
    const char* what;
    httplib::Headers extra;
    const char* content_type;
    int status;
  };
  const Case cases[] = {
      {"another port's Origin", {{"Origin", "http://127.0.0.1:5173"}}, "application/json", 403},
      {"a sandboxed page", {{"Origin", "null"}}, "application/json", 403},
      {"same-site, not same-origin", {{"Sec-Fetch-Site", "same-site"}}, "application/json", 403},
      {"a text/plain body (no-cors fetch, form)", {}, "text/plain", 415},
      {"a form body", {}, "application/x-www-form-urlencoded", 415},
  };
  for (const auto& k : cases) {
    httplib::Headers h = server.auth();
    h.insert(k.extra.begin(), k.extra.end());
    auto r = c.Post("/invoke/create_tournament", h, create, k.content_type);
    ASSERT_TRUE(r) << k.what;
    EXPECT_EQ(r->status, k.status) << k.what;
  }
  auto listed = c.Post("/invoke/list_tournaments",
                       httplib::Headers{{"Cookie", cookie_name(server.port) + "=" + server.token},
                                        {"Origin", own},
                                        {"Sec-Fetch-Site", "same-origin"}},
                       "{}", "application/json");
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->status, 200) << "the page's own requests pass";
  EXPECT_EQ(Json::parse(listed->body).size(), 0u) << "nothing was created";

  // A correct header is not overridden by a stale cookie of another server,
  // and the cookie of another port does not count here.
  auto r = c.Post("/invoke/list_tournaments",
                  httplib::Headers{{"Cookie", cookie_name(server.port) + "=stale"},
                                   {"X-Kestrune-Token", server.token}},
                  "{}", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  r = c.Post("/invoke/list_tournaments",
             httplib::Headers{{"Cookie", cookie_name(server.port + 1) + "=" + server.token}}, "{}",
             "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 403);

  // The tokened address sets the port's cookie and leads only to this server.
  r = c.Get("//evil.example:80/?token=" + server.token);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 302);
  EXPECT_EQ(r->get_header_value("Location"), "/evil.example:80/");
  EXPECT_EQ(r->get_header_value("Set-Cookie").rfind(cookie_name(server.port) + "=", 0), 0u);
}

// A JSON command takes a few MiB at most; the update package keeps its own,
// larger limit. Refused bodies are answered, and the server carries on.
TEST(HttpShell, BodyLimitsAreThoseOfEachCommand) {
  testing::TempDir tmp;
  ServerProcess server(tmp.path);
  ASSERT_GT(server.port, 0);
  auto c = server.client();
  c.set_read_timeout(30);
  const std::string big = "{\"x\":\"" + std::string(16u << 20, 'a') + "\"}";
  auto r = c.Post("/invoke/list_tournaments", server.auth(), big, "application/json");
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 413);
  EXPECT_EQ(Json::parse(r->body), "ข้อมูลที่ส่งมาใหญ่เกินไป");
  r = c.Post("/invoke/install_update", server.auth(), std::string(16u << 20, 'p'),
             "application/octet-stream");
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_NE(r->status, 413) << "the package may be larger than a JSON command";
  r = server.client().Post("/invoke/list_tournaments", server.auth(), "{}", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}

// Connections that trickle their headers are cut off after a few seconds,
// so they cannot hold every worker while a real request waits.
TEST(HttpShell, SlowHeadersDoNotHoldTheWorkers) {
  testing::TempDir tmp;
  ServerProcess server(tmp.path);
  ASSERT_GT(server.port, 0);
  constexpr int kSlow = 20;  // more than the server's workers
  std::vector<int> socks;
  for (int i = 0; i < kSlow; ++i) {
    int fd = connect_loopback(server.port);
    ASSERT_GE(fd, 0);
    send_text(fd, "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port) + "\r\n");
    socks.push_back(fd);
  }
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    // One header line per second on every slow connection, for at most 20 s.
    for (int s = 0; s < 20 && !done; ++s) {
      for (int fd : socks) send_text(fd, "X-Slow-" + std::to_string(s) + ": 1\r\n");
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto c = server.client();
  c.set_read_timeout(15);
  auto r = c.Get("/platform/info", server.auth());
  done = true;
  trickle.join();
  for (int fd : socks) ::close(fd);
  ASSERT_TRUE(r) << "no answer while slow connections were open: " << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 200);
}

// A client that asks to hear "100 Continue" before it sends its body must be
// told so at once: the server holds small writes to send an answer's head and
// body together, and must not hold this one while it waits for the body.
TEST(HttpShell, AClientWaitingToSendItsBodyIsToldToContinue) {
  testing::TempDir tmp;
  ServerProcess server(tmp.path);
  ASSERT_GT(server.port, 0);
  int fd = connect_loopback(server.port);
  ASSERT_GE(fd, 0);
  const std::string head = request_head(server, "POST /invoke/list_tournaments",
                                        "Content-Type: application/json\r\nContent-Length: 2\r\n"
                                        "Expect: 100-continue\r\n");
  ASSERT_TRUE(send_text(fd, head));
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 5000), 1) << "no word from the server while it waits for the body";
  char buf[256];
  ssize_t n = ::recv(fd, buf, sizeof buf, 0);
  ASSERT_GT(n, 0);
  EXPECT_TRUE(std::string(buf, static_cast<size_t>(n)).starts_with("HTTP/1.1 100 Continue"));
  ASSERT_TRUE(send_text(fd, "{}"));
  std::string text = read_answer(fd);
  EXPECT_TRUE(text.starts_with("HTTP/1.1 200")) << text;
  EXPECT_TRUE(text.ends_with("[]")) << text;
  ::close(fd);
}

// The page saves a cell per request; its connection must not be closed
// every few requests (httplib's default is five), which made every fifth
// save wait for a new connection.
TEST(HttpShell, OneConnectionServesManyRequests) {
  testing::TempDir tmp;
  ServerProcess server(tmp.path);
  ASSERT_GT(server.port, 0);
  int fd = connect_loopback(server.port);
  ASSERT_GE(fd, 0);
  const std::string request = request_head(server, "GET /platform/info");
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(send_text(fd, request)) << "request " << i;
    std::string text = read_answer(fd);
    ASSERT_FALSE(text.empty()) << "the server closed the connection before answer " << i;
    EXPECT_TRUE(text.starts_with("HTTP/1.1 200")) << "answer " << i;
    EXPECT_EQ(text.find("Connection: close"), std::string::npos) << "answer " << i;
  }
  ::close(fd);
}

TEST(HttpShell, ASecondServerOnTheSameFolderStops) {
  testing::TempDir tmp;
  ServerProcess first(tmp.path);
  ASSERT_GT(first.port, 0);
  ServerProcess second(tmp.path);
  EXPECT_EQ(second.port, 0);
  auto [code, text] = second.wait();
  EXPECT_EQ(code, 1);
  EXPECT_NE(text.find(tmp.path.string()), std::string::npos) << text;
  EXPECT_NE(text.find("กำลังถูกใช้โดย Kestrune อีกโปรแกรมหนึ่ง"), std::string::npos) << text;
  auto r = first.client().Post("/invoke/list_tournaments", first.auth(), "{}", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << "the first one carries on";
}

TEST(HttpShell, SplitsALegacyDatabaseAtStartUp) {
  testing::TempDir tmp;
  {
    SQLite::Database db((tmp.path / "woodball.db").string(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(
        "CREATE TABLE tournaments (id TEXT PRIMARY KEY, name TEXT NOT NULL, event_date TEXT, venue "
        "TEXT, created_at DATETIME);"
        "INSERT INTO tournaments (id, name) VALUES ('t1', 'หนึ่ง'), ('t2', 'สอง');");
  }
  ServerProcess server(tmp.path);
  ASSERT_GT(server.port, 0);
  EXPECT_TRUE(fs::exists(tmp.path / "woodball-old-combined.db"));
  auto c = server.client();
  auto r = c.Post("/invoke/list_tournaments", server.auth(), "{}", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body).size(), 2u);
}

TEST(HttpShell, ABrokenLegacyDatabaseStopsStartUp) {
  testing::TempDir tmp;
  testing::write_file(tmp.path / "woodball.db", std::string(4096, 'z'));
  ServerProcess server(tmp.path);
  EXPECT_EQ(server.port, 0);
  auto [code, text] = server.wait();
  EXPECT_NE(code, 0);
  EXPECT_EQ(text.rfind("failed to split legacy database", 0), 0u) << text;
}

// The scoring stations' port, switched by the page: it answers on a port of
// its own, refuses the organiser's routes there whatever proof they carry,
// and writes one line per request (never a body) to the log it is named.
TEST(HttpShell, SwitchesTheStationPortAndLogsItsRequests) {
  testing::TempDir tmp;
  const fs::path log_file = tmp.path / "station-requests.log";
  ::setenv("KESTRUNE_STATION_LOG", log_file.c_str(), 1);
  ServerProcess server(tmp.path);
  ::unsetenv("KESTRUNE_STATION_LOG");
  ASSERT_GT(server.port, 0);
  auto c = server.client();
  auto route = [&](const std::string& action, const std::string& body) {
    return c.Post("/platform/stations/" + action, server.auth(), body, "application/json");
  };
  auto r = c.Post("/invoke/create_tournament", server.auth(),
                  R"({"name":"สนามทดสอบ","eventDate":null,"venue":null,"format":"hat"})",
                  "application/json");
  ASSERT_TRUE(r);
  const std::string tid = Json::parse(r->body)["id"];
  r = route("status", "{}");
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body)["on"], false);
  // Only the page may switch it: without the token nothing opens.
  auto stranger =
      c.Post("/platform/stations/start", Json{{"tournamentId", tid}}.dump(), "application/json");
  ASSERT_TRUE(stranger);
  EXPECT_EQ(stranger->status, 403);

  r = route("start", Json{{"tournamentId", tid}}.dump());
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  Json on = Json::parse(r->body);
  EXPECT_EQ(on["tournamentId"], tid);
  std::smatch m;
  const std::string url = on["urls"][0];
  ASSERT_TRUE(std::regex_search(url, m, std::regex(R"(:(\d+)/$)"))) << url;
  const int station_port = std::stoi(m[1]);
  EXPECT_NE(station_port, server.port);

  httplib::Client station("127.0.0.1", station_port);
  station.set_connection_timeout(5);
  station.set_read_timeout(10);
  auto page = station.Get("/?k=not-a-key");
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->status == 200 || page->status == 503) << page->status;
  auto command = station.Post("/invoke/list_tournaments", server.auth(), "{}", "application/json");
  ASSERT_TRUE(command);
  EXPECT_EQ(command->status, 404);
  auto call = station.Post("/api", R"({"station":"s","sequence":1,"body":"{}","signature":"ab"})",
                           "application/json");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->status, 200);
  EXPECT_EQ(Json::parse(call->body)["signature"], "");

  r = route("stop", "{}");
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body)["on"], false);
  EXPECT_EQ(connect_loopback(station_port), -1);

  const std::string log = testing::read_file(log_file);
  EXPECT_EQ(log,
            "station-port: GET /?k=not-a-key " + std::to_string(page->status) +
                "\nstation-port: POST /invoke/list_tournaments 404\nstation-port: POST /api 200\n");
  EXPECT_EQ(log.find("signature"), std::string::npos) << "no body is logged";
}

}  // namespace
}  // namespace kestrune
