// kestrune-server as a child process for the tools that test it whole:
// started on a data folder of their own, driven over HTTP with its token,
// killed or stopped, and its files checked afterwards.
#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

namespace kestrune::tools {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Marked noreturn, so callers can go on to use a result after the check without an else branch.
[[noreturn]] inline void die(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(2);
}

// Without an answer, status stays 0 and body null. With one, body may still be a discarded value
// if the text was not JSON, so status should be looked at first.
struct Reply {
  bool delivered = false;  // an answer came back (the process was alive)
  int status = 0;
  Json body;
};

// Owns one child process and the read end of its output pipe, which is why it cannot be copied.
// The order is launch(), ready(), then requests, then stop() or kill9(); start() joins the first
// two. After that the same object can be launched again on the same data folder.
class Server {
 public:
  Server(fs::path exe, fs::path data, fs::path log)
      : exe_(std::move(exe)), data_(std::move(data)), log_(std::move(log)) {}
  ~Server() { stop(); }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Starts the process; ready() then waits for its address.
  void launch() {
    int out[2];
    if (::pipe(out) != 0) die("pipe");
    pid_ = ::fork();
    if (pid_ < 0) die("fork");
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      // The log is opened for appending, so a restart keeps what earlier runs wrote. If it cannot
      // be opened, the child keeps the tool's own standard error.
      int err = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      if (err >= 0) ::dup2(err, 2);
      ::close(out[0]);
      ::execl(exe_.c_str(), exe_.c_str(), "--port", "0", "--data-dir", data_.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // The read end stays open after start-up and is closed by end().
    out_ = out[0];
    port = 0;
  }

  // Reads the start-up line; false when the process ended or took too long.
  bool ready(milliseconds timeout = milliseconds(60000)) {
    std::string text;
    // A fixed deadline, so output arriving in small pieces does not extend the total wait.
    auto until = Clock::now() + timeout;
    while (text.find('\n') == std::string::npos) {
      auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
      if (left.count() <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      // A timeout or an interrupted poll goes back to the top, where the deadline decides whether
      // to give up.
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[256];
      ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) return false;
      text.append(buf, static_cast<size_t>(n));
    }
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(R"(127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))")))
      return false;
    port = std::stoi(m[1]);
    token = m[2];
    return true;
  }

  void start() {
    launch();
    if (!ready())
      die("kestrune-server did not start on " + data_.string() + " (see " + log_.string() + ")");
  }

  // SIGKILL cannot be caught, so the server gets no chance to tidy up, as in a crash. SIGTERM in
  // stop() can be handled.
  void kill9() { end(SIGKILL); }
  void stop() { end(SIGTERM); }

  // The port is fixed when the client is made, so a client from before a restart must be replaced.
  std::unique_ptr<httplib::Client> client() const {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
    c->set_keep_alive(true);
    c->set_connection_timeout(5);
    c->set_read_timeout(60);
    c->set_write_timeout(60);
    return c;
  }

  Reply call(httplib::Client& c, const std::string& command, const Json& args) const {
    httplib::Headers auth{{"X-Kestrune-Token", token}};
    auto res = c.Post("/invoke/" + command, auth, args.dump(), "application/json");
    Reply r;
    // No answer is reported to the caller and does not end the tool, so a test can kill the server
    // during a call. must() treats the same case as fatal.
    if (!res) return r;
    r.delivered = true;
    r.status = res->status;
    r.body = Json::parse(res->body, nullptr, false);
    return r;
  }

  // A command that must succeed (preparing a scenario, reading back).
  Json must(const std::string& command, const Json& args = Json::object()) const {
    auto c = client();
    Reply r = call(*c, command, args);
    if (!r.delivered || r.status != 200)
      die(command + " failed: " + (r.delivered ? r.body.dump() : std::string("no answer")));
    return r.body;
  }

  std::string get(const std::string& path) const {
    auto c = client();
    httplib::Headers auth{{"X-Kestrune-Token", token}};
    auto res = c->Get(path, auth);
    if (!res || res->status != 200) die("GET " + path + " failed");
    return res->body;
  }

  // Both are filled in by ready() and are not valid for requests before it returns true.
  int port = 0;
  std::string token;

 private:
  // Waits until the process is gone, so its files can be checked afterwards without it still
  // writing. Resetting both members makes a second call harmless, such as the destructor's stop()
  // after kill9().
  void end(int sig) {
    if (pid_ > 0) {
      ::kill(pid_, sig);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    if (out_ >= 0) ::close(out_);
    out_ = -1;
  }

  fs::path exe_, data_, log_;
  pid_t pid_ = -1;
  int out_ = -1;
};

// The marker may stand anywhere in the name, so "a.db.tmp-12" counts as scratch.
inline bool is_scratch_name(const std::string& name) {
  for (const char* marker : {".creating", ".restoring", ".split-part", ".tmp-"})
    if (name.find(marker) != std::string::npos) return true;
  return false;
}

// Every database file passes PRAGMA integrity_check and every JSON file
// parses (else `damaged` names it); scratch files of a replacement or a
// split are named in `leftover`.
inline void check_data_files(const fs::path& data, std::vector<std::string>& damaged,
                             std::vector<std::string>& leftover) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const fs::path p = it->path();
    const std::string name = p.filename().string();
    // There is no continue here, so a scratch file ending in .db or .json is also checked for
    // damage.
    if (is_scratch_name(name)) leftover.push_back(p.string());
    if (p.extension() == ".db") {
      try {
        // Opened for writing because SQLite may have to recover from a journal left by a killed
        // process before it can read the data.
        SQLite::Database db(p.string(), SQLite::OPEN_READWRITE);
        db.setBusyTimeout(10000);
        SQLite::Statement q(db, "PRAGMA integrity_check");
        std::string result;
        while (q.executeStep()) result += q.getColumn(0).getString() + ";";
        // A sound database gives the single row "ok", which becomes "ok;". Other rows describe
        // problems and are kept in the report.
        if (result != "ok;") damaged.push_back(p.string() + ": " + result);
      } catch (const std::exception& e) {
        damaged.push_back(p.string() + ": " + e.what());
      }
    } else if (p.extension() == ".json") {
      std::ifstream in(p, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // An empty file is not valid JSON either, so a file cut to zero length is reported as
      // damaged.
      if (Json::parse(text, nullptr, false).is_discarded())
        damaged.push_back(p.string() + ": not JSON");
    }
  }
}

}  // namespace kestrune::tools
