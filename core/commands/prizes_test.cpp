/*
 * Runs the save_prizes and get_prizes commands against a newly made tournament, saving a
 * category's list, reading it back and comparing the JSON. Rows are built by prize and altered by
 * with; the fixture sends them through save when success is expected, or through refuse when an
 * error text is wanted. What was stored is read by get, or by stored when fresh ids would spoil
 * the comparison. The helpers share id_, so SetUp has to fill it before they are called.
 */
#include <gtest/gtest.h>

#include "storage/database.hpp"
#include "test_support.hpp"
#include "util/limits.hpp"

namespace kestrune {
namespace {

// An ordinary prize row with every key present, as the interface sends it.
Json prize(const std::string& name, int64_t amount, const std::string& source = "budget") {
  // Optional keys are sent as null rather than left out, so a test can change one key and leave
  // the rest of the row acceptable.
  return Json{{"name", name},    {"amount", amount},     {"source", source}, {"rankGroup", nullptr},
              {"rank", nullptr}, {"recipient", nullptr}, {"gates", nullptr}, {"sheet", nullptr}};
}

// The row is taken by value, so shared rows such as gio and stray stay as they were. Values in
// changes win, and a null overwrites the key instead of removing it: with(stray, {"rank": 4}) has
// rank 4, not 7.
Json with(Json row, const Json& changes) {
  for (const auto& [key, value] : changes.items()) row[key] = value;
  return row;
}

class Prizes : public testing::CoreTest {
 protected:
  // GoogleTest builds a new fixture and calls this for each test, so each one starts with its own
  // tournament.
  void SetUp() override {
    CoreTest::SetUp();
    id_ = make_tournament();
  }

  // The list becomes the category's whole content, not an addition to it. Success is answered with
  // JSON null.
  void save(const std::string& category, const Json& list) {
    EXPECT_EQ(ok("save_prizes", {{"tournamentId", id_}, {"category", category}, {"prizes", list}}),
              Json(nullptr));
  }
  // Only hands back the error text; the caller compares it. The default category matters where the
  // message quotes it, as the one for an amount above kMaxMoney does.
  std::string refuse(const Json& list, const std::string& category = "บุคคล") {
    return err("save_prizes", {{"tournamentId", id_}, {"category", category}, {"prizes", list}});
  }
  Json get() { return ok("get_prizes", {{"tournamentId", id_}}); }

  // The stored rows without their ids, which are new on every save.
  Json stored() {
    Json rows = get();
    for (auto& r : rows) {
      // 36 is the length of a UUID as text: 32 hex digits and 4 hyphens. This also catches an id
      // taken over from the input, such as the 7-letter "ignored".
      EXPECT_EQ(r["id"].get<std::string>().size(), 36u);
      r.erase("id");
    }
    return rows;
  }

  std::string id_;
};

TEST_F(Prizes, NoneAtFirst) { EXPECT_EQ(get(), Json::array()); }

TEST_F(Prizes, RecordsComeBackWithTheirKeysInOrderByCategoryThenPosition) {
  save("ทีม", Json::array({prize("ชนะเลิศทีม", 1000)}));
  // The 300 row goes in ahead of the 500 one, so sorting by amount, highest first, would swap them
  // and fail below.
  save("บุคคล", Json::array({prize("ที่สอง", 300), prize("ที่หนึ่ง", 500, "reserve")}));
  Json rows = get();
  ASSERT_EQ(rows.size(), 3u);
  std::vector<std::string> keys;
  // Collected in iteration order, so the check covers the order of the keys as well as their
  // presence.
  for (const auto& item : rows[0].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "category", "name", "amount", "source",
                                            "rankGroup", "rank", "recipient", "gates", "sheet"}));
  // "ทีม" sorts before "บุคคล"; within a category the saved order holds.
  EXPECT_EQ(rows[0]["category"], "ทีม");
  EXPECT_EQ(rows[1]["name"], "ที่สอง");
  EXPECT_EQ(rows[2]["name"], "ที่หนึ่ง");
  EXPECT_EQ(rows[2]["source"], "reserve");
}

