// Drives the real kestrune-server over HTTP, as the interface and a stranger would.
#include "http_shell.hpp"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "json.hpp"
#include "test_support.hpp"

namespace kestrune {
namespace {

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
  httplib::Headers auth() const { return {{"Cookie", "kestrune_token=" + token}}; }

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

TEST(HttpShell, HostAndCookieHelpers) {
  EXPECT_TRUE(host_allowed("127.0.0.1:8080", 8080));
  EXPECT_TRUE(host_allowed("localhost:8080", 8080));
  for (const char* bad :
       {"evil.example:8080", "127.0.0.1:8081", "127.0.0.1", "", "localhost.evil:8080"})
    EXPECT_FALSE(host_allowed(bad, 8080)) << bad;
  EXPECT_EQ(token_from_cookie("a=1; kestrune_token=abc; b=2"), "abc");
  EXPECT_EQ(token_from_cookie("a=1"), "");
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
             httplib::Headers{{"Cookie", "kestrune_token=" + server.token},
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
      {"list_tournaments", "[1,2]", 400, "คำสั่ง list_tournaments: ข้อมูลที่ส่งมาต้องเป็น JSON object"},
      {"list_tournaments", "{oops", 400, "คำสั่ง list_tournaments: ข้อมูลที่ส่งมาต้องเป็น JSON object"},
      {"create_tournament", R"({"name":"x","eventDate":null,"venue":null,"format":"HAT"})", 400,
       "รูปแบบการแข่งขันไม่ถูกต้อง: HAT"},
      {"delete_tournament", "{}", 400, "คำสั่ง delete_tournament: ค่า \"id\" ต้องมี แต่ไม่ได้ส่งมา"},
  };
  for (const auto& b : cases) {
    r = post(b.cmd, b.body);
    ASSERT_TRUE(r) << b.cmd;
    EXPECT_EQ(r->status, b.status) << b.cmd;
    EXPECT_EQ(Json::parse(r->body), b.error) << b.cmd;
  }
  r = post("list_tournaments", std::string(70u << 20, ' '));
  if (r) {
    EXPECT_EQ(r->status, 413);
  }

  r = post("list_tournaments", "{}");
  ASSERT_TRUE(r) << "the server is still there";
  EXPECT_EQ(Json::parse(r->body).size(), 1u);
  r = c.Get("/platform/info", server.auth());
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body)["shell"], "server");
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

}  // namespace
}  // namespace kestrune
