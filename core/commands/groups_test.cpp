/*
 * Runs the group commands against a tournament database and compares whole JSON answers with what
 * was saved. Each test starts from a new tournament with four athletes, builds its request with
 * small helpers, saves it and reads all groups back through the other command. Athletes alone are
 * inserted and deleted by plain SQL. Together the tests hold a save to its rules: texts trimmed,
 * ids tied to group numbers, other match types left alone, nothing changed after a refusal.
 */
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/database.hpp"
#include "test_support.hpp"

namespace kestrune {
namespace {

class Groups : public testing::CoreTest {
 protected:
  // The tournament must exist before the athletes, since add_athlete opens its database and stores
  // tid_ in each row.
  void SetUp() override {
    CoreTest::SetUp();
    tid_ = make_tournament();
    for (const char* name : {"ก", "ข", "ค", "ง"}) ids_.push_back(add_athlete(name));
  }

  // Athletes are written straight into the file so these tests need nothing
  // but the groups commands.
  std::string add_athlete(const std::string& name) {
    // The guard is held until this function returns. The commands take the same lock in
    // with_tournament, so none may be called while it lives.
    auto guard = state_.connection_cache.lock();
    EXPECT_TRUE(guard.ok());
    auto db = conn_for(**guard, tid_);
    EXPECT_TRUE(db.ok());
    // The count of athletes so far is the last digit: ids_[0] ends in 0 and ids_[3] in 3. Each id
    // must be pushed before the next athlete is added, or two rows would share one.
    std::string id = "00000000-0000-4000-8000-00000000000" + std::to_string(ids_.size());
    SQLite::Statement ins(**db,
                          "INSERT INTO athletes (id, tournament_id, name, gender, team, sex, age, "
                          "province, match_type) VALUES (?1, ?2, ?3, 'male', '', 'male', 40, "
                          "'ตาก', 'บุคคล')");
    ins.bind(1, id);
    ins.bind(2, tid_);
    ins.bind(3, name);
    ins.exec();
    return id;
  }

  // Starts from a group that save_groups accepts and lets extra replace single keys: a startCourse
  // of "C" changes the course and leaves gate 1 and the nulls as they are.
  static Json group(const std::vector<std::string>& athletes, const Json& extra = Json::object()) {
    Json g = {{"startCourse", "A"},     {"startGate", 1},  {"sex", nullptr},
              {"ageDivision", nullptr}, {"name", nullptr}, {"athleteIds", athletes}};
    for (const auto& [k, v] : extra.items()) g[k] = v;
    return g;
  }

  Json save_args(const std::string& type, const Json& groups) const {
    return {{"tournamentId", tid_}, {"matchType", type}, {"groups", groups}};
  }

  Json stored() { return ok("get_groups", {{"tournamentId", tid_}}); }

  std::string tid_;
  std::vector<std::string> ids_;
};

TEST_F(Groups, NoGroupsAtFirst) { EXPECT_EQ(stored(), Json::array()); }

// The first group lists ids_[2] before ids_[0], which shows that playing order comes from the
// request and not from the ids. Its sex is female although the athletes are stored as male: a save
// does not compare the two.
TEST_F(Groups, SaveThenReadBackInTheReturnedShape) {
  Json groups = Json::array({group({ids_[2], ids_[0]}, {{"startCourse", "B"},
                                                        {"startGate", 7},
                                                        {"sex", "female"},
                                                        {"ageDivision", "  o55 "},
                                                        {"name", " ทีมเช้า  "}}),
                             group({}, {{"ageDivision", "   "}, {"name", ""}}), group({ids_[1]})});
  EXPECT_TRUE(ok("save_groups", save_args("บุคคล", groups)).is_null());

  // Ids are the file's own; they lead each group.
  const Json got = stored();
  ASSERT_EQ(got.size(), 3u);
  Json expected = Json::array();
  // The id is random, so it is copied from the answer. The comparison then tests where the key
  // stands, not its value.
  expected.push_back(Json{{"id", got[0]["id"]},
                          {"matchType", "บุคคล"},
                          {"groupNumber", 1},
                          {"startCourse", "B"},
                          {"startGate", 7},
                          {"sex", "female"},
                          {"ageDivision", "o55"},
                          {"name", "ทีมเช้า"},
                          {"athleteIds", {ids_[2], ids_[0]}}});
  expected.push_back(Json{{"id", got[1]["id"]},
                          {"matchType", "บุคคล"},
                          {"groupNumber", 2},
                          {"startCourse", "A"},
                          {"startGate", 1},
                          {"sex", nullptr},
                          {"ageDivision", nullptr},
                          {"name", nullptr},
                          {"athleteIds", Json::array()}});
  expected.push_back(Json{{"id", got[2]["id"]},
                          {"matchType", "บุคคล"},
                          {"groupNumber", 3},
                          {"startCourse", "A"},
                          {"startGate", 1},
                          {"sex", nullptr},
                          {"ageDivision", nullptr},
                          {"name", nullptr},
                          {"athleteIds", {ids_[1]}}});
  // dump() compares key order too, which callers rely on.
  EXPECT_EQ(got.dump(), expected.dump());
}

// A station scoped to a group names it by id: the id stays with the group's
// number through later saves of its type, whatever its members become.
TEST_F(Groups, AGroupKeepsItsIdByNumberThroughSaves) {
  auto ids_of = [&](const std::string& type) {
    std::vector<std::string> out;
    for (const auto& g : stored())
      if (g["matchType"] == type) out.push_back(g["id"].get<std::string>());
    return out;
  };
  ok("save_groups", save_args("บุคคล", Json::array({group({ids_[0]}), group({ids_[1]})})));
  ok("save_groups", save_args("ทีม", Json::array({group({ids_[2]})})));
  const auto first = ids_of("บุคคล");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NE(first[0], first[1]);
  // Both are group 1, but old ids are looked up within one match type, so each type has its own.
  EXPECT_NE(ids_of("ทีม").at(0), first[0]);

  // Members swapped and a third group added: the two keep their ids, the third is new.
  ok("save_groups",
     save_args("บุคคล", Json::array({group({ids_[1]}), group({ids_[0]}), group({ids_[3]})})));
  // The save found two old ids, so indexes 0 and 1 reuse them, while index 2 lies past the end and
  // gets a new UUID. Who is in a group plays no part.
  const auto second = ids_of("บุคคล");
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[0], first[0]);
  EXPECT_EQ(second[1], first[1]);
  EXPECT_NE(second[2], first[0]);
  EXPECT_NE(second[2], first[1]);

