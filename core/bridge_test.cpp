/*
 * Runs catalogued commands with deliberately faulty arguments and checks that the error names the
 * right key, then tests how the bridge behaves around the database lock. catalogue_keys() supplies
 * one complete argument object per command; the RequiredKeys test derives its cases from that
 * table by dropping or nulling a single key, and afterwards compares the table with
 * command_catalogue(), so a command that takes arguments cannot be added without a row. The Bridge
 * tests use the fixture's call helpers where the answer matters, and go straight to
 * with_tournament or dispatch on the shared state_ to throw inside the lock or to run two threads.
 */
#include "bridge.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "test_support.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

// Every command that takes arguments, with a complete set of them, and the keys
// that may be left out (a key inside the first element of a list written as
// "list[].key"). Every other key, at the top and inside list elements, is
// required: leaving it out fails before the command's body runs.
struct CommandKeys {
  const char* command;
  // Must hold every key the handler reads, the nullable ones too: the test only tries keys it
  // finds here, so a key missing from this object is never left out on purpose.
  RequestJson complete;
  // A top-level key listed here must be accepted both absent and as null; a key inside a list
  // element is tried only as absent.
  std::vector<std::string> nullable;
};

// The values only have to get through argument decoding. The id has the form of a UUID but belongs
// to no tournament, and file paths lie under /nonexistent, so most commands fail soon after their
// keys are read, which expect_accepted allows for.
std::vector<CommandKeys> catalogue_keys() {
  const std::string t = "00000000-0000-4000-8000-000000000000";
  const RequestJson card = {{"tournamentId", t},
                            {"athleteId", "a"},
                            {"matchDate", "2024-01-01"},
                            {"event", ""},
                            {"teamId", "x"}};
  // Takes base by value, so athlete and card stay unchanged for the rows that follow; a key
  // present in both objects gets the value from more.
  auto with = [](RequestJson base, const RequestJson& more) {
    base.update(more);
    return base;
  };
  const RequestJson athlete = {{"tournamentId", t},   {"name", "ก"},
                               {"age", 30},           {"sex", "male"},
                               {"address", "บ้าน"},    {"province", "ขอนแก่น"},
                               {"phone", "081"},      {"idCard", "1"},
                               {"matchType", "บุคคล"}, {"medicalCondition", "ไม่มี"}};
  const std::vector<std::string> scorecard_optional = {"event", "teamId"};
  // A brace list becomes a JSON object when each of its elements is a pair starting with a string,
  // and an array otherwise. A list of records therefore needs one more pair of braces than a
  // single record; without it the row would send an object where the handler expects a list. One
  // element per list is enough, because the test opens only the first.
  return {
      {"create_tournament",
       {{"name", "ก"}, {"eventDate", "2024-01-01"}, {"venue", "สนาม"}, {"format", "hat"}},
       {"eventDate", "venue"}},
      {"update_tournament",
       {{"tournamentId", t}, {"name", "ก"}, {"eventDate", "2024-01-01"}, {"venue", "สนาม"}},
       {"eventDate", "venue"}},
      {"delete_tournament", {{"id", t}}, {}},
      {"set_tournament_format", {{"tournamentId", t}, {"format", "open"}}, {}},
      {"set_start_course", {{"tournamentId", t}, {"sex", "male"}, {"course", "B"}}, {}},
      {"backup_database", {{"tournamentId", t}, {"destPath", "/nonexistent/b.db"}}, {}},
      {"restore_database", {{"srcPath", "/nonexistent/b.db"}}, {}},
      {"check_update", {{"manifest", "{}"}}, {}},
      {"get_athletes", {{"tournamentId", t}}, {}},
      {"add_athlete", athlete, {"address", "phone", "idCard"}},
      {"update_athlete", with(athlete, {{"id", "a"}}), {"address", "phone", "idCard"}},
      {"delete_athlete", {{"tournamentId", t}, {"id", "a"}}, {}},
      {"import_athletes",
       {{"tournamentId", t},
        {"athletes",
         {{{"name", "ก"},
           {"age", 30},
           {"sex", "male"},
           {"province", "ขอนแก่น"},
           {"matchType", "บุคคล"}}}}},
       {}},
      {"read_xlsx_sheets", {{"path", "/nonexistent/a.xlsx"}}, {}},
      {"get_teams", {{"tournamentId", t}}, {}},
      {"save_team",
       {{"tournamentId", t},
        {"id", "x"},
        {"name", "ทีม"},
        {"matchType", "ทีม"},
        {"athleteIds", {"a"}}},
       {"id"}},
      {"delete_team", {{"tournamentId", t}, {"id", "x"}}, {}},
      {"save_age_divisions",
       {{"divisions", {{{"key", "k"}, {"label", "รุ่น"}, {"minAge", 1}, {"maxAge", 50}}}}},
       {"divisions[].minAge", "divisions[].maxAge"}},
      {"get_groups", {{"tournamentId", t}}, {}},
      {"save_groups",
       {{"tournamentId", t},
        {"matchType", "บุคคล"},
        {"groups",
         {{{"startCourse", "A"},
           {"startGate", 1},
           {"sex", "male"},
           {"ageDivision", "u54"},
           {"name", "กลุ่ม"},
           {"athleteIds", {"a"}}}}}},
       {"groups[].sex", "groups[].ageDivision", "groups[].name"}},
      {"list_match_dates", {{"tournamentId", t}}, {}},
      {"create_match_date", {{"tournamentId", t}, {"matchDate", "2024-01-01"}}, {}},
      {"delete_match_date", {{"tournamentId", t}, {"matchDate", "2024-01-01"}}, {}},
      {"get_match_results", {{"tournamentId", t}}, {}},
      {"save_match_result",
       with(card, {{"gates", {{{"gateNumber", 1}, {"course", "A"}, {"strokes", 3}}}}}),
       scorecard_optional},
      {"delete_match_result", card, scorecard_optional},
      {"set_gate_score", with(card, {{"course", "A"}, {"gateNumber", 1}, {"strokes", 3}}),
       scorecard_optional},
      {"delete_gate_score", with(card, {{"course", "A"}, {"gateNumber", 1}}), scorecard_optional},
      {"get_gate_history", with(card, {{"course", "A"}, {"gateNumber", 1}}), scorecard_optional},
      {"list_gate_changes", {{"tournamentId", t}}, {}},
      {"list_stations", {{"tournamentId", t}}, {}},
      {"add_station",
       {{"tournamentId", t},
        {"name", "กลุ่มชาย 1"},
        {"matchDate", "2024-06-01"},
        {"scopeKind", "groups"},
        {"scopeIds", {"g"}},
        {"course", "A"}},
       {"course"}},
      {"revoke_station", {{"tournamentId", t}, {"stationId", "s"}}, {}},
      {"get_station_key", {{"tournamentId", t}, {"stationId", "s"}}, {}},
      {"get_practice_rounds", {{"tournamentId", t}}, {}},
      {"set_practice_score",
       {{"tournamentId", t}, {"athleteId", "a"}, {"roundNumber", 1}, {"score", 50}},
       {}},
      {"delete_practice_score", {{"tournamentId", t}, {"athleteId", "a"}, {"roundNumber", 1}}, {}},
      {"save_prize_config",
       {{"tournamentId", t},
        {"category", "บุคคล"},
        {"sponsorAmount", 0},
        {"feePerPerson", 100},
        {"athleteCount", 3},
        {"buckets",
         {{{"label", "รางวัล"}, {"percentage", 100}, {"editable", true}, {"removable", false}}}}},
       {}},
      {"get_prize_config", {{"tournamentId", t}, {"category", "บุคคล"}}, {}},
      {"list_prize_configs", {{"tournamentId", t}, {"primaryCategory", ""}}, {}},
      {"get_revision", {{"tournamentId", t}}, {}},
      {"get_changes_since", {{"tournamentId", t}, {"epoch", "e"}, {"revision", 0}}, {}},
      {"get_sponsors", {{"tournamentId", t}}, {}},
      {"save_sponsors",
       {{"tournamentId", t}, {"sponsors", {{{"name", "ร้าน"}, {"amount", 500}}}}},
       {}},
      {"get_prizes", {{"tournamentId", t}}, {}},
      {"save_prizes",
       {{"tournamentId", t},
        {"category", "บุคคล"},
        {"prizes",
         {{{"name", "ชนะเลิศ"},
           {"amount", 500},
           {"source", "budget"},
           {"rankGroup", "male"},
           {"rank", 1},
           {"recipient", "ก"},
           {"gates", "A1"},
           {"sheet", "แผ่น"}}}}},
       {"prizes[].rankGroup", "prizes[].rank", "prizes[].recipient", "prizes[].gates",
        "prizes[].sheet"}},
      {"import_prize_formula", {{"path", "/nonexistent/f.xlsx"}}, {}},
      {"delete_prize_formula", {{"name", "สูตร"}}, {}},
      {"export_prize_formula_template", {{"path", "/nonexistent/t.xlsx"}}, {}},
      {"export_xlsx",
       {{"path", "/nonexistent/e.xlsx"},
        {"sheets", {{{"name", "แผ่น"}, {"title", {"ชื่อ"}}, {"headers", {"ก"}}, {"rows", {{1}}}}}}},
       {}},
      {"export_csv", {{"path", "/nonexistent/e.csv"}, {"content", "ก,ข"}}, {}},
  };
}

