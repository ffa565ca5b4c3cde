/*
 * Runs commands against real tournament files to check two things: how a file's epoch and revision
 * move, and whether a change set brings an older read up to date. The fixture's seed() builds a
 * tournament and stores the ids the other helpers use, so it comes before them. Two tables
 * describe commands that write and commands that read; one test runs them between two revision
 * reads, another holds their names against the command catalogue. The remaining tests take a
 * revision, make changes, and compare the answer to that older revision with what the file now
 * holds. Two reach below the commands, by closing cached connections or by writing rows straight
 * into the file.
 */
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "storage/revision.hpp"
#include "test_support.hpp"

namespace kestrune {
namespace {

// The tests remove kDay2 where they need a day gone; kDay1 stays declared throughout, so cards
// written there afterwards still have their day.
constexpr const char* kDay1 = "2024-06-01";
constexpr const char* kDay2 = "2024-06-02";

// A tournament with a little of everything: two athletes in a pair, two
// days, a card on each (one gate each), a practice score and a group.
class Revisions : public testing::CoreTest {
 public:
  // The case tables below build their arguments from these.
  std::string tid, a1, a2, team, station;

  // May run many times in one test: each call makes another tournament and overwrites the ids, so
  // a case is not disturbed by what the one before it deleted. The earlier tournaments stay in the
  // folder.
  void seed() {
    tid = make_tournament();
    a1 = add_athlete("ก");
    a2 = add_athlete("ข");
    team = ok("save_team", {{"tournamentId", tid},
                            {"name", "คู่"},
                            {"matchType", "คู่ผสม"},
                            {"athleteIds", {a1, a2}}})["id"];
    for (const char* day : {kDay1, kDay2})
      ok("create_match_date", {{"tournamentId", tid}, {"matchDate", day}});
    // The cards are crossed on purpose: a1 plays on kDay1 and a2 on kDay2. Other tests rely on a2
    // having no card on kDay1, both to create one and to delete one that is not there.
    gate(a1, kDay1, "A", 1, 3);
    gate(a2, kDay2, "A", 1, 4);
    ok("set_practice_score",
       {{"tournamentId", tid}, {"athleteId", a1}, {"roundNumber", 1}, {"score", 30}});
    ok("save_groups", groups_args());
    // The id is kept because the cases that read a station's key and revoke a station need one
    // that exists.
    station = ok("add_station", {{"tournamentId", tid},
                                 {"name", "สถานี"},
                                 {"matchDate", kDay1},
                                 {"scopeKind", "athletes"},
                                 {"scopeIds", {a1}}})["id"];
  }

  // Holds no athlete id, so it fits add_athlete as it stands; for update_athlete the caller adds
  // "id".
  RequestJson athlete_args(const std::string& name) {
    return {{"tournamentId", tid}, {"name", name},
            {"age", 30},           {"sex", "male"},
            {"address", nullptr},  {"province", "ขอนแก่น"},
            {"phone", nullptr},    {"idCard", nullptr},
            {"matchType", "บุคคล"}, {"medicalCondition", "ไม่มี"}};
  }
  std::string add_athlete(const std::string& name) {
    return ok("add_athlete", athlete_args(name))["id"];
  }
  // These three keys name one card. delete_match_result takes them as they are, while gate_args
  // and the whole-card saves add their own keys to the object.
  RequestJson card(const std::string& athlete, const std::string& day) {
    return {{"tournamentId", tid}, {"athleteId", athlete}, {"matchDate", day}};
  }
  // Leaves out the strokes, because deleting a gate and reading its history need just its
  // position. Whoever saves a gate adds "strokes".
  RequestJson gate_args(const std::string& athlete, const std::string& day,
                        const std::string& course, int number) {
    RequestJson out = card(athlete, day);
    out["course"] = course;
    out["gateNumber"] = number;
    return out;
  }
  // Goes through set_gate_score, which also makes the card when the athlete has none that day. A
  // call can therefore add a card, add a gate to one, or replace a gate's strokes.
  void gate(const std::string& athlete, const std::string& day, const std::string& course,
            int number, int strokes) {
    RequestJson args = gate_args(athlete, day, course, number);
    args["strokes"] = strokes;
    ok("set_gate_score", args);
  }
  // Used by seed() and again by the save_groups write case, so that case saves the same groups a
  // second time and still expects the revision to advance.
  RequestJson groups_args() {
    return {{"tournamentId", tid},
            {"matchType", "บุคคล"},
            {"groups",
             {{{"startCourse", "A"},
               {"startGate", 1},
               {"sex", "male"},
               {"ageDivision", nullptr},
               {"name", nullptr},
               {"athleteIds", {a1}}}}}};
  }

