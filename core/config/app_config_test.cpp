/*
 * Runs get_app_config by its command name against a config.json that each test prepares in its own
 * way: absent, partial, complete, outdated, malformed or replaced by a folder. Success is judged
 * twice, by the JSON the command answers and by what stands on disk afterwards, because the same
 * call that reads the settings may also rewrite them. Failure is judged by the error text and by
 * the file staying as it was.
 */
#include "config/app_config.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "test_support.hpp"

namespace kestrune {
namespace {

using testing::read_file;
using testing::write_file;

// Listed in the order the file must have. A new setting has to be added here at its own place, and
// both checks for 18 keys raised with it.
const char* kAllKeys[] = {"gates",
                          "gatePar",
                          "awardsTopN",
                          "handicapRanges",
                          "defaultBuckets",
                          "matchTypes",
                          "awardsBonusBucketLabel",
                          "awardsRefundBucketLabel",
                          "awardsReserveBucketLabel",
                          "awardsRankPercents",
                          "awardsTop5Percents",
                          "awardsGenderSplitMatchTypes",
                          "registrationModes",
                          "cashRoundingStep",
                          "groupMinSize",
                          "groupMaxSize",
                          "gateInOnePrize",
                          "ageDivisions"};

// stored() parses the file afresh on each call, so it shows what was really written and not what
// the command answered.
class Config : public testing::CoreTest {
 protected:
  fs::path file() const { return data() / "config.json"; }
  Json stored() const { return Json::parse(read_file(file())); }
};

TEST_F(Config, NoFileGivesDefaultsAndWritesThemAll) {
  Json c = ok("get_app_config");
  ASSERT_TRUE(fs::exists(file()));
  Json f = stored();
  EXPECT_EQ(f, c);
  // This stops the test on a wrong count, because the loop below would otherwise index past the
  // end of kAllKeys.
  ASSERT_EQ(f.size(), 18u);
  size_t i = 0;
  for (const auto& [key, value] : f.items()) EXPECT_EQ(key, kAllKeys[i++]);
  EXPECT_EQ(c["gates"], 12);
  EXPECT_EQ(
      c["registrationModes"][0],
      Json({{"matchType", "บุคคล"}, {"label", "แบบเดี่ยว"}, {"minMembers", 1}, {"maxMembers", 1}}));
  EXPECT_EQ(c["registrationModes"][1]["countBest"], 4);
  // contains() is needed here: operator[] on a non-const Json would insert the absent key as null.
  EXPECT_FALSE(c["registrationModes"][1].contains("sharedScorecard"));
  EXPECT_EQ(c["registrationModes"][2]["sharedScorecard"], true);
  EXPECT_EQ(
      c["ageDivisions"][0],
      Json({{"key", "u54"}, {"label", "รุ่นอายุ 54 ปีลงมา"}, {"minAge", nullptr}, {"maxAge", 54}}));
  EXPECT_EQ(c["handicapRanges"][5], Json({{"min", 17}, {"max", 19}, {"handicap", 10}}));
  EXPECT_EQ(c["defaultBuckets"][0]["label"], "คืนเงินทุก ๆ คน");
  // Two spaces per level, Thai written as itself.
  std::string text = read_file(file());
  EXPECT_NE(text.find("{\n  \"gates\": 12,\n  \"gatePar\": 4"), std::string::npos)
      << text.substr(0, 80);
  EXPECT_NE(text.find("\"บุคคล\""), std::string::npos);
}

TEST_F(Config, APartialFileIsCompletedAndRewritten) {
  // The given 9 must survive while the other 17 keys take defaults. someOldKey goes because the
  // rewrite is made from AppConfig, which has no field for it.
  write_file(file(), R"({"gates": 9, "someOldKey": true})");
  Json c = ok("get_app_config");
  EXPECT_EQ(c["gates"], 9);
  EXPECT_EQ(c["gatePar"], 4);
  Json f = stored();
  EXPECT_EQ(f.size(), 18u);
  EXPECT_EQ(f["gates"], 9);
  EXPECT_FALSE(f.contains("someOldKey"));
}

TEST_F(Config, ACompleteCurrentFileIsLeftAlone) {
  // Indented by four on purpose: the command writes two, so even a rewrite with equal values would
  // change the bytes.
  write_file(file(), app_config_to_json(default_app_config()).dump(4));
  std::string before = read_file(file());
  ok("get_app_config");
  EXPECT_EQ(read_file(file()), before);
}

struct UpgradeCase {
  const char* name;
  Json file;
  const char* pointer;  // where to look in the answer
  Json expected;
};

TEST_F(Config, OlderValuesAreUpgraded) {
  // Builds a patch holding a single mode. Label is filled in because a mode without one is
  // rejected, and extra adds options that are already set.
  auto mode = [](int min, int max, const Json& extra = Json::object()) {
    Json m = {{"matchType", "ม"}, {"label", "ม"}, {"minMembers", min}, {"maxMembers", max}};
    m.update(extra);
    return Json{{"registrationModes", Json::array({m})}};
  };
  // Cases that must change stand beside near misses that must not: sizes 3-4 become 3-5, but 2-4
  // stays. A mode of 3 counts 3 and one of 6 counts 4, while an option already present, even
  // false, blocks the filling in. Both percent lists add up to 100.
  const UpgradeCase cases[] = {
      {"group 3-4 becomes 3-5", {{"groupMinSize", 3}, {"groupMaxSize", 4}}, "/groupMaxSize", 5},
      {"group 2-4 stays", {{"groupMinSize", 2}, {"groupMaxSize", 4}}, "/groupMaxSize", 4},
      {"mode of three counts three", mode(3, 3), "/registrationModes/0/countBest", 3},
      {"mode of six counts four", mode(6, 6), "/registrationModes/0/countBest", 4},
      {"mode of two shares a card", mode(2, 2), "/registrationModes/0/sharedScorecard", true},
      {"mode with an option is left alone", mode(2, 2, {{"sharedScorecard", false}}),
       "/registrationModes/0", mode(2, 2, {{"sharedScorecard", false}})["registrationModes"][0]},
      {"mode with a count is left alone", mode(4, 6, {{"countBest", 5}}),
       "/registrationModes/0/countBest", 5},
      {"single mode gets nothing", mode(1, 1), "/registrationModes/0",
       mode(1, 1)["registrationModes"][0]},
      {"old bonus label",
       {{"awardsBonusBucketLabel", "โบนัส Top 5"}},
       "/awardsBonusBucketLabel",
       "รางวัล"},
      {"old bonus bucket",
       {{"defaultBuckets", {{{"label", "โบนัส Top 5"}, {"percentage", 40}}}}},
       "/defaultBuckets/0/label",
       "รางวัล"},
      {"old five-place percents",
       {{"awardsRankPercents", {35, 26, 17, 12, 10}}, {"awardsTopN", 5}},
       "/awardsTopN",
       10},
      {"old five-place percents list",
       {{"awardsRankPercents", {35, 26, 17, 12, 10}}},
       "/awardsRankPercents",
       {25.0, 18.0, 13.0, 10.0, 8.0, 7.0, 6.0, 5.0, 4.0, 4.0}},
      {"old age divisions",
       {{"ageDivisions",
         {{{"key", "u54"}, {"label", "x"}},
          {{"key", "o55"}, {"label", "x"}},
          {{"key", "u64"}, {"label", "x"}},
          {{"key", "o65"}, {"label", "x"}}}}},
       "/ageDivisions/2/key",
       "u69"},
      {"own age divisions kept",
       {{"ageDivisions",
         {{{"key", "k"}, {"label", "ทุกอายุ"}, {"minAge", nullptr}, {"maxAge", nullptr}}}}},
       "/ageDivisions/0/label",
       "ทุกอายุ"},
  };
  for (const auto& c : cases) {
    Json full = app_config_to_json(default_app_config());
    // update() replaces whole top-level values, so a patched list displaces the default one and
    // index 0 is the case's own entry.
    full.update(c.file);
    write_file(file(), full.dump(2));
    Json answer = ok("get_app_config");
    Json::json_pointer ptr(c.pointer);
    EXPECT_EQ(answer[ptr], c.expected) << c.name;
    // An upgrade made only in memory would pass the check above and fail here.
    EXPECT_EQ(stored()[ptr], c.expected) << c.name << " (file)";
  }
}

TEST_F(Config, UnreadableFilesAreReportedAndLeftAsTheyAre) {
  struct Bad {
    const char* text;
    const char* mentions;
  };
  // One input for each kind of failure: broken syntax, wrong type, a fraction where an integer
  // belongs, a missing nested key named by its full path, and a top level that is no object.
  const Bad cases[] = {
      {"{ not json", "parse error"},
      {R"({"gates": "twelve"})", "gates"},
      {R"({"gates": 12.5})", "gates"},
      {R"({"registrationModes": [{"matchType": "x"}]})", "registrationModes[0].label"},
      {R"([1, 2])", "object"},
  };
  for (const auto& c : cases) {
    write_file(file(), c.text);
    std::string e = err("get_app_config");
    // rfind from position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(e.rfind("อ่านไฟล์ config.json ไม่ได้ (", 0), 0u) << e;
    EXPECT_EQ(e.back(), ')') << e;
    EXPECT_NE(e.find(c.mentions), std::string::npos) << e;
    EXPECT_EQ(read_file(file()), c.text) << "the file must stay byte for byte";
  }
}

TEST_F(Config, AFileThatCannotBeReadGivesTheSystemsText) {
  // A folder where the file should be: reading it fails, and that failure is
  // what the user sees, not a parse error of nothing.
  fs::create_directories(file() / "x");
  // Opening a folder for reading can succeed and only the read then fail, so both steps need
  // checking. The text is compared whole, without the prefix that parse errors carry.
  EXPECT_EQ(err("get_app_config"), std::strerror(EISDIR));
  EXPECT_TRUE(fs::is_directory(file()));
}

}  // namespace
}  // namespace kestrune