class RequiredKeys : public testing::CoreTest {};

// Exactly one key is missing in each call, so the error can only be about that key. For
// save_prizes, dropping "category" must name "category", and dropping "amount" from the first
// prize must name "prizes[0].amount". The last loop goes the other way, from the catalogue to the
// table.
TEST_F(RequiredKeys, EveryKeyThatIsNotNullableIsRequired) {
  // The whole message is compared, so its wording is fixed here as well as the key. An absent key
  // and a null one must give the same text.
  auto missing_text = [&](const std::string& command, const std::string& key) {
    return "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง " + command + " ไม่ได้รับค่า \"" + key + "\"";
  };
  auto is_nullable = [](const CommandKeys& c, const std::string& key) {
    return std::find(c.nullable.begin(), c.nullable.end(), key) != c.nullable.end();
  };
  std::vector<std::string> covered;
  for (const auto& c : catalogue_keys()) {
    covered.emplace_back(c.command);
    // Each case leaves out one key (or sends it as null) and keeps the rest.
    auto expect_refused = [&](const RequestJson& args, const std::string& key, const char* how) {
      auto r = call(c.command, args);
      // ASSERT_ returns from this lambda only, so the test goes on with the next key, and the
      // message is read only when there is an error. The lambda has to return void for ASSERT_ to
      // compile.
      ASSERT_FALSE(r.ok()) << c.command << " without " << key << " (" << how << ")";
      EXPECT_EQ(r.message(), missing_text(c.command, key)) << how;
    };
    auto expect_accepted = [&](const RequestJson& args, const std::string& key) {
      // Success is fine too: save_age_divisions without minAge still has maxAge 50, which is a
      // valid division. What must not appear is the phrase that missing_text puts before the key.
      auto r = call(c.command, args);
      // It may fail later (there is no such tournament), but not for the key.
      if (!r.ok())
        EXPECT_EQ(r.message().find("ไม่ได้รับค่า"), std::string::npos) << key << ": " << r.message();
    };
    for (const auto& [key, value] : c.complete.items()) {
      SCOPED_TRACE(std::string(c.command) + " " + key);
      // Each variant starts from a fresh copy of the complete object, so a key dropped in one case
      // is back in the next.
      RequestJson without = c.complete;
      without.erase(key);
      RequestJson as_null = c.complete;
      as_null[key] = nullptr;
      if (is_nullable(c, key)) {
        expect_accepted(without, key);
        expect_accepted(as_null, key);
      } else {
        expect_refused(without, key, "absent");
        expect_refused(as_null, key, "null");
      }
      // The order of these checks matters: value[0] may only be read once the value is known to be
      // a non-empty array. Lists of plain values, such as athleteIds with "a", stop here; lists of
      // records, such as athletes, go on to have the keys of their first element tried.
      if (!value.is_array() || value.empty() || !value[0].is_object()) continue;
      for (const auto& [inner, inner_value] : value[0].items()) {
        const std::string path = key + "[0]." + inner;
        SCOPED_TRACE(path);
        RequestJson without_inner = c.complete;
        without_inner[key][0].erase(inner);
        // The table writes the element as "[]" and the error message writes its index, so
        // "groups[].sex" in the table corresponds to "groups[0].sex" in path.
        if (is_nullable(c, key + "[]." + inner)) {
          expect_accepted(without_inner, path);
        } else {
          expect_refused(without_inner, path, "absent");
        }
      }
    }
  }
  // The table covers every command that takes arguments.
  for (const auto& command : command_catalogue()) {
    // A command that starts to take arguments has to leave this set and get a row in the table, or
    // its keys go untested.
    static const std::set<std::string_view> no_arguments = {
        "initialize_database", "list_tournaments", "get_app_config", "list_prize_formulas",
        "install_update"};
    if (no_arguments.count(command.name)) continue;
    EXPECT_NE(std::find(covered.begin(), covered.end(), command.name), covered.end())
        << command.name << " has no row in the table";
  }
}

