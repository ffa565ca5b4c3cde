/*
 * Checks the athlete commands and the shared name rules against a real tournament database.
 * Requests are built from one valid set of fields, changed where a test needs it, and sent through
 * the ok and err helpers. Direct SQL on the tournament's connection plants rows that the commands
 * would not write and inspects columns that their JSON does not show. Most refusals are followed
 * by a look at the stored data, to show that nothing was changed.
 */
#include "commands/athletes.hpp"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "test_support.hpp"

namespace kestrune {
namespace {

class Athletes : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    tid = make_tournament();
  }

  // A complete, valid add_athlete request. Tests spoil one key at a time, and add "id" to turn it
  // into an update.
  Json fields(const std::string& name) {
    return Json{{"tournamentId", tid},
                {"name", name},
                {"age", 60},
                {"sex", "male"},
                {"address", nullptr},
                {"province", "ลำปาง"},
                {"phone", "0812345678"},
                {"idCard", nullptr},
                {"matchType", "บุคคล"},
                {"medicalCondition", "ไม่มี"}};
  }
  Json add(const std::string& name) { return ok("add_athlete", fields(name)); }

  // Runs SQL on the tournament's own connection, as the commands would.
  void sql(const std::string& statement) {
    // The guard must outlive the use of the connection. It is released on return, so the next
    // command can take the lock itself.
    auto guard = state_.connection_cache.lock();
    ASSERT_TRUE(guard.ok());
    auto db = conn_for(**guard, tid);
    ASSERT_TRUE(db.ok());
    (*db)->exec(statement);
  }
  long long count(const std::string& query) {
    auto guard = state_.connection_cache.lock();
    auto db = conn_for(**guard, tid);
    SQLite::Statement q(**db, query);
    // A COUNT(*) query gives one row even when nothing matches, so a single step is enough.
    q.executeStep();
    return q.getColumn(0).getInt64();
  }

  // Left in the order the command answers, because that order is itself under test.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& a : ok("get_athletes", {{"tournamentId", tid}})) out.push_back(a["name"]);
    return out;
  }

  std::string tid;
};

