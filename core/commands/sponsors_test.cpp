/*
 * Checks how a tournament's sponsor list is saved and read back through the commands save_sponsors
 * and get_sponsors. The fixture makes a tournament before each test, and its helpers fill in that
 * tournament's id, so a test states only the list and whether it expects an answer or an error
 * message. The tests compare what a save answers with what a later read gives, because the two
 * must agree down to the ids. Faulty lists and a failure inside the database must leave the
 * earlier list as it was.
 */
#include <gtest/gtest.h>

#include "storage/database.hpp"
#include "test_support.hpp"
#include "util/limits.hpp"

namespace kestrune {
namespace {

Json sponsor(const std::string& name, int64_t amount) {
  return Json{{"name", name}, {"amount", amount}};
}

class Sponsors : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    id_ = make_tournament();
  }

  Json save(const std::vector<Json>& list) {
    return ok("save_sponsors", {{"tournamentId", id_}, {"sponsors", list}});
  }
  // Takes any JSON value, unlike save(), so a test can send rows of the wrong type or something
  // that is not a list.
  std::string refuse(const Json& list) {
    return err("save_sponsors", {{"tournamentId", id_}, {"sponsors", list}});
  }
  Json get() { return ok("get_sponsors", {{"tournamentId", id_}}); }

  // Names and amounts only, since ids are new on every save.
  static std::vector<std::pair<std::string, int64_t>> rows(const Json& list) {
    std::vector<std::pair<std::string, int64_t>> out;
    for (const auto& s : list) out.emplace_back(s["name"], s["amount"]);
    return out;
  }

  std::string id_;
};

TEST_F(Sponsors, NoneAtFirst) { EXPECT_EQ(get(), Json::array()); }

TEST_F(Sponsors, SavedTrimmedInOrderAndReadBackTheSame) {
  // The first name has spaces on both sides and the second amount is zero: the name must come back
  // trimmed, and zero is a valid amount.
  Json stored = save({sponsor("  ร้านเอ  ", 500), sponsor("คุณบี", 0), sponsor("บริษัท ซี", 12)});
  EXPECT_EQ(rows(stored), (std::vector<std::pair<std::string, int64_t>>{
                              {"ร้านเอ", 500}, {"คุณบี", 0}, {"บริษัท ซี", 12}}));
  // A UUID in text form has 36 characters: 32 hex digits and 4 hyphens.
  ASSERT_EQ(stored[0]["id"].get<std::string>().size(), 36u);
  std::vector<std::string> keys;
  // Collects the keys in the order the object holds them, so the order is checked as well as the
  // names; sorted keys would give amount, id, name.
  for (const auto& item : stored[0].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "amount"}));
  EXPECT_EQ(get(), stored);

  // Saving again replaces the whole list with new ids, in the new order.
  Json again = save({sponsor("บริษัท ซี", 12), sponsor("ร้านเอ", 800)});
  EXPECT_EQ(rows(again),
            (std::vector<std::pair<std::string, int64_t>>{{"บริษัท ซี", 12}, {"ร้านเอ", 800}}));
  // The same sponsor was third before and is first now; its name and amount are equal, yet its id
  // must differ.
  EXPECT_NE(again[0]["id"], stored[2]["id"]);
  EXPECT_EQ(get(), again);
}

TEST_F(Sponsors, AnEmptyListDeletesEverySponsor) {
  save({sponsor("ก", 1), sponsor("ข", 2)});
  EXPECT_EQ(save({}), Json::array());
  EXPECT_EQ(get(), Json::array());
}