class Bridge : public testing::CoreTest {};

TEST_F(Bridge, UnknownCommandsAndBadArgumentObjectsAreRefused) {
  EXPECT_EQ(err("no_such_command"), "ไม่รู้จักคำสั่ง: no_such_command");
  // list_tournaments reads no keys, yet an array in place of the argument object is still refused:
  // the shape is checked whatever the command needs.
  EXPECT_EQ(err("list_tournaments", RequestJson::array()),
            "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง list_tournaments ได้รับอาร์กิวเมนต์ที่ไม่ใช่ออบเจกต์");
  // Decoding fails before any file is touched.
  EXPECT_EQ(err("update_tournament", {{"name", "x"}}),
            "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง update_tournament ไม่ได้รับค่า \"tournamentId\"");
  EXPECT_FALSE(fs::exists(tournaments()));
  EXPECT_TRUE(ok("list_tournaments").is_array()) << "the process keeps working";
}

// The body throws instead of returning an Error, so the work under the lock ends at an unknown
// point. Later commands that need the lock must then report it as poisoned rather than carry on.
// The tournament is made first, because that needs a working lock.
TEST_F(Bridge, AFailureInsideTheLockPoisonsIt) {
  std::string id = make_tournament();
  // with_tournament is called directly here, outside run_command, which would turn the exception
  // into an error text. The catch keeps it from ending the test; any other exception type would
  // still fail it.
  auto crashed = [&] {
    try {
      (void)with_tournament(state_, id,
                            [](Db&) -> Result<Json> { throw std::logic_error("boom"); });
    } catch (const std::logic_error&) {
    }
  };
  crashed();
  // Both commands get the same object: delete_tournament reads "id", while list_tournaments takes
  // no arguments and ignores it.
  for (const char* cmd : {"list_tournaments", "delete_tournament"})
    EXPECT_EQ(err(cmd, {{"id", id}}), "poisoned lock: another task failed inside") << cmd;
  EXPECT_EQ(err("set_tournament_format", {{"tournamentId", id}, {"format", "open"}}),
            "poisoned lock: another task failed inside");
  // Commands that need no database go on working.
  EXPECT_TRUE(ok("get_app_config").is_object());
  EXPECT_TRUE(ok("initialize_database").is_null());
}

