// Request bodies as both shells hand them over to the commands and to the
// phones' ranking.
#include "invoke.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>

#include "live_page.hpp"
#include "storage/paths.hpp"
#include "test_support.hpp"

namespace kestrune {
namespace {

using namespace std::chrono_literals;

// An object of `count` keys ("k0": 0, "k1": 0, ...) as JSON text.
std::string many_keys(std::size_t count) {
  std::string out = "{";
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ',';
    out += "\"k" + std::to_string(i) + "\":0";
  }
  return out + "}";
}

// Runs the call and waits for its answer for at most `limit`. A call that
// has not answered by then would hold the test run for minutes; it ends the
// program instead, since the thread cannot be stopped.
InvokeAnswer answered_within(std::chrono::seconds limit, const char* what,
                             std::function<InvokeAnswer()> call) {
  auto answer = std::async(std::launch::async, std::move(call));
  if (answer.wait_for(limit) != std::future_status::ready) {
    std::fprintf(stderr, "%s: no answer within %lld s\n", what,
                 static_cast<long long>(limit.count()));
    std::_Exit(1);
  }
  return answer.get();
}

class RequestBodies : public ::testing::Test {
 protected:
  void SetUp() override { set_data_dir_override(dir_.path); }
  void TearDown() override { set_data_dir_override({}); }

  testing::TempDir dir_;
  AppState state_;
};

// An object inserts each key by a linear search when it keeps key order: half
// a million keys in one body took minutes to read. Each body below is answered
// (accepted or refused) well within the deadline.
TEST_F(RequestBodies, AnObjectWithHalfAMillionKeysIsAnsweredPromptly) {
  const std::string keys = many_keys(500000);
  ASSERT_LT(keys.size(), kMaxJsonBody);
  struct Case {
    const char* what;
    const char* command;
    std::string body;
    int status;
  };
  const Case cases[] = {
      {"the arguments themselves", "list_tournaments", keys, 200},
      {"a row inside a list", "save_sponsors",
       R"({"tournamentId":"00000000-0000-4000-8000-000000000000","sponsors":[)" + keys + "]}", 400},
      {"a cell of an exported table", "export_xlsx",
       R"({"path":"","sheets":[{"name":"a","title":[],"headers":[],"rows":[[)" + keys + "]]}]}",
       400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InvokeAnswer a =
        answered_within(20s, c.what, [&] { return invoke_command(state_, c.command, c.body); });
    EXPECT_EQ(a.status, c.status) << a.body.substr(0, 200);
  }
  // The phones' ranking is published the same way, under its own body limit.
  live::LivePage page;
  const std::string snapshot = R"({"source":"w","snapshot":)" + many_keys(300000) + "}";
  ASSERT_LT(snapshot.size(), live::kMaxLiveBody);
  InvokeAnswer published = answered_within(20s, "a published ranking",
                                           [&] { return live_route(page, "publish", snapshot); });
  EXPECT_EQ(published.status, 400) << published.body.substr(0, 200);
}

}  // namespace
}  // namespace kestrune
