/*
 * Feeds small in-memory grids straight to parse_formula_grid, and sends real workbooks and the
 * stored JSON file through the export, import, list and delete commands. Results are compared as
 * JSON, so one expected value can hold either a formula or an error text. The grid cases share
 * sheet(), which puts their rows under a fixed three-row head, so the first prize row is row 4 in
 * the messages. The command tests work in the fixture's data directory and write
 * prize-formulas.json by hand when they need a legacy or damaged file.
 */
#include "commands/formulas.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace kestrune {
namespace {

using sheets::Cell;
using sheets::CellGrid;
using sheets::CellKind;

// KESTRUNE_SOURCE_DIR has to come from the build as a string; without it this line does not
// compile.
const fs::path kTestData = fs::path(KESTRUNE_SOURCE_DIR) / "core/sheets/testdata";

// An empty string gives the same default cell as E, not a text cell without characters. The
// pointer is dereferenced, so it must not be null.
Cell T(const char* s) { return *s ? Cell::of_text(s) : Cell{}; }
Cell N(double v) { return Cell::of_number(v); }
const Cell E{};

// A sheet with the template's header and the given prize rows below it.
CellGrid sheet(std::vector<std::vector<Cell>> prizes) {
  // Row 1 names the formula, row 2 is blank and row 3 is the header with its six columns. Adding
  // or removing a row here shifts the row numbers in the expected error texts below.
  CellGrid g = {
      {T("ชื่อสูตร"), T("ทดสอบ"), E, E, E, E},
      {E, E, E, E, E, E},
      {T("ชื่อรางวัล"), T("อันดับ"), T("เพศ"), T("% ของงบ"), T("จำนวนเงิน (บาท)"), T("จ่ายจาก")}};
  for (auto& p : prizes) {
    // Pads a short row with empty cells to the header's width, so a case lists cells only up to
    // the last one it needs.
    p.resize(6);
    g.push_back(std::move(p));
  }
  return g;
}

// Folds both outcomes into one value: an object when the parse works, a string with the message
// when it fails. Indexing the string by key throws, so a caller that expects a formula either
// checks is_object() first or counts on success.
Json parsed(const CellGrid& g, const std::string& fallback = "file") {
  auto f = parse_formula_grid(g, fallback);
  return f ? formula_to_json(*f) : Json(f.message());
}

// Takes Json parameters so that nullptr, a number or a text fits the same slot. All six keys are
// written, with null for a missing value, because the comparison with formula_to_json also sees
// absent keys.
Json prize(const char* name, Json rank, Json sex, Json percent, Json amount,
           const char* source = "budget") {
  return Json{{"name", name},       {"rank", rank},     {"sex", sex},
              {"percent", percent}, {"amount", amount}, {"source", source}};
}

// Each case is the single prize row under the fixed head, hence "แถว 4" in the error texts. The
// cases also pin how fields depend on each other: a rank without a sex gives "each", and a sex
// without a rank is dropped.
TEST(ParseFormulaGrid, OneRowEach) {
  struct Case {
    const char* what;
    std::vector<Cell> row;
    Json expected;  // the prize, or the row's error text
  };
  // Percent cells are scaled by their kind and size: the number 0.3 becomes 30 and 1 becomes 100,
  // while the number 30 stays 30 and the text "0.5 %" stays 0.5. Amounts are rounded to whole
  // baht, so 99.5 gives 100 and 99.4 gives 99.
  const Case cases[] = {
      {"fraction 0.3 is 30 %", {T("ก"), N(1), E, N(0.3)}, prize("ก", 1, "each", 30.0, nullptr)},
      {"text 30%", {T("ก"), N(1), E, T("30%")}, prize("ก", 1, "each", 30.0, nullptr)},
      {"plain 30", {T("ก"), N(1), E, N(30)}, prize("ก", 1, "each", 30.0, nullptr)},
      {"1 is 100 %", {T("ก"), N(1), E, N(1)}, prize("ก", 1, "each", 100.0, nullptr)},
      {"text 0.5% stays", {T("ก"), N(1), E, T(" 0.5 % ")}, prize("ก", 1, "each", 0.5, nullptr)},
      {"men only", {T("ก"), N(2), T("ชาย"), N(20)}, prize("ก", 2, "male", 20.0, nullptr)},
      {"women only", {T("ก"), T("3"), T("หญิง"), N(20)}, prize("ก", 3, "female", 20.0, nullptr)},
      {"both written out",
       {T("ก"), N(1), T("ชาย/หญิง"), N(20)},
       prize("ก", 1, "each", 20.0, nullptr)},
      {"no place, no sex",
       {T("ก"), E, T("ชาย"), E, N(500)},
       prize("ก", nullptr, nullptr, nullptr, 500)},
      {"99.5 rounds up", {T("ก"), E, E, E, N(99.5)}, prize("ก", nullptr, nullptr, nullptr, 100)},
      {"99.4 rounds down", {T("ก"), E, E, E, N(99.4)}, prize("ก", nullptr, nullptr, nullptr, 99)},
      {"text with commas",
       {T("ก"), E, E, E, T("1,500")},
       prize("ก", nullptr, nullptr, nullptr, 1500)},
      {"zero is an amount", {T("ก"), N(1), E, E, N(0)}, prize("ก", 1, "each", nullptr, 0)},
      {"reserve",
       {T("ก"), E, E, E, N(200), T("เงินสำรอง")},
       prize("ก", nullptr, nullptr, nullptr, 200, "reserve")},
      {"other source is the budget",
       {T("ก"), E, E, E, N(200), T("อื่น ๆ")},
       prize("ก", nullptr, nullptr, nullptr, 200)},
      {"a date cell is empty",
       {T("ก"), N(1), E, Cell::of(CellKind::Date), N(5)},
       prize("ก", 1, "each", nullptr, 5)},
      {"both",
       {T("ก"), N(1), E, N(30), N(100)},
       "แถว 4 (ก): ใส่ % หรือ จำนวนเงิน (บาท) อย่างใดอย่างหนึ่ง"},
      {"neither", {T("ก"), N(1)}, "แถว 4 (ก): ใส่ % หรือ จำนวนเงิน (บาท) อย่างใดอย่างหนึ่ง"},
      {"place 2.5", {T("ก"), N(2.5), E, N(30)}, "แถว 4 (ก): อันดับต้องเป็นเลขจำนวนเต็มตั้งแต่ 1"},
      {"place 0", {T("ก"), N(0), E, N(30)}, "แถว 4 (ก): อันดับต้องเป็นเลขจำนวนเต็มตั้งแต่ 1"},
      {"place in words", {T("ก"), T("หนึ่ง"), E, N(30)}, "แถว 4 (ก): อันดับต้องเป็นตัวเลข"},
      {"percent in words", {T("ก"), N(1), E, T("สามสิบ")}, "แถว 4 (ก): % ต้องเป็นตัวเลข"},
      {"percent 0", {T("ก"), N(1), E, N(0)}, "แถว 4 (ก): % ต้องมากกว่า 0"},
      {"amount in words", {T("ก"), E, E, E, T("ร้อย")}, "แถว 4 (ก): จำนวนเงินต้องเป็นตัวเลข"},
      {"negative amount", {T("ก"), E, E, E, N(-1)}, "แถว 4 (ก): จำนวนเงินติดลบไม่ได้"},
      {"amount past any budget", {T("ก"), E, E, E, N(1e300)}, "แถว 4 (ก): จำนวนเงินมากเกินไป"},
  };
  for (const auto& c : cases) {
    Json got = parsed(sheet({c.row}));
    // A string as the expected value means the whole parse must fail with exactly that text.
    if (c.expected.is_string()) {
      EXPECT_EQ(got, c.expected) << c.what;
    } else {
      // An assertion that stops the test, because a failed parse yields a string and the key
      // lookup below would throw. The message is printed with the case.
      ASSERT_TRUE(got.is_object()) << c.what << ": " << got;
      // Comparing with a one-element array also catches an extra prize made from the head rows.
      EXPECT_EQ(got["prizes"], Json::array({c.expected})) << c.what;
    }
  }
}

// Works on one grid that is changed step by step, so the order of the edits matters: each
// expectation relies on those made before it.
TEST(ParseFormulaGrid, NameHeaderAndRows) {
  // The label only has to begin with the word; the name is the next cell.
  CellGrid g = sheet({{T("ก"), E, E, E, N(1)}});
  g[0][0] = T("ชื่อสูตร:");
  EXPECT_EQ(parsed(g)["name"], "ทดสอบ");
  // With the label still there but its neighbour empty, the fallback name is used; with an empty
  // fallback as well, the parse fails and asks for the name.
  g[0][1] = E;
  EXPECT_EQ(parsed(g)["name"], "file");
  EXPECT_EQ(parsed(g, ""), "ไม่พบชื่อสูตร — กรอกช่องข้าง \"ชื่อสูตร\" ในแถวแรก");
  // Dropping the name row moves the header up to the second row. The parse still works, so the
  // header is searched for and not expected at a fixed row.
  g.erase(g.begin());
  EXPECT_EQ(parsed(g)["name"], "file");

  // Rows without a prize name are skipped; the row number counts the area's rows.
  CellGrid rows = sheet({{E, N(5)}, {T("ก"), E, E, E, N(1)}, {T("ข"), N(1), E, T("x")}});
  // The nameless row is row 4, "ก" is row 5 and "ข" is row 6, so a skipped row still counts and
  // the number matches what the user sees in the sheet.
  EXPECT_EQ(parsed(rows), "แถว 6 (ข): % ต้องเป็นตัวเลข");

  // "รางวัล" alone does not pass for the header "ชื่อรางวัล".
  EXPECT_EQ(parsed({{T("รางวัล")}, {T("ก")}}),
            "ไม่พบหัวตาราง \"ชื่อรางวัล\" — ใช้แม่แบบจากปุ่ม \"ดาวน์โหลดแม่แบบ Excel\"");
  // A header with only nameless rows below it is an error, not a formula with no prizes.
  EXPECT_EQ(parsed(sheet({{E, N(5)}})), "ไม่พบรายการรางวัลใต้หัวตาราง");

  // Missing columns read as empty; columns are found by their header words.
  CellGrid short_header = {{T("ชื่อรางวัล"), T("บาท")}, {T("ก"), N(300)}};
  // "บาท" alone is enough to find the amount column, although it is second here and fifth in the
  // template. The columns that are not there leave rank, sex and percent null and the source at
  // "budget".
  EXPECT_EQ(parsed(short_header)["prizes"],
            Json::array({prize("ก", nullptr, nullptr, nullptr, 300)}));
}

TEST(ParseFormulaXlsx, WorkbookFromASpreadsheetProgram) {
  auto f = parse_formula_xlsx(kTestData / "formula.xlsx");
  ASSERT_TRUE(f) << f.message();
  // Compares the name and the full list, so the order of the prizes counts too.
  EXPECT_EQ(
      formula_to_json(*f),
      (Json{{"name", "สูตรชมรม"},
            {"prizes", Json::array({prize("ชนะเลิศ", 1, "male", 30.0, nullptr),
                                    prize("รองชนะเลิศ", 2, "female", 30.0, nullptr),
                                    prize("อันดับ 3", 3, "each", 30.0, nullptr),
                                    prize("อันดับ 4", 4, "each", 100.0, nullptr),
                                    prize("น้ำใจนักกีฬา", nullptr, nullptr, nullptr, 100, "reserve"),
                                    prize("Gate in One", nullptr, nullptr, nullptr, 1000)})}}));
  auto missing = parse_formula_xlsx(kTestData / "none.xlsx");
  ASSERT_FALSE(missing);
  // Only the start is compared; the reason inside the brackets is left open.
  EXPECT_TRUE(missing.message().starts_with("เปิดไฟล์ Excel ไม่ได้ (")) << missing.message();
}

// Adds the path of the stored file, so a test can read or overwrite it without going through the
// commands.
class Formulas : public testing::CoreTest {
 protected:
  fs::path file() const { return data() / "prize-formulas.json"; }
};

// Ties the template writer to the parser: a changed header, row or number format in one must still
// be understood by the other. The Thai file name also takes a non-ASCII path through the command's
// JSON argument.
TEST_F(Formulas, TemplateReadsBackAsItsFivePrizes) {
  fs::path path = data() / "แม่แบบสูตรรางวัล.xlsx";
  EXPECT_EQ(ok("export_prize_formula_template", {{"path", path.string()}}), Json(nullptr));
  auto f = parse_formula_xlsx(path);
  ASSERT_TRUE(f) << f.message();
  EXPECT_EQ(formula_to_json(*f),
            (Json{{"name", "Top 4 + น้ำใจนักกีฬา"},
                  {"prizes",
                   Json::array({prize("ชนะเลิศ", 1, "each", 35.0, nullptr),
                                prize("รองชนะเลิศอันดับ 1", 2, "each", 26.0, nullptr),
                                prize("รองชนะเลิศอันดับ 2", 3, "each", 17.0, nullptr),
                                prize("ชมเชย", 4, "each", nullptr, 100),
                                prize("น้ำใจนักกีฬา", nullptr, nullptr, nullptr, 200, "reserve")})}}));
  auto book = sheets::open_workbook(path);
  ASSERT_TRUE(book);
  // The prize sheet has to come first, since the parser reads the first sheet of a workbook; the
  // help sheet follows it.
  EXPECT_EQ((*book)->sheet_names(), (std::vector<std::string>{"สูตรรางวัล", "วิธีกรอก"}));
  auto help = (*book)->read_sheet(1);
  ASSERT_TRUE(help);
  EXPECT_EQ(help->size(), 12u);

  // The folder does not exist, so the write fails. Only the two ends of the message are compared,
  // and the reason between them may vary.
  std::string failed = err("export_prize_formula_template",
                           {{"path", (data() / "no-such-folder" / "t.xlsx").string()}});
  EXPECT_TRUE(failed.starts_with("บันทึกแม่แบบไม่สำเร็จ (")) << failed;
  EXPECT_TRUE(failed.ends_with(") — ถ้าไฟล์เปิดอยู่ใน Excel ให้ปิดก่อน")) << failed;
}

TEST_F(Formulas, ImportReplacesByNameAndMovesToTheEnd) {
  // Before the first import the list is empty, not an error.
  EXPECT_EQ(ok("list_prize_formulas"), Json::array());
  fs::path tmpl = data() / "t.xlsx";
  ok("export_prize_formula_template", {{"path", tmpl.string()}});
  Json first = ok("import_prize_formula", {{"path", tmpl.string()}});
  EXPECT_EQ(first["name"], "Top 4 + น้ำใจนักกีฬา");
  ok("import_prize_formula", {{"path", (kTestData / "formula.xlsx").string()}});
  // The second import of the template removes its earlier entry and appends the new one, so the
  // order goes from template, club to club, template.
  ok("import_prize_formula", {{"path", tmpl.string()}});
  Json list = ok("list_prize_formulas");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["name"], "สูตรชมรม");
  EXPECT_EQ(list[1]["name"], "Top 4 + น้ำใจนักกีฬา");
  // Pretty-printed with two spaces, every key written.
  std::string text = testing::read_file(file());
  EXPECT_NE(text.find("\n  {\n    \"name\": \"สูตรชมรม\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"amount\": null"), std::string::npos);

