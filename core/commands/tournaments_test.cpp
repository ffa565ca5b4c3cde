#include <gtest/gtest.h>

#include "storage/database.hpp"
#include "test_support.hpp"

namespace kestrune {
namespace {

using testing::write_file;

class Tournaments : public testing::CoreTest {
 protected:
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& t : ok("list_tournaments")) out.push_back(t["name"]);
    return out;
  }
};

TEST_F(Tournaments, EmptyDataDirectoryListsNone) {
  EXPECT_TRUE(ok("initialize_database").is_null());
  EXPECT_TRUE(fs::is_directory(tournaments()));
  EXPECT_EQ(ok("list_tournaments"), Json::array());
}

TEST_F(Tournaments, CreateAnswersTheNewTournamentWithDefaults) {
  Json t = ok(
      "create_tournament",
      {{"name", "ชิงแชมป์"}, {"eventDate", "2024-06-01"}, {"venue", "สนามกลาง"}, {"format", "open"}});
  EXPECT_EQ(t["id"].get<std::string>().size(), 36u);
  EXPECT_EQ(t.dump(), Json({{"id", t["id"]},
                            {"name", "ชิงแชมป์"},
                            {"eventDate", "2024-06-01"},
                            {"venue", "สนามกลาง"},
                            {"startCourseMale", "A"},
                            {"startCourseFemale", "A"},
                            {"format", "open"}})
                          .dump());
  EXPECT_TRUE(fs::exists(tournaments() / (t["id"].get<std::string>() + ".db")));
  EXPECT_EQ(ok("list_tournaments")[0], t);
}

TEST_F(Tournaments, ListsDatedNewestFirstThenUndatedByName) {
  make_tournament("ข", nullptr);
  make_tournament("พฤษภา", "2024-05-01");
  make_tournament("ก", nullptr);
  make_tournament("มิถุนา-ข", "2024-06-01");
  make_tournament("มิถุนา-ก", "2024-06-01");
  EXPECT_EQ(names(), (std::vector<std::string>{"มิถุนา-ก", "มิถุนา-ข", "พฤษภา", "ก", "ข"}));
}

TEST_F(Tournaments, StrayFilesInTheFolder) {
  make_tournament("จริง");
  write_file(tournaments() / "notes.txt", "hello");
  // A database without its tournament row is left out.
  ASSERT_TRUE(open_db_file(tournaments() / "abc.db").ok());
  EXPECT_EQ(names(), std::vector<std::string>{"จริง"});
  // A file name that is not a valid id stops the listing.
  ASSERT_TRUE(open_db_file(tournaments() / "x..y.db").ok());
  EXPECT_EQ(err("list_tournaments"), "tournament id ไม่ถูกต้อง: x..y");
}

TEST_F(Tournaments, CreateRefusesAnUnknownFormatAndWritesNothing) {
  ok("initialize_database");
  EXPECT_EQ(err("create_tournament",
                {{"name", "x"}, {"eventDate", nullptr}, {"venue", nullptr}, {"format", "HAT"}}),
            "รูปแบบการแข่งขันไม่ถูกต้อง: HAT");
  EXPECT_TRUE(fs::is_empty(tournaments()));
}

TEST_F(Tournaments, UpdateTrimsTheNameAndRefusesABlankOne) {
  std::string id = make_tournament("เดิม");
  EXPECT_EQ(
      err("update_tournament",
          {{"tournamentId", id}, {"name", "   "}, {"eventDate", nullptr}, {"venue", nullptr}}),
      "กรุณาใส่ชื่อทัวร์นาเมนต์");
  EXPECT_TRUE(
      ok("update_tournament",
         {{"tournamentId", id}, {"name", "  ใหม่ "}, {"eventDate", "2025-01-02"}, {"venue", "ลาน"}})
          .is_null());
  Json t = ok("list_tournaments")[0];
  EXPECT_EQ(t["name"], "ใหม่");
  EXPECT_EQ(t["eventDate"], "2025-01-02");
  EXPECT_EQ(t["venue"], "ลาน");
}

TEST_F(Tournaments, StartCourseAndFormatChecks) {
  std::string id = make_tournament();
  struct Case {
    const char* sex;
    const char* course;
    const char* error;
  };
  const Case cases[] = {
      {"male", "a", "คอร์สต้องเป็น A หรือ B (ได้ a)"},
      {"male", "AB", "คอร์สต้องเป็น A หรือ B (ได้ AB)"},
      {"Male", "B", "เพศไม่ถูกต้อง: Male"},
      {"", "B", "เพศไม่ถูกต้อง: "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(err("set_start_course", {{"tournamentId", id}, {"sex", c.sex}, {"course", c.course}}),
              c.error);
  ok("set_start_course", {{"tournamentId", id}, {"sex", "female"}, {"course", "B"}});
  EXPECT_EQ(err("set_tournament_format", {{"tournamentId", id}, {"format", "Open"}}),
            "รูปแบบการแข่งขันไม่ถูกต้อง: Open");
  ok("set_tournament_format", {{"tournamentId", id}, {"format", "open"}});
  Json t = ok("list_tournaments")[0];
  EXPECT_EQ(t["startCourseMale"], "A");
  EXPECT_EQ(t["startCourseFemale"], "B");
  EXPECT_EQ(t["format"], "open");
}

TEST_F(Tournaments, MissingOrInvalidTournament) {
  ok("initialize_database");
  EXPECT_EQ(err("set_tournament_format", {{"tournamentId", "nope"}, {"format", "hat"}}),
            "ไม่พบไฟล์ข้อมูลของทัวร์นาเมนต์นี้ (nope.db)");
  EXPECT_FALSE(fs::exists(tournaments() / "nope.db"));
  EXPECT_EQ(err("delete_tournament", {{"id", "../x"}}), "tournament id ไม่ถูกต้อง: ../x");
}

TEST_F(Tournaments, DeleteRemovesTheFileAndIsHarmlessTwice) {
  std::string keep = make_tournament("คง");
  std::string gone = make_tournament("ลบ");
  write_file(tournaments() / (gone + ".before-0.6.0.db.bak"), "old");
  EXPECT_TRUE(ok("delete_tournament", {{"id", gone}}).is_null());
  EXPECT_EQ(names(), std::vector<std::string>{"คง"});
  EXPECT_FALSE(fs::exists(tournaments() / (gone + ".db")));
  EXPECT_TRUE(fs::exists(tournaments() / (gone + ".before-0.6.0.db.bak")));
  EXPECT_TRUE(ok("delete_tournament", {{"id", gone}}).is_null());
}

}  // namespace
}  // namespace kestrune
