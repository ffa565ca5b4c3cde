/*
 * Checks teams from saving to deletion, mostly through the commands save_team, get_teams and
 * delete_team. The fixture makes a tournament for each test, and its helpers add athletes and save
 * teams by command, while sql() and count() reach the same tournament's database directly. That
 * direct way sets up rows and failures the commands cannot produce and counts what is left in the
 * tables. Several tests share one concern: a refused or failed save must leave the team, its
 * members and the athletes' match types as they were.
 */
#include "commands/teams.hpp"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "test_support.hpp"

namespace kestrune {
namespace {

class Teams : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    tid = make_tournament();
  }

  // Adds an athlete and returns the new id. An empty tournament means the fixture's own, as a
  // default argument cannot name tid.
  std::string athlete(const std::string& name, const std::string& types = "บุคคล",
                      const std::string& tournament = "") {
    return ok("add_athlete", {{"tournamentId", tournament.empty() ? tid : tournament},
                              {"name", name},
                              {"age", 40},
                              {"sex", "female"},
                              {"address", nullptr},
                              {"province", "น่าน"},
                              {"phone", nullptr},
                              {"idCard", nullptr},
                              {"matchType", types},
                              {"medicalCondition", "ไม่มี"}})["id"];
  }

  // The id is JSON and not a string, so a test can pass nullptr to ask for a new team.
  Json save(const Json& id, const std::string& name, const std::string& type,
            const std::vector<std::string>& members) {
    return call_save(id, name, type, members, true);
  }
  std::string save_err(const Json& id, const std::string& name, const std::string& type,
                       const std::vector<std::string>& members) {
    return call_save(id, name, type, members, false)["error"];
  }
  // Builds the request for both helpers above. An expected error is wrapped in an object, so
  // either outcome has the same return type.
  Json call_save(const Json& id, const std::string& name, const std::string& type,
                 const std::vector<std::string>& members, bool must_succeed) {
    Json args = {{"tournamentId", tid},
                 {"id", id},
                 {"name", name},
                 {"matchType", type},
                 {"athleteIds", members}};
    if (must_succeed) return ok("save_team", args);
    return Json{{"error", err("save_team", args)}};
  }

  std::vector<std::string> member_names(const Json& team) {
    std::vector<std::string> out;
    for (const auto& m : team["members"]) out.push_back(m["name"]);
    return out;
  }
  // Looks the athlete up in the list get_athletes gives for the fixture's tournament. The text for
  // a missing athlete makes a failed comparison readable.
  std::string types_of(const std::string& athlete_id) {
    for (const auto& a : ok("get_athletes", {{"tournamentId", tid}}))
      if (a["id"] == athlete_id) return a["matchType"];
    return "(missing)";
  }

  // Returns void because the ASSERT macros of GoogleTest need that. The lock ends with the call,
  // before a test sends its next command.
  void sql(const std::string& statement) {
    auto guard = state_.connection_cache.lock();
    ASSERT_TRUE(guard.ok());
    auto db = conn_for(**guard, tid);
    ASSERT_TRUE(db.ok());
    (*db)->exec(statement);
  }
  // For queries that yield a row with a number in the first column, such as COUNT(*).
  long long count(const std::string& query) {
    auto guard = state_.connection_cache.lock();
    auto db = conn_for(**guard, tid);
    SQLite::Statement q(**db, query);
    q.executeStep();
    return q.getColumn(0).getInt64();
  }

  std::string tid;
};

TEST_F(Teams, SaveStoresMembersInOrderAndAddsTheMatchType) {
  // The three athletes start with one match type, with two, and with none, so the new type is
  // appended to a list, to a longer list, and to an empty one without a leading comma.
  std::string a = athlete("ก"), b = athlete("ข", "คู่ผสม, บุคคล"), c = athlete("ค", "");
  Json team = save(nullptr, "  ทีมน่าน 1 ", "ทีม", {c, a, b});
  EXPECT_EQ(team["id"].get<std::string>().size(), 36u);
  EXPECT_EQ(team["name"], "ทีมน่าน 1");
  EXPECT_EQ(team["tournamentId"], tid);
  EXPECT_EQ(team["matchType"], "ทีม");
  // The members come back in the order of the request, which is neither the order they were added
  // in nor that of their names.
  EXPECT_EQ(member_names(team), (std::vector<std::string>{"ค", "ก", "ข"}));
  EXPECT_EQ(types_of(a), "บุคคล, ทีม");
  EXPECT_EQ(types_of(b), "คู่ผสม, บุคคล, ทีม");
  EXPECT_EQ(types_of(c), "ทีม");
  // The members carry their lists as they are after the save.
  EXPECT_EQ(team["members"][1]["matchType"], "บุคคล, ทีม");
  // Compares the whole team, so the answer of a save and a later listing must match in each field.
  EXPECT_EQ(ok("get_teams", {{"tournamentId", tid}}), Json::array({team}));
}