  // Fewer groups: the last ones go, and so do their ids.
  ok("save_groups", save_args("บุคคล", Json::array({group({ids_[0], ids_[1]})})));
  // Both rows were deleted and only number 1 was inserted again, under its old id. The second id
  // is not remembered: a later group 2 would get a new one.
  EXPECT_EQ(ids_of("บุคคล"), std::vector<std::string>{first[0]});
}

TEST_F(Groups, OrderedByMatchTypeThenNumberAndOtherTypesUntouched) {
  ok("save_groups", save_args("บุคคล", Json::array({group({ids_[0]}), group({ids_[1]})})));
  ok("save_groups", save_args("คู่ผสม", Json::array({group({ids_[2], ids_[3]})})));
  // ids_[0] is already in a group of another type. The duplicate check sees one request at a time,
  // so an athlete may be in one group of each match type.
  ok("save_groups", save_args("ทีม", Json::array({group({ids_[0]})})));
  // Replacing one type's list leaves the others as they were.
  ok("save_groups",
     save_args("บุคคล", Json::array({group({ids_[1]}), group({ids_[0]}), group({})})));

  // Filled in the order of the answer, unsorted, because that order is under test. The names'
  // first letters differ in their third UTF-8 byte: 0x84, 0x97 and 0x9A.
  std::vector<std::pair<std::string, int>> order;
  std::vector<Json> members;
  for (const auto& g : stored()) {
    order.emplace_back(g["matchType"], g["groupNumber"]);
    members.push_back(g["athleteIds"]);
  }
  // Byte order of the UTF-8 names: คู่ผสม < ทีม < บุคคล.
  EXPECT_EQ(order, (std::vector<std::pair<std::string, int>>{
                       {"คู่ผสม", 1}, {"ทีม", 1}, {"บุคคล", 1}, {"บุคคล", 2}, {"บุคคล", 3}}));
  // Runs parallel to order. The last three entries come from the second save: athletes swapped,
  // then a group without athletes, which is stored all the same.
  EXPECT_EQ(members, (std::vector<Json>{
                         {ids_[2], ids_[3]}, {ids_[0]}, {ids_[1]}, {ids_[0]}, Json::array()}));

  ok("save_groups", save_args("ทีม", Json::array()));
  EXPECT_EQ(stored().size(), 4u);
}

TEST_F(Groups, RefusedSavesWriteNothing) {
  Json before_groups = Json::array({group({ids_[0], ids_[1]}, {{"name", "เดิม"}})});
  ok("save_groups", save_args("บุคคล", before_groups));
  // Holds the group's id as well, so equality later also rules out a delete followed by an insert
  // under another id.
  const Json before = stored();

  struct Case {
    const char* what;
    Json groups;
    std::string message;
  };
  // The cases fail at three stages: in check_groups, before write_tournament is called; on the
  // foreign key, inside the write; and while the arguments are read. List positions in the last
  // messages count from 0, so groups[1] is the second group.
  const std::vector<Case> cases = {
      {"same athlete in two groups", Json::array({group({ids_[2]}), group({ids_[3], ids_[2]})}),
       "มีนักกีฬาอยู่มากกว่าหนึ่งกลุ่ม"},
      {"same athlete twice in one group", Json::array({group({ids_[2], ids_[2]})}),
       "มีนักกีฬาอยู่มากกว่าหนึ่งกลุ่ม"},
      // The duplicate check runs over all groups before any field check.
      {"duplicate wins over a bad course",
       Json::array({group({ids_[2]}, {{"startCourse", "C"}}), group({ids_[2]})}),
       "มีนักกีฬาอยู่มากกว่าหนึ่งกลุ่ม"},
      {"course C", Json::array({group({ids_[2]}, {{"startCourse", "C"}})}),
       "คอร์สเริ่มต้องเป็น A หรือ B (ได้ C)"},
      {"lower-case course", Json::array({group({}, {{"startCourse", "a"}})}),
       "คอร์สเริ่มต้องเป็น A หรือ B (ได้ a)"},
      {"empty course", Json::array({group({}, {{"startCourse", ""}})}),
       "คอร์สเริ่มต้องเป็น A หรือ B (ได้ )"},
      {"gate 0", Json::array({group({}, {{"startGate", 0}})}), "เกทเริ่มไม่ถูกต้อง (0)"},
      {"negative gate", Json::array({group({}, {{"startGate", -3}})}), "เกทเริ่มไม่ถูกต้อง (-3)"},
      {"Thai sex word", Json::array({group({}, {{"sex", "ชาย"}})}), "เพศของกลุ่มไม่ถูกต้อง (ชาย)"},
      {"empty sex", Json::array({group({}, {{"sex", ""}})}), "เพศของกลุ่มไม่ถูกต้อง ()"},
      // Groups are checked in order: the first bad field is the one reported.
      {"first failing group reported",
       Json::array({group({}, {{"startGate", 0}}), group({}, {{"startCourse", "X"}})}),
       "เกทเริ่มไม่ถูกต้อง (0)"},
      {"course before gate in one group",
       Json::array({group({}, {{"startCourse", "X"}, {"startGate", 0}, {"sex", "x"}})}),
       "คอร์สเริ่มต้องเป็น A หรือ B (ได้ X)"},
      {"gate before sex in one group", Json::array({group({}, {{"startGate", 0}, {"sex", "x"}})}),
       "เกทเริ่มไม่ถูกต้อง (0)"},
      // An unknown athlete fails on the foreign key after the delete ran:
      // the transaction must put the old groups back.
      {"unknown athlete", Json::array({group({ids_[2]}), group({ids_[3], "no-such-athlete"})}),
       "FOREIGN KEY constraint failed"},
      {"groups not a list", Json::object(),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_groups ได้รับค่า \"groups\" ที่ไม่ใช่รายการ"},
      {"missing course", Json::array({Json{{"startGate", 1}, {"athleteIds", Json::array()}}}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_groups ไม่ได้รับค่า \"groups[0].startCourse\""},
      {"gate as text", Json::array({group({}), group({}, {{"startGate", "1"}})}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_groups ได้รับค่า \"groups[1].startGate\" ที่ไม่ใช่จำนวนเต็ม"},
      {"id not text", Json::array({group({}, {{"athleteIds", {1}}})}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_groups ได้รับค่า \"groups[0].athleteIds\" ที่ไม่ใช่รายการข้อความ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(err("save_groups", save_args("บุคคล", c.groups)), c.message) << c.what;
    EXPECT_EQ(stored(), before) << c.what;
  }
}

TEST_F(Groups, MissingArgumentsAndUnknownTournament) {
  EXPECT_EQ(err("save_groups", {{"tournamentId", tid_}, {"groups", Json::array()}}),
            "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_groups ไม่ได้รับค่า \"matchType\"");
  EXPECT_EQ(err("get_groups"), "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง get_groups ไม่ได้รับค่า \"tournamentId\"");
  // A well-formed id without a database file passes the argument checks and fails only when the
  // tournament's connection is asked for.
  const std::string missing = "11111111-1111-4111-8111-111111111111";
  EXPECT_EQ(err("get_groups", {{"tournamentId", missing}}),
            "ไม่พบไฟล์ข้อมูลของทัวร์นาเมนต์นี้ (" + missing + ".db)");
}

TEST_F(Groups, DeletingAnAthleteTakesItOutOfItsGroupOnly) {
  ok("save_groups",
     save_args("บุคคล", Json::array({group({ids_[0], ids_[1], ids_[2]}), group({ids_[3]})})));
  {
    auto guard = state_.connection_cache.lock();
    ASSERT_TRUE(guard.ok());
    auto db = conn_for(**guard, tid_);
    ASSERT_TRUE(db.ok());
    // get_groups reads the member rows without joining athletes, so the expectations below hold
    // only if the database drops the member row along with the athlete.
    SQLite::Statement del(**db, "DELETE FROM athletes WHERE id = ?1");
    del.bind(1, ids_[1]);
    del.exec();
  }
  Json g = stored();
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0]["groupNumber"], 1);
  // The middle athlete had position 1. Members are only sorted by position, so a gap such as 0
  // then 2 does not matter.
  EXPECT_EQ(g[0]["athleteIds"], Json({ids_[0], ids_[2]}));
  EXPECT_EQ(g[1]["athleteIds"], Json({ids_[3]}));
}

}  // namespace
}  // namespace kestrune
