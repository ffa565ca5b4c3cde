/*
 * Runs the prize configuration commands by name against a tournament in a real SQLite database and
 * compares their JSON answers. Most tests save through one helper and read back through another,
 * so a record must survive the round trip unchanged, ids included. Where a command cannot bring
 * about a state, such as an old table layout, a spoiled total or an insert that fails, the test
 * sets it up with SQL on the same cached connection the command will use. Refused saves are
 * followed by a list that must show the earlier state.
 */
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "storage/database.hpp"
#include "test_support.hpp"
#include "util/limits.hpp"
#include "util/text.hpp"

namespace kestrune {
namespace {

// Builds a bucket as a caller sends it, without an id; the save adds that to its answer.
Json bucket(const std::string& label, double percentage, bool editable = true,
            bool removable = false) {
  return Json{{"label", label},
              {"percentage", percentage},
              {"editable", editable},
              {"removable", removable}};
}

// googletest builds a new fixture for each test, and SetUp gives it a tournament of its own, so
// list()[0] is the first configuration the test itself stored.
class PrizeConfigs : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    id_ = make_tournament();
  }

  Json save(const std::string& category, int64_t sponsor, int64_t fee, int64_t count,
            const std::vector<Json>& buckets) {
    return ok("save_prize_config", {{"tournamentId", id_},
                                    {"category", category},
                                    {"sponsorAmount", sponsor},
                                    {"feePerPerson", fee},
                                    {"athleteCount", count},
                                    {"buckets", buckets}});
  }

  // With the default empty primary category no row is renamed, so list() can be used as a plain
  // read.
  Json list(const std::string& primary = "") {
    return ok("list_prize_configs", {{"tournamentId", id_}, {"primaryCategory", primary}});
  }

  // Runs SQL straight on the tournament's cached connection.
  void exec(const std::string& sql) {
    // The guard is confined to this helper, so the test does not hold it when it sends its next
    // command.
    auto guard = state_.connection_cache.lock();
    ASSERT_TRUE(guard.ok());
    auto db = conn_for(**guard, id_);
    ASSERT_TRUE(db.ok()) << db.message();
    (*db)->exec(sql);
  }

  // Answers the first column of the first row, so the SQL must be a query that yields a row, as
  // COUNT(*) does.
  int64_t count(const std::string& sql) {
    auto guard = state_.connection_cache.lock();
    auto db = conn_for(**guard, id_);
    SQLite::Statement q(**db, sql);
    q.executeStep();
    return q.getColumn(0).getInt64();
  }

  std::string id_;
};

TEST_F(PrizeConfigs, SaveAnswersTheRecordInKeyOrderWithFreshIds) {
  Json saved = save("บุคคล", 3000, 200, 10, {bucket("คืนเงินทุก ๆ คน", 20), bucket("รางวัล", 40)});
  // A UUID written as text has 32 hex digits and 4 hyphens, 36 characters.
  ASSERT_EQ(saved["id"].get<std::string>().size(), 36u);
  // Collected into a vector so that the comparison covers the order of the keys as well as their
  // names.
  std::vector<std::string> keys;
  for (const auto& item : saved.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "tournamentId", "category", "sponsorAmount",
                                            "feePerPerson", "registrationFeeTotal", "athleteCount",
                                            "buckets"}));
  EXPECT_EQ(saved["tournamentId"], id_);
  // 200 × 10; the helper sends no total, so the number can only come from the command.
  EXPECT_EQ(saved["registrationFeeTotal"], 2000);
  ASSERT_EQ(saved["buckets"].size(), 2u);
  // Comparing the dumped text pins the key order too. The id is random, so the expected bucket
  // borrows it from the answer.
  EXPECT_EQ(saved["buckets"][0].dump(), Json({{"id", saved["buckets"][0]["id"]},
                                              {"label", "คืนเงินทุก ๆ คน"},
                                              {"percentage", 20.0},
                                              {"editable", true},
                                              {"removable", false}})
                                            .dump());
  EXPECT_NE(saved["buckets"][0]["id"], saved["buckets"][1]["id"]);
  // What the list reads back is exactly what the save answered.
  EXPECT_EQ(list(), Json::array({saved}));
}