TEST_F(Sponsors, RowsAreCheckedInOrderAndAFaultWritesNothing) {
  // This list has to survive each refusal below, and the read after the loop compares it with its
  // ids.
  Json before = save({sponsor("เดิม", 100)});
  struct Case {
    Json list;
    std::string message;
  };
  const Case cases[] = {
      {Json::array({sponsor("ก", 1), sponsor("   ", 50)}), "กรุณากรอกชื่อผู้สนับสนุนให้ครบทุกแถว"},
      // A blank name is reported before the same row's negative amount.
      {Json::array({sponsor("", -5)}), "กรุณากรอกชื่อผู้สนับสนุนให้ครบทุกแถว"},
      // The first faulty row decides, whatever follows it.
      {Json::array({sponsor(" ร้าน ก ", -1), sponsor("", 3)}), "จำนวนเงินของ \"ร้าน ก\" ติดลบไม่ได้"},
      {Json::array({sponsor("ข", 1), sponsor("", 3), sponsor("ค", -1)}),
       "กรุณากรอกชื่อผู้สนับสนุนให้ครบทุกแถว"},
      {Json::array({sponsor("ข", 1), Json{{"name", "ค"}, {"amount", "12"}}}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_sponsors ได้รับค่า \"sponsors[1].amount\" ที่ไม่ใช่จำนวนเต็ม"},
      {Json::array({sponsor("ข", 1), Json{{"name", "ค"}, {"amount", 1.5}}}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_sponsors ได้รับค่า \"sponsors[1].amount\" ที่ไม่ใช่จำนวนเต็ม"},
      {Json::array({"ร้าน"}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_sponsors ได้รับค่า \"sponsors[0]\" ที่ไม่ใช่ออบเจกต์"},
      {Json::object(), "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_sponsors ได้รับค่า \"sponsors\" ที่ไม่ใช่รายการ"},
      // Amounts the interface could not show or add up exactly.
      {Json::array({sponsor("ใหญ่", kMaxMoney + 1)}), "จำนวนเงินของ \"ใหญ่\" มากเกินกว่าที่โปรแกรมรับได้"},
      {Json::array({sponsor("ก", kMaxMoney / 2 + 1), sponsor("ข", kMaxMoney / 2 + 1)}),
       "ยอดรวมเงินผู้สนับสนุนมากเกินกว่าที่โปรแกรมรับได้"},
  };
  for (const Case& c : cases) {
    // Prints the list with a failed check, which tells the cases of this loop apart.
    SCOPED_TRACE(c.list.dump());
    EXPECT_EQ(refuse(c.list), c.message);
  }
  EXPECT_EQ(get(), before);
  // The largest whole number the interface holds exactly is taken.
  Json largest = save({sponsor("ก", kMaxMoney - 1), sponsor("ข", 1)});
  EXPECT_EQ(largest[0]["amount"], kMaxMoney - 1);
}

TEST_F(Sponsors, ADatabaseFailureInsideTheSaveKeepsTheEarlierList) {
  Json before = save({sponsor("เดิม", 100), sponsor("เดิม 2", 200)});
  {
    // A temporary trigger exists only on the connection that made it, so it is made on the one
    // conn_for gives for this tournament. The block ends the lock before the next command is sent.
    auto guard = state_.connection_cache.lock();
    auto db = conn_for(**guard, id_);
    ASSERT_TRUE(db.ok());
    (*db)->exec(
        "CREATE TEMP TRIGGER refuse BEFORE INSERT ON sponsors WHEN NEW.name = 'พัง' "
        "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
  }
  // The row the trigger refuses comes second, so an unchanged list shows that the whole save was
  // undone and not just its last insert.
  EXPECT_EQ(refuse(Json::array({sponsor("ใหม่", 1), sponsor("พัง", 2)})), "refused by test");
  EXPECT_EQ(get(), before);
}

TEST_F(Sponsors, EachTournamentKeepsItsOwnList) {
  std::string other = make_tournament("อีกงาน");
  save({sponsor("ของงานนี้", 10)});
  // save() is tied to id_, so the other tournament's list is sent directly.
  ok("save_sponsors",
     {{"tournamentId", other}, {"sponsors", Json::array({sponsor("ของอีกงาน", 20)})}});
  EXPECT_EQ(rows(get()), (std::vector<std::pair<std::string, int64_t>>{{"ของงานนี้", 10}}));
  EXPECT_EQ(rows(ok("get_sponsors", {{"tournamentId", other}})),
            (std::vector<std::pair<std::string, int64_t>>{{"ของอีกงาน", 20}}));
}

}  // namespace
}  // namespace kestrune