TEST_F(Teams, SavingAgainReplacesTheMembersAndKeepsDroppedMembersTypes) {
  std::string a = athlete("ก"), b = athlete("ข"), c = athlete("ค");
  Json first = save(nullptr, "ทีม", "ทีม", {a, b});
  std::string id = first["id"];
  // Drops b, adds c and moves a to second place in one save.
  Json second = save(id, "ทีมใหม่", "ทีม", {c, a});
  EXPECT_EQ(second["id"], id);
  EXPECT_EQ(second["name"], "ทีมใหม่");
  EXPECT_EQ(member_names(second), (std::vector<std::string>{"ค", "ก"}));
  EXPECT_EQ(types_of(b), "บุคคล, ทีม");  // dropped, yet still listed
  EXPECT_EQ(types_of(a), "บุคคล, ทีม");  // not added twice
  // Two rows show that the old members were removed: had the second save only added its own, there
  // would be four.
  EXPECT_EQ(count("SELECT COUNT(*) FROM team_members"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM teams"), 1);
}

TEST_F(Teams, TeamsAreListedNewestFirst) {
  std::string a = athlete("ก");
  // Written with SQL because save_team takes no creation time. The team is also left without
  // members for the last check.
  sql("INSERT INTO teams (id, tournament_id, name, match_type, created_at) VALUES ('old', '" + tid +
      "', 'เก่า', 'ทีม', '2020-01-01 00:00:00')");
  save(nullptr, "ใหม่", "ทีม", {a});
  // With equal times only the rowid can put this team before the previous one.
  save(nullptr, "ใหม่กว่า", "ทีม", {a});  // most likely within the same second
  Json teams = ok("get_teams", {{"tournamentId", tid}});
  ASSERT_EQ(teams.size(), 3u);
  EXPECT_EQ(teams[0]["name"], "ใหม่กว่า");
  EXPECT_EQ(teams[1]["name"], "ใหม่");
  EXPECT_EQ(teams[2]["name"], "เก่า");
  EXPECT_EQ(teams[2]["members"], Json::array());
}

TEST_F(Teams, BadRequestsAreRefusedBeforeAnythingIsWritten) {
  std::string a = athlete("ก");
  std::string other = make_tournament("อื่น");
  // A real athlete of another tournament, who must be refused in the same way as an id that exists
  // nowhere.
  std::string stranger = athlete("นอก", "บุคคล", other);
  struct Case {
    std::string name;
    std::vector<std::string> members;
    std::string message;
  };
  // The first name consists of a space and a no-break space, so trimming has to remove both for it
  // to count as empty.
  const Case cases[] = {
      {" \u00a0", {a}, "กรุณาตั้งชื่อทีม/คู่"},
      {"ทีม", {}, "กรุณาเลือกสมาชิกอย่างน้อย 1 คน"},
      {"ทีม", {a, a}, "มีนักกีฬาซ้ำกันในรายการ กรุณาเลือกคนละคน"},
      {"ทีม", {a, stranger}, "มีสมาชิกที่ไม่อยู่ในทัวร์นาเมนต์นี้แล้ว กรุณาเลือกใหม่"},
      {"ทีม", {a, "no-such-athlete"}, "มีสมาชิกที่ไม่อยู่ในทัวร์นาเมนต์นี้แล้ว กรุณาเลือกใหม่"},
  };
  for (const auto& c : cases) EXPECT_EQ(save_err(nullptr, c.name, "ทีม", c.members), c.message);
  // The null id asks for a new team each time, so a single row here would mean that a refused
  // request had written something.
  EXPECT_EQ(count("SELECT COUNT(*) FROM teams"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM team_members"), 0);
  EXPECT_EQ(types_of(a), "บุคคล");

  // Sent without the helper, whose member list can hold only strings; here the second entry is a
  // number.
  EXPECT_EQ(err("save_team", {{"tournamentId", tid},
                              {"id", nullptr},
                              {"name", "ทีม"},
                              {"matchType", "ทีม"},
                              {"athleteIds", Json::array({a, 7})}}),
            "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_team ได้รับค่า \"athleteIds\" ที่ไม่ใช่รายการข้อความ");
}

TEST_F(Teams, AFailurePartWayLeavesTheTeamAsItWas) {
  std::string a = athlete("ก"), b = athlete("ข"), c = athlete("ค"), d = athlete("ง");
  // Saved before the trigger exists, so the team has a state to return to.
  Json team = save(nullptr, "เดิม", "ทีม", {a, b});
  // A disk or constraint failure on the last member's row.
  sql("CREATE TEMP TRIGGER refuse BEFORE INSERT ON team_members WHEN NEW.athlete_id = '" + d +
      "' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  // The trigger refuses only d, the second member. By then the team has its new name, its old
  // members are deleted, and c has been added with the new match type, so the checks below need
  // each of these steps undone.
  EXPECT_EQ(save_err(team["id"], "ใหม่", "ทีม", {c, d}), "disk full");
  Json teams = ok("get_teams", {{"tournamentId", tid}});
  ASSERT_EQ(teams.size(), 1u);
  EXPECT_EQ(teams[0]["name"], "เดิม");
  EXPECT_EQ(member_names(teams[0]), (std::vector<std::string>{"ก", "ข"}));
  // The match type is stored with the athlete and not with the team, so its rollback is checked
  // separately.
  EXPECT_EQ(types_of(c), "บุคคล");
}

TEST_F(Teams, AnIdOwnedByAnotherTournamentIsNotSavedOver) {
  std::string a = athlete("ก");
  // No tournament called elsewhere exists in this database, so the foreign key check is off while
  // the row goes in and on again for the save.
  sql("PRAGMA foreign_keys = OFF;"
      "INSERT INTO teams (id, tournament_id, name, match_type) VALUES ('t', 'elsewhere', 'x', "
      "'ทีม');"
      "PRAGMA foreign_keys = ON;");
  // The upsert meets the existing id and renames the row, but the read that follows finds no such
  // team in this tournament, and the save ends in an error.
  EXPECT_EQ(save_err("t", "ของเรา", "ทีม", {a}), "บันทึกทีมไม่สำเร็จ");
  // The old name is still there only because that error rolled the rename back.
  EXPECT_EQ(count("SELECT COUNT(*) FROM teams WHERE name = 'x'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM team_members"), 0);
  EXPECT_EQ(types_of(a), "บุคคล");
}

TEST_F(Teams, DeletingAPairTakesItsCardsAndKeepsItsMembers) {
  std::string a = athlete("ก"), b = athlete("ข");
  // Athlete b joins both pairs, which makes three member rows in total; deleting this pair must
  // leave just the one of the other pair.
  std::string pair = save(nullptr, "คู่ที่ 1", "คู่ผสม", {a, b})["id"];
  std::string other = save(nullptr, "คู่ที่ 2", "คู่ผสม", {b})["id"];
  // Card c1 belongs to the pair to be deleted, c2 to the other pair, and c3 is a card of athlete a
  // without a team. Each has one gate score.
  sql("INSERT INTO match_results (id, athlete_id, match_date, tournament_id, event, team_id) "
      "VALUES ('c1', '" +
      a + "', '2024-06-01', '" + tid + "', 'คู่ผสม', '" + pair + "'), ('c2', '" + b +
      "', '2024-06-01', '" + tid + "', 'คู่ผสม', '" + other + "'), ('c3', '" + a +
      "', '2024-06-01', '" + tid +
      "', '', NULL);"
      "INSERT INTO gate_scores (id, match_result_id, gate_number, course, strokes) VALUES "
      "('s1', 'c1', 1, 'A', 3), ('s2', 'c2', 1, 'A', 3), ('s3', 'c3', 1, 'A', 3);");

  EXPECT_TRUE(ok("delete_team", {{"tournamentId", tid}, {"id", pair}}).is_null());
  Json teams = ok("get_teams", {{"tournamentId", tid}});
  ASSERT_EQ(teams.size(), 1u);
  EXPECT_EQ(teams[0]["id"], other);
  EXPECT_EQ(count("SELECT COUNT(*) FROM match_results WHERE id = 'c1'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM gate_scores WHERE id = 's1'"), 0);
  // Cards c2 and c3 remain, so the deletion goes by the team and not by the athlete, who is on
  // both c1 and c3.
  EXPECT_EQ(count("SELECT COUNT(*) FROM match_results"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM team_members"), 1);
  // Deleting a pair does not take its match type back from the members.
  EXPECT_EQ(types_of(a), "บุคคล, คู่ผสม");
  // A missing team is no error.
  EXPECT_TRUE(ok("delete_team", {{"tournamentId", tid}, {"id", pair}}).is_null());
}

TEST_F(Teams, AddMatchTypeOfAMissingAthleteFails) {
  // The function is called directly, since save_team refuses an unknown athlete before it would
  // get that far. The guard stays in scope as long as the connection is used.
  auto guard = state_.connection_cache.lock();
  auto db = conn_for(**guard, tid);
  ASSERT_TRUE(db.ok());
  EXPECT_FALSE(add_match_type(**db, "nobody", "ทีม").ok());
}

}  // namespace
}  // namespace kestrune