TEST_F(PrizeConfigs, SavingACategoryTwiceReplacesItAndItsBuckets) {
  Json first = save("ทีม", 0, 100, 8, {bucket("รางวัล", 60), bucket("สำรองไว้", 40)});
  Json other = save("คู่ผสม", 500, 0, 0, {bucket("รางวัล", 100)});
  Json second = save("ทีม", 1000, 150, 9, {bucket("อาหาร", 100, false, true)});

  EXPECT_NE(second["id"], first["id"]);
  EXPECT_NE(second["buckets"][0]["id"], first["buckets"][0]["id"]);
  // The replaced category moves behind the other: order is the order of storing.
  EXPECT_EQ(list(), Json::array({other, second}));
  // Four buckets were inserted and the two of the first save must be gone. This needs a count in
  // the table: the list looks buckets up by configuration id and would not show any left behind by
  // a deleted one.
  EXPECT_EQ(count("SELECT COUNT(*) FROM prize_buckets"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM prize_buckets WHERE label = 'สำรองไว้'"), 0);
}

TEST_F(PrizeConfigs, FeeTotalIsFeeTimesCountWhateverWasStored) {
  struct Case {
    int64_t fee, athletes, total;
  };
  for (const Case& c : {Case{150, 37, 5550}, Case{0, 12, 0}, Case{200, 0, 0}, Case{-5, 3, -15}}) {
    SCOPED_TRACE(c.fee);
    // Spoils the totals already stored, so a save that kept the old number would be caught. In the
    // first round the table is still empty and this changes nothing.
    exec("UPDATE prize_config SET registration_fee_total = 999999");
    Json saved = save("บุคคล", 0, c.fee, c.athletes, {});
    EXPECT_EQ(saved["registrationFeeTotal"], c.total);
    // Index 0 is enough, as the rounds save the same category and each replaces the one before.
    EXPECT_EQ(list()[0]["registrationFeeTotal"], c.total);
  }
}

TEST_F(PrizeConfigs, MoneyTheInterfaceCannotHoldExactlyIsRefusedAndTheOldConfigurationStays) {
  Json before = save("บุคคล", 100, 200, 10, {bucket("รางวัล", 40)});
  struct Case {
    int64_t sponsor, fee, athletes;
    std::string message;
  };
  const std::string fee_total =
      "ค่าสมัครรวมของประเภท \"บุคคล\" ({} × {} คน) มากเกินกว่าที่โปรแกรมเก็บได้ — ตรวจค่าสมัครต่อคนอีกครั้ง";
  // kMaxMoney + 1 is the smallest amount over the limit. INT64_MIN × -1 would overflow as a
  // product, but the fee is checked first, so the message is about the fee per person.
  const Case cases[] = {
      {kMaxMoney + 1, 0, 0, "ยอดที่แบ่งให้ประเภท \"บุคคล\" มากเกินกว่าที่โปรแกรมรับได้"},
      {0, kMaxMoney + 1, 1, "ค่าสมัครต่อคนของประเภท \"บุคคล\" มากเกินกว่าที่โปรแกรมรับได้"},
      {0, INT64_MIN, -1, "ค่าสมัครต่อคนของประเภท \"บุคคล\" มากเกินกว่าที่โปรแกรมรับได้"},
      // Each factor fits, the product does not: past 2^53, and past 64 bits.
      {0, 1000000000000000, 10, format_message(fee_total, {"1000000000000000", "10"})},
      {0, kMaxMoney, kMaxMoney,
       format_message(fee_total, {std::to_string(kMaxMoney), std::to_string(kMaxMoney)})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(err("save_prize_config", {{"tournamentId", id_},
                                        {"category", "บุคคล"},
                                        {"sponsorAmount", c.sponsor},
                                        {"feePerPerson", c.fee},
                                        {"athleteCount", c.athletes},
                                        {"buckets", Json::array()}}),
              c.message);
  }
  EXPECT_EQ(list(), Json::array({before}));
  // The limit itself is still allowed: sponsorship, fee and total are all exactly kMaxMoney here.
  EXPECT_EQ(save("บุคคล", kMaxMoney, kMaxMoney, 1, {})["registrationFeeTotal"], kMaxMoney);
}

TEST_F(PrizeConfigs, BucketsAreStoredAsGivenWithoutAnyCheck) {
  // Percentages that miss 100, fractions, flags and order all come back unchanged;
  // negative amounts and an empty category are allowed too.
  const std::vector<Json> buckets = {bucket("ก", 33.3333, false, true),
                                     bucket("ข", 26.6667, true, true),
                                     bucket("ค", 30, false, false)};
  Json saved = save("", -50, 0, 0, buckets);
  Json read = list()[0];
  EXPECT_EQ(read, saved);
  EXPECT_EQ(read["category"], "");
  EXPECT_EQ(read["sponsorAmount"], -50);
  double sum = 0;
  for (size_t i = 0; i < buckets.size(); ++i) {
    EXPECT_EQ(read["buckets"][i]["label"], buckets[i]["label"]);
    EXPECT_EQ(read["buckets"][i]["percentage"], buckets[i]["percentage"]);
    EXPECT_EQ(read["buckets"][i]["editable"], buckets[i]["editable"]);
    EXPECT_EQ(read["buckets"][i]["removable"], buckets[i]["removable"]);
    sum += read["buckets"][i]["percentage"].get<double>();
  }
  // 33.3333 + 26.6667 + 30 is 90, not 100, and the save accepts it. EXPECT_DOUBLE_EQ leaves room
  // for the rounding of the sum.
  EXPECT_DOUBLE_EQ(sum, 90);
}

TEST_F(PrizeConfigs, AFailurePartWayKeepsTheEarlierConfiguration) {
  Json before = save("บุคคล", 100, 200, 10, {bucket("รางวัล", 40), bucket("สำรองไว้", 10)});
  // A temporary trigger is seen only by the connection that created it, so this works because the
  // command runs on the same cached one. ABORT undoes just the failing insert and leaves the
  // transaction open; the rest has to be rolled back by the command's write.
  exec(
      "CREATE TEMP TRIGGER refuse BEFORE INSERT ON prize_buckets WHEN NEW.label = 'พัง' "
      "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
  // The order of the buckets matters: the first is inserted before the second is refused, so by
  // then the old rows are deleted and part of the new configuration is in place.
  EXPECT_EQ(
      err("save_prize_config", {{"tournamentId", id_},
                                {"category", "บุคคล"},
                                {"sponsorAmount", 5},
                                {"feePerPerson", 5},
                                {"athleteCount", 5},
                                {"buckets", Json::array({bucket("ใหม่", 50), bucket("พัง", 50)})}}),
      "refused by test");
  // Equality includes the ids, so the old rows must have come back themselves and not as a fresh
  // copy.
  EXPECT_EQ(list(), Json::array({before}));
}

TEST_F(PrizeConfigs, LegacyIndividualCategoryTakesThePrimaryName) {
  Json legacy = save("individual", 100, 50, 4, {bucket("รางวัล", 40)});
  // No primary category: nothing is renamed.
  EXPECT_EQ(list("")[0]["category"], "individual");

  Json renamed = list("บุคคล");
  ASSERT_EQ(renamed.size(), 1u);
  // Only the category may differ: the id, the buckets and the total of 50 × 4 = 200 must be those
  // of the legacy record.
  Json expected = legacy;
  expected["category"] = "บุคคล";
  EXPECT_EQ(renamed[0], expected);
}

TEST_F(PrizeConfigs, LegacyIndividualCategoryStaysBesideAnExistingPrimary) {
  Json legacy = save("individual", 100, 50, 4, {bucket("รางวัล", 40)});
  Json primary = save("บุคคล", 200, 60, 5, {bucket("รางวัล", 50)});
  // Renaming here would give two configurations of one category, so the legacy one keeps its name
  // and both are listed in stored order.
  EXPECT_EQ(list("บุคคล"), Json::array({legacy, primary}));
}

TEST_F(PrizeConfigs, GetAnswersTheCategoryOrNull) {
  save("บุคคล", 1, 2, 3, {});
  // Saved second, so a lookup that ignored the category and took the first row would fail.
  Json team = save("ทีม", 4, 5, 6, {bucket("รางวัล", 40)});
  EXPECT_EQ(ok("get_prize_config", {{"tournamentId", id_}, {"category", "ทีม"}}), team);
  EXPECT_TRUE(ok("get_prize_config", {{"tournamentId", id_}, {"category", "มินิ"}}).is_null());
}

TEST_F(PrizeConfigs, MissingFeeColumnsOfOlderFilesReadAsZero) {
  // Rebuild the table as the oldest files had it, then let the next open migrate it.
  exec(
      "DROP TABLE prize_buckets; DROP TABLE prize_config;"
      "CREATE TABLE prize_config (id TEXT PRIMARY KEY, tournament_id TEXT, category TEXT NOT NULL,"
      " sponsor_amount INTEGER NOT NULL, created_at DATETIME DEFAULT CURRENT_TIMESTAMP);"
      "INSERT INTO prize_config (id, tournament_id, category, sponsor_amount) VALUES ('old', '" +
      id_ +
      "', 'บุคคล', 700);"
      // An old file carries no schema stamp, which is what sends it through the migration.
      "PRAGMA user_version = 0");
  {
    // The next command must open the file again for the migration to run, so the cached connection
    // is dropped. The braces end the guard's life before list() is called.
    auto guard = state_.connection_cache.lock();
    drop_connection(**guard, id_);
  }
  Json migrated = list();
  ASSERT_EQ(migrated.size(), 1u);
  EXPECT_EQ(migrated[0]["sponsorAmount"], 700);
  EXPECT_EQ(migrated[0]["feePerPerson"], 0);
  EXPECT_EQ(migrated[0]["registrationFeeTotal"], 0);
  EXPECT_EQ(migrated[0]["athleteCount"], 0);
  // The bucket table was dropped above, so an empty list instead of an error shows that opening
  // the file created it again.
  EXPECT_EQ(migrated[0]["buckets"], Json::array());

  // Columns added to an old file accept nulls; a row written with them still reads as 0.
  exec(
      "INSERT INTO prize_config (id, tournament_id, category, sponsor_amount, fee_per_person, "
      "registration_fee_total, athlete_count) VALUES ('nulls', '" +
      id_ + "', 'ทีม', 1, NULL, NULL, NULL)");
  Json read = list();
  // The row with nulls was inserted after the migrated one, so it is at index 1.
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1]["feePerPerson"], 0);
  EXPECT_EQ(read[1]["registrationFeeTotal"], 0);
  EXPECT_EQ(read[1]["athleteCount"], 0);
}

TEST_F(PrizeConfigs, BadArgumentsAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    Json buckets;
    std::string message;
  };
  // In the second case a valid bucket comes before the bad element, which is why the path says
  // buckets[1]. The last two show that the text "20" is not converted to a number and that a
  // missing flag gets no default.
  const Case cases[] = {
      {"x", "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_prize_config ได้รับค่า \"buckets\" ที่ไม่ใช่รายการ"},
      {Json::array({bucket("ก", 1), 5}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_prize_config ได้รับค่า \"buckets[1]\" ที่ไม่ใช่ออบเจกต์"},
      {Json::array(
           {Json{{"label", "ก"}, {"percentage", "20"}, {"editable", true}, {"removable", true}}}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_prize_config ได้รับค่า \"buckets[0].percentage\" ที่ไม่ใช่ตัวเลข"},
      {Json::array({Json{{"label", "ก"}, {"percentage", 20}, {"editable", true}}}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_prize_config ไม่ได้รับค่า \"buckets[0].removable\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(err("save_prize_config", {{"tournamentId", id_},
                                        {"category", "บุคคล"},
                                        {"sponsorAmount", 0},
                                        {"feePerPerson", 0},
                                        {"athleteCount", 0},
                                        {"buckets", c.buckets}}),
              c.message);
  }
  // Still no configuration, not even from the case whose first bucket was valid.
  EXPECT_EQ(list(), Json::array());
}

}  // namespace
}  // namespace kestrune
