/*
 * Sends lists of age divisions through the save_age_divisions command and compares both its answer
 * and the exact contents of config.json. The fixture's save and refuse wrap the command, so
 * argument decoding, check_age_divisions and the file write are tested together. Refusals must
 * leave the file byte for byte as it was, or absent; successful saves may change only the
 * ageDivisions member and the order of the top-level keys. The last test runs a save beside
 * get_app_config, which may rewrite the same file.
 */
#include "commands/age_divisions.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "test_support.hpp"

namespace kestrune {
namespace {

using testing::read_file;
using testing::write_file;

// The bounds are Json rather than numbers so that a case can pass nullptr for an open side, or a
// value of the wrong type such as 1.5.
Json division(const std::string& key, const std::string& label, const Json& min_age,
              const Json& max_age) {
  return Json{{"key", key}, {"label", label}, {"minAge", min_age}, {"maxAge", max_age}};
}

// The list the editor makes from the boundaries 55 and 70.
Json three_divisions() {
  // Each boundary starts a division and the one before ends a year lower: 55 gives 54 and 55, 70
  // gives 69 and 70. The first has no lower bound and the last no upper one.
  return Json::array({division("div-1", "รุ่นอายุ 54 ปีลงมา", nullptr, 54),
                      division("div-2", "รุ่นอายุ 55-69 ปี", 55, 69),
                      division("div-3", "รุ่นอายุ 70 ปีขึ้นไป", 70, nullptr)});
}

class AgeDivisions : public testing::CoreTest {
 protected:
  // The same path the handler builds from data_dir(), so a file written here is the one it reads
  // and replaces.
  fs::path config() const { return data() / "config.json"; }
  Json save(const Json& divisions) { return ok("save_age_divisions", {{"divisions", divisions}}); }
  std::string refuse(const Json& divisions) {
    return err("save_age_divisions", {{"divisions", divisions}});
  }
};

TEST_F(AgeDivisions, ChecksStopAtTheFirstFaultAndLeaveTheFileAlone) {
  // Written on one line, unlike the two-space indentation of a save, so even a rewrite with equal
  // values would show up in the comparison.
  const std::string before = "{\"gates\": 9}\n";
  write_file(config(), before);
  struct Case {
    Json divisions;
    std::string message;
  };
  const Json ok_one = division("a", "ก", 10, 20);
  // The messages quote the key untrimmed, which is why the blank key comes back as a space and a
  // tab. A duplicate is reported at its second appearance, since each key is compared only with
  // those before it.
  const Case cases[] = {
      {Json::array({division("", "ก", 1, 2)}), "รหัสรุ่นอายุไม่ถูกต้องหรือซ้ำ: "},
      {Json::array({division(" \t", "ก", 1, 2)}), "รหัสรุ่นอายุไม่ถูกต้องหรือซ้ำ:  \t"},
      {Json::array({division("a@b", "ก", 1, 2)}), "รหัสรุ่นอายุไม่ถูกต้องหรือซ้ำ: a@b"},
      {Json::array({division("a:b", "ก", 1, 2)}), "รหัสรุ่นอายุไม่ถูกต้องหรือซ้ำ: a:b"},
      {Json::array({ok_one, division("a", "อื่น", 30, 40)}), "รหัสรุ่นอายุไม่ถูกต้องหรือซ้ำ: a"},
      {Json::array({ok_one, division("b", " ", 30, 40)}), "รุ่นอายุต้องมีชื่อ"},
      {Json::array({division("b", "ข", nullptr, nullptr)}), "ข: ต้องมีอายุต่ำสุดหรือสูงสุด"},
      {Json::array({division("b", "ข", -1, nullptr)}), "ข: อายุต้องอยู่ระหว่าง 0-150 ปี"},
      {Json::array({division("b", "ข", nullptr, 151)}), "ข: อายุต้องอยู่ระหว่าง 0-150 ปี"},
      {Json::array({division("b", "ข", 61, 60)}), "ข: อายุต่ำสุดมากกว่าอายุสูงสุด"},
      // The label is checked before the bounds of the same division.
      {Json::array({division("b", "", 61, 60)}), "รุ่นอายุต้องมีชื่อ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refuse(c.divisions), c.message) << c.divisions.dump();
    EXPECT_EQ(read_file(config()), before);
  }
}

// Equal bounds pass because only a maximum below the minimum is refused, and 0 and 150 are
// themselves allowed. "a" and " a" count as different keys, as keys are compared without trimming.
// Ranges may overlap: 60-60 lies inside 0-150.
TEST_F(AgeDivisions, EdgeValuesThatPass) {
  const Json list = Json::array({division("a", "หกสิบ", 60, 60), division(" a", "อื่น", 0, 150),
                                 division("b", "บน", 150, nullptr)});
  EXPECT_EQ(save(list), list);
  EXPECT_FALSE(check_age_divisions({}).has_value());
}

TEST_F(AgeDivisions, ArgumentsOfTheWrongShapeAreRefused) {
  EXPECT_EQ(err("save_age_divisions", {{"divisions", "55"}}),
            "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_age_divisions ได้รับค่า \"divisions\" ที่ไม่ใช่รายการ");
  EXPECT_EQ(refuse(Json::array({division("a", "ก", 1.5, nullptr)})),
            "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_age_divisions ได้รับค่า \"divisions[0].minAge\" "
            "ที่ไม่ใช่จำนวนเต็มหรือ null");
  // minAge and maxAge are missing too, but they are nullable, so label is the only key to report.
  EXPECT_EQ(refuse(Json::array({Json{{"key", "a"}}})),
            "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_age_divisions ไม่ได้รับค่า \"divisions[0].label\"");
  EXPECT_EQ(
      refuse(Json::array({Json{{"key", "a"}, {"label", 5}}})),
      "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_age_divisions ได้รับค่า \"divisions[0].label\" ที่ไม่ใช่ข้อความ");
  EXPECT_FALSE(fs::exists(config()));
}

TEST_F(AgeDivisions, SavingKeepsEveryOtherMemberAndSortsTheKeys) {
  write_file(
      config(),
      R"({"zebra": {"y": 1, "x": [3, 2]}, "gates": 9, "ageDivisions": [], "awardsTopN": 5})");
  EXPECT_EQ(save(three_divisions()), three_divisions());
  Json expected = Json::object();
  expected["ageDivisions"] = three_divisions();
  expected["awardsTopN"] = 5;
  expected["gates"] = 9;
  expected["zebra"] = Json{{"y", 1}, {"x", Json::array({3, 2})}};
  // The raw file has to be compared before get_app_config runs, because that command completes a
  // file that lacks keys, as this one does. "zebra" moves from first to last, while its inner y
  // stays before x.
  EXPECT_EQ(read_file(config()), expected.dump(2) + "\n");

  // The next start reads them as the installed list.
  Json app = ok("get_app_config");
  EXPECT_EQ(app["ageDivisions"], three_divisions());
  EXPECT_EQ(app["gates"], 9);
}

TEST_F(AgeDivisions, WithoutAFileTheDefaultsAreWrittenWithTheDivisions) {
  EXPECT_EQ(save(Json::array()), Json::array());
  Json written = Json::parse(read_file(config()));
  EXPECT_EQ(written.size(), 18u);
  EXPECT_EQ(written["ageDivisions"], Json::array());
  EXPECT_EQ(written["gates"], 12);
  EXPECT_EQ(written.begin().key(), "ageDivisions");
  // An empty list stays empty: no age divisions at all.
  EXPECT_EQ(ok("get_app_config")["ageDivisions"], Json::array());
}

// Two ways to be unusable: text that does not parse, and valid JSON that is not an object and so
// has no members to set. In the first case the parser's message is quoted without its bracketed
// "[json.exception...] " prefix.
TEST_F(AgeDivisions, AnUnreadableFileIsReportedAndKept) {
  const std::string not_json = "{\"gates\": 9,";
  write_file(config(), not_json);
  std::string message = refuse(three_divisions());
  EXPECT_TRUE(message.starts_with("อ่านไฟล์ config.json ไม่ได้ (")) << message;
  EXPECT_TRUE(message.ends_with(")")) << message;
  EXPECT_EQ(message.find("[json.exception"), std::string::npos) << message;
  EXPECT_EQ(read_file(config()), not_json);

  write_file(config(), "[1, 2]");
  EXPECT_EQ(refuse(three_divisions()), "config.json ต้องเป็น object");
  EXPECT_EQ(read_file(config()), "[1, 2]");
}

TEST_F(AgeDivisions, NoTemporaryFileIsLeftBeside) {
  save(three_divisions());
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(data())) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"config.json"});
}

