/*
 * Checks the argument reader on its own and the command dispatcher on a live state, comparing
 * error texts word for word. The Args tests hand small JSON objects straight to the reader. The
 * Bridge tests mostly go through the fixture's ok() and err(), and call with_tournament or
 * dispatch on state_ where they need a throwing body or two threads. Two of them form a pair: a
 * foreign exception leaves the lock poisoned, an engine error leaves it usable.
 */
#include "bridge.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "test_support.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

struct DecodeCase {
  const char* name;
  Json args;
  const char* error;
};

TEST(Args, ErrorsNameTheCommandAndTheKey) {
  const DecodeCase cases[] = {
      {"missing", Json::object(), "คำสั่ง t: ค่า \"name\" ต้องมี แต่ไม่ได้ส่งมา"},
      {"null for required", {{"name", nullptr}}, "คำสั่ง t: ค่า \"name\" ต้องมี แต่ไม่ได้ส่งมา"},
      {"wrong type", {{"name", 5}}, "คำสั่ง t: ค่า \"name\" ต้องเป็นข้อความ"},
      {"fraction for integer", {{"name", "x"}, {"age", 3.5}}, "คำสั่ง t: ค่า \"age\" ต้องเป็นจำนวนเต็ม"},
      {"text for integer", {{"name", "x"}, {"age", "3"}}, "คำสั่ง t: ค่า \"age\" ต้องเป็นจำนวนเต็ม"},
      {"optional of wrong type",
       {{"name", "x"}, {"age", 3}, {"venue", 1}},
       "คำสั่ง t: ค่า \"venue\" ต้องเป็นข้อความ"},
  };
  // All three reads run in every case although an earlier one may have failed, because the reader
  // must keep the first failure. In "missing" both name and age are absent, yet the message has to
  // name "name".
  for (const auto& c : cases) {
    Args a("t", c.args);
    a.text("name");
    a.integer("age");
    a.opt_text("venue");
    ASSERT_FALSE(a.ok()) << c.name;
    EXPECT_EQ(a.error().message, c.error) << c.name;
  }
}

TEST(Args, OptionalKeysAcceptNullOrAbsence) {
  for (const Json& args : {Json{{"venue", nullptr}}, Json::object()}) {
    Args a("t", args);
    EXPECT_FALSE(a.opt_text("venue").has_value());
    EXPECT_FALSE(a.opt_integer("age").has_value());
    EXPECT_TRUE(a.ok());
  }
  // A named object, since Args keeps a reference and its constructor for temporaries is deleted.
  const Json values = {{"n", 7}, {"x", 1.5}, {"b", true}};
  Args a("t", values);
  EXPECT_EQ(a.integer("n"), 7);
  EXPECT_DOUBLE_EQ(a.number("x"), 1.5);
  EXPECT_TRUE(a.boolean("b"));
  EXPECT_TRUE(a.ok());
}

class Bridge : public testing::CoreTest {};

TEST_F(Bridge, UnknownCommandsAndBadArgumentObjectsAreRefused) {
  EXPECT_EQ(err("no_such_command"), "ไม่รู้จักคำสั่ง: no_such_command");
  EXPECT_EQ(err("list_tournaments", Json::array()),
            "คำสั่ง list_tournaments: อาร์กิวเมนต์ต้องเป็น JSON object");
  // Decoding fails before any file is touched.
  EXPECT_EQ(err("update_tournament", {{"name", "x"}}),
            "คำสั่ง update_tournament: ค่า \"tournamentId\" ต้องมี แต่ไม่ได้ส่งมา");
  EXPECT_FALSE(fs::exists(tournaments()));
  EXPECT_TRUE(ok("list_tournaments").is_array()) << "the process keeps working";
}

TEST_F(Bridge, AFailureInsideTheLockPoisonsIt) {
  std::string id = make_tournament();
  // with_tournament turns only SQLite exceptions into errors, so the logic_error leaves it while
  // the guard is still held, which is what poisons the lock. The catch here lets the test carry on
  // afterwards.
  auto crashed = [&] {
    try {
      (void)with_tournament(state_, id,
                            [](Db&) -> Result<Json> { throw std::logic_error("boom"); });
    } catch (const std::logic_error&) {
    }
  };
  crashed();
  for (const char* cmd : {"list_tournaments", "delete_tournament"})
    EXPECT_EQ(err(cmd, {{"id", id}}), "poisoned lock: another task failed inside") << cmd;
  EXPECT_EQ(err("set_tournament_format", {{"tournamentId", id}, {"format", "open"}}),
            "poisoned lock: another task failed inside");
  // Commands that need no database go on working.
  EXPECT_TRUE(ok("get_app_config").is_object());
  EXPECT_TRUE(ok("initialize_database").is_null());
}

TEST_F(Bridge, EngineErrorsDoNotPoison) {
  std::string id = make_tournament();
  // exec throws before the return is reached; with_tournament catches that inside the guard's
  // lifetime, so the lock is released in the ordinary way.
  auto r = with_tournament(state_, id, [](Db& db) -> Result<Json> {
    db.exec("SELECT * FROM no_such_table");
    return Json();
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "no such table: no_such_table");
  EXPECT_TRUE(ok("list_tournaments").is_array());
}

TEST_F(Bridge, CommandsOnTwoTournamentsAtOnceAllSucceed) {
  std::string a = make_tournament("A"), b = make_tournament("B");
  // Atomic because both threads count into it; gtest checks wait until the threads are joined.
  std::atomic<int> failures{0};
  auto work = [&](const std::string& id, const char* prefix) {
    for (int i = 0; i < 100; ++i) {
      auto r = dispatch(state_, "update_tournament",
                        {{"tournamentId", id},
                         {"name", prefix + std::to_string(i)},
                         {"eventDate", nullptr},
                         {"venue", nullptr}});
      if (!r) ++failures;
      if (!dispatch(state_, "list_tournaments", Json::object())) ++failures;
    }
  };
  std::thread t1(work, a, "A"), t2(work, b, "B");
  t1.join();
  t2.join();
  EXPECT_EQ(failures, 0);
  auto list = ok("list_tournaments");
  ASSERT_EQ(list.size(), 2u);
  // The loop ends at i = 99, so the last name written to each tournament is its prefix plus 99.
  EXPECT_EQ(list[0]["name"], "A99");
  EXPECT_EQ(list[1]["name"], "B99");
}

}  // namespace
}  // namespace kestrune
