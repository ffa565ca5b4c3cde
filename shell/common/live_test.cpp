// The phones' live ranking: what is kept of a published ranking, which
// address is offered, and the listener itself over real sockets.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "live_page.hpp"
#include "live_snapshot.hpp"
#include "test_sockets.hpp"

namespace kestrune::live {
namespace {

using kestrune::testing::connect_loopback;

// ---- The published ranking ----

Json row(const char* name) {
  return Json{{"place", 1},       {"name", name},    {"province", "เชียงใหม่"},
              {"badge", nullptr}, {"note", nullptr}, {"values", Json::array({"บุคคล", 96})}};
}

Json good_snapshot() {
  Json side = {{"title", "ชาย"},
               {"unit", "คน"},
               {"columns", Json::array({"ประเภท", "คะแนน"})},
               {"emphasised", 1},
               {"rows", Json::array({row("สมชาย")})}};
  Json board = {
      {"type", "บุคคล"},
      {"line", "OPEN · บุคคล"},
      {"sections", Json::array({Json{{"heading", nullptr}, {"sides", Json::array({side})}}})}};
  return Json{{"tournament", "ถ้วยทอง"},
              {"message", nullptr},
              {"boards", Json::array({board})},
              {"sponsors", Json::array({"1. ร้านไม้ตีทอง ✦"})}};
}

TEST(LiveSnapshot, KeepsOnlyTheSpectatorsFields) {
  Json in = good_snapshot();
  // A careless publisher hands over a whole record at every level.
  in["athletes"] = Json::array({Json{{"phone", "0812345678"}}});
  in["boards"][0]["id"] = "b-1";
  in["boards"][0]["sections"][0]["sides"][0]["rows"][0]["phone"] = "0812345678";
  in["boards"][0]["sections"][0]["sides"][0]["rows"][0]["idCard"] = "1509900123456";
  in["boards"][0]["sections"][0]["sides"][0]["rows"][0]["athlete"] = {{"address", "12 ถนน"}};
  auto clean = clean_snapshot(in);
  ASSERT_TRUE(clean) << clean.message();
  EXPECT_EQ(*clean, good_snapshot());
  std::string text = clean->dump();
  for (const char* secret : {"0812345678", "1509900123456", "12 ถนน", "b-1"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST(LiveSnapshot, OptionalPartsDefault) {
  Json in = good_snapshot();
  in.erase("message");
  in.erase("sponsors");
  auto& r = in["boards"][0]["sections"][0]["sides"][0]["rows"][0];
  r.erase("province");
  r["place"] = nullptr;
  r["values"] = Json::array({48.5, "-"});
  auto clean = clean_snapshot(in);
  ASSERT_TRUE(clean) << clean.message();
  EXPECT_TRUE((*clean)["message"].is_null());
  EXPECT_EQ((*clean)["sponsors"], Json::array());
  const auto& out = (*clean)["boards"][0]["sections"][0]["sides"][0]["rows"][0];
  EXPECT_TRUE(out["province"].is_null());
  EXPECT_TRUE(out["place"].is_null());
  EXPECT_EQ(out["values"], Json::array({48.5, "-"}));
}

TEST(LiveSnapshot, RefusesWrongShapesNamingWhere) {
  const std::string rows = "boards[0].sections[0].sides[0].rows[0]";
  struct Case {
    const char* what;
    std::function<void(Json&)> spoil;
    std::string where;
  };
  auto side = [](Json& j) -> Json& { return j["boards"][0]["sections"][0]["sides"][0]; };
  std::vector<Case> cases = {
      {"not an object", [](Json& j) { j = Json::array(); }, "snapshot"},
      {"no boards", [](Json& j) { j.erase("boards"); }, "boards"},
      {"tournament a number", [](Json& j) { j["tournament"] = 5; }, "tournament"},
      {"a name too long", [&](Json& j) { side(j)["rows"][0]["name"] = std::string(700, 'x'); },
       rows + ".name"},
      {"a place of zero", [&](Json& j) { side(j)["rows"][0]["place"] = 0; }, rows + ".place"},
      {"a place as text", [&](Json& j) { side(j)["rows"][0]["place"] = "1"; }, rows + ".place"},
      {"a value that is an object",
       [&](Json& j) { side(j)["rows"][0]["values"][0] = Json::object(); }, rows + ".values[0]"},
      {"emphasised past the columns", [&](Json& j) { side(j)["emphasised"] = 2; },
       "boards[0].sections[0].sides[0].emphasised"},
      {"too many sides",
       [&](Json& j) {
         auto& sides = j["boards"][0]["sections"][0]["sides"];
         for (int i = 0; i < 4; ++i) sides.push_back(sides[0]);
       },
       "boards[0].sections[0].sides"},
      {"a sponsor that is not text", [](Json& j) { j["sponsors"][0] = nullptr; }, "sponsors[0]"},
  };
  for (const auto& c : cases) {
    Json in = good_snapshot();
    c.spoil(in);
    auto clean = clean_snapshot(in);
    ASSERT_FALSE(clean) << c.what;
    EXPECT_NE(clean.message().find("ข้อมูลอันดับสำหรับมือถือไม่ถูกต้อง: " + c.where), std::string::npos)
        << c.what << ": " << clean.message();
  }
}

// ---- The address offered ----

TEST(LiveAddress, PrefersTheVenueNetwork) {
  struct Case {
    std::vector<NetworkAddress> given;
    std::vector<std::string> hosts;
  };
  std::vector<Case> cases = {
      {{}, {"127.0.0.1"}},
      {{{"docker0", "172.17.0.1"}, {"wlan0", "192.168.1.23"}}, {"192.168.1.23", "172.17.0.1"}},
      {{{"eth0", "169.254.3.4"}, {"en0", "10.0.0.7"}}, {"10.0.0.7", "169.254.3.4"}},
      {{{"eth0", "203.0.113.5"}, {"wlan0", "172.20.10.2"}}, {"172.20.10.2", "203.0.113.5"}},
      {{{"wlan0", "192.168.1.23"}, {"wlan0", "192.168.1.23"}}, {"192.168.1.23"}},
  };
  for (const auto& c : cases) EXPECT_EQ(phone_hosts(c.given), c.hosts);
}

// ---- The listener ----

ListenerOptions test_options() {
  ListenerOptions o;
  o.preferred_port = 0;
  o.bind_address = "127.0.0.1";
  o.limits.headers = std::chrono::milliseconds(800);
  o.limits.request = std::chrono::milliseconds(1500);
  return o;
}

httplib::Client client(int port) {
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(3);
  c.set_read_timeout(5);
  return c;
}

// What arrives on fd within the time, up to the peer closing.
std::string read_for(int fd, std::chrono::milliseconds within) {
  std::string got;
  auto until = std::chrono::steady_clock::now() + within;
  char buf[512];
  for (;;) {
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

TEST(LivePage, OffByDefaultOnWhenAskedAndClosedAfter) {
  LivePage page(test_options());
  EXPECT_EQ(page.status(), (Json{{"on", false}, {"urls", Json::array()}}));
  auto off = page.publish("w1", good_snapshot());
  ASSERT_TRUE(off);
  EXPECT_FALSE(*off) << "nothing is kept while the page is off";

  auto started = page.start();
  ASSERT_TRUE(started) << started.message();
  int port = page.port();
  ASSERT_GT(port, 0);
  EXPECT_TRUE((*started)["on"].get<bool>());
  ASSERT_FALSE((*started)["urls"].empty());
  EXPECT_NE((*started)["urls"][0].get<std::string>().find(":" + std::to_string(port) + "/"),
            std::string::npos);
  // Asking again answers the same port.
  ASSERT_TRUE(page.start());
  EXPECT_EQ(page.port(), port);

  auto c = client(port);
  auto page_answer = c.Get("/");
  ASSERT_TRUE(page_answer);
  EXPECT_EQ(page_answer->status, 200);
  EXPECT_EQ(page_answer->get_header_value("Content-Type").rfind("text/html", 0), 0u);
  EXPECT_NE(page_answer->get_header_value("Content-Security-Policy").find("connect-src 'self'"),
            std::string::npos);
  EXPECT_NE(page_answer->body.find("live.json"), std::string::npos);

  auto waiting = c.Get("/live.json");
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->body, R"({"state":"waiting"})");
  EXPECT_EQ(waiting->get_header_value("Cache-Control"), "no-store");

  auto published = page.publish("w1", good_snapshot());
  ASSERT_TRUE(published);
  EXPECT_TRUE(*published);
  auto live = c.Get("/live.json");
  ASSERT_TRUE(live);
  Json body = Json::parse(live->body);
  EXPECT_EQ(body["state"], "live");
  EXPECT_EQ(body["age"], 0);
  EXPECT_EQ(body["snapshot"], good_snapshot());

  // Another window is turned away while this one keeps publishing.
  auto other = page.publish("w2", good_snapshot());
  ASSERT_TRUE(other);
  EXPECT_FALSE(*other);

  EXPECT_EQ(page.stop(), (Json{{"on", false}, {"urls", Json::array()}}));
  EXPECT_EQ(page.port(), 0);
  EXPECT_EQ(connect_loopback(port), -1) << "the port is closed";

  // On again: nothing of before is shown.
  ASSERT_TRUE(page.start());
  auto again = client(page.port()).Get("/live.json");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, R"({"state":"waiting"})");
}

TEST(LivePage, AnotherWindowTakesOverWhenTheFirstFallsSilent) {
  auto options = test_options();
  options.takeover = std::chrono::seconds(0);
  LivePage page(options);
  ASSERT_TRUE(page.start());
  ASSERT_TRUE(*page.publish("w1", good_snapshot()));
  Json second = good_snapshot();
  second["tournament"] = "ถ้วยเงิน";
  ASSERT_TRUE(*page.publish("w2", second));
  EXPECT_NE(page.data_json().find("ถ้วยเงิน"), std::string::npos);
}

TEST(LivePage, ServesNothingElseAndTakesNoWrites) {
  LivePage page(test_options());
  ASSERT_TRUE(page.start());
  ASSERT_TRUE(*page.publish("w1", good_snapshot()));
  auto c = client(page.port());
  for (const char* path :
       {"/invoke/list_tournaments", "/platform/info", "/platform/live/status", "/live.html",
        "/index.html", "/assets/x.js", "/../etc/passwd", "/%2e%2e/config.json", "/favicon.ico"}) {
    auto r = c.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
    EXPECT_EQ(r->body.find("ถ้วยทอง"), std::string::npos) << path;
  }
  auto head = c.Head("/");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);

  for (const char* path : {"/", "/live.json", "/invoke/list_tournaments", "/platform/live/stop"}) {
    auto post = c.Post(path, R"({"source":"x","snapshot":{}})", "application/json");
    ASSERT_TRUE(post) << path;
    EXPECT_EQ(post->status, 405) << path;
    EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");
    auto del = c.Delete(path);
    ASSERT_TRUE(del) << path;
    EXPECT_EQ(del->status, 405) << path;
  }
  EXPECT_TRUE(page.status()["on"].get<bool>()) << "a POST to the port switched nothing";
  EXPECT_NE(page.data_json().find("ถ้วยทอง"), std::string::npos);
}

TEST(LivePage, SlowAndSurplusConnectionsAreCutShort) {
  auto options = test_options();
  options.workers = 1;
  options.waiting = 1;
  LivePage page(options);
  ASSERT_TRUE(page.start());
  int port = page.port();

  // Headers that never end: closed at the header deadline, not held.
  int slow = connect_loopback(port);
  ASSERT_GE(slow, 0);
  std::string start = "GET / HTTP/1.1\r\nHost: x\r\n";
  ASSERT_EQ(::send(slow, start.data(), start.size(), 0), static_cast<ssize_t>(start.size()));
  auto began = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The one worker is busy with `slow` and one more waits; a third is turned away at once.
  int queued = connect_loopback(port);
  ASSERT_GE(queued, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int surplus = connect_loopback(port);
  ASSERT_GE(surplus, 0);
  EXPECT_EQ(read_for(surplus, std::chrono::milliseconds(500)).rfind("HTTP/1.1 503", 0), 0u);
  ::close(surplus);

  read_for(slow, std::chrono::milliseconds(4000));
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(3500));
  ::close(slow);
  ::close(queued);

  // And the port still answers.
  auto r = client(port).Get("/live.json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}

TEST(LivePage, PlatformRoutes) {
  LivePage page(test_options());
  auto status = live_route(page, "status", "");
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(Json::parse(status.body)["on"], false);

  EXPECT_EQ(live_route(page, "open-everything", "{}").status, 404);
  EXPECT_EQ(live_route(page, "status", "[1]").status, 400);

  auto started = live_route(page, "start", "{}");
  ASSERT_EQ(started.status, 200) << started.body;
  EXPECT_EQ(Json::parse(started.body)["on"], true);

  Json body = {{"source", "w1"}, {"snapshot", good_snapshot()}};
  auto published = live_route(page, "publish", body.dump());
  EXPECT_EQ(published.status, 200);
  EXPECT_EQ(published.body, "true");
  for (const Json& bad : {Json{{"snapshot", good_snapshot()}}, Json{{"source", "w1"}},
                          Json{{"source", ""}, {"snapshot", good_snapshot()}},
                          Json{{"source", "w1"}, {"snapshot", {{"name", "x"}}}}}) {
    auto refused = live_route(page, "publish", bad.dump());
    EXPECT_EQ(refused.status, 400) << bad.dump();
  }
  EXPECT_EQ(live_route(page, "publish", std::string(kMaxLiveBody + 1, ' ')).status, 413);

  auto stopped = live_route(page, "stop", "{}");
  EXPECT_EQ(Json::parse(stopped.body)["on"], false);
}

}  // namespace
}  // namespace kestrune::live