// get_app_config rewrites a file that lacks keys or holds old values; a save
// landing between that read and that rewrite must not be undone by it.
TEST_F(AgeDivisions, ASaveBesideAReadThatRewritesTheFileIsKept) {
  for (int round = 0; round < 30; ++round) {
    // An older version's file lacks keys, so the read writes it back completed.
    write_file(config(), "{\"gates\": 12}\n");
    // The lower bound and key change with the round, so a list left over from the round before
    // cannot pass for this one.
    const Json mine = Json::array({division("r" + std::to_string(round), "รอบ", round, nullptr)});
    // Both threads wait until the other has arrived, so the read and the save start as close
    // together as possible; the rounds repeat this because the interleaving is up to chance.
    std::latch start(2);
    std::thread reader([&] {
      start.arrive_and_wait();
      (void)call("get_app_config");
    });
    start.arrive_and_wait();
    Result<Json> saved = call("save_age_divisions", {{"divisions", mine}});
    // Joined before the first ASSERT_, which returns from the test on failure: destroying a thread
    // that is still joinable would end the whole process.
    reader.join();
    ASSERT_TRUE(saved.ok()) << saved.message();
    ASSERT_EQ(ok("get_app_config")["ageDivisions"], mine) << "round " << round;
  }
}

}  // namespace
}  // namespace kestrune
