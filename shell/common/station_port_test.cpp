// The scoring stations' port over real sockets: what it serves and what it
// refuses, the forms of HTTP it will not read, and signed calls stored (or
// refused, changing nothing) through the tournament file.
#include "station_port.hpp"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "assets.hpp"
#include "bridge.hpp"
#include "stations/station_keys.hpp"
#include "storage/database.hpp"
#include "test_sockets.hpp"
#include "test_support.hpp"

namespace kestrune::live {
namespace {

using kestrune::testing::connect_loopback;

// What arrives on fd within the time, up to the peer closing.
std::string read_for(int fd, std::chrono::milliseconds within) {
  // Returns whatever has arrived when the time runs out, the peer closes or an error occurs; the
  // caller cannot tell these apart from the text alone.
  std::string got;
  auto until = std::chrono::steady_clock::now() + within;
  char buf[1024];
  for (;;) {
    // Worked out anew on each pass, so bytes that trickle in do not lengthen the total wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// Sends one request on a connection of its own and reads until the port closes it. A port that
// kept the connection open would cost the full five seconds on each call. MSG_NOSIGNAL matters
// because the port may refuse and close before all is sent, and SIGPIPE would end the test
// program.
std::string ask_raw(int port, std::string_view request) {
  int fd = connect_loopback(port);
  EXPECT_GE(fd, 0);
  if (fd < 0) return {};
  (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string got = read_for(fd, std::chrono::milliseconds(5000));
  ::close(fd);
  return got;
}

// "HTTP/1.1 " is nine characters, so the three digits start at index 9. An answer shorter than
// that, such as an empty one, makes substr throw and fails the test.
std::string status_of(const std::string& answer) { return answer.substr(9, 3); }

// The CRLF in front of the name keeps "Length" from matching inside "Content-Length". The value
// starts past that CRLF, the name and ": ", hence the size plus 4. The name must be given in the
// case the port writes it.
std::string header_of(const std::string& answer, const std::string& name) {
  auto at = answer.find("\r\n" + name + ": ");
  if (at == std::string::npos) return "<none>";
  at += name.size() + 4;
  return answer.substr(at, answer.find("\r\n", at) - at);
}

std::string body_of(const std::string& answer) {
  auto end = answer.find("\r\n\r\n");
  return end == std::string::npos ? "<no head>" : answer.substr(end + 4);
}

// Extra fields go in before Content-Length, so each must end with its own CRLF. The length is the
// body's true size; tests that need a wrong or missing one write the request out themselves.
std::string post_api(std::string_view body, std::string_view fields = "") {
  return "POST /api HTTP/1.1\r\nHost: 192.168.1.5:8766\r\nContent-Type: application/json\r\n" +
         std::string(fields) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         std::string(body);
}

// Sets up a tournament with two athletes in two groups and a station that may score only the first
// group, then offers helpers to open a port, sign envelopes as that station and read back what was
// stored. The results are read through commands and not through the port, so a test does not take
// the port's word for them.
class StationPortTest : public kestrune::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    tid = make_tournament();
    ok("create_match_date", {{"tournamentId", tid}, {"matchDate", day}});
    for (const char* name : {"สมชาย", "สมศักดิ์"})
      athletes.push_back(ok("add_athlete", {{"tournamentId", tid},
                                            {"name", name},
                                            {"age", 30},
                                            {"sex", "male"},
                                            {"province", "เชียงใหม่"},
                                            {"matchType", "บุคคล"},
                                            {"medicalCondition", ""}})["id"]);
    // One athlete in each group: athletes[0] is the card the station may write and athletes[1] the
    // one it may not.
    ok("save_groups", {{"tournamentId", tid},
                       {"matchType", "บุคคล"},
                       {"groups", Json::array({Json{{"groupNumber", 1},
                                                    {"startCourse", "A"},
                                                    {"startGate", 1},
                                                    {"athleteIds", {athletes[0]}}},
                                               Json{{"groupNumber", 2},
                                                    {"startCourse", "B"},
                                                    {"startGate", 1},
                                                    {"athleteIds", {athletes[1]}}}})}});
    std::string group1;
    {
      // The station's scope takes group ids, and only the database is asked for them here. The
      // block releases the connection cache before the next command runs.
      auto guard = state_.connection_cache.lock();
      ASSERT_TRUE(guard.ok());
      auto db = conn_for(**guard, tid);
      ASSERT_TRUE(db.ok());
      SQLite::Statement q(**db, "SELECT id FROM play_groups WHERE group_number = 1");
      ASSERT_TRUE(q.executeStep());
      group1 = q.getColumn(0).getString();
    }
    Json added = ok("add_station", {{"tournamentId", tid},
                                    {"name", "กลุ่มชาย 1"},
                                    {"matchDate", day},
                                    {"scopeKind", "groups"},
                                    {"scopeIds", {group1}}});
    station = added["id"];
    key_hex = added["key"];
    // Two hex digits make one byte, so "3f" becomes 63; the key must be the one the station was
    // given, or nothing signed below would verify.
    for (std::size_t i = 0; i < key.size(); ++i)
      key[i] = static_cast<unsigned char>(std::stoi(key_hex.substr(i * 2, 2), nullptr, 16));
  }

  StationPortOptions options() {
    StationPortOptions o;
    // Zero skips the preferred port and takes any free one, so tests do not collide with each
    // other or with a running server. The deadline of 800 ms keeps the test of an unfinished body
    // short.
    o.preferred_port = 0;
    o.bind_address = "127.0.0.1";
    o.limits.head = std::chrono::milliseconds(800);
    o.limits.body = o.limits.head;
    return o;
  }

  std::unique_ptr<StationPort> open_port(StationPortOptions o) {
    auto port = std::make_unique<StationPort>(
        state_, std::move(o), [this](std::string_view method, std::string_view target, int status) {
          // Runs on the port's threads while the test may be reading the log, hence the lock. It
          // holds this fixture, which outlives the port because tests keep the port in a local
          // variable.
          std::lock_guard lock(log_mutex);
          log.push_back(std::string(method) + " " + std::string(target) + " " +
                        std::to_string(status));
        });
    auto started = port->start(tid);
    EXPECT_TRUE(started) << (started ? "" : started.message());
    return port;
  }

  // The envelope of a body signed with `with` under `seq`.
  std::string envelope(const Json& body, int64_t seq, std::optional<StationKey> with = {}) {
    // The text is dumped once, and the same string is both signed and sent. A second argument in
    // place of the station's key makes a signature that should not verify.
    const std::string text = body.dump();
    return Json{{"station", station},
                {"sequence", seq},
                {"body", text},
                {"signature", sign_station_request(with.value_or(key), station, seq, text)}}
        .dump();
  }
  // Sets gate 1 of course A. The expected value is what the station believes is stored now: null
  // for an empty gate, 3 once 3 has been entered.
  Json gate(const std::string& athlete, const Json& expected, int strokes) {
    return {{"op", "set"},     {"athleteId", athlete}, {"course", "A"},
            {"gateNumber", 1}, {"strokes", strokes},   {"expected", expected}};
  }

  // A call through the port: the answer's status, its inner body and whether
  // the signature of that body is the station's own.
  struct CallAnswer {
    std::string status;
    Json body;
    bool signed_by_station = false;
  };
  // Signs the received body again with the station's key and the same sequence, and compares. The
  // sequence is part of what is signed, so seq must be the one inside the envelope. An answer that
  // is not a JSON object leaves the body null and the flag false.
  CallAnswer call(int port, const std::string& envelope_text, int64_t seq) {
    std::string got = ask_raw(port, post_api(envelope_text));
    CallAnswer out{status_of(got), nullptr, false};
    Json outer = Json::parse(body_of(got), nullptr, false);
    if (!outer.is_object()) return out;
    out.body = Json::parse(outer.value("body", ""), nullptr, false);
    out.signed_by_station = outer.value("signature", "") ==
                            sign_station_answer(key, station, seq, outer.value("body", ""));
    return out;
  }

  // The strokes of course A, gate 1, the same gate that gate() writes. A card or gate that is not
  // found gives null, the same as no score.
  Json stored(const std::string& athlete) {
    for (const auto& c : ok("get_match_results", {{"tournamentId", tid}}))
      if (c["athleteId"] == athlete)
        for (const auto& g : c["gates"])
          if (g["course"] == "A" && g["gateNumber"] == 1) return g["strokes"];
    return nullptr;
  }
  // Compared before and after a refused call, it shows a change anywhere in the tournament that
  // advances the revision, not only at the one gate stored() reads.
  Json revision() { return ok("get_revision", {{"tournamentId", tid}}); }

  const std::string day = "2024-06-01";
  std::string tid, station, key_hex;
  std::vector<std::string> athletes;
  StationKey key{};
  std::mutex log_mutex;
  std::vector<std::string> log;
};

// Asks the port for the page and then for every route the organiser's interface has, to show that
// only "/" and "/api" exist here.
TEST_F(StationPortTest, ServesThePageAndNoneOfTheOrganisersRoutes) {
  auto port = open_port(options());
  const int p = port->port();
  ASSERT_GT(p, 0);
  // A build without the embedded page is allowed: the port then answers 503, and the checks on the
  // page's fields are skipped.
  const bool has_page = assets::find("/station.html") != nullptr;
  std::string page = ask_raw(p, "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(status_of(page), has_page ? "200" : "503");
  std::string head = ask_raw(p, "HEAD / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(status_of(head), status_of(page));
  EXPECT_EQ(body_of(head), "");
  if (has_page) {
    EXPECT_EQ(header_of(page, "Content-Type").rfind("text/html", 0), 0U);
    EXPECT_NE(header_of(page, "Content-Security-Policy").find("connect-src 'self'"),
              std::string::npos);
    // HEAD must state the length GET would send while sending no body itself.
    EXPECT_EQ(header_of(head, "Content-Length"), std::to_string(body_of(page).size()));
  }

  // Every command of the catalogue, with the organiser's token and cookie
  // as the loopback server would take them, and the platform routes.
  const std::string organiser = "X-Kestrune-Token: " + std::string(48, 'a') +
                                "\r\nCookie: kestrune_token_" + std::to_string(p) + "=" +
                                std::string(48, 'a') + "\r\n";
  std::vector<std::string> paths;
  for (const auto& command : command_catalogue())
    paths.push_back("/invoke/" + std::string(command.name));
  for (const char* other :
       {"/platform/info", "/platform/stations/start", "/platform/stations/stop",
        "/platform/live/status", "/index.html", "/live.html", "/station.html", "/live.json",
        "/api/../invoke/list_tournaments", "/assets/x.js", "/%2e%2e/config.json", "/favicon.ico"})
    paths.emplace_back(other);
  // A valid tournament id, so a command that could be reached would have real arguments to work
  // with and would not fail merely for want of them.
  const std::string args = Json{{"tournamentId", tid}}.dump();
  // Both methods get 404 and not 405, because the path is judged before the method.
  for (const auto& path : paths) {
    for (const char* method : {"GET", "POST"}) {
      std::string got = ask_raw(p, std::string(method) + " " + path + " HTTP/1.1\r\n" + organiser +
                                       "Content-Type: application/json\r\nContent-Length: " +
                                       std::to_string(args.size()) + "\r\n\r\n" + args);
      EXPECT_EQ(status_of(got), "404") << method << " " << path;
      EXPECT_EQ(body_of(got).find("ทดสอบ"), std::string::npos) << path;
    }
  }
  // A call carrying them is only a call: unsigned, it is refused unsigned.
  CallAnswer forged = call(
      p,
      Json{{"station", station}, {"sequence", 1}, {"body", R"({"op":"read"})"}, {"signature", ""}}
          .dump(),
      1);
  // The refusal is inside the body; the HTTP status of a call that was read and run is 200 all the
  // same.
  EXPECT_EQ(forged.status, "200");
  EXPECT_FALSE(forged.body["ok"]);
  EXPECT_FALSE(forged.signed_by_station);
  // The paths tried include the platform's own stop route, so a port still on shows it did not get
  // through.
  EXPECT_TRUE(port->status()["on"]) << "nothing reached switched the port";
  EXPECT_EQ(ok("list_tournaments").size(), 1U);
}

// Each case breaks one rule of the HTTP form or of the envelope and names the status expected.
// After the table, a body that stops short tests the deadline.
TEST_F(StationPortTest, RefusesRequestsItWillNotRead) {
  auto port = open_port(options());
  const int p = port->port();
  // Properly signed, so the cases that carry it can fail only for the way it is sent.
  const std::string good = envelope({{"op", "read"}}, 1);
  struct Case {
    const char* what;
    std::string request;
    const char* status;
  };
  const std::vector<Case> cases = {
      {"no length", "POST /api HTTP/1.1\r\nContent-Type: application/json\r\n\r\n" + good, "411"},
      {"chunked",
       "POST /api HTTP/1.1\r\nContent-Type: application/json\r\nTransfer-Encoding: "
       "chunked\r\n\r\n" +
           std::to_string(good.size()) + "\r\n" + good + "\r\n0\r\n\r\n",
       "411"},
      {"chunked with a length too",
       "POST /api HTTP/1.1\r\nContent-Type: application/json\r\nTransfer-Encoding: "
       "chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n",
       "411"},
      {"a body past the limit", post_api(std::string(kMaxStationEnvelope + 1, ' ')), "413"},
      {"a length past any size",
       "POST /api HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: "
       "99999999999999999999999\r\n\r\n",
       "413"},
      {"two lengths", "POST /api HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc",
       "400"},
      {"a signed length", "POST /api HTTP/1.1\r\nContent-Length: +3\r\n\r\nabc", "400"},
      {"not JSON",
       "POST /api HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(good.size()) + "\r\n\r\n" + good,
       "415"},
      {"GET of the calls", "GET /api HTTP/1.1\r\n\r\n", "405"},
      {"PUT of the page", "PUT / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "405"},
      {"a malformed head", "POST /api HTTP/1.1\r\nA b\r\n\r\n", "400"},
      {"a head past its limit", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", "431"},
      {"an empty body", post_api(""), "200"},
      {"a body that is no envelope", post_api(R"({"op":"set"})"), "200"},
      {"a sequence that is not an integer",
       post_api(R"({"station":"s","sequence":1.5,"body":"{}","signature":""})"), "200"},
  };
  for (const auto& c : cases) {
    std::string got = ask_raw(p, c.request);
    EXPECT_EQ(status_of(got), c.status) << c.what << ": " << got;
    EXPECT_EQ(header_of(got, "Connection"), "close") << c.what;
    // The cases expecting 200 are those whose HTTP is in order but whose body is no envelope. No
    // station is known for them, so the refusal must carry an empty signature.
    if (std::string_view(c.status) == "200") {
      Json outer = Json::parse(body_of(got));
      EXPECT_EQ(outer["signature"], "") << c.what;
      EXPECT_FALSE(Json::parse(outer["body"].get<std::string>())["ok"]) << c.what;
    }
  }

  // A body that never arrives whole: the connection closes at the deadline
  // without an answer, and nothing was run.
  const Json before = revision();
  const std::string whole = post_api(envelope(gate(athletes[0], nullptr, 3), 5));
  // Ten bytes short of the stated Content-Length, so the port keeps waiting for the rest until its
  // deadline.
  const std::string part = whole.substr(0, whole.size() - 10);
  int fd = connect_loopback(p);
  ASSERT_GE(fd, 0);
  (void)::send(fd, part.data(), part.size(), MSG_NOSIGNAL);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(read_for(fd, std::chrono::milliseconds(10000)), "");
  // An empty result could also mean that read_for ran out of its ten seconds. Ending in under five
  // shows that the port closed the connection itself.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(5000));
  ::close(fd);
  EXPECT_EQ(stored(athletes[0]), nullptr);
  EXPECT_EQ(revision(), before);
}

TEST_F(StationPortTest, ASignedEntryIsStoredAndItsAnswerVerifies) {
  auto port = open_port(options());
  const int p = port->port();
  const Json before = revision();

  // Sent in two pieces, as a phone on a weak network may.
  const std::string whole = post_api(envelope(gate(athletes[0], nullptr, 3), 10));
  int fd = connect_loopback(p);
  ASSERT_GE(fd, 0);
  // The first piece ends five bytes into the body, so the port has a complete head and must wait
  // for the rest. The pause makes a separate arrival likely and is well within the 800 ms allowed.
  const std::size_t head_end = whole.find("\r\n\r\n") + 4;
  (void)::send(fd, whole.data(), head_end + 5, MSG_NOSIGNAL);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  (void)::send(fd, whole.data() + head_end + 5, whole.size() - head_end - 5, MSG_NOSIGNAL);
  std::string got = read_for(fd, std::chrono::milliseconds(5000));
  ::close(fd);
  ASSERT_EQ(status_of(got), "200") << got;
  EXPECT_EQ(header_of(got, "Content-Type").rfind("application/json", 0), 0U);
  EXPECT_EQ(header_of(got, "Cache-Control"), "no-store");
  Json outer = Json::parse(body_of(got));
  // Signed again with sequence 10, the one sent, which ties the answer to this request.
  EXPECT_EQ(outer["signature"],
            sign_station_answer(key, station, 10, outer["body"].get<std::string>()));
  EXPECT_EQ(Json::parse(outer["body"].get<std::string>()), (Json{{"ok", true}, {"stored", 3}}));
  EXPECT_EQ(stored(athletes[0]), 3);
  EXPECT_GT(revision()["revision"].get<int64_t>(), before["revision"].get<int64_t>());

  // A read through the port: the revision it tells is the file's, and it
  // advances nothing.
  const Json at = revision();
  CallAnswer read = call(p, envelope({{"op", "read"}}, 11), 11);
  EXPECT_TRUE(read.signed_by_station);
  // The port calls the number "counter" where the command calls it "revision"; the two are matched
  // by value.
  EXPECT_EQ(read.body["revision"], (Json{{"epoch", at["epoch"]}, {"counter", at["revision"]}}));
  EXPECT_EQ(read.body["station"]["name"], "กลุ่มชาย 1");
  EXPECT_EQ(revision(), at);

  // The log names each request by its method, target and status only.
  std::lock_guard lock(log_mutex);
  // The whole log is compared, so an extra line would fail as well as a missing one. No wait is
  // needed: the worker logs before it answers, and both answers have been read.
  EXPECT_EQ(log, (std::vector<std::string>{"POST /api 200", "POST /api 200"}));
}

TEST_F(StationPortTest, RefusedCallsChangeNothing) {
  auto port = open_port(options());
  const int p = port->port();
  // Stores 3 under sequence 10, which gives the replay below something to repeat and the later
  // checks a value that must not move.
  ASSERT_TRUE(call(p, envelope(gate(athletes[0], nullptr, 3), 10), 10).body["ok"]);
  StationKey wrong = key;
  // Flips one bit of one byte, the smallest difference a key can have.
  wrong[5] ^= 0x40;
  struct Case {
    const char* what;
    std::string envelope;
    int64_t seq;
    const char* refusal;
    bool signed_answer;
  };
  // The cases for athletes[0] expect 3, the value stored, so they are not refused over a stale
  // value but for the reason named. The wrong key alone gets an unsigned answer; the other two are
  // signed properly and are answered with a signature.
  const std::vector<Case> cases = {
      {"replayed", envelope(gate(athletes[0], 3, 7), 10), 10, "ส่งซ้ำ", true},
      {"re-signed with a wrong key", envelope(gate(athletes[0], 3, 7), 11, wrong), 11, "ลายเซ็น",
       false},
      {"a card outside the scope", envelope(gate(athletes[1], nullptr, 7), 12), 12, "กลุ่ม", true},
  };
  const Json before = revision();
  for (const auto& c : cases) {
    CallAnswer a = call(p, c.envelope, c.seq);
    EXPECT_EQ(a.status, "200") << c.what;
    EXPECT_FALSE(a.body["ok"]) << c.what;
    EXPECT_NE(a.body.value("error", "").find(c.refusal), std::string::npos)
        << c.what << ": " << a.body.dump();
    EXPECT_EQ(a.signed_by_station, c.signed_answer) << c.what;
  }
  EXPECT_EQ(stored(athletes[0]), 3);
  EXPECT_EQ(stored(athletes[1]), nullptr);
  EXPECT_EQ(revision(), before);

  ok("revoke_station", {{"tournamentId", tid}, {"stationId", station}});
  // Sequence 20 is above all those used before and the key is right, so only the revocation is
  // left to refuse it.
  CallAnswer revoked = call(p, envelope(gate(athletes[0], 3, 7), 20), 20);
  EXPECT_FALSE(revoked.body["ok"]);
  EXPECT_NE(revoked.body.value("error", "").find("ยกเลิก"), std::string::npos);
  EXPECT_EQ(stored(athletes[0]), 3);
}

TEST_F(StationPortTest, AFullQueueIsAnsweredBusyAtOnce) {
  auto o = options();
  // With no places the ring counts as full from the start, since 0 < 0 is false. The busy answer
  // comes without having to time a slow worker.
  o.queue = 0;
  auto port = open_port(o);
  std::string got = ask_raw(port->port(), post_api(envelope(gate(athletes[0], nullptr, 3), 10)));
  EXPECT_EQ(status_of(got), "503");
  EXPECT_NE(header_of(got, "Retry-After"), "<none>");
  // Parsed twice because the inner body travels as a string inside the outer object.
  Json inner = Json::parse(Json::parse(body_of(got))["body"].get<std::string>());
  EXPECT_FALSE(inner["ok"]);
  EXPECT_NE(inner["error"].get<std::string>().find("ลองอีกครั้ง"), std::string::npos);
  EXPECT_EQ(stored(athletes[0]), nullptr);
}

// Drives the port through station_route as the shells do: refused starts, a start, the same start
// again, a change of tournament and a stop.
TEST_F(StationPortTest, PlatformRoutesSwitchItForOneTournament) {
  StationPort port(state_, options());
  auto status = [&] { return Json::parse(station_route(port, "status", "{}").body); };
  EXPECT_EQ(status(), (Json{{"on", false}, {"tournamentId", nullptr}, {"urls", Json::array()}}));
  EXPECT_EQ(station_route(port, "open-everything", "{}").status, 404);
  EXPECT_EQ(station_route(port, "start", "{}").status, 400);
  EXPECT_EQ(station_route(port, "start", "[1]").status, 400);
  // An unknown tournament is refused before anything opens, which the check of "on" after it
  // confirms.
  EXPECT_NE(station_route(port, "start", R"({"tournamentId":"nope"})").status, 200);
  EXPECT_FALSE(status()["on"]);

  auto started = station_route(port, "start", Json{{"tournamentId", tid}}.dump());
  ASSERT_EQ(started.status, 200) << started.body;
  Json on = Json::parse(started.body);
  EXPECT_TRUE(on["on"]);
  EXPECT_EQ(on["tournamentId"], tid);
  ASSERT_FALSE(on["urls"].empty());
  EXPECT_NE(on["urls"][0].get<std::string>().find(":" + std::to_string(port.port()) + "/"),
            std::string::npos);
  // Kept for the end of the test: with no preferred port, opening for another tournament may bring
  // a different number.
  const int first = port.port();
  // The same tournament again keeps the port; another one opens it anew, for that one.
  EXPECT_EQ(Json::parse(station_route(port, "start", Json{{"tournamentId", tid}}.dump()).body), on);
  const std::string other = make_tournament("อีกรายการ");
  Json switched =
      Json::parse(station_route(port, "start", Json{{"tournamentId", other}}.dump()).body);
  EXPECT_EQ(switched["tournamentId"], other);
  // A station of the first tournament is not one of the second.
  CallAnswer a = call(port.port(), envelope({{"op", "read"}}, 1), 1);
  // The envelope is signed with a key that is right for the first tournament, so the refusal comes
  // from the station being unknown in the second.
  EXPECT_FALSE(a.body["ok"]);
  EXPECT_NE(a.body.value("error", "").find("ไม่พบสถานี"), std::string::npos);

  Json off = Json::parse(station_route(port, "stop", "{}").body);
  EXPECT_EQ(off, (Json{{"on", false}, {"tournamentId", nullptr}, {"urls", Json::array()}}));
  // Nothing listens any more on the number first given out, so a link to it cannot connect.
  EXPECT_EQ(connect_loopback(first), -1);
}

}  // namespace
}  // namespace kestrune::live
