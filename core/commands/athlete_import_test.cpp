/*
 * Exercises, through the command dispatcher, reading a workbook into named sheets of text rows and
 * importing a list of athlete records into a tournament. The ok and err helpers run a command by
 * name and give its JSON answer or its error message. The import tests share a new tournament per
 * test and read it back with get_athletes, so a refusal is judged by what is stored as well as by
 * its message. One bad record refuses a whole list, while taken and blank names are passed over.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "test_support.hpp"

namespace kestrune {
namespace {

// The sample workbooks are found through a path fixed at compile time, not looked for beside the
// test binary.
const fs::path kTestData = fs::path(KESTRUNE_SOURCE_DIR) / "core/sheets/testdata";

class ReadXlsxSheets : public testing::CoreTest {};

TEST_F(ReadXlsxSheets, EverySheetInOrderAsNameAndRows) {
  Json r = ok("read_xlsx_sheets", {{"path", (kTestData / "cells.xlsx").string()}});
  ASSERT_TRUE(r.is_array());
  // A different count must stop the test, because the lines below index sheets 0 to 2.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].begin().key(), "name");  // keys in record order
  EXPECT_EQ(r[0]["name"], "รายชื่อ");
  // Cells arrive as strings, ages included, and the run of three spaces survives: names are
  // collapsed by the import, not by the reading.
  EXPECT_EQ(r[0]["rows"][1], Json({"สมชาย   ใจดี", "45", "30"}));
  // A sheet without cells is still listed, with an empty array of rows.
  EXPECT_EQ(r[1], Json({{"name", "ว่าง"}, {"rows", Json::array()}}));
  EXPECT_EQ(r[2]["rows"], Json({{"หนึ่ง"}}));
}

TEST_F(ReadXlsxSheets, FailuresAreMessages) {
  // The extension is right and the content is not, so the message comes from trying to read the
  // file.
  testing::write_file(data() / "list.xlsx", "not a workbook");
  EXPECT_EQ(err("read_xlsx_sheets", {{"path", (data() / "list.xlsx").string()}}),
            "เปิดไฟล์ Excel ไม่ได้ (ไฟล์เสียหายหรือไม่ใช่ไฟล์ Excel (.xlsx))");
  EXPECT_EQ(err("read_xlsx_sheets", Json::object()),
            "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง read_xlsx_sheets ไม่ได้รับค่า \"path\"");
}

// A workbook, like a backup, is read only from a regular file: a FIFO
// never answers and a device never ends. Both commands that read one from a
// chosen path refuse them without opening them, within a deadline.
TEST_F(ReadXlsxSheets, OnlyARegularFileIsReadAsAWorkbook) {
  const fs::path fifo = data() / "list.xlsx";
  // Nothing opens the other end, so a plain blocking open for reading would wait forever.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path device = data() / "zero.xlsx";
  fs::create_symlink("/dev/zero", device);
  for (const char* command : {"read_xlsx_sheets", "import_prize_formula"}) {
    for (const fs::path& p : {fifo, device}) {
      // Run in a child process, a blocked or endless read shows as an outcome that did not finish
      // instead of hanging the whole test run.
      auto outcome = testing::in_child([&] {
        return dispatch(state_, command, {{"path", p.string()}});
      });
      ASSERT_TRUE(outcome.finished) << command << " " << p << ": hung or crashed";
      // rfind with position 0 matches only at the start, so this compares the beginning of the
      // message and leaves its ending open.
      EXPECT_EQ(outcome.message.rfind("เปิดไฟล์ Excel ไม่ได้ (\"" + p.string() + "\" ไม่ใช่ไฟล์ปกติ", 0),
                0u)
          << command << ": " << outcome.message;
    }
  }
}

class ImportAthletes : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    tid_ = make_tournament();
  }
  // A valid record unless the caller says otherwise. The province is padded on purpose, so that
  // the stored value shows whether it was trimmed.
  static Json rec(const std::string& name, const std::string& sex = "male", int64_t age = 30) {
    return Json{{"name", name},
                {"age", age},
                {"sex", sex},
                {"province", "  เชียงใหม่ "},
                {"matchType", "บุคคล, ทีม"}};
  }
  Json import(const Json& list) {
    return ok("import_athletes", {{"tournamentId", tid_}, {"athletes", list}});
  }
  // Sorted by bytes, so the expected lists do not depend on the order in which get_athletes
  // answers. Latin names come before Thai ones.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& a : ok("get_athletes", {{"tournamentId", tid_}})) out.push_back(a["name"]);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string tid_;
};

TEST_F(ImportAthletes, AddsSkipsTakenNamesAndIgnoresBlankOnes) {
  ok("add_athlete", {{"tournamentId", tid_},
                     {"name", "มี อยู่แล้ว"},
                     {"age", 40},
                     {"sex", "female"},
                     {"address", nullptr},
                     {"province", "ลำปาง"},
                     {"phone", nullptr},
                     {"idCard", nullptr},
                     {"matchType", "บุคคล"},
                     {"medicalCondition", "ไม่มี"}});
  // The first record is stored with single spaces, so the second is already taken by its own list,
  // and the third matches the athlete added above. The two blank names appear in neither figure,
  // even the one with an invalid sex. With "Jane\tDoe" that makes 2 added and 2 skipped.
  Json r = import(Json::array({rec("  สมชาย   ใจดี "), rec("สมชาย ใจดี"), rec("มี  อยู่แล้ว", "female"),
                               rec("   ", "ชาย"), rec(""), rec("Jane\tDoe", "female", 45)}));
  EXPECT_EQ(r, (Json{{"added", 2}, {"skipped", {"สมชาย ใจดี", "มี อยู่แล้ว"}}}));
  EXPECT_EQ(names(), (std::vector<std::string>{"Jane Doe", "มี อยู่แล้ว", "สมชาย ใจดี"}));

  // An imported athlete is an ordinary one with the import's fixed fields.
  for (const auto& a : ok("get_athletes", {{"tournamentId", tid_}})) {
    if (a["name"] != "Jane Doe") continue;
    // The id is generated, so it is taken from the answer itself. The null fields and the medical
    // condition are not in the record: the import fills them in.
    EXPECT_EQ(a, (Json{{"id", a["id"]},
                       {"tournamentId", tid_},
                       {"name", "Jane Doe"},
                       {"age", 45},
                       {"sex", "female"},
                       {"address", nullptr},
                       {"province", "เชียงใหม่"},
                       {"phone", nullptr},
                       {"idCard", nullptr},
                       {"matchType", "บุคคล, ทีม"},
                       {"medicalCondition", "ไม่มี"}}));
  }
  EXPECT_EQ(import(Json::array()), (Json{{"added", 0}, {"skipped", Json::array()}}));
}

TEST_F(ImportAthletes, OneBadSexStoresNothing) {
  // The bad record stands between two good ones, so an empty list afterwards shows that the one
  // before it was not kept. The message quotes the normalised name but the sex as given.
  EXPECT_EQ(err("import_athletes",
                {{"tournamentId", tid_},
                 {"athletes", Json::array({rec("ก่อน"), rec("  ผิด  เพศ ", "ชาย"), rec("หลัง")})}}),
            "เพศของ \"ผิด เพศ\" ไม่ถูกต้อง: ชาย");
  EXPECT_TRUE(names().empty());
  // The check is exact: "Male" is not "male".
  EXPECT_EQ(err("import_athletes",
                {{"tournamentId", tid_}, {"athletes", Json::array({rec("ก", "Male")})}}),
            "เพศของ \"ก\" ไม่ถูกต้อง: Male");
}

TEST_F(ImportAthletes, AnAbsurdAgeOrNameStoresNothing) {
  std::string long_name;
  // Each letter takes three bytes in UTF-8, so this is 603 bytes but 201 characters, one over the
  // limit.
  for (int i = 0; i < 201; ++i) long_name += "ข";
  struct Case {
    Json records;
    std::string message;
  };
  // Age faults quote the name, whereas a name that is too long is identified by its place in the
  // list, counted from 1.
  const Case cases[] = {
      {Json::array({rec("ก่อน"), rec("  แก่  มาก ", "male", 121)}),
       "อายุของ \"แก่ มาก\" ต้องอยู่ระหว่าง 0 ถึง 120 ปี (ที่กรอกมา: 121)"},
      {Json::array({rec("ก่อน"), rec("ติดลบ", "female", -3)}),
       "อายุของ \"ติดลบ\" ต้องอยู่ระหว่าง 0 ถึง 120 ปี (ที่กรอกมา: -3)"},
      {Json::array({rec("ก่อน"), rec("กลาง"), rec(long_name)}),
       "ชื่อนักกีฬาคนที่ 3 ในรายการยาวเกิน 200 ตัวอักษร"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(err("import_athletes", {{"tournamentId", tid_}, {"athletes", c.records}}), c.message);
    EXPECT_TRUE(names().empty());
  }
  // Blank names are still ignored, whatever else their record holds.
  EXPECT_EQ(import(Json::array({rec("  ", "male", 500), rec("ร้อยยี่สิบ", "male", 120)}))["added"], 1);
}

TEST_F(ImportAthletes, ArgumentsAreCheckedBeforeAnything) {
  struct Case {
    Json athletes;
    std::string message;
  };
  Json no_age = rec("ก");
  no_age.erase("age");
  Json text_age = rec("ก");
  text_age["age"] = "30";
  // These paths count from 0, so "athletes[1]" is the second entry, unlike the place given for a
  // name that is too long.
  const Case cases[] = {
      {Json::object(),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง import_athletes ได้รับค่า \"athletes\" ที่ไม่ใช่รายการ"},
      {Json::array({rec("ก"), 5}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง import_athletes ได้รับค่า \"athletes[1]\" ที่ไม่ใช่ออบเจกต์"},
      {Json::array({no_age}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง import_athletes ไม่ได้รับค่า \"athletes[0].age\""},
      {Json::array({text_age}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง import_athletes ได้รับค่า \"athletes[0].age\" ที่ไม่ใช่จำนวนเต็ม"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(err("import_athletes", {{"tournamentId", tid_}, {"athletes", c.athletes}}),
              c.message);
  }
  EXPECT_EQ(err("import_athletes", {{"tournamentId", tid_}}),
            "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง import_athletes ไม่ได้รับค่า \"athletes\"");
  // One look at the end covers all the cases above, since anything they had stored would still be
  // listed.
  EXPECT_TRUE(names().empty());
}

}  // namespace
}  // namespace kestrune