TEST(AthleteNames, NormalisationCollapsesEveryKindOfWhiteSpace) {
  struct Case {
    const char* given;
    const char* stored;
  };
  // The Unicode spaces take two or three bytes each in UTF-8, so a rule that looked at single
  // ASCII characters would miss them. Input made only of white space becomes empty, which the
  // commands then refuse.
  const Case cases[] = {
      {" สมชาย   ใจดี\t", "สมชาย ใจดี"},
      {"สมชาย\u00a0\u00a0ใจดี", "สมชาย ใจดี"},        // no-break spaces
      {"\u3000สมชาย\u2003ใจดี\r\n", "สมชาย ใจดี"},    // ideographic, em space, line break
      {"\u0085สมชาย\u1680ใจดี\u202f", "สมชาย ใจดี"},  // next line, ogham, narrow no-break
      {"John  SMITH", "John SMITH"},                // no case folding
      {"ศรีสมร", "ศรีสมร"},
      {" \t\u00a0 ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_athlete_name(c.given), c.stored) << c.given;
}

TEST_F(Athletes, AddAnswersTheStoredRecordWithTheNormalisedName) {
  Json a = add("  สมชาย   ใจดี ");
  // The text form of a UUID: 32 hexadecimal digits and 4 hyphens.
  EXPECT_EQ(a["id"].get<std::string>().size(), 36u);
  // Comparing the dumped text makes a change in the order of the keys fail as well.
  EXPECT_EQ(a.dump(), Json({{"id", a["id"]},
                            {"tournamentId", tid},
                            {"name", "สมชาย ใจดี"},
                            {"age", 60},
                            {"sex", "male"},
                            {"address", nullptr},
                            {"province", "ลำปาง"},
                            {"phone", "0812345678"},
                            {"idCard", nullptr},
                            {"matchType", "บุคคล"},
                            {"medicalCondition", "ไม่มี"}})
                          .dump());
  // The add answers from the values it was given and the list reads the row back, so equality
  // shows that the two agree.
  EXPECT_EQ(ok("get_athletes", {{"tournamentId", tid}}), Json::array({a}));
  // gender and team are not part of the JSON, so only SQL can show what was put in them.
  EXPECT_EQ(count("SELECT COUNT(*) FROM athletes WHERE gender = 'male' AND team = ''"), 1);
}

TEST_F(Athletes, DuplicateNamesAreRefusedAfterNormalisation) {
  add("สมชาย  ใจดี");
  // A tab and a trailing no-break space instead of the two spaces stored before: both spellings
  // normalise to the same name.
  EXPECT_EQ(err("add_athlete", fields("สมชาย\tใจดี\u00a0")),
            "มีชื่อ \"สมชาย ใจดี\" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ");
  // A name stored by an older version, double space and all, still counts.
  sql("INSERT INTO athletes (id, tournament_id, name, gender, team) "
      "VALUES ('old', '" +
      tid + "', 'มานี  มีนา', 'female', '')");
  // Given with one space against a stored two, so the match depends on normalising the stored name
  // too.
  EXPECT_EQ(err("add_athlete", fields("มานี มีนา")), "มีชื่อ \"มานี มีนา\" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ");
  // The first athlete and the planted row; neither refused name was added.
  EXPECT_EQ(count("SELECT COUNT(*) FROM athletes"), 2);
}

TEST_F(Athletes, BlankNamesAreRefusedOnAddAndUpdate) {
  EXPECT_EQ(err("add_athlete", fields(" \t\u00a0")), "กรุณากรอกชื่อนักกีฬา");
  Json a = add("ก");
  Json upd = fields("   ");
  upd["id"] = a["id"];
  // The id is valid here, so it is the blank name that is refused.
  EXPECT_EQ(err("update_athlete", upd), "กรุณากรอกชื่อนักกีฬา");
  EXPECT_EQ(names(), std::vector<std::string>{"ก"});
}

TEST_F(Athletes, UpdateReplacesEveryFieldAndChecksTheName) {
  Json a = add("ก");
  add("ข");
  Json f = fields("ก");
  f["id"] = a["id"];
  f["address"] = "1 ถนนหลวง";
  f["idCard"] = "1100700000001";
  // Keeping one's own name is allowed.
  Json kept = ok("update_athlete", f);
  EXPECT_EQ(kept["address"], "1 ถนนหลวง");

  // Trimmed, this is the other athlete's name, so excluding one's own id does not help.
  f["name"] = " ข ";
  EXPECT_EQ(err("update_athlete", f), "มีชื่อ \"ข\" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ");

  // Null clears the optional fields; everything else is replaced.
  f["name"] = "ค  ใหม่";
  f["address"] = nullptr;
  f.erase("idCard");  // a missing key is no value too
  f["sex"] = "female";
  f["age"] = 7;
  f["matchType"] = "บุคคล, ทีม";
  Json changed = ok("update_athlete", f);
  EXPECT_EQ(changed["name"], "ค ใหม่");
  Json listed = ok("get_athletes", {{"tournamentId", tid}});
  // Searched by id because the tournament holds two athletes and this test is not about their
  // order.
  auto it =
      std::find_if(listed.begin(), listed.end(), [&](const Json& x) { return x["id"] == a["id"]; });
  // Must stop the test on failure, since the lines below dereference the iterator.
  ASSERT_NE(it, listed.end());
  EXPECT_EQ(*it, changed);
  EXPECT_TRUE((*it)["address"].is_null());
  EXPECT_TRUE((*it)["idCard"].is_null());
  EXPECT_EQ((*it)["age"], 7);
  // The update has to carry sex over into gender; the other athlete is still male, hence exactly
  // 1.
  EXPECT_EQ(count("SELECT COUNT(*) FROM athletes WHERE gender = 'female'"), 1);
}

TEST_F(Athletes, UpdateOfAMissingAthleteWritesNothing) {
  add("ก");
  Json f = fields("ใหม่");
  // Well formed but belonging to nobody, so the update reaches the database and matches no row.
  f["id"] = "00000000-0000-4000-8000-000000000000";
  EXPECT_EQ(err("update_athlete", f), "ไม่พบนักกีฬาที่ต้องการแก้ไข");
  EXPECT_EQ(names(), std::vector<std::string>{"ก"});
}

TEST_F(Athletes, ArgumentsAreCheckedBeforeAnythingIsWritten) {
  Json f = fields("ก");
  // A JSON number but not a whole one: it is refused, not rounded.
  f["age"] = 1.5;
  EXPECT_EQ(err("add_athlete", f),
            "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง add_athlete ได้รับค่า \"age\" ที่ไม่ใช่จำนวนเต็ม");
  f = fields("ก");
  f.erase("medicalCondition");
  EXPECT_EQ(err("add_athlete", f),
            "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง add_athlete ไม่ได้รับค่า \"medicalCondition\"");
  EXPECT_TRUE(names().empty());
}

// A name of n Thai letters.
std::string thai_name(size_t n) {
  std::string out;
  // Three bytes per letter, so a limit that counted bytes would already refuse 67 letters.
  for (size_t i = 0; i < n; ++i) out += "ก";
  return out;
}

TEST_F(Athletes, AbsurdAgesAndNamesAreRefusedBeforeAnythingIsStored) {
  // Serves as the target of every refused update below and is compared with its first state at the
  // end.
  Json stored = add("เดิม");
  struct Case {
    const char* what;
    std::string name;
    int64_t age;
    const char* message;  // null: stored
  };
  // 1 << 62 is 4611686018427387904, which still fits int64_t, so it passes as an integer and is
  // refused by the range. In the accepted long name the outer spaces go and the inner four become
  // one: 100 + 1 + 99 = 200, exactly the limit.
  const Case cases[] = {
      {"age below 0", "ก", -1, "อายุต้องอยู่ระหว่าง 0 ถึง 120 ปี (ที่กรอกมา: -1)"},
      {"age above 120", "ก", 121, "อายุต้องอยู่ระหว่าง 0 ถึง 120 ปี (ที่กรอกมา: 121)"},
      {"a huge age", "ก", int64_t{1} << 62,
       "อายุต้องอยู่ระหว่าง 0 ถึง 120 ปี (ที่กรอกมา: 4611686018427387904)"},
      {"201 letters", thai_name(201), 30, "ชื่อยาวเกิน 200 ตัวอักษร"},
      {"5,000 letters", thai_name(5000), 30, "ชื่อยาวเกิน 200 ตัวอักษร"},
      // Spaces that collapse do not count; the limit itself is allowed.
      {"200 letters after spaces collapse", "  " + thai_name(100) + "    " + thai_name(99), 30,
       nullptr},
      {"age 0", "ศูนย์", 0, nullptr},
      {"age 120", "ร้อยยี่สิบ", 120, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json f = fields(c.name);
    f["age"] = c.age;
    Json changed = fields(c.name);
    changed["age"] = c.age;
    changed["id"] = stored["id"];
    // A refused case is tried as an add and as an update, since both must apply the limits. An
    // accepted one is only added.
    if (c.message) {
      EXPECT_EQ(err("add_athlete", f), c.message);
      EXPECT_EQ(err("update_athlete", changed), c.message);
    } else {
      EXPECT_EQ(ok("add_athlete", f)["age"], c.age);
    }
  }
  // The first athlete and the three accepted cases.
  EXPECT_EQ(names().size(), 4u);
  // The list is newest first, so the athlete added before all the others is at the back, even if
  // they share a second.
  EXPECT_EQ(ok("get_athletes", {{"tournamentId", tid}}).back(), stored)
      << "the edit stored nothing";
}

TEST_F(Athletes, ListIsNewestFirstAndMissingValuesReadAsEmpty) {
  // Leaves out age, sex and the other details so that they are NULL, and sets created_at so that
  // the order is known in advance.
  const std::string row =
      "INSERT INTO athletes (id, tournament_id, name, gender, team, created_at) ";
  sql(row + "VALUES ('a1', '" + tid + "', 'เก่า', 'male', '', '2020-01-01 00:00:00')");
  sql(row + "VALUES ('a2', '" + tid + "', 'กลาง', 'male', '', '2021-01-01 00:00:00')");
  sql(row + "VALUES ('a3', '" + tid + "', 'กลางหลัง', 'male', '', '2021-01-01 00:00:00')");
  add("ใหม่");
  // Added in the same second: the later one first.
  EXPECT_EQ(names(), (std::vector<std::string>{"ใหม่", "กลางหลัง", "กลาง", "เก่า"}));
  // Index 3 is the oldest row, 'a1'. Its gender is 'male', yet sex reads as empty: the list
  // selects the sex column and does not fall back on gender.
  Json old = ok("get_athletes", {{"tournamentId", tid}})[3];
  EXPECT_EQ(old["age"], 0);
  for (const char* key : {"sex", "province", "matchType", "medicalCondition"})
    EXPECT_EQ(old[key], "") << key;
  for (const char* key : {"address", "phone", "idCard"}) EXPECT_TRUE(old[key].is_null()) << key;
}

TEST_F(Athletes, DeleteTakesCardsRoundsAndMembershipsButKeepsTeamsAndGroups) {
  // Both athletes share a team and a group, and each has a card with a gate score, so the counts
  // below can tell what goes from what must stay.
  std::string gone = add("ไป")["id"];
  std::string stays = add("อยู่")["id"];
  sql("INSERT INTO teams (id, tournament_id, name, match_type) VALUES ('t1', '" + tid +
      "', 'ทีม 1', 'ทีม');"
      "INSERT INTO team_members (id, team_id, athlete_id) VALUES ('m1', 't1', '" +
      gone + "'), ('m2', 't1', '" + stays +
      "');"
      "INSERT INTO play_groups (id, tournament_id, match_type, group_number) VALUES ('g1', '" +
      tid +
      "', 'บุคคล', 1);"
      "INSERT INTO play_group_members (id, group_id, athlete_id, position) VALUES ('p1', 'g1', '" +
      gone + "', 1), ('p2', 'g1', '" + stays +
      "', 2);"
      "INSERT INTO practice_rounds (id, athlete_id, round_number, score, tournament_id) VALUES "
      "('r1', '" +
      gone + "', 1, 50, '" + tid +
      "');"
      "INSERT INTO match_results (id, athlete_id, match_date, tournament_id) VALUES "
      "('c1', '" +
      gone + "', '2024-06-01', '" + tid + "'), ('c2', '" + stays + "', '2024-06-01', '" + tid +
      "');"
      "INSERT INTO gate_scores (id, match_result_id, gate_number, course, strokes) VALUES "
      "('s1', 'c1', 1, 'A', 3), ('s2', 'c2', 1, 'A', 4);");

  EXPECT_TRUE(ok("delete_athlete", {{"tournamentId", tid}, {"id", gone}}).is_null());
  EXPECT_EQ(names(), std::vector<std::string>{"อยู่"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM practice_rounds"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM match_results WHERE id = 'c1'"), 0);
  // This row refers to the card and not to the athlete, so it goes only if the deletion passes
  // through the card to its scores.
  EXPECT_EQ(count("SELECT COUNT(*) FROM gate_scores WHERE id = 's1'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM gate_scores WHERE id = 's2'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM teams"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM team_members"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM play_groups"), 1);
  // Together with the total below, this shows that the one membership left is that of the athlete
  // who stays.
  EXPECT_EQ(count("SELECT COUNT(*) FROM play_group_members WHERE athlete_id = '" + stays + "'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM play_group_members"), 1);

  // Deleting an id that is not there changes nothing and is no error.
  EXPECT_TRUE(ok("delete_athlete", {{"tournamentId", tid}, {"id", gone}}).is_null());
  EXPECT_EQ(names(), std::vector<std::string>{"อยู่"});
}

TEST_F(Athletes, AnUnknownTournamentIsRefused) {
  Json f = fields("ก");
  // The id is used to find the tournament's database file, so text that would lead to another
  // directory must be refused as an id.
  f["tournamentId"] = "../x";
  EXPECT_EQ(err("add_athlete", f), "tournament id ไม่ถูกต้อง: ../x");
}

}  // namespace
}  // namespace kestrune