// The counterpart of the test above: a statement that SQLite rejects is an ordinary error. The
// exec call leaves the body before its return, with_tournament hands back SQLite's own message,
// and the next command can still take the lock.
TEST_F(Bridge, EngineErrorsDoNotPoison) {
  std::string id = make_tournament();
  auto r = with_tournament(state_, id, [](Db& db) -> Result<Json> {
    db.exec("SELECT * FROM no_such_table");
    return Json();
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "no such table: no_such_table");
  EXPECT_TRUE(ok("list_tournaments").is_array());
}

// Each thread renames its own tournament 100 times and lists all tournaments after each rename, so
// reads and writes of the two overlap. No call may fail, for instance because the other thread is
// busy, and the last rename, i = 99, must be the one that stays.
TEST_F(Bridge, CommandsOnTwoTournamentsAtOnceAllSucceed) {
  std::string a = make_tournament("A"), b = make_tournament("B");
  // Atomic because both threads may add to it; it is compared only after both joins.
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
  // std::thread copies the id strings, while work refers to failures and the fixture, which
  // outlive the threads because both are joined below.
  std::thread t1(work, a, "A"), t2(work, b, "B");
  t1.join();
  t2.join();
  EXPECT_EQ(failures, 0);
  auto list = ok("list_tournaments");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["name"], "A99");
  EXPECT_EQ(list[1]["name"], "B99");
}

}  // namespace
}  // namespace kestrune