TEST_F(Prizes, SavingReplacesOnlyThatCategoryWithFreshIds) {
  save("บุคคล", Json::array({prize("ก", 1), prize("ข", 2)}));
  save("ทีม", Json::array({prize("ทีม ก", 5)}));
  // "ทีม" was saved second but reads back first, because ท (U+0E17) precedes บ (U+0E1A). So
  // first[0] is the team row and first[1] is "ก".
  Json first = get();
  save("บุคคล", Json::array({prize("ค", 3)}));
  Json rows = get();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], first[0]);  // the other category is untouched, id and all
  EXPECT_EQ(rows[1]["name"], "ค");
  EXPECT_NE(rows[1]["id"], first[1]["id"]);
  // An empty list is a valid save that clears the category, leaving just the team row.
  save("บุคคล", Json::array());
  EXPECT_EQ(get().size(), 1u);
}

TEST_F(Prizes, EachKindOfRowIsStoredWithOnlyTheFieldsItUses) {
  // Every row carries stray fields the kind does not use; they must not survive.
  const Json stray = {{"rank", 7},          {"recipient", " คุณเอ "}, {"gates", " A1,B2 "},
                      {"sheet", " แผ่น 1 "}, {"id", "ignored"},       {"category", "ignored"}};
  // Text is trimmed, and text that is blank after trimming is stored as null: the sheet "  พิเศษ
  // " becomes "พิเศษ", while "   " becomes null.
  save("บุคคล",
       Json::array({
           with(prize("  แผ่นพิเศษ ", 0), {{"rankGroup", "prize-sheet"}, {"sheet", "  พิเศษ  "}}),
           with(prize("รายการรางวัล", 0), {{"rankGroup", "prize-sheet"}, {"sheet", "   "}}),
           with(prize(" ที่ 4 หญิง ", 400), with(stray, {{"rankGroup", "female"}, {"rank", 4}})),
           with(prize("รุ่น", 100),
                with(stray, {{"rankGroup", "male@o55"}, {"rank", 1}, {"sheet", "  "}})),
           with(prize("ไม่มีอันดับ", 50), with(stray, {{"rankGroup", "male"}, {"rank", nullptr}})),
           with(prize("ผู้สนับสนุน", 20), {{"recipient", "  นาย ข  "}, {"gates", "A1"}, {"rank", 3}}),
           with(prize("ว่าง", 10), {{"recipient", "    "}}),
           with(prize("Gate in One", 200, "reserve"), with(stray, {{"rankGroup", "gate-in-one"}})),
           with(prize("ถ้วย", 0, "item"), {{"rankGroup", "gate-in-one"}, {"sheet", "x"}}),
           with(prize("ไม่มีรางวัล Gate in One", 0), with(stray, {{"rankGroup", "gate-in-one-none"}})),
       }));
  auto row = [](const std::string& name, int64_t amount, const std::string& source,
                const Json& group, const Json& rank, const Json& recipient, const Json& gates,
                const Json& sheet) {
    return Json{{"category", "บุคคล"},     {"name", name},       {"amount", amount},
                {"source", source},       {"rankGroup", group}, {"rank", rank},
                {"recipient", recipient}, {"gates", gates},     {"sheet", sheet}};
  };
  const Json null = nullptr;
  // Entries match the saved rows by position. The sponsor's rank 3 and gates "A1" are dropped
  // because the row has no group, and the Gate in One rows keep their gates but lose rank,
  // recipient and sheet.
  Json expected = Json::array({
      row("แผ่นพิเศษ", 0, "budget", "prize-sheet", null, null, null, "พิเศษ"),
      row("รายการรางวัล", 0, "budget", "prize-sheet", null, null, null, null),
      // Linked to the fourth woman: the typed recipient is dropped.
      row("ที่ 4 หญิง", 400, "budget", "female", 4, null, null, "แผ่น 1"),
      row("รุ่น", 100, "budget", "male@o55", 1, null, null, null),
      // A group without a place is no link: the row goes to a named person.
      row("ไม่มีอันดับ", 50, "budget", null, null, "คุณเอ", null, "แผ่น 1"),
      row("ผู้สนับสนุน", 20, "budget", null, null, "นาย ข", null, null),
      row("ว่าง", 10, "budget", null, null, null, null, null),
      row("Gate in One", 200, "reserve", "gate-in-one", null, null, "A1,B2", null),
      row("ถ้วย", 0, "item", "gate-in-one", null, null, null, null),
      row("ไม่มีรางวัล Gate in One", 0, "budget", "gate-in-one-none", null, null, "A1,B2", null),
  });
  EXPECT_EQ(stored(), expected);
}