  using CoreTest::data;
  using CoreTest::ok;

  // Returns epoch and revision as one object, so comparing two results with EXPECT_EQ checks both.
  // Asking does not move the number: get_revision is itself one of the read cases.
  Json revision() { return ok("get_revision", {{"tournamentId", tid}}); }
  // Takes an object shaped like the one revision() returns, so the number travels with the epoch
  // it belongs to. A test may change the number in a copy first to pose as a client at another
  // point.
  Json changes_since(const Json& at) {
    return ok("get_changes_since",
              {{"tournamentId", tid}, {"epoch", at["epoch"]}, {"revision", at["revision"]}});
  }
  // Finds the card among the current results and gives "" when there is none. A test that expects
  // a removal must therefore fetch the id before it deletes the card.
  std::string card_id(const std::string& athlete, const std::string& day) {
    for (const auto& c : ok("get_match_results", {{"tournamentId", tid}}))
      if (c["athleteId"] == athlete && c["matchDate"] == day) return c["id"];
    return "";
  }
  // Empties the connection cache under its lock, so the next command has to open the file again
  // and cannot answer from a connection kept in memory.
  void drop_connections() {
    auto guard = state_.connection_cache.lock();
    // A failed ASSERT leaves just this helper, not the test that called it; the test is marked as
    // failed but runs on.
    ASSERT_TRUE(guard.ok());
    (*guard)->clear();
  }
};

// The label tells apart cases that share a command, such as the three for set_gate_score. The
// command is what gets dispatched and what is looked up in the catalogue.
struct CommandCase {
  const char* label;
  const char* command;
  // A function rather than ready arguments, because the ids do not exist until seed() has run. It
  // may run commands of its own, as the get_changes_since case does.
  std::function<RequestJson(Revisions&)> args;
};

// Every command that writes a tournament's file, each on a fixture where it
// changes something. Gate and practice saves appear twice: a new row and a
// row typed again go different ways.
std::vector<CommandCase> write_cases() {
  // Works on its own copy of the base: keys in `more` are added or replace those of the same name.
  // The cases capture it by value because they outlive this function.
  auto with = [](RequestJson base, const RequestJson& more) {
    base.update(more);
    return base;
  };
  return {
      {"update_tournament", "update_tournament",
       [](Revisions& r) -> RequestJson {
         return {
             {"tournamentId", r.tid}, {"name", "ใหม่"}, {"eventDate", nullptr}, {"venue", nullptr}};
       }},
      {"set_tournament_format", "set_tournament_format",
       [](Revisions& r) -> RequestJson {
         return {{"tournamentId", r.tid}, {"format", "open"}};
       }},
      {"set_start_course", "set_start_course",
       [](Revisions& r) -> RequestJson {
         return {{"tournamentId", r.tid}, {"sex", "male"}, {"course", "B"}};
       }},
      {"add_athlete", "add_athlete", [](Revisions& r) { return r.athlete_args("ค"); }},
      {"update_athlete", "update_athlete",
       [with](Revisions& r) {
         return with(r.athlete_args("ก ใหม่"), {{"id", r.a1}});
       }},
      {"delete_athlete", "delete_athlete",
       [](Revisions& r) -> RequestJson {
         // a1 is in a team, a group, a practice round and a station's scope and has a card, so
         // this one command has much to clear and must still count as a single step.
         return {{"tournamentId", r.tid}, {"id", r.a1}};
       }},
      {"import_athletes", "import_athletes",
       [](Revisions& r) -> RequestJson {
         return {{"tournamentId", r.tid},
                 {"athletes",
                  {{{"name", "ง"},
                    {"age", 30},
                    {"sex", "female"},
                    {"province", "ลำปาง"},
                    {"matchType", "บุคคล"}}}}};
       }},
      {"save_team", "save_team",
       [](Revisions& r) -> RequestJson {
         return {
             {"tournamentId", r.tid}, {"name", "ทีม"}, {"matchType", "ทีม"}, {"athleteIds", {r.a1}}};
       }},
      {"delete_team", "delete_team",
       [](Revisions& r) -> RequestJson {
         return {{"tournamentId", r.tid}, {"id", r.team}};
       }},
      {"save_groups", "save_groups", [](Revisions& r) { return r.groups_args(); }},
      {"create_match_date", "create_match_date",
       [](Revisions& r) -> RequestJson {
         // A third day is needed here: declaring one of the two seeded days again changes nothing
         // and would leave the revision where it was.
         return {{"tournamentId", r.tid}, {"matchDate", "2024-06-03"}};
       }},
      {"delete_match_date", "delete_match_date",
       [](Revisions& r) -> RequestJson {
         // a2 has a card on this day, which goes together with the day in the same step.
         return {{"tournamentId", r.tid}, {"matchDate", kDay2}};
       }},
      {"save_match_result", "save_match_result",
       [with](Revisions& r) {
         return with(r.card(r.a1, kDay1),
                     {{"gates", {{{"gateNumber", 1}, {"course", "A"}, {"strokes", 2}}}}});
       }},
      {"delete_match_result", "delete_match_result",
       [](Revisions& r) { return r.card(r.a1, kDay1); }},
      {"set_gate_score, a gate typed again", "set_gate_score",
       [with](Revisions& r) {
         // The strokes differ from the 3 that seed() saved, so the row really changes.
         return with(r.gate_args(r.a1, kDay1, "A", 1), {{"strokes", 5}});
       }},
      {"set_gate_score, a new gate", "set_gate_score",
       [with](Revisions& r) {
         return with(r.gate_args(r.a1, kDay1, "A", 2), {{"strokes", 5}});
       }},
      {"set_gate_score, a new card", "set_gate_score",
       [with](Revisions& r) {
         // a2 has no card on kDay1, so the save makes both a card and its first gate, and the two
         // together must advance the revision by one.
         return with(r.gate_args(r.a2, kDay1, "B", 1), {{"strokes", 1}});
       }},
      {"delete_gate_score", "delete_gate_score",
       [](Revisions& r) { return r.gate_args(r.a1, kDay1, "A", 1); }},
      {"add_station", "add_station",
       [](Revisions& r) -> RequestJson {
         return {{"tournamentId", r.tid},
                 {"name", "กลุ่ม 2"},
                 {"matchDate", kDay2},
                 {"scopeKind", "athletes"},
                 {"scopeIds", {r.a2}}};
       }},
      {"revoke_station", "revoke_station",
       [](Revisions& r) -> RequestJson {
         return {{"tournamentId", r.tid}, {"stationId", r.station}};
       }},
      {"set_practice_score, typed again", "set_practice_score",
       [](Revisions& r) -> RequestJson {
         // Round 1 was seeded with 30, so 31 is a change to an existing row; the next case uses
         // round 2, which has no row yet.
         return {{"tournamentId", r.tid}, {"athleteId", r.a1}, {"roundNumber", 1}, {"score", 31}};
       }},
      {"set_practice_score, a new game", "set_practice_score",
       [](Revisions& r) -> RequestJson {
         return {{"tournamentId", r.tid}, {"athleteId", r.a1}, {"roundNumber", 2}, {"score", 31}};
       }},
      {"delete_practice_score", "delete_practice_score",
       [](Revisions& r) -> RequestJson {
         return {{"tournamentId", r.tid}, {"athleteId", r.a1}, {"roundNumber", 1}};
       }},
      {"save_prize_config", "save_prize_config",
       [](Revisions& r) -> RequestJson {
         return {{"tournamentId", r.tid},
                 {"category", "บุคคล"},
                 {"sponsorAmount", 0},
                 {"feePerPerson", 100},
                 {"athleteCount", 2},
                 {"buckets",
                  {{{"label", "รางวัล"},
                    {"percentage", 100},
                    {"editable", true},
                    {"removable", false}}}}};
       }},
      {"save_sponsors", "save_sponsors",
       [](Revisions& r) -> RequestJson {
         return {{"tournamentId", r.tid}, {"sponsors", {{{"name", "ร้าน"}, {"amount", 500}}}}};
       }},
      {"save_prizes", "save_prizes",
       [](Revisions& r) -> RequestJson {
         return {{"tournamentId", r.tid},
                 {"category", "บุคคล"},
                 {"prizes", {{{"name", "ชนะเลิศ"}, {"amount", 500}, {"source", "budget"}}}}};
       }},
  };
}

// Every command that reads a tournament's file and changes nothing in it.
std::vector<CommandCase> read_cases() {
  // For commands that need nothing but the tournament. The name serves as label too, and the case
  // keeps just the pointer, so pass a string literal.
  auto of_tournament = [](const char* command) {
    return CommandCase{command, command, [](Revisions& r) -> RequestJson {
                         return {{"tournamentId", r.tid}};
                       }};
  };
  return {
      {"list_tournaments", "list_tournaments", [](Revisions&) { return RequestJson::object(); }},
      of_tournament("get_athletes"),
      of_tournament("get_teams"),
      of_tournament("get_groups"),
      of_tournament("list_match_dates"),
      of_tournament("get_match_results"),
      of_tournament("get_practice_rounds"),
      of_tournament("get_sponsors"),
      of_tournament("get_prizes"),
      of_tournament("get_revision"),
      of_tournament("list_stations"),
      {"get_station_key", "get_station_key",
       [](Revisions& r) -> RequestJson {
         return {{"tournamentId", r.tid}, {"stationId", r.station}};
       }},
      of_tournament("list_gate_changes"),
      {"get_gate_history", "get_gate_history",
       [](Revisions& r) { return r.gate_args(r.a1, kDay1, "A", 1); }},
      {"get_changes_since", "get_changes_since",
       [](Revisions& r) -> RequestJson {
         // Asks for the file's own epoch so that the command gets past its epoch check. With a
         // foreign one it would answer at once and its queries for cards, removals and lists would
         // not be exercised.
         Json at = r.revision();
         return {{"tournamentId", r.tid}, {"epoch", at["epoch"]}, {"revision", 0}};
       }},
      {"get_prize_config", "get_prize_config",
       [](Revisions& r) -> RequestJson {
         return {{"tournamentId", r.tid}, {"category", "บุคคล"}};
       }},
      {"list_prize_configs", "list_prize_configs",
       [](Revisions& r) -> RequestJson {
         return {{"tournamentId", r.tid}, {"primaryCategory", "บุคคล"}};
       }},
      {"backup_database", "backup_database",
       [](Revisions& r) -> RequestJson {
         return {{"tournamentId", r.tid}, {"destPath", (r.data() / "copy.db").string()}};
       }},
  };
}

// Commands that do not write a tournament's file through a connection: they
// make, replace or remove whole files (their epochs are tested below), or
// touch no tournament at all.
const std::set<std::string_view> kNotOnATournamentFile = {"initialize_database",
                                                          "create_tournament",
                                                          "delete_tournament",
                                                          "restore_database",
                                                          "get_app_config",
                                                          "read_xlsx_sheets",
                                                          "save_age_divisions",
                                                          "list_prize_formulas",
                                                          "import_prize_formula",
                                                          "delete_prize_formula",
                                                          "export_prize_formula_template",
                                                          "export_xlsx",
                                                          "export_csv",
                                                          "check_update",
                                                          "install_update"};

// The step must be exactly one. A command that touches several tables may not count once for each,
// and one that forgets to count would leave clients with stale data.
TEST_F(Revisions, EveryWriteAdvancesTheRevisionOnceAndNoReadDoes) {
  for (const auto& c : write_cases()) {
    SCOPED_TRACE(c.label);
    seed();
    // Built before the first revision is read, since building the arguments may run a command.
    // What lies between the two reads is then the command under test alone.
    RequestJson args = c.args(*this);
    const Json before = revision();
    ok(c.command, args);
    const Json after = revision();
    EXPECT_EQ(after["epoch"], before["epoch"]);
    EXPECT_EQ(after["revision"].get<int64_t>(), before["revision"].get<int64_t>() + 1);
  }
  for (const auto& c : read_cases()) {
    SCOPED_TRACE(c.label);
    seed();
    RequestJson args = c.args(*this);
    const Json before = revision();
    ok(c.command, args);
    // Compares the whole object, so a read that gave the file a new epoch would fail here as well
    // as one that advanced the number.
    EXPECT_EQ(revision(), before);
  }
}

// A new command must be put in one of the tables above.
TEST(RevisionCases, CoverTheWholeCatalogue) {
  // Holds views, not copies. The vectors built below are gone after their loops, but the views
  // stay valid because the names they point to are string literals.
  std::set<std::string_view> classed(kNotOnATournamentFile);
  for (const auto& c : write_cases()) classed.insert(c.command);
  for (const auto& c : read_cases()) classed.insert(c.command);
  // Goes from the catalogue to the tables, so a newly added command fails here by name until
  // someone decides whether it writes, reads or leaves tournament files alone.
  for (const auto& command : command_catalogue())
    EXPECT_TRUE(classed.contains(command.name)) << command.name << " is in no table";
}

// A write that fails leaves the file as it was, its revision too; so does
// one that finds nothing to change.
TEST_F(Revisions, AWriteThatChangesNothingKeepsTheRevision) {
  seed();
  const Json before = revision();
  RequestJson unknown = athlete_args("ใคร");
  unknown["id"] = "no-such-athlete";
  err("update_athlete", unknown);
  // The first row is good and the second has an unknown sex. The import must refuse both together;
  // the count of two athletes at the end shows that the good row was not kept.
  err("import_athletes",
      {{"tournamentId", tid},
       {"athletes",
        {{{"name", "จ"}, {"age", 30}, {"sex", "male"}, {"province", ""}, {"matchType", "บุคคล"}},
         {{"name", "ฉ"}, {"age", 30}, {"sex", "?"}, {"province", ""}, {"matchType", "บุคคล"}}}}});
  // a1 has a card that day but no such gate. The next two calls go further: a2 has no card there
  // at all. Clearing what is absent succeeds without counting as a change.
  ok("delete_gate_score", gate_args(a1, kDay1, "B", 9));
  ok("delete_gate_score", gate_args(a2, kDay1, "A", 1));
  ok("delete_match_result", card(a2, kDay1));
  ok("create_match_date", {{"tournamentId", tid}, {"matchDate", kDay1}});
  // Deleting an unknown athlete succeeds quietly, while updating one, above, is an error; neither
  // may move the revision.
  ok("delete_athlete", {{"tournamentId", tid}, {"id", "no-such-athlete"}});
  // One comparison covers all the calls above, because a step made by one of them would still show
  // here.
  EXPECT_EQ(revision(), before);
  EXPECT_EQ(ok("get_athletes", {{"tournamentId", tid}}).size(), 2u);
}

TEST_F(Revisions, RevisionSurvivesClosingTheFile) {
  seed();
  const Json before = revision();
  // Must be above zero for the test to mean anything: if the count restarted at 0 on reopening,
  // comparing it with a saved 0 would not show it.
  EXPECT_GT(before["revision"].get<int64_t>(), 0);
  drop_connections();
  EXPECT_EQ(revision(), before);
  // Closing again after this write checks that the new number was stored in the file and not just
  // held by the connection.
  gate(a1, kDay1, "A", 1, 2);
  drop_connections();
  EXPECT_EQ(revision()["revision"], before["revision"].get<int64_t>() + 1);
}

// Cards of a state keyed by id, so a change set applied to an older read can
// be compared with a read made now.
std::map<std::string, Json> by_id(const Json& cards) {
  // Comparing two such maps ignores the order of the cards but still compares each card in full,
  // gates included.
  std::map<std::string, Json> out;
  for (const auto& c : cards) out[c["id"]] = c;
  return out;
}

TEST_F(Revisions, ChangesSinceBringAnOlderReadUpToDate) {
  seed();
  // Added before the starting point is taken, so that this athlete's card is part of the older
  // read and its removal has to be reported.
  const std::string a3 = add_athlete("ค");
  gate(a3, kDay1, "A", 1, 2);
  // The three ids are looked up now because the steps below remove these cards, after which
  // get_match_results no longer gives them.
  const std::string day2_card = card_id(a2, kDay2);
  const std::string replaced = card_id(a1, kDay1);
  const std::string of_a3 = card_id(a3, kDay1);
  const Json at = revision();
  // Nothing is written between this read and the revision above it, so the two describe the same
  // state. A client needs the same pairing for change sets to apply.
  const Json read_then = ok("get_match_results", {{"tournamentId", tid}});

  // A new card, a gate typed again and then a whole card saved over it, a
  // gate cleared, a day removed, an athlete with a card removed.
  const std::string a4 = add_athlete("ง");
  gate(a4, kDay1, "B", 3, 4);
  gate(a1, kDay1, "A", 1, 6);
  RequestJson whole = card(a1, kDay1);
  whole["gates"] = {{{"gateNumber", 1}, {"course", "A"}, {"strokes", 2}},
                    {{"gateNumber", 2}, {"course", "A"}, {"strokes", 3}}};
  // Saving a whole card over an existing one is expected back as two things: the old id among the
  // removed cards, and a card for the same athlete and day among the changed ones.
  ok("save_match_result", whole);
  ok("create_match_date", {{"tournamentId", tid}, {"matchDate", "2024-06-03"}});
  gate(a2, "2024-06-03", "A", 1, 4);
  gate(a2, "2024-06-03", "A", 2, 4);
  // Gate 2 remains, so the card itself stays and must come back as changed, without gate 1.
  ok("delete_gate_score", gate_args(a2, "2024-06-03", "A", 1));
  ok("delete_match_date", {{"tournamentId", tid}, {"matchDate", kDay2}});
  ok("delete_athlete", {{"tournamentId", tid}, {"id", a3}});

  const Json changes = changes_since(at);
  EXPECT_FALSE(changes["full"].get<bool>());
  EXPECT_EQ(changes["epoch"], at["epoch"]);
  EXPECT_EQ(changes["revision"], revision()["revision"]);
  const auto removed = changes["removedCards"].get<std::set<std::string>>();
  EXPECT_EQ(removed, (std::set<std::string>{replaced, of_a3, day2_card}));
  EXPECT_EQ(changes["removedDates"], Json::array({kDay2}));
  // No team, group or practice command ran since the starting point, yet those lists are expected
  // too: the athlete and day commands above mark them. "tournament" is absent because its details
  // were not touched.
  const auto lists = changes["lists"].get<std::set<std::string>>();
  EXPECT_EQ(lists,
            (std::set<std::string>{"athletes", "teams", "groups", "practiceRounds", "matchDates"}));
  // Only what was written since comes back, in full.
  std::set<std::pair<std::string, std::string>> changed;
  for (const auto& c : changes["cards"])
    changed.emplace(c["athleteId"].get<std::string>(), c["matchDate"].get<std::string>());
  EXPECT_EQ(changed, (std::set<std::pair<std::string, std::string>>{
                         {a4, kDay1}, {a1, kDay1}, {a2, "2024-06-03"}}));

  // The older read with the change set applied is what a read now gives.
  std::map<std::string, Json> state = by_id(read_then);
  // Removals go first. Were an id in both lists, applying them the other way round would erase the
  // card that had just been delivered.
  for (const auto& id : changes["removedCards"]) state.erase(id);
  for (const auto& c : changes["cards"]) state[c["id"]] = c;
  EXPECT_EQ(state, by_id(ok("get_match_results", {{"tournamentId", tid}})));

  // Nothing since the latest revision.
  const Json none = changes_since(revision());
  // The latest revision is still within the history: the command refuses numbers above it, not
  // equal to it. Its queries ask for later rows only, so the lists are present but empty.
  EXPECT_FALSE(none["full"].get<bool>());
  for (const char* key : {"cards", "removedCards", "removedDates", "lists"})
    EXPECT_TRUE(none[key].empty()) << key;
}

TEST_F(Revisions, AListChangeNamesOnlyItsLists) {
  seed();
  Json at = revision();
  ok("update_tournament",
     {{"tournamentId", tid}, {"name", "ใหม่"}, {"eventDate", nullptr}, {"venue", nullptr}});
  Json changes = changes_since(at);
  EXPECT_EQ(changes["lists"], Json::array({"tournament"}));
  EXPECT_TRUE(changes["cards"].empty());
  at = revision();
  gate(a1, kDay1, "A", 1, 2);
  changes = changes_since(at);
  // A gate save is reported through its card, so a client need not read any list again for it.
  EXPECT_TRUE(changes["lists"].empty());
  EXPECT_EQ(changes["cards"].size(), 1u);
}

// A day removed and declared again is no removal; its old cards still are.
TEST_F(Revisions, ADayDeclaredAgainIsNotRemoved) {
  seed();
  const Json at = revision();
  // Taken before the day goes. Declaring the day again does not bring its card back, so this id
  // must still be reported as removed.
  const std::string old_card = card_id(a2, kDay2);
  ok("delete_match_date", {{"tournamentId", tid}, {"matchDate", kDay2}});
  ok("create_match_date", {{"tournamentId", tid}, {"matchDate", kDay2}});
  const Json changes = changes_since(at);
  EXPECT_TRUE(changes["removedDates"].empty());
  EXPECT_EQ(changes["removedCards"], Json::array({old_card}));
}

TEST_F(Revisions, AClientThatCannotBeBroughtUpToDateIsToldToReadEverything) {
  seed();
  const Json at = revision();
  const int64_t now = at["revision"];
  // Each row fails a different part of the check. If the file is at 12, the first asks for 12
  // under a foreign epoch, the second for 13, and the third for -1, which is before the history
  // kept.
  for (const auto& [label, epoch, rev] : std::vector<std::tuple<const char*, Json, int64_t>>{
           {"another epoch", "not-this-file", now},
           {"a revision the file never reached", at["epoch"], now + 1},
           {"a negative revision", at["epoch"], -1}}) {
    SCOPED_TRACE(label);
    const Json answer =
        ok("get_changes_since", {{"tournamentId", tid}, {"epoch", epoch}, {"revision", rev}});
    EXPECT_TRUE(answer["full"].get<bool>());
    EXPECT_EQ(answer["epoch"], at["epoch"]);
    // Even a refusal carries the file's current epoch and revision, and no "cards" key that could
    // be mistaken for an empty change set.
    EXPECT_EQ(answer["revision"], now);
    EXPECT_FALSE(answer.contains("cards"));
  }
  // A missing revision is an error that names the argument; it is not taken as zero.
  EXPECT_NE(err("get_changes_since", {{"tournamentId", tid}, {"epoch", at["epoch"]}})
                .find("\"revision\""),
            std::string::npos);
}

// A restored file is another file, even when it is the same bytes: its
// revisions start over under a new epoch, and a client of the old one reads
// everything again.
TEST_F(Revisions, ARestoreStartsANewEpoch) {
  seed();
  const fs::path copy = data() / "copy.db";
  ok("backup_database", {{"tournamentId", tid}, {"destPath", copy.string()}});
  // Written after the copy was made, so the live file is ahead of it and `before` describes a
  // state the restored file does not contain.
  gate(a1, kDay1, "A", 2, 2);
  const Json before = revision();
  ok("restore_database", {{"srcPath", copy.string()}});
  const Json after = revision();
  // The number alone would not do. A client at 12 would look valid again once the restored file
  // had counted to 12, though the changes behind the two numbers differ.
  EXPECT_NE(after["epoch"], before["epoch"]);
  EXPECT_EQ(after["revision"], 0);
  const Json changes = changes_since(before);
  EXPECT_TRUE(changes["full"].get<bool>());
  EXPECT_EQ(changes["epoch"], after["epoch"]);
  // The new epoch answers changes of its own.
  gate(a1, kDay1, "A", 2, 5);
  const Json since_restore = changes_since(after);
  EXPECT_FALSE(since_restore["full"].get<bool>());
  EXPECT_EQ(since_restore["cards"].size(), 1u);
  // Restoring the same copy again is a new epoch again.
  ok("restore_database", {{"srcPath", copy.string()}});
  // Both restores start at revision 0, so the epoch is all that tells the second restored file
  // from the first.
  EXPECT_NE(revision()["epoch"], after["epoch"]);
}

TEST_F(Revisions, EveryNewTournamentHasAnEpochOfItsOwn) {
  std::set<std::string> epochs;
  for (int i = 0; i < 3; ++i) {
    tid = make_tournament();
    const Json at = revision();
    // Making the tournament does not count as a change, so all three files stand at 0 and just
    // their epochs differ.
    EXPECT_EQ(at["revision"], 0);
    epochs.insert(at["epoch"].get<std::string>());
  }
  EXPECT_EQ(epochs.size(), 3u);
}

// Past the tombstones kept, the oldest go, and a client older than what is
// left is told to read everything; newer clients are still answered.
TEST_F(Revisions, OldTombstonesGoAndOlderClientsReadEverything) {
  seed();
  const Json at = revision();
  const int64_t base = at["revision"];
  // Makes the next command open the file anew after the rows below are in it. get_changes_since
  // itself only reads, so the old tombstones must be gone before its own queries run.
  drop_connections();
  {
    // The block closes this connection before a command opens the file again.
    SQLite::Database raw((tournaments() / (tid + ".db")).string(), SQLite::OPEN_READWRITE);
    // Adds five tombstones more than are kept, one for each revision after base, and raises the
    // file's revision to the last of them. With 100 kept and base 12, the rows carry 13 to 112 and
    // five more up to 117, and the file stands at 117.
    raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
             std::to_string(kKeptTombstones + 5) +
             ") INSERT INTO removed_cards (id, revision) SELECT 'gone-' || i, " +
             std::to_string(base) + " + i FROM n; UPDATE file_revision SET revision = " +
             std::to_string(base + kKeptTombstones + 5));
  }
  const Json old_client = changes_since(at);
  EXPECT_TRUE(old_client["full"].get<bool>());
  Json recent = at;
  // The exact edge. In the same example, 13 to 17 are dropped and 18 to 117 stay, so a client at
  // 17 has missed nothing that is gone and gets all 100, while the one at 12 must read everything.
  recent["revision"] = base + 5;
  const Json answer = changes_since(recent);
  EXPECT_FALSE(answer["full"].get<bool>());
  EXPECT_EQ(answer["removedCards"].size(), static_cast<size_t>(kKeptTombstones));
}

}  // namespace
}  // namespace kestrune