  EXPECT_EQ(ok("delete_prize_formula", {{"name", "สูตรชมรม"}}), Json(nullptr));
  // Deleting a name that is not stored succeeds and changes nothing.
  EXPECT_EQ(ok("delete_prize_formula", {{"name", "ไม่มี"}}), Json(nullptr));
  list = ok("list_prize_formulas");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "Top 4 + น้ำใจนักกีฬา");

  // A failed import stores nothing.
  testing::write_file(data() / "bad.xlsx", "text");
  EXPECT_EQ(err("import_prize_formula", {{"path", (data() / "bad.xlsx").string()}}),
            "เปิดไฟล์ Excel ไม่ได้ (ไฟล์เสียหายหรือไม่ใช่ไฟล์ Excel (.xlsx))");
  EXPECT_EQ(ok("list_prize_formulas").size(), 1u);
}

// The legacy formula is recognised by its name together with its content: ten ranks of 10 percent
// each, open to both sexes.
TEST_F(Formulas, LegacyFormulaIsDroppedAndTheFileRewritten) {
  Json legacy = Json::array();
  for (int i = 1; i <= 10; ++i) {
    legacy.push_back(prize("อันดับ", i, "each", 10.0, nullptr));
  }
  testing::write_file(file(),
                      Json::array({{{"name", "Top 10 (ลดหลั่น)"}, {"prizes", legacy}}}).dump());
  EXPECT_EQ(ok("list_prize_formulas"), Json::array());
  // Only the list command has run since the file was written, so reading alone rewrites it.
  EXPECT_EQ(testing::read_file(file()), "[]");

  // The same name with another shape is a club's own formula and stays.
  legacy[0]["sex"] = "male";
  testing::write_file(file(),
                      Json::array({{{"name", "Top 10 (ลดหลั่น)"}, {"prizes", legacy}}}).dump());
  // One changed sex in ten prizes is enough to keep the formula.
  EXPECT_EQ(ok("list_prize_formulas").size(), 1u);
}

// The three texts fail at different depths: no valid JSON, an object where a list belongs, and a
// prize whose rank is text. One unreadable prize therefore makes the whole file unreadable.
TEST_F(Formulas, DamagedFileBlocksListImportAndDelete) {
  for (const char* bad :
       {"{not json", "{\"name\": 1}", "[{\"name\": \"x\", \"prizes\": [{\"rank\": \"1\"}]}]"}) {
    testing::write_file(file(), bad);
    std::string e = err("list_prize_formulas");
    EXPECT_TRUE(e.starts_with("อ่านไฟล์ prize-formulas.json ไม่ได้ (")) << e;
    EXPECT_TRUE(e.ends_with(") — ลบไฟล์นี้แล้วนำเข้าสูตรใหม่")) << e;
    // Delete and import read the file before they change it, so they stop with the same message as
    // the list and never replace the content.
    EXPECT_EQ(err("delete_prize_formula", {{"name", "x"}}), e);
    EXPECT_EQ(err("import_prize_formula", {{"path", (kTestData / "formula.xlsx").string()}}), e);
    EXPECT_EQ(testing::read_file(file()), bad);  // left for the organiser to remove
  }
}

}  // namespace
}  // namespace kestrune