TEST_F(Prizes, EveryRowIsCheckedInOrderAndAFaultWritesNothing) {
  save("บุคคล", Json::array({prize("เดิม", 100)}));
  Json before = get();
  // Acceptable as it stands, since null gates are allowed, so each case below fails only through
  // what it changes.
  const Json gio = with(prize("Gate in One", 200), {{"rankGroup", "gate-in-one"}});
  struct Case {
    Json list;
    std::string message;
  };
  // The cases pin the order of checks within a row: name, amount, source, then gates. With amount
  // -1 and source "item" the amount is reported; with amount -1 and empty gates, again the amount.
  // Messages quote the trimmed name, and row indexes count from 0, so the second row is prizes[1].
  const Case cases[] = {
      {Json::array({prize("ก", 1), prize("  ", 5)}), "กรุณาตั้งชื่อรางวัลให้ครบทุกแถว"},
      {Json::array({with(gio, {{"name", " "}, {"source", "item"}})}),
       "กรุณาใส่รายละเอียดรางวัล Gate in One ให้ครบ"},
      // The name is checked before everything else on the row.
      {Json::array({prize("", -5, "cash")}), "กรุณาตั้งชื่อรางวัลให้ครบทุกแถว"},
      {Json::array({with(prize("", 0), {{"rankGroup", "prize-sheet"}})}),
       "กรุณาตั้งชื่อรางวัลให้ครบทุกแถว"},
      {Json::array({prize(" ชนะเลิศ ", -1)}), "จำนวนเงินของรางวัล \"ชนะเลิศ\" ติดลบไม่ได้"},
      {Json::array({prize("ชนะเลิศ", -1, "item")}), "จำนวนเงินของรางวัล \"ชนะเลิศ\" ติดลบไม่ได้"},
      {Json::array({prize("ชนะเลิศ", 1, "cash")}), "แหล่งเงินไม่ถูกต้อง: cash"},
      {Json::array({prize("ชนะเลิศ", 1, "")}), "แหล่งเงินไม่ถูกต้อง: "},
      // An item is a Gate in One prize only.
      {Json::array({prize("ถ้วย", 0, "item")}), "แหล่งเงินไม่ถูกต้อง: item"},
      {Json::array({with(prize("ถ้วย", 0, "item"), {{"rankGroup", "male"}, {"rank", 1}})}),
       "แหล่งเงินไม่ถูกต้อง: item"},
      {Json::array(
           {with(prize("ไม่มีรางวัล Gate in One", 0, "item"), {{"rankGroup", "gate-in-one-none"}})}),
       "แหล่งเงินไม่ถูกต้อง: item"},
      {Json::array({with(gio, {{"gates", "  "}})}), "เลือกเกทที่ได้รับรางวัล Gate in One อย่างน้อย 1 เกท"},
      {Json::array({with(gio, {{"gates", ""}, {"amount", -1}})}),
       "จำนวนเงินของรางวัล \"Gate in One\" ติดลบไม่ได้"},
      // The first faulty row decides, whatever follows it.
      {Json::array({prize("ก", 1), prize("ข", -2), prize("", 3)}),
       "จำนวนเงินของรางวัล \"ข\" ติดลบไม่ได้"},
      {Json::array({prize("ก", 1), with(prize("ข", 2), {{"rank", "3"}})}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_prizes ได้รับค่า \"prizes[1].rank\" ที่ไม่ใช่จำนวนเต็ม"},
      {Json::array({with(prize("ข", 2), {{"amount", 2.5}})}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_prizes ได้รับค่า \"prizes[0].amount\" ที่ไม่ใช่จำนวนเต็ม"},
      {Json::array({Json{{"name", "ข"}, {"amount", 2}}}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_prizes ไม่ได้รับค่า \"prizes[0].source\""},
      {Json::array({"ชนะเลิศ"}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_prizes ได้รับค่า \"prizes[0]\" ที่ไม่ใช่ออบเจกต์"},
      {Json::object(), "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_prizes ได้รับค่า \"prizes\" ที่ไม่ใช่รายการ"},
      // An amount the interface could not show exactly.
      {Json::array({prize(" ใหญ่ ", kMaxMoney + 1)}),
       "จำนวนเงินของรางวัล \"ใหญ่\" ในประเภท \"บุคคล\" มากเกินกว่าที่โปรแกรมรับได้"},
  };
  for (const Case& c : cases) {
    // Names the failing list, as all cases share the one check below.
    SCOPED_TRACE(c.list.dump());
    EXPECT_EQ(refuse(c.list), c.message);
  }
  // Compared with ids, so deleting the old row and storing it again would also show.
  EXPECT_EQ(get(), before);
}

TEST_F(Prizes, GateInOneRowsMayNameEveryGateOrChosenOnes) {
  save("บุคคล",
       Json::array(
           {with(prize("Gate in One", 200, "reserve"), {{"rankGroup", "gate-in-one"}}),
            with(prize("ถ้วย", 0, "item"), {{"rankGroup", "gate-in-one"}, {"gates", "A3,B7"}})}));
  Json rows = get();
  ASSERT_EQ(rows.size(), 2u);
  // Null gates are accepted and stay null, unlike the blank text refused in the test above.
  EXPECT_EQ(rows[0]["gates"], nullptr);
  EXPECT_EQ(rows[1]["gates"], "A3,B7");
  EXPECT_EQ(rows[1]["source"], "item");
}

TEST_F(Prizes, ADatabaseFailureInsideTheSaveKeepsTheEarlierList) {
  save("บุคคล", Json::array({prize("เดิม", 100), prize("เดิม 2", 200)}));
  Json before = get();
  {
    // The inner block releases the lock before refuse sends its command, since the connection's
    // lock keeps other commands out. A TEMP trigger exists only on the connection that created it,
    // so the save must run on this cached one for it to fire.
    auto guard = state_.connection_cache.lock();
    auto db = conn_for(**guard, id_);
    ASSERT_TRUE(db.ok());
    (*db)->exec(
        "CREATE TEMP TRIGGER refuse BEFORE INSERT ON prizes WHEN NEW.name = 'พัง' "
        "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
  }
  // RAISE(ABORT) undoes only the failing statement and leaves the transaction open. The earlier
  // list, ids included, therefore survives only if the save rolls back as a whole.
  EXPECT_EQ(refuse(Json::array({prize("ใหม่", 1), prize("พัง", 2)})), "refused by test");
  EXPECT_EQ(get(), before);
}

TEST_F(Prizes, EachTournamentKeepsItsOwnList) {
  std::string other = make_tournament("อีกงาน");
  save("บุคคล", Json::array({prize("ของงานนี้", 10)}));
  // Sent directly because save always uses id_. Both lists use the same category, so only the
  // tournament id keeps them apart.
  ok("save_prizes", {{"tournamentId", other},
                     {"category", "บุคคล"},
                     {"prizes", Json::array({prize("ของอีกงาน", 20)})}});
  ASSERT_EQ(get().size(), 1u);
  EXPECT_EQ(get()[0]["name"], "ของงานนี้");
  EXPECT_EQ(ok("get_prizes", {{"tournamentId", other}})[0]["name"], "ของอีกงาน");
}

TEST_F(Prizes, ArgumentsAreCheckedBeforeAnythingIsTouched) {
  // An empty list is valid in itself, so the absent category is the only fault here.
  EXPECT_EQ(err("save_prizes", {{"tournamentId", id_}, {"prizes", Json::array()}}),
            "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_prizes ไม่ได้รับค่า \"category\"");
  EXPECT_EQ(err("get_prizes", Json::object()),
            "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง get_prizes ไม่ได้รับค่า \"tournamentId\"");
}

}  // namespace
}  // namespace kestrune
