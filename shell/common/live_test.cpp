// The phones' live ranking: what is kept of a published ranking, which
// address is offered, and the listener itself over real sockets.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "live_page.hpp"
#include "live_snapshot.hpp"
#include "request_head.hpp"
#include "test_sockets.hpp"

namespace kestrune::live {
namespace {

using kestrune::testing::connect_from;
using kestrune::testing::connect_loopback;

// ---- The published ranking ----

Json row(const char* name) {
  // Holds the keys the row copy writes and no others, so a cleaned row equals this one. The two
  // values match the two columns of good_snapshot, one as text and one as an integer.
  return Json{{"place", 1},
              {"name", name},
              {"province", "เชียงใหม่"},
              {"badge", nullptr},
              {"note", "รอคอร์ส B"},
              {"thru", Json{{"entered", 17}, {"of", 24}}},
              {"values", Json::array({"บุคคล", 96})}};
}

// A small valid ranking with one entry at each level. The optional message and heading are written
// as null, the form the copy gives them, so cleaning this value must return it unchanged. Tests
// spoil or extend a fresh one.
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
  // Extra keys go in at the top, in the board, in the row and inside thru, since each of these
  // levels is copied by a different method.
  in["boards"][0]["id"] = "b-1";
  in["boards"][0]["sections"][0]["sides"][0]["rows"][0]["phone"] = "0812345678";
  in["boards"][0]["sections"][0]["sides"][0]["rows"][0]["idCard"] = "1509900123456";
  in["boards"][0]["sections"][0]["sides"][0]["rows"][0]["athlete"] = {{"address", "12 ถนน"}};
  in["boards"][0]["sections"][0]["sides"][0]["rows"][0]["thru"]["cardId"] = "c-1";
  auto clean = clean_snapshot(in);
  ASSERT_TRUE(clean) << clean.message();
  // Comparing with a fresh good_snapshot checks two things at once: the extras are gone and no
  // wanted field was lost.
  EXPECT_EQ(*clean, good_snapshot());
  // Searching the serialised text finds a leaked value under whatever key it might have been
  // copied.
  std::string text = clean->dump();
  for (const char* secret : {"0812345678", "1509900123456", "12 ถนน", "b-1", "c-1"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST(LiveSnapshot, OptionalPartsDefault) {
  Json in = good_snapshot();
  // Erased keys and explicit nulls are both tried: message, sponsors, province and thru are
  // absent, while place is present as null.
  in.erase("message");
  in.erase("sponsors");
  // A reference into the input, so the edits here and in the loop at the end change the same
  // ranking.
  auto& r = in["boards"][0]["sections"][0]["sides"][0]["rows"][0];
  r.erase("province");
  r.erase("thru");
  r["place"] = nullptr;
  // 48.5 takes the floating-point branch of the value check and "-" the text branch.
  r["values"] = Json::array({48.5, "-"});
  auto clean = clean_snapshot(in);
  ASSERT_TRUE(clean) << clean.message();
  EXPECT_TRUE((*clean)["message"].is_null());
  // A missing optional list comes back as an empty array, not as null like a missing optional
  // text.
  EXPECT_EQ((*clean)["sponsors"], Json::array());
  const auto& out = (*clean)["boards"][0]["sections"][0]["sides"][0]["rows"][0];
  EXPECT_TRUE(out["province"].is_null());
  EXPECT_TRUE(out["place"].is_null());
  EXPECT_TRUE(out["thru"].is_null());
  EXPECT_EQ(out["values"], Json::array({48.5, "-"}));

  // A count of every gate, a team's included, and one with nothing entered yet.
  for (const auto& [entered, of] : {std::pair{0, 24}, std::pair{24, 24}, std::pair{72, 96}}) {
    // 0 of 24 and 24 of 24 sit on the two inclusive bounds of "entered"; 72 of 96 lies inside a
    // larger count.
    r["thru"] = Json{{"entered", entered}, {"of", of}};
    auto counted = clean_snapshot(in);
    ASSERT_TRUE(counted) << counted.message();
    // The expected value stands in parentheses because the preprocessor would otherwise split the
    // macro's arguments at the commas inside the braces.
    EXPECT_EQ((*counted)["boards"][0]["sections"][0]["sides"][0]["rows"][0]["thru"],
              (Json{{"entered", entered}, {"of", of}}));
  }
}

TEST(LiveSnapshot, RefusesWrongShapesNamingWhere) {
  // Written the way the copier builds a path: keys joined by dots, list entries by their index in
  // brackets.
  const std::string rows = "boards[0].sections[0].sides[0].rows[0]";
  struct Case {
    const char* what;
    std::function<void(Json&)> spoil;
    std::string where;
  };
  // The explicit Json& return type matters: without it the lambda would return a copy, and
  // spoiling that would leave the ranking valid.
  auto side = [](Json& j) -> Json& { return j["boards"][0]["sections"][0]["sides"][0]; };
  // Each case breaks one rule and names the path the fault must carry. The name of 700 bytes
  // passes the limit of 600, and emphasised 2 is one past the last index of two columns.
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
         // One side plus four copies makes five, one more than the limit of four. The length is
         // checked before the entries, so the fault names the list and not sides[4].
         for (int i = 0; i < 4; ++i) sides.push_back(sides[0]);
       },
       "boards[0].sections[0].sides"},
      {"a sponsor that is not text", [](Json& j) { j["sponsors"][0] = nullptr; }, "sponsors[0]"},
      {"gates entered as text", [&](Json& j) { side(j)["rows"][0]["thru"] = "17/24"; },
       rows + ".thru"},
      {"gates entered past the gates",
       [&](Json& j) {
         // "of" is valid here and is checked first, so the fault falls on "entered".
         side(j)["rows"][0]["thru"] = {{"entered", 25}, {"of", 24}};
       },
       rows + ".thru.entered"},
      {"gates entered below zero",
       [&](Json& j) {
         side(j)["rows"][0]["thru"] = {{"entered", -1}, {"of", 24}};
       },
       rows + ".thru.entered"},
      {"gates entered as a fraction",
       [&](Json& j) {
         // 1.5 is a number but not an integer; it is refused, not rounded.
         side(j)["rows"][0]["thru"] = {{"entered", 1.5}, {"of", 24}};
       },
       rows + ".thru.entered"},
      {"no gates at all",
       [&](Json& j) {
         // 0 of 0 would satisfy entered <= of, so it is the lower bound of 1 on "of" that refuses
         // it.
         side(j)["rows"][0]["thru"] = {{"entered", 0}, {"of", 0}};
       },
       rows + ".thru.of"},
      {"more gates than any entrant has",
       [&](Json& j) {
         // One past the default limit of 100000 gates.
         side(j)["rows"][0]["thru"] = {{"entered", 1}, {"of", 100001}};
       },
       rows + ".thru.of"},
      {"a count without its gates",
       [&](Json& j) {
         // Without "of" there is no bound to hold "entered" against, so the missing key is what
         // gets named.
         side(j)["rows"][0]["thru"] = {{"entered", 3}};
       },
       rows + ".thru.of"},
  };
  for (const auto& c : cases) {
    // A fresh ranking for each case, so that one fault cannot hide another: the copier reports
    // just the first.
    Json in = good_snapshot();
    c.spoil(in);
    auto clean = clean_snapshot(in);
    ASSERT_FALSE(clean) << c.what;
    // The fixed opening of the message is part of the search, so the path must follow it directly
    // and not merely appear somewhere in the text.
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

// ---- Reading a request head ----

TEST(RequestHead, ReadsWhatIsWellFormedAndNothingElse) {
  // A small limit keeps the boundary cases short enough to count by hand.
  constexpr std::size_t kMax = 64;
  struct Case {
    std::string bytes;
    HeadState state;
    std::size_t length;  // of a complete head
    const char* path;
  };
  const std::vector<Case> cases = {
      {"GET /live.json?x=1#y HTTP/1.1\r\nHost: a\r\n\r\nrest", HeadState::complete, 42,
       "/live.json"},
      {"GET / HTTP/1.0\n\n", HeadState::complete, 16, "/"},
      {"\r\n\nGET / HTTP/1.1\r\n\r\n", HeadState::complete, 21, "/"},
      {"GET / HTTP/1.1\r\nA:\tb\x80\r\n\r\n", HeadState::complete, 25, "/"},
      {"GET / HTTP/1.1\r\nHost: a\r\n", HeadState::incomplete, 0, ""},
      {"GET / HTTP/1.1\r\nHost: a\r\n\r", HeadState::incomplete, 0, ""},
      {"", HeadState::incomplete, 0, ""},
      {"\r\n\r\n\r\nGET / HTTP/1.1\r\n\r\n", HeadState::malformed, 0, ""},
      {"GET / HTTP/1.1 \r\n\r\n", HeadState::malformed, 0, ""},
      {"GET /a b HTTP/1.1\r\n\r\n", HeadState::malformed, 0, ""},
      {"GET / HTTP/1.2\r\n\r\n", HeadState::malformed, 0, ""},
      {"G(T / HTTP/1.1\r\n\r\n", HeadState::malformed, 0, ""},
      {"GET /\x7f HTTP/1.1\r\n\r\n", HeadState::malformed, 0, ""},
      {"GET / HTTP/1.1\r\nA\r\n\r\n", HeadState::malformed, 0, ""},
      {"GET / HTTP/1.1\r\n: b\r\n\r\n", HeadState::malformed, 0, ""},
      {"GET / HTTP/1.1\r\nA: b\rc\r\n\r\n", HeadState::malformed, 0, ""},
      {std::string("GET / HTTP/1.1\r\nA: \0\r\n\r\n", 24), HeadState::malformed, 0, ""},
      {"GET / HTTP/1.1\r\n\tA: b\r\n\r\n", HeadState::malformed, 0, ""},
      // The end must come within kMax bytes; a head of exactly kMax is read.
      {"GET / HTTP/1.1\r\nA: " + std::string(kMax - 23, 'b') + "\r\n\r\n", HeadState::complete,
       kMax, "/"},
      {"GET / HTTP/1.1\r\nA: " + std::string(kMax - 22, 'b') + "\r\n\r\n", HeadState::too_large, 0,
       ""},
      {"GET / HTTP/1.1\r\nA: " + std::string(kMax, 'b'), HeadState::too_large, 0, ""},
  };
  for (const auto& c : cases) {
    RequestHead head = read_request_head(c.bytes, kMax);
    EXPECT_EQ(head.state, c.state) << c.bytes;
    // Length, path and method are compared for a complete head alone; the other cases list 0 and
    // an empty path as placeholders.
    if (c.state != HeadState::complete) continue;
    EXPECT_EQ(head.length, c.length) << c.bytes;
    // The query and the fragment are cut off, so "/live.json?x=1#y" is looked up as "/live.json".
    EXPECT_EQ(head.path, c.path) << c.bytes;
    EXPECT_EQ(head.method, "GET") << c.bytes;
    // Every shorter part of a complete head is only incomplete, and the end
    // is noticed in whatever pieces the bytes arrive.
    for (std::size_t cut = 0; cut < head.length; ++cut) {
      // Cuts at each length from 0 up to one byte short of the end. A strict parser could easily
      // call such a prefix malformed, which would refuse a client whose bytes merely arrive in
      // pieces.
      EXPECT_EQ(read_request_head(c.bytes.substr(0, cut), kMax).state, HeadState::incomplete)
          << c.bytes << " cut at " << cut;
      // The second argument is how many bytes were already looked at. The end must be noticed even
      // when it straddles that point, as when "\r\n\r" came earlier and the last "\n" is new.
      EXPECT_TRUE(head_may_be_complete(c.bytes.substr(0, head.length), cut, kMax))
          << c.bytes << " checked up to " << cut;
    }
  }
  // A cheap test before the full parse: no blank line and still below the limit means more bytes
  // are needed.
  EXPECT_FALSE(head_may_be_complete("GET / HTTP/1.1\r\nHost: a\r\n", 0, kMax));
  // At the limit it must say yes even without an end, so that the full parse runs and can report a
  // head that is too large.
  EXPECT_TRUE(head_may_be_complete(std::string(kMax, 'a'), kMax - 1, kMax));
}

// The two fields that choose an answer's form are kept, by any case of
// their names; the first of each counts.
TEST(RequestHead, KeepsTheTagAndTheCodingsOfTheClient) {
  // Covers three rules in one head: names match in any case, blanks around a value are trimmed,
  // and the second Accept-Encoding does not replace the first.
  RequestHead head = read_request_head(
      "GET / HTTP/1.1\r\nif-none-match:  W/\"a-1\" \r\nACCEPT-ENCODING: gzip, br\r\n"
      "Accept-Encoding: identity\r\n\r\n",
      1024);
  ASSERT_EQ(head.state, HeadState::complete);
  EXPECT_EQ(head.if_none_match, "W/\"a-1\"");
  EXPECT_EQ(head.accept_encoding, "gzip, br");
  // Absent fields read as empty strings, which the two matching functions tested below take as "no
  // gzip" and "no tag named".
  head = read_request_head("GET / HTTP/1.1\r\nHost: x\r\n\r\n", 1024);
  EXPECT_EQ(head.if_none_match, "");
  EXPECT_EQ(head.accept_encoding, "");
}

TEST(RequestHead, ReadsWhetherGzipIsTaken) {
  // Codings are compared as whole names, so "gzipx" does not count. A weight of zero in any
  // spelling refuses, while 0.001 still accepts. An entry naming gzip outranks the wildcard: "*,
  // gzip;q=0" is a refusal.
  const std::vector<std::pair<std::string_view, bool>> cases = {
      {"gzip", true},
      {"GZip", true},
      {"deflate, gzip;q=0.5, br", true},
      {"x-gzip", true},
      {"*", true},
      {"gzip ; q=1.0", true},
      {"", false},
      {"identity", false},
      {"br, deflate", false},
      {"gzip;q=0", false},
      {"gzip; q=0.000", false},
      {"*;q=0", false},
      {"*, gzip;q=0", false},
      {"gzipx", false},
      {"gzip;q=0.001", true},
  };
  for (const auto& [value, taken] : cases) EXPECT_EQ(accepts_gzip(value), taken) << value;
}

TEST(RequestHead, ReadsWhetherATagIsNamed) {
  // The comparison is weak: the W/ mark is ignored on either side. Tags must match whole, because
  // the tag of an ageing ranking extends the fresh one: "r-1-12" must not pass for "r-1", or a
  // phone would not learn that its data grew old. A name without quotes is not a tag.
  const std::vector<std::tuple<std::string_view, std::string_view, bool>> cases = {
      {"W/\"r-1\"", "W/\"r-1\"", true},  {"\"r-1\"", "W/\"r-1\"", true},
      {"W/\"r-1\"", "\"r-1\"", true},    {"\"x\", W/\"r-1\"", "W/\"r-1\"", true},
      {"*", "W/\"r-1\"", true},          {"", "W/\"r-1\"", false},
      {"W/\"r-2\"", "W/\"r-1\"", false}, {"W/\"r-1-12\"", "W/\"r-1\"", false},
      {"r-1", "W/\"r-1\"", false},
  };
  for (const auto& [value, etag, named] : cases)
    EXPECT_EQ(none_match_names(value, etag), named) << value << " / " << etag;
}

// ---- The listener ----

ListenerOptions test_options() {
  ListenerOptions o;
  // Port 0 lets the system pick a free port, so tests do not compete for the default one or for
  // each other's.
  o.preferred_port = 0;
  o.bind_address = "127.0.0.1";
  // Short enough to wait out in the deadline test, and long enough for the requests that are sent
  // a byte at a time.
  o.limits.head = std::chrono::milliseconds(800);
  return o;
}

// The timeouts turn a listener that does not answer into a failed test instead of a hanging one.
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
    // Worked out anew in each round, so the limit covers the whole read and not each piece.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    // The time left is tested before poll because a negative timeout would make poll wait without
    // end.
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Zero is the peer's close and a negative value an error; both end the read, and what arrived
    // before is returned.
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

TEST(LivePage, OffByDefaultOnWhenAskedAndClosedAfter) {
  LivePage page(test_options());
  EXPECT_EQ(page.status(), (Json{{"on", false}, {"urls", Json::array()}}));
  // Being off is an ordinary answer, not an error: the result holds a value, and that value is
  // false.
  auto off = page.publish("w1", good_snapshot());
  ASSERT_TRUE(off);
  EXPECT_FALSE(*off) << "nothing is kept while the page is off";

  auto started = page.start();
  ASSERT_TRUE(started) << started.message();
  int port = page.port();
  ASSERT_GT(port, 0);
  EXPECT_TRUE((*started)["on"].get<bool>());
  ASSERT_FALSE((*started)["urls"].empty());
  // The host depends on the machine, so just the port part of the first address is checked.
  EXPECT_NE((*started)["urls"][0].get<std::string>().find(":" + std::to_string(port) + "/"),
            std::string::npos);
  // Asking again answers the same port.
  ASSERT_TRUE(page.start());
  EXPECT_EQ(page.port(), port);

  auto c = client(port);
  auto page_answer = c.Get("/");
  ASSERT_TRUE(page_answer);
  EXPECT_EQ(page_answer->status, 200);
  // rfind with position 0 is a prefix test, which leaves room for a charset after the type.
  EXPECT_EQ(page_answer->get_header_value("Content-Type").rfind("text/html", 0), 0u);
  // The page fetches its data from its own origin, so its policy must allow connections to 'self'.
  EXPECT_NE(page_answer->get_header_value("Content-Security-Policy").find("connect-src 'self'"),
            std::string::npos);
  EXPECT_NE(page_answer->body.find("live.json"), std::string::npos);

  auto waiting = c.Get("/live.json");
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->body, R"({"state":"waiting"})");
  // no-cache lets a phone keep the answer but makes it ask again before using it, which is what
  // gives the entity tags their use.
  EXPECT_EQ(waiting->get_header_value("Cache-Control"), "no-cache");

  auto published = page.publish("w1", good_snapshot());
  ASSERT_TRUE(published);
  EXPECT_TRUE(*published);
  auto live = c.Get("/live.json", httplib::Headers{{"Accept-Encoding", "gzip"}});
  ASSERT_TRUE(live);
  // The client library reads the gzip back itself.
  EXPECT_EQ(live->get_header_value("Content-Encoding"), "gzip");
  Json body = Json::parse(live->body);
  EXPECT_EQ(body["state"], "live");
  EXPECT_EQ(body["age"], 0);
  // A full trip: published, checked, compressed, sent, inflated and parsed, the ranking is equal
  // to what went in.
  EXPECT_EQ(body["snapshot"], good_snapshot());

  // Another window is turned away while this one keeps publishing.
  auto other = page.publish("w2", good_snapshot());
  // Two checks because the result has two layers: the call did not fail, and its answer is that
  // the ranking was not taken.
  ASSERT_TRUE(other);
  EXPECT_FALSE(*other);

  EXPECT_EQ(page.stop(), (Json{{"on", false}, {"urls", Json::array()}}));
  EXPECT_EQ(page.port(), 0);
  EXPECT_EQ(connect_loopback(port), -1) << "the port is closed";

  // On again: nothing of before is shown.
  ASSERT_TRUE(page.start());
  // The port is asked for again, since with preferred port 0 the restarted listener may get a
  // different one.
  auto again = client(page.port()).Get("/live.json");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, R"({"state":"waiting"})");
}

TEST(LivePage, AnotherWindowTakesOverWhenTheFirstFallsSilent) {
  auto options = test_options();
  // With no silence required, the second window may take over at once and the test needs no sleep.
  options.takeover = std::chrono::seconds(0);
  LivePage page(options);
  ASSERT_TRUE(page.start());
  ASSERT_TRUE(*page.publish("w1", good_snapshot()));
  Json second = good_snapshot();
  second["tournament"] = "ถ้วยเงิน";
  ASSERT_TRUE(*page.publish("w2", second));
  // The name of the second ranking shows that publish replaced the data and did not just answer
  // true.
  EXPECT_NE(page.data_json().find("ถ้วยเงิน"), std::string::npos);
}

TEST(LivePage, ServesNothingElseAndTakesNoWrites) {
  LivePage page(test_options());
  ASSERT_TRUE(page.start());
  ASSERT_TRUE(*page.publish("w1", good_snapshot()));
  auto c = client(page.port());
  // Includes command and platform paths of the interface, plus climbs out of the root both plain
  // and percent-encoded. With a ranking published, none of the answers may contain it.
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

  // The method is judged before the path: "/invoke/list_tournaments" is 404 for GET above but 405
  // for POST and DELETE here.
  for (const char* path : {"/", "/live.json", "/invoke/list_tournaments", "/platform/live/stop"}) {
    auto post = c.Post(path, R"({"source":"x","snapshot":{}})", "application/json");
    ASSERT_TRUE(post) << path;
    EXPECT_EQ(post->status, 405) << path;
    // HTTP requires a 405 to name the methods that are allowed.
    EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");
    auto del = c.Delete(path);
    ASSERT_TRUE(del) << path;
    EXPECT_EQ(del->status, 405) << path;
  }
  // One of the requests above was a POST to "/platform/live/stop"; the listener must still be on,
  // and the ranking below unchanged.
  EXPECT_TRUE(page.status()["on"].get<bool>()) << "a POST to the port switched nothing";
  EXPECT_NE(page.data_json().find("ถ้วยทอง"), std::string::npos);
}

// What the port answers to raw request bytes, sent at once or a byte at a time.
std::string ask_raw(int port, std::string_view request, bool trickle = false) {
  int fd = connect_loopback(port);
  // EXPECT and an early return, because the ASSERT macros return without a value and cannot be
  // used in a function that returns a string.
  EXPECT_GE(fd, 0);
  if (fd < 0) return {};
  if (trickle) {
    // One send per byte with a pause between, so the listener has to join the head from many
    // reads. MSG_NOSIGNAL keeps a connection already closed by the listener from killing the test
    // with SIGPIPE.
    for (char c : request) {
      (void)::send(fd, &c, 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  } else {
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  }
  // Normally ends when the listener closes the connection after its answer; the five seconds just
  // bound a failure.
  std::string got = read_for(fd, std::chrono::milliseconds(5000));
  ::close(fd);
  return got;
}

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

TEST(LivePage, AnswersRequestsItReadsItself) {
  LivePage page(test_options());
  ASSERT_TRUE(page.start());
  ASSERT_TRUE(*page.publish("w1", good_snapshot()));
  const int port = page.port();
  const std::string json = page.data_json();
  struct Case {
    const char* what;
    std::string request;
    bool trickle;
    const char* status;
    const char* type;  // the start of the Content-Type
    std::string body;  // "*" for any
  };
  // Accepted and refused heads side by side: HTTP/1.0, bare line feeds and a query are answered in
  // full, while a wrong version, doubled spaces, a space before the colon and a folded line get
  // 400. The path of 9000 letters passes the 8 KiB limit and gets 431.
  const std::vector<Case> cases = {
      {"the page", "GET / HTTP/1.1\r\nHost: 192.168.1.5:8765\r\n\r\n", false, "200", "text/html",
       "*"},
      {"the data, HTTP/1.0, bare line ends", "GET /live.json HTTP/1.0\n\n", false, "200",
       "application/json", json},
      {"the data with a query", "GET /live.json?t=5 HTTP/1.1\r\nHost: x\r\n\r\n", false, "200",
       "application/json", json},
      {"the data, a byte at a time", "GET /live.json HTTP/1.1\r\nHost: x\r\nAccept: */*\r\n\r\n",
       true, "200", "application/json", json},
      {"HEAD: the head alone", "HEAD /live.json HTTP/1.1\r\nHost: x\r\n\r\n", false, "200",
       "application/json", ""},
      {"another path", "GET /live.html HTTP/1.1\r\n\r\n", false, "404", "text/plain", "*"},
      {"another method", "BREW / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", false, "405",
       "text/plain", "หน้านี้ดูได้อย่างเดียว (ใช้ BREW ไม่ได้)"},
      {"HTTP/2 over plain text", "GET / HTTP/2.0\r\n\r\n", false, "400", "text/plain", "*"},
      {"two spaces", "GET  / HTTP/1.1\r\n\r\n", false, "400", "text/plain", "*"},
      {"a space before the colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", false, "400", "text/plain",
       "*"},
      {"a folded header", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", false, "400", "text/plain", "*"},
      {"a head past 8 KiB", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", false, "431",
       "text/plain", "*"},
  };
  for (const auto& c : cases) {
    std::string got = ask_raw(port, c.request, c.trickle);
    // 13 characters cover "HTTP/1.1 ", the three digits and the space after them. The status line
    // says HTTP/1.1 even to a request made with 1.0.
    EXPECT_EQ(got.substr(0, 13), std::string("HTTP/1.1 ") + c.status + " ") << c.what;
    EXPECT_EQ(header_of(got, "Content-Type").rfind(c.type, 0), 0u) << c.what;
    // Checked for each case, since the refusals must carry these headers as well as the page and
    // the data.
    for (const char* name : {"X-Content-Type-Options", "X-Frame-Options", "Connection"})
      EXPECT_NE(header_of(got, name), "<none>") << c.what << ": " << name;
    EXPECT_EQ(header_of(got, "Connection"), "close") << c.what;
    if (c.body != "*") {
      EXPECT_EQ(body_of(got), c.body) << c.what;
    }
  }
  // HEAD names the length of what GET would send.
  std::string head = ask_raw(port, "HEAD / HTTP/1.1\r\n\r\n");
  std::string get = ask_raw(port, "GET / HTTP/1.1\r\n\r\n");
  // The HEAD answer has no body to measure, so its Content-Length is held against the body that
  // GET really sent.
  EXPECT_EQ(header_of(head, "Content-Length"), std::to_string(body_of(get).size()));
  EXPECT_EQ(header_of(head, "Content-Security-Policy"), header_of(get, "Content-Security-Policy"));
  EXPECT_EQ(header_of(ask_raw(port, "PUT / HTTP/1.1\r\n\r\n"), "Allow"), "GET, HEAD");
}

// The bytes of a gzip body; "<not gzip>" when they do not inflate whole.
std::string gunzip(std::string_view bytes) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib accept a gzip wrapper alone, so a bare deflate or zlib
  // stream fails here.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return "<not gzip>";
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char buf[16384];
  int rc = Z_OK;
  // Leaves the loop at the end of the stream or on an error. Input that runs out early gives
  // Z_BUF_ERROR, so a truncated body ends the loop too.
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    // What is left of the buffer is subtracted, so a last round that fills 100 of the 16384 bytes
    // appends 100.
    out.append(buf, sizeof buf - z.avail_out);
  }
  // Bytes left over after the stream also count as a failure; the body must be one gzip stream and
  // nothing more.
  const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return whole ? out : "<not gzip>";
}

// A ranking of many rows, so its compressed blocks are many and large.
Json large_snapshot(int rows) {
  Json s = good_snapshot();
  // A reference, so the new rows land in s. They follow the row already there:
  // large_snapshot(3000) holds 3001 rows, below the limit of 4000.
  Json& list = s["boards"][0]["sections"][0]["sides"][0]["rows"];
  for (int i = 0; i < rows; ++i) {
    Json r = row(("นักกีฬา " + std::to_string(i)).c_str());
    // Name and place differ from row to row, so the compressor is not simply fed one repeated row.
    r["place"] = i + 1;
    list.push_back(std::move(r));
  }
  return s;
}

// The data without its age, which moves on while a test runs.
Json without_age(const std::string& text) {
  Json j = Json::parse(text);
  j.erase("age");
  return j;
}

TEST(LivePage, TagsAnswersAndCompressesThemForClientsThatTakeGzip) {
  LivePage page(test_options());
  ASSERT_TRUE(page.start());
  const int port = page.port();
  // The lambda adds just the final blank line, so header lines passed in fields must bring their
  // own "\r\n".
  auto ask = [&](std::string_view path, std::string_view fields, std::string_view method = "GET") {
    return ask_raw(port, std::string(method) + " " + std::string(path) + " HTTP/1.1\r\n" +
                             std::string(fields) + "\r\n");
  };

  // Waiting: tagged, and a client holding the tag is told nothing changed.
  std::string waiting = ask("/live.json", "");
  const std::string waiting_tag = header_of(waiting, "ETag");
  ASSERT_NE(waiting_tag, "<none>");
  EXPECT_EQ(header_of(waiting, "Vary"), "Accept-Encoding");
  std::string unchanged = ask("/live.json", "If-None-Match: " + waiting_tag + "\r\n");
  EXPECT_EQ(unchanged.substr(0, 13), "HTTP/1.1 304 ");
  EXPECT_EQ(body_of(unchanged), "");
  // A 304 has no body, and the listener leaves the length out altogether.
  EXPECT_EQ(header_of(unchanged, "Content-Length"), "<none>");
  EXPECT_EQ(header_of(unchanged, "ETag"), waiting_tag);

  // Published: a new tag; the old one is answered in full.
  ASSERT_TRUE(*page.publish("w1", large_snapshot(3000)));
  const std::string tag = page.data_etag();
  EXPECT_NE(tag, waiting_tag);
  EXPECT_EQ(tag.rfind("W/\"", 0), 0u) << "weak: answers differ in their age";
  // A phone still holding the tag of the waiting answer must get the ranking. It names no coding,
  // so the answer comes uncompressed.
  std::string full = ask("/live.json", "If-None-Match: " + waiting_tag + "\r\n");
  EXPECT_EQ(full.substr(0, 13), "HTTP/1.1 200 ");
  EXPECT_EQ(header_of(full, "ETag"), tag);
  EXPECT_EQ(header_of(full, "Content-Encoding"), "<none>");
  const std::string plain = body_of(full);
  // The answer and data_json are made at different moments, so the age is taken out before
  // comparing.
  EXPECT_EQ(without_age(plain), without_age(page.data_json()));
  // The current tag is sent alone and then as the second entry of a list.
  for (const char* held : {"", "\"x\", "}) {
    SCOPED_TRACE(held);
    std::string again = ask("/live.json", "If-None-Match: " + std::string(held) + tag + "\r\n");
    EXPECT_EQ(again.substr(0, 13), "HTTP/1.1 304 ");
  }

  // The same ranking again keeps the tag; another one gets a new tag.
  ASSERT_TRUE(*page.publish("w1", large_snapshot(3000)));
  // large_snapshot builds a new but equal value, so it is the content that decides whether a
  // ranking is the same.
  EXPECT_EQ(page.data_etag(), tag);
  // One row more is enough to count as a different ranking.
  ASSERT_TRUE(*page.publish("w1", large_snapshot(3001)));
  const std::string next_tag = page.data_etag();
  EXPECT_NE(next_tag, tag);
  EXPECT_EQ(ask("/live.json", "If-None-Match: " + tag + "\r\n").substr(0, 13), "HTTP/1.1 200 ");

  // Gzip to a client that takes it: the same data, far fewer bytes, and a
  // HEAD names the length a GET sends.
  std::string zipped = ask("/live.json", "Accept-Encoding: gzip, deflate\r\n");
  EXPECT_EQ(header_of(zipped, "Content-Encoding"), "gzip");
  // The compressed and the plain form share one tag, which is why the answers also say Vary:
  // Accept-Encoding.
  EXPECT_EQ(header_of(zipped, "ETag"), next_tag);
  const std::string zipped_body = body_of(zipped);
  EXPECT_EQ(header_of(zipped, "Content-Length"), std::to_string(zipped_body.size()));
  const std::string unzipped = gunzip(zipped_body);
  EXPECT_EQ(without_age(unzipped), without_age(page.data_json()));
  // The compressed body must be less than a fifth of the plain one.
  EXPECT_LT(zipped_body.size() * 5, unzipped.size());
  std::string head = ask("/live.json", "Accept-Encoding: gzip\r\n", "HEAD");
  EXPECT_EQ(header_of(head, "Content-Encoding"), "gzip");
  EXPECT_EQ(header_of(head, "Content-Length"), std::to_string(zipped_body.size()));
  EXPECT_EQ(body_of(head), "");
  // A weight of zero is a refusal, so this client gets the plain form.
  EXPECT_EQ(header_of(ask("/live.json", "Accept-Encoding: gzip;q=0\r\n"), "Content-Encoding"),
            "<none>");

  // The page too, under a tag of its own.
  std::string page_zipped = ask("/", "Accept-Encoding: gzip\r\n");
  std::string page_plain = ask("/", "");
  EXPECT_EQ(header_of(page_zipped, "Content-Encoding"), "gzip");
  // Both forms of the page must hold the same bytes once inflated.
  EXPECT_EQ(gunzip(body_of(page_zipped)), body_of(page_plain));
  const std::string page_tag = header_of(page_plain, "ETag");
  ASSERT_NE(page_tag, "<none>");
  std::string page_unchanged = ask("/", "If-None-Match: " + page_tag + "\r\n");
  EXPECT_EQ(page_unchanged.substr(0, 13), "HTTP/1.1 304 ");
  // The page's policy goes out with the 304 as well as with the full answer.
  EXPECT_NE(header_of(page_unchanged, "Content-Security-Policy"), "<none>");
}

// A ranking whose window fell silent is no longer "the same" answer: each
// age gets its own tag, so a phone holding an earlier one learns how old it is.
TEST(LivePage, ASilentWindowsRankingIsTaggedByItsAge) {
  auto options = test_options();
  // Shortened from ten seconds so that the sleep of 1.1 s below is enough to pass it.
  options.same_answer_for = std::chrono::seconds(1);
  LivePage page(options);
  ASSERT_TRUE(page.start());
  ASSERT_TRUE(*page.publish("w1", good_snapshot()));
  const std::string fresh = page.data_etag();
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const std::string old = page.data_etag();
  EXPECT_NE(old, fresh);
  // The closing quote is dropped before comparing: if the fresh tag is W/"r-1", the old one must
  // start with W/"r-1 and go on with something more.
  EXPECT_EQ(old.rfind(fresh.substr(0, fresh.size() - 1), 0), 0u) << old;
  // Published again, it is the same answer as at first.
  ASSERT_TRUE(*page.publish("w1", good_snapshot()));
  // Publishing an equal ranking restarts the age, so the tag goes back to its first form without a
  // new publication number.
  EXPECT_EQ(page.data_etag(), fresh);
}

TEST(LivePage, AConnectionWithoutARequestIsClosedAtTheHeadDeadline) {
  LivePage page(test_options());  // 800 ms for the head
  ASSERT_TRUE(page.start());
  // Three ways of not finishing a head: nothing sent, a head without its blank line, and binary
  // bytes without a line end. The last passes its length, 11, because it contains zero bytes.
  for (std::string start : {std::string(), std::string("GET / HTTP/1.1\r\nHost: x\r\n"),
                            std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)}) {
    int fd = connect_loopback(page.port());
    ASSERT_GE(fd, 0);
    (void)::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
    auto began = std::chrono::steady_clock::now();
    // The read allows ten seconds, more than the bound checked next, so a connection that was held
    // shows up as a late end.
    EXPECT_EQ(read_for(fd, std::chrono::milliseconds(10000)), "") << "closed without an answer";
    // The deadline is 800 ms; five seconds leave room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(5000))
        << "closed by the deadline, not held";
    ::close(fd);
  }
}

// Whether the server has closed fd (it sends idle connections nothing else).
bool closed_by_server(int fd) {
  pollfd p{fd, POLLIN, 0};
  // With a timeout of 0 poll does not wait. A closed or reset connection counts as ready, so a
  // result of 1 means the server let go.
  return ::poll(&p, 1, 0) == 1;
}

// Connections that each send one request line and then nothing, from
// `sources` loopback addresses in turn (127.0.0.2, 127.0.0.3, ...), never
// keep a phone from its answer: they cost the listener no worker, one
// address holds at most its share of the connections, and a new
// connection beyond a bound makes room by closing the oldest idle one.
TEST(LivePage, IdleConnectionsKeepNoPhoneWaiting) {
  struct Case {
    const char* what;
    int sources;
    std::size_t connections;  // the bound of all connections
    std::size_t open_at_most;
  };
  const ConnectionLimits defaults;
  // The first case runs into the bound per address, the second spreads ten connections over each
  // address so that none has to go, and the third lowers the bound of all to 100.
  const std::vector<Case> cases = {
      {"200 from one address", 1, defaults.connections, defaults.per_address},
      {"200 from 20 addresses", 20, defaults.connections, 200},
      {"200 from 20 addresses, past the bound of all", 20, 100, 100},
  };
  for (const auto& c : cases) {
    auto options = test_options();
    // Much longer than the one second a phone may wait below, so a timely answer cannot come from
    // idle connections timing out.
    options.limits.head = std::chrono::seconds(30);  // the idle ones stay for the whole test
    options.limits.connections = c.connections;
    LivePage page(options);
    ASSERT_TRUE(page.start());
    ASSERT_TRUE(*page.publish("w1", good_snapshot()));
    const int port = page.port();

    std::vector<int> idle;
    const std::string line = "GET /live.json HTTP/1.1\r\n";
    for (int i = 0; i < 200; ++i) {
      std::string source = "127.0.0." + std::to_string(2 + i % c.sources);
      int fd = connect_from(source.c_str(), port);
      // The connection must succeed even past a bound, because room is made by closing an older
      // one, not by turning the new one away.
      ASSERT_GE(fd, 0) << c.what << ": connection " << i;
      (void)::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
      idle.push_back(fd);
    }

    // A phone of its own address, and one sharing the first idle address.
    for (const char* phone : {"127.0.0.250", "127.0.0.2"}) {
      auto began = std::chrono::steady_clock::now();
      int fd = connect_from(phone, port);
      ASSERT_GE(fd, 0) << c.what << ": " << phone;
      std::string request = "GET /live.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
      (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
      std::string got = read_for(fd, std::chrono::milliseconds(10000));
      auto took = std::chrono::steady_clock::now() - began;
      ::close(fd);
      EXPECT_EQ(got.substr(0, 12), "HTTP/1.1 200") << c.what << ": " << phone;
      EXPECT_NE(got.find("ถ้วยทอง"), std::string::npos) << c.what << ": " << phone;
      EXPECT_LT(took, std::chrono::seconds(1)) << c.what << ": " << phone;
    }

    std::size_t open = 0;
    // Counted after both phones were served, so the connections closed to let them in are already
    // missing.
    for (int fd : idle) open += closed_by_server(fd) ? 0 : 1;
    EXPECT_LE(open, c.open_at_most) << c.what;
    // Each of the two phones may push out one idle connection. With a bound of 100, between 98 and
    // 100 may remain; fewer would mean that more were closed than needed.
    EXPECT_GE(open + 2, c.open_at_most) << c.what << ": only as many closed as made room";
    for (int fd : idle) ::close(fd);
  }
}

// An answer larger than the socket takes at once: a client that reads
// slowly but all along gets all of it; one that takes nothing is let go.
TEST(LivePage, SlowReadersGetTheirAnswerAndSilentOnesAreLetGo) {
  auto options = test_options();
  // Limits the time without progress on a write, not the time of the whole answer; the two clients
  // below show the difference.
  options.limits.write_idle = std::chrono::milliseconds(300);
  LivePage page(options);
  ASSERT_TRUE(page.start());
  Json big = good_snapshot();
  auto& rows = big["boards"][0]["sections"][0]["sides"][0]["rows"];
  // 1200 names of 500 bytes make 600000 bytes before the other fields. Both numbers stay within
  // the limits of 4000 rows and 600 bytes, or publish would refuse the ranking.
  for (int i = 0; i < 1200; ++i) rows.push_back(row(std::string(500, 'a' + i % 26).c_str()));
  ASSERT_TRUE(*page.publish("w1", big));
  const std::string json = page.data_json();
  ASSERT_GT(json.size(), 600u << 10);
  // Names no coding, so the long plain form is sent; these repeated letters would shrink to very
  // little under gzip.
  const std::string request = "GET /live.json HTTP/1.1\r\nHost: x\r\n\r\n";

  // About 200 kB a second: the socket reports room only after more than the
  // write timeout, while the client takes some every 20 ms.
  int slow = connect_loopback(page.port(), 4096);
  ASSERT_GE(slow, 0);
  (void)::send(slow, request.data(), request.size(), MSG_NOSIGNAL);
  std::string got;
  char buf[4096];
  for (;;) {
    pollfd p{slow, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) break;
    ssize_t n = ::recv(slow, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
    // Taking at most 4096 bytes every 20 ms, more than 600 KiB needs at least 150 reads, about 3
    // seconds. That is ten times write_idle, so a limit on the whole answer would cut this client
    // off.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::close(slow);
  EXPECT_EQ(got.substr(0, 12), "HTTP/1.1 200");
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both bodies, over 600 KiB each, on a
  // failure.
  EXPECT_TRUE(body_of(got) == json) << "the answer was cut short or changed: " << got.size();

  int silent = connect_loopback(page.port(), 4096);
  ASSERT_GE(silent, 0);
  (void)::send(silent, request.data(), request.size(), MSG_NOSIGNAL);
  // Five times 300 ms, so 1.5 s pass in which the client takes nothing.
  std::this_thread::sleep_for(options.limits.write_idle * 5);
  // Reading now yields what was already on its way before the listener gave up: the start of the
  // answer, but less than the whole body.
  std::string some = read_for(silent, std::chrono::milliseconds(10000));
  ::close(silent);
  EXPECT_EQ(some.substr(0, 12), "HTTP/1.1 200");
  EXPECT_LT(some.size(), json.size()) << "the listener should have let the client go";
}

TEST(LivePage, ListensWithTheSystemsBacklog) {
  // Not accepted at all, 64 connections still complete their handshake.
  int fd = open_listening_socket("127.0.0.1", 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  // The socket was opened on port 0, so the port the system chose has to be read back; it comes in
  // network byte order, hence ntohs.
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  // Nothing here calls accept, so the 64 connections must all fit in the queue of the listening
  // socket; a short backlog would leave some of them waiting.
  EXPECT_EQ(kestrune::testing::connects_completing(ntohs(addr.sin_port), 64,
                                                   std::chrono::milliseconds(5000)),
            64);
  ::close(fd);
}

TEST(LivePage, PlatformRoutes) {
  LivePage page(test_options());
  // An empty body is accepted for an action that needs no arguments.
  auto status = live_route(page, "status", "");
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(Json::parse(status.body)["on"], false);

  EXPECT_EQ(live_route(page, "open-everything", "{}").status, 404);
  // Valid JSON, but a list: the body has to be an object even when its content is not used.
  EXPECT_EQ(live_route(page, "status", "[1]").status, 400);

  auto started = live_route(page, "start", "{}");
  ASSERT_EQ(started.status, 200) << started.body;
  EXPECT_EQ(Json::parse(started.body)["on"], true);

  Json body = {{"source", "w1"}, {"snapshot", good_snapshot()}};
  auto published = live_route(page, "publish", body.dump());
  EXPECT_EQ(published.status, 200);
  // The answer is a bare JSON true, not an object around it.
  EXPECT_EQ(published.body, "true");
  // In turn: no source, no snapshot, an empty source, and a snapshot without the required fields.
  // The last is refused by clean_snapshot, and the route turns that error into a 400 as well.
  for (const Json& bad : {Json{{"snapshot", good_snapshot()}}, Json{{"source", "w1"}},
                          Json{{"source", ""}, {"snapshot", good_snapshot()}},
                          Json{{"source", "w1"}, {"snapshot", {{"name", "x"}}}}}) {
    auto refused = live_route(page, "publish", bad.dump());
    EXPECT_EQ(refused.status, 400) << bad.dump();
  }
  // One byte past the limit. The body is nothing but spaces and so not valid JSON; 413 instead of
  // 400 shows that the size is judged before parsing.
  EXPECT_EQ(live_route(page, "publish", std::string(kMaxLiveBody + 1, ' ')).status, 413);

  auto stopped = live_route(page, "stop", "{}");
  EXPECT_EQ(Json::parse(stopped.body)["on"], false);
}

}  // namespace
}  // namespace kestrune::live
