/*
 * Checks the workbook readers from the outside: fixtures and hand-built files go in, and cell
 * texts, sheet names or exact error messages are compared. Small helpers such as number-to-text,
 * date format recognition and archive path resolution are tested directly first. Whole-file tests
 * go through read_sheet_grids by path, so they also see the wrapped messages, while the format
 * tests call open_workbook_bytes and then read_sheet, which exposes the bare reason and each
 * cell's kind. The tf helpers build minimal files around the few bytes under test. Results convert
 * to false on failure, so they are checked before they are dereferenced.
 */
#include "sheets/workbook_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sheets/reader_internal.hpp"
#include "sheets/reader_test_files.hpp"
#include "test_support.hpp"

namespace kestrune::sheets {
namespace {

using kestrune::testing::TempDir;
using kestrune::testing::write_file;
using Rows = std::vector<std::vector<std::string>>;
namespace tf = testfiles;

const fs::path kTestData = fs::path(KESTRUNE_SOURCE_DIR) / "core/sheets/testdata";

TEST(CellText, EachKindOfValue) {
  struct Case {
    Cell cell;
    std::string text;
  };
  // Integer and Number cells must agree on whole values, so 30.0 gives "30" and not "30.0".
  // Not-a-number and infinity have no decimal form and give nothing. Trimming covers the no-break
  // space (bytes C2 A0) as well as spaces and tabs. In that literal the letter x ends the hex
  // escape because it is no hex digit; a letter from a to f there would be swallowed into the byte
  // value.
  const Case cases[] = {
      {Cell::of_integer(45), "45"},
      {Cell::of_integer(-7), "-7"},
      {Cell::of_number(30.0), "30"},
      {Cell::of_number(-30.0), "-30"},
      {Cell::of_number(1.5), "1.5"},
      {Cell::of_number(0.1), "0.1"},
      {Cell::of_number(-2.75), "-2.75"},
      {Cell::of_number(123456789.0), "123456789"},
      // Whole numbers past the 64-bit range stop at its ends instead of overflowing.
      {Cell::of_number(1e30), "9223372036854775807"},
      {Cell::of_number(-1e30), "-9223372036854775808"},
      {Cell::of_number(std::nan("")), ""},
      {Cell::of_number(std::numeric_limits<double>::infinity()), ""},
      {Cell::of_text("  สมชาย ใจดี \t"), "สมชาย ใจดี"},
      {Cell::of_text("\xC2\xA0x\xC2\xA0"), "x"},
      {Cell::of(CellKind::Boolean), ""},
      {Cell::of(CellKind::Date), ""},
      {Cell::of(CellKind::Error), ""},
      {Cell{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cell_text(c.cell), c.text) << c.text;
}

TEST(DateFormats, RecognisedByTheirCodes) {
  struct Case {
    const char* code;
    bool date;
  };
  // Letters count only outside quotes and colour brackets: "day " in quotes and the d of [Red] do
  // not make a date, while [h] does because it is elapsed hours. A locale prefix such as [$-41E]
  // is passed over and the d mmm yy behind it decides. The E of 0.00E+00 is an exponent.
  const Case cases[] = {
      {"d/m/yyyy", true},
      {"h:mm", true},
      {"[h]:mm:ss", true},
      {"[$-41E]d mmm yy", true},
      {"dd/mm/bbbb", true},
      {"mm:ss.0", true},
      {"h:mm AM/PM", true},
      {"General", false},
      {"0.00", false},
      {"0%", false},
      {"#,##0 \"บาท\"", false},
      {"[Red]0.00", false},
      {"\"day \"0", false},
      {"0.00E+00", false},
      {"@", false},
      {"#,##0_);[Red](#,##0)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_date_format_code(c.code), c.date) << c.code;
  // Built-in formats are judged by their number alone, with no code text to examine, so they need
  // a check of their own.
  EXPECT_TRUE(is_builtin_date_format(14));
  EXPECT_TRUE(is_builtin_date_format(22));
  EXPECT_FALSE(is_builtin_date_format(0));
  EXPECT_FALSE(is_builtin_date_format(9));
}

TEST(ResolvePart, StaysInsideTheArchive) {
  // The first argument is the folder of the part holding the reference. A leading slash discards
  // it, "." is dropped, ".." removes one folder and a backslash separates like a slash. Climbing
  // past the root gives an empty string: from "xl", the first ".." of "../../etc/passwd" uses up
  // xl and the second has nothing left to remove.
  EXPECT_EQ(resolve_part("xl", "worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
  EXPECT_EQ(resolve_part("xl", "/xl/worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
  EXPECT_EQ(resolve_part("xl/worksheets", "../sharedStrings.xml"), "xl/sharedStrings.xml");
  EXPECT_EQ(resolve_part("xl", "./a\\b.xml"), "xl/a/b.xml");
  EXPECT_EQ(resolve_part("xl", "../../etc/passwd"), "");
  EXPECT_EQ(resolve_part("", "../x"), "");
}

// The fixtures were saved by a spreadsheet program (see testdata/regenerate.sh).
TEST(ReadSheetGrids, FixturesOfEveryFormat) {
  // Every row is padded to the width of the used range, three columns here. Dates, booleans and
  // errors leave an empty text in their place, so the columns after them do not shift. The three
  // spaces inside the second row's name must survive, since only the ends of a text are trimmed.
  const Rows first = {
      {"ชื่อ", "อายุ", "ค่า"},       {"สมชาย   ใจดี", "45", "30"},
      {"Jane Doe", "-7", "1.5"}, {"วันที่", "", ""},  // a date and a time
      {"ตรรกะ", "", ""},                           // a boolean and a formula giving one
      {"สูตร", "45", "abc"},                        // formulas giving a number and a text
      {"ผิดพลาด", "", ""},                          // formulas giving errors
      {"เปอร์เซ็นต์", "0.25", ""},                    // a percentage, a formula giving a date
  };
  // One expected table serves all formats: the same content must read the same whichever reader
  // the extension selects.
  for (const char* file : {"cells.xlsx", "cells.xlsm", "cells.ods", "cells.xls"}) {
    SCOPED_TRACE(file);
    auto grids = read_sheet_grids(kTestData / file);
    ASSERT_TRUE(grids) << grids.message();
    ASSERT_EQ(grids->size(), 3u);
    EXPECT_EQ((*grids)[0].name, "รายชื่อ");
    EXPECT_EQ((*grids)[1].name, "ว่าง");
    EXPECT_EQ((*grids)[2].name, "Third");
    // Copied afresh for each file, so the .xls exception below cannot leak into another format if
    // the list is reordered.
    Rows expected = first;
    // That program stores 0 as the remembered result of a text formula in
    // .xls files; the reader gives what the file holds.
    if (std::string(file) == "cells.xls") expected[5][2] = "0";
    EXPECT_EQ((*grids)[0].rows, expected);
    // A sheet without values has no rows at all, not one row of empty texts, yet it keeps its
    // place among the sheets.
    EXPECT_TRUE((*grids)[1].rows.empty());
    EXPECT_EQ((*grids)[2].rows, (Rows{{"หนึ่ง"}}));
  }
}

TEST(ReadSheetGrids, JsonShapeKeepsWorkbookOrder) {
  auto grids = read_sheet_grids(kTestData / "cells.ods");
  ASSERT_TRUE(grids);
  EXPECT_EQ((*grids)[0].rows[0][0], "ชื่อ");  // the used range starts at C3
}

// GoogleTest builds a new fixture object for each test, so each test gets its own dir_ and files
// written by one test are not shared with another.
class BadWorkbooks : public ::testing::Test {
 protected:
  // Returns the full message of a failed read. Because read_sheet_grids both opens the file and
  // reads its sheets, this catches sheet failures as well as open failures. An unexpected success
  // records a test failure and returns an empty string instead of asking a good result for its
  // message.
  std::string open_error(const std::string& name, const std::string& bytes) {
    fs::path p = dir_.path / name;
    write_file(p, bytes);
    auto r = read_sheet_grids(p);
    EXPECT_FALSE(r) << name;
    return r ? "" : r.message();
  }
  TempDir dir_;
};

TEST_F(BadWorkbooks, OpenFailuresGiveTheOpenMessage) {
  std::string real = kestrune::testing::read_file(kTestData / "cells.xlsx");
  std::string real_xls = kestrune::testing::read_file(kTestData / "cells.xls");
  struct Case {
    std::string name, bytes, reason;
  };
  // The extension picks the reader and the content then has to fit it, which is why the bytes of a
  // good .xlsx fail as .ods, .xlsb or with no extension. Half of an .xlsx is still damaged
  // although its start is intact, because a zip archive keeps its directory at the end. The .csv
  // case is refused by name, so the message suggests formats instead of calling the file damaged.
  const Case cases[] = {
      {"renamed.xlsx", "ชื่อ,อายุ\nสมชาย,45\n", "ไฟล์เสียหายหรือไม่ใช่ไฟล์ Excel (.xlsx)"},
      {"cut.xlsx", real.substr(0, real.size() / 2), "ไฟล์เสียหายหรือไม่ใช่ไฟล์ Excel (.xlsx)"},
      {"renamed.ods", "plain text", "ไฟล์เสียหายหรือไม่ใช่ไฟล์ OpenDocument (.ods)"},
      {"renamed.xls", "plain text", "ไฟล์เสียหายหรือไม่ใช่ไฟล์ Excel 97-2003 (.xls)"},
      {"cut.xls", real_xls.substr(0, 1500), "ไฟล์เสียหายหรือไม่ใช่ไฟล์ Excel 97-2003 (.xls)"},
      {"empty.xlsx", "", "ไฟล์เสียหายหรือไม่ใช่ไฟล์ Excel (.xlsx)"},
      {"book.xlsb", real,
       "ไฟล์ .xlsb (Excel Binary Workbook) ยังอ่านไม่ได้ — เปิดใน Excel แล้วบันทึกเป็น .xlsx ก่อน"},
      {"list.csv", "a,b", "ไม่รองรับไฟล์นามสกุล .csv — ใช้ไฟล์ .xlsx, .xlsm, .xls หรือ .ods"},
      {"entries", real, "ชื่อไฟล์ต้องลงท้ายด้วยชนิดไฟล์ เช่น .xlsx, .xlsm, .xls หรือ .ods"},
      // A workbook package with the wrong extension is judged by its extension.
      {"package.ods", real, "ไฟล์เสียหายหรือไม่ใช่ไฟล์ OpenDocument (.ods)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(open_error(c.name, c.bytes), "เปิดไฟล์ Excel ไม่ได้ (" + c.reason + ")");
  }
  // Only the wrapper is compared for a file that does not exist; the reason inside the brackets is
  // left open.
  auto missing = read_sheet_grids(dir_.path / "none.xlsx");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.message().starts_with("เปิดไฟล์ Excel ไม่ได้ (")) << missing.message();
  // The extension is compared without regard to case.
  write_file(dir_.path / "UPPER.XLSX", real);
  EXPECT_TRUE(read_sheet_grids(dir_.path / "UPPER.XLSX"));
}

TEST_F(BadWorkbooks, SheetFailuresNameTheSheet) {
  struct Case {
    std::string name, bytes, reason;
  };
  // Each file opens, and the failure comes only when its sheet is read. In far.xlsx two values
  // span 1048576 × 16384, over 17 billion cells, so the range must be refused before a grid is
  // allocated. A0 is no cell because rows count from 1. Index 7 points past a table of one string.
  // In repeat.ods a single stored row stands for 1048576 × 3 = 3145728 cells, above the limit of
  // 2000000, so repeats must be counted as expanded.
  const Case cases[] = {
      // One value at A1 and one at the last cell of a sheet: a used range far past any list.
      {"far.xlsx",
       tf::xlsx({R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row>)"
                 R"(<row r="1048576"><c r="XFD1048576"><v>2</v></c></row></sheetData>)"}),
       "ช่วงข้อมูลของชีตใหญ่เกินไป (1048576 แถว × 16384 คอลัมน์)"},
      {"badref.xlsx", tf::xlsx({R"(<sheetData><row><c r="A0"><v>1</v></c></row></sheetData>)"}),
       "ไฟล์เสียหายหรือไม่ใช่ไฟล์ Excel (.xlsx)"},
      {"nostring.xlsx",
       tf::xlsx({R"(<sheetData><row><c t="s"><v>7</v></c></row></sheetData>)"}, {"<t>a</t>"}),
       "เซลล์อ้างถึงข้อความที่ไม่มีอยู่ในไฟล์"},
      {"badxml.xlsx", tf::xlsx({"<sheetData><row><c><v>1</v></row></sheetData>"}),
       "ส่วน xl/worksheets/sheet1.xml ของไฟล์เสียหาย (XML ผิดรูปแบบที่ตำแหน่ง"},
      // A million rows repeating one value.
      {"repeat.ods",
       tf::ods(
           R"(<table:table table:name="S"><table:table-row table:number-rows-repeated="1048576">)"
           R"(<table:table-cell table:number-columns-repeated="3" office:value-type="float" )"
           R"(office:value="1"/></table:table-row></table:table>)"),
       "ชีตมีเซลล์ข้อมูลเกิน 2000000 เซลล์"},
  };
  for (const auto& c : cases) {
    fs::path p = dir_.path / c.name;
    write_file(p, c.bytes);
    auto r = read_sheet_grids(p);
    ASSERT_FALSE(r) << c.name;
    // The .ods body names its own table S, while the .xlsx bodies carry no name and get Sheet1
    // from the builder.
    std::string start = c.name.ends_with(".ods") ? "อ่านชีต \"S\" ไม่ได้ (" : "อ่านชีต \"Sheet1\" ไม่ได้ (";
    // Compared by its start only, because the XML reason goes on with a position that this test
    // does not pin down.
    EXPECT_TRUE(r.message().starts_with(start + c.reason)) << c.name << ": " << r.message();
  }
}

TEST_F(BadWorkbooks, RelationshipsCannotLeaveTheArchive) {
  // A worksheet relationship pointing above the package root is a missing sheet.
  std::string bytes = tf::zip(
      {{"_rels/.rels",
        R"(<Relationships><Relationship Id="r" Type="x/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
       {"xl/workbook.xml",
        R"(<workbook xmlns:r="r"><sheets><sheet name="A" r:id="r1"/></sheets></workbook>)"},
       {"xl/_rels/workbook.xml.rels",
        R"(<Relationships><Relationship Id="r1" Type="x/worksheet" Target="../../../etc/passwd"/></Relationships>)"}});
  // Relative to xl, the first ".." reaches the package root and the next would leave it, so the
  // target resolves to nothing. The workbook still opens and the failure belongs to sheet A,
  // reported as missing data and not as a damaged file.
  EXPECT_EQ(open_error("escape.xlsx", bytes), "อ่านชีต \"A\" ไม่ได้ (ไม่พบข้อมูลของชีตในไฟล์)");
}

// Flattens a grid with cell_text, the rule the import uses. The kind is lost here: a boolean, a
// date, an error and an empty cell all become "", so tests that care must look at the cells
// themselves.
Rows texts(const CellGrid& grid) {
  Rows out;
  for (const auto& row : grid) {
    out.emplace_back();
    for (const auto& c : row) out.back().push_back(cell_text(c));
  }
  return out;
}

// Uses EXPECT and early returns because ASSERT macros work only in functions returning void. On
// failure it returns no rows, so the caller's comparison fails too, after the real reason has been
// logged.
Rows first_sheet(const std::string& bytes, std::string_view ext) {
  auto book = open_workbook_bytes(bytes, ext);
  EXPECT_TRUE(book) << (book ? "" : book.message());
  if (!book) return {};
  auto grid = (*book)->read_sheet(0);
  EXPECT_TRUE(grid) << (grid ? "" : grid.message());
  return grid ? texts(*grid) : Rows{};
}

TEST(XlsxReader, CellsOfEveryStoredShape) {
  // The used range starts at B2, making column B the first text of each row. The cell without a
  // reference follows D2 and so lands in E2, and the later ones count on up to J2, nine columns in
  // all. The second row has no number either and becomes row 3.
  std::string body = R"(<sheetData><row r="2">)"
                     R"(<c r="B2" t="inlineStr"><is><t> inline </t></is></c>)"
                     R"(<c r="C2" t="s"><v>0</v></c>)"
                     R"(<c r="D2" t="s"><v>1</v></c>)"
                     R"(<c t="b"><v>1</v></c>)"  // no reference: the next column
                     R"(<c t="e"><v>#N/A</v></c>)"
                     R"(<c t="d"><v>2024-01-02</v></c>)"
                     R"(<c t="str"><f>A1</f><v>from formula</v></c>)"
                     R"(<c><f>1+1</f></c>)"  // a formula never calculated: empty
                     R"(<c><v>1E+3</v></c>)"
                     R"(</row><row><c r="B3"><v>0.5</v></c></row></sheetData>)";
  // The first shared string is made of runs joined in order, including the run that is a single
  // space, while the phonetic text in rPh is left out. In the second, _x000D_ is the escape for a
  // carriage return and must come back as that character. The number 1E+3 is shown as 1000, and
  // the lone B3 is padded to nine columns.
  Rows rows = first_sheet(
      tf::xlsx({body},
               {"<r><t>John</t></r><r><t xml:space=\"preserve\"> </t></r><r><t>Smith</t></r>"
                "<rPh><t>ignored</t></rPh>",
                "<t>line_x000D_two</t>"}),
      ".xlsx");
  EXPECT_EQ(rows,
            (Rows{{"inline", "John Smith", "line\rtwo", "", "", "", "from formula", "", "1000"},
                  {"0.5", "", "", "", "", "", "", "", ""}}));
}

TEST(XlsxReader, PrefixedElementsAndChartSheets) {
  // Full relationship type addresses are used here, where other tests shorten them to a prefix
  // before the last slash.
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string bytes = tf::zip(
      {{"_rels/.rels", "<Relationships><Relationship Id=\"a\" Type=\"" + rel +
                           "/officeDocument\" Target=\"/book.xml\"/></Relationships>"},
       {"book.xml",
        R"(<x:workbook xmlns:x="m" xmlns:r="r"><x:sheets><x:sheet name="Chart" r:id="c"/>)"
        R"(<x:sheet name="Data" r:id="d"/></x:sheets></x:workbook>)"},
       {"_rels/book.xml.rels",
        "<Relationships><Relationship Id=\"c\" Type=\"" + rel +
            "/chartsheet\" Target=\"c.xml\"/><Relationship Id=\"d\" Type=\"" + rel +
            "/worksheet\" Target=\"d.xml\"/></Relationships>"},
       {"d.xml", R"(<x:worksheet xmlns:x="m"><x:sheetData><x:row r="1"><x:c r="A1"><x:v>7</x:v>)"
                 R"(</x:c></x:row></x:sheetData></x:worksheet>)"}});
  // The workbook part sits at the package root and its elements carry a prefix, so neither the
  // usual xl folder nor unprefixed names may be assumed. The chart's target c.xml is absent from
  // the archive on purpose: a chart sheet gives an empty grid without its part being needed, and
  // still holds index 0 so that Data stays at 1.
  auto book = open_workbook_bytes(bytes, ".xlsx");
  ASSERT_TRUE(book) << book.message();
  EXPECT_EQ((*book)->sheet_names(), (std::vector<std::string>{"Chart", "Data"}));
  auto chart = (*book)->read_sheet(0);
  ASSERT_TRUE(chart);
  EXPECT_TRUE(chart->empty());
  auto data = (*book)->read_sheet(1);
  ASSERT_TRUE(data);
  EXPECT_EQ(texts(*data), (Rows{{"7"}}));
}

TEST(OdsReader, RepeatsSpansCoveredCellsAndText) {
  // The empty rows before and after the data must cost nothing: the trailing block alone stands
  // for 1048570 × 1024 cells, over a billion, and would exhaust the budget if counted. Rows inside
  // a group are read like others. A repeated cell is copied, a cell covered by a merge keeps its
  // own value, and text:s with a count of 2 adds two spaces. Paragraphs are joined by a line
  // break. The calcext error type overrides the float beside it, so its 2 does not appear.
  std::string body =
      R"(<table:table table:name="S">)"
      R"(<table:table-row table:number-rows-repeated="3"><table:table-cell/></table:table-row>)"
      R"(<table:table-row-group><table:table-row>)"
      R"(<table:table-cell table:number-columns-repeated="2" office:value-type="string"><text:p>a<text:s table:c="2"/>b</text:p></table:table-cell>)"
      R"(<table:covered-table-cell office:value-type="float" office:value="3"/>)"
      R"(<table:table-cell office:value-type="string"><text:p>one</text:p><text:p><text:span>two</text:span> <text:span>three</text:span></text:p></table:table-cell>)"
      R"(<table:table-cell office:value-type="float" office:value="2" calcext:value-type="error"><text:p>#N/A</text:p></table:table-cell>)"
      R"(<table:table-cell office:value-type="currency" office:value="12.5"/>)"
      R"(<table:table-cell><text:p>untyped</text:p></table:table-cell>)"
      R"(</table:table-row></table:table-row-group>)"
      R"(<table:table-row table:number-rows-repeated="1048570"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>)"
      R"(</table:table>)";
  EXPECT_EQ(first_sheet(tf::ods(body), ".ods"),
            (Rows{{"a  b", "a  b", "3", "one\ntwo three", "", "12.5", "untyped"}}));
}

TEST(XlsReader, FormulaResultsBooleansAndErrors) {
  using tf::le16;
  using tf::le32;
  using tf::le64;
  using tf::record;
  // Builds a formula record whose value must be exactly 8 bytes, as the fields behind it are found
  // by position. The formula bytes are given with an explicit length of 3 because they end in a
  // zero byte; without it the string would stop at 2 bytes and contradict the length written
  // before it.
  auto formula = [](uint16_t row, uint16_t col, const std::string& value) {
    return record(0x0006, le16(row) + le16(col) + le16(15) + value + le16(0) + le32(0) + le16(3) +
                              std::string("\x1E\x01\x00", 3));
  };
  // A formula's 8-byte result is a double unless its last two bytes are FF FF; then the first byte
  // gives the type: 0 for text, 1 for a boolean, 3 for an empty text. The text itself comes in the
  // record that follows, so those two records must stay adjacent. In the 0x0205 records the second
  // of the last two bytes tells an error (1) from a boolean (0).
  std::string cells =
      record(0x0203, le16(0) + le16(0) + le16(15) + le64(0x4046800000000000ull)) +  // 45
      formula(0, 1, std::string("\0\0\0\0\0\0\xFF\xFF", 8)) +  // text result…
      record(0x0207, le16(2) + std::string(1, '\x01') + le16(0x0E1C) + le16(0x0E25)) +  // …"ผล"
      formula(0, 2, std::string("\x01\0\x01\0\0\0\xFF\xFF", 8)) +                       // TRUE
      record(0x0205, le16(0) + le16(3) + le16(15) + std::string("\x01\x00", 2)) +       // TRUE
      record(0x0205, le16(0) + le16(4) + le16(15) + std::string("\x07\x01", 2)) +       // #DIV/0!
      formula(1, 0, le64(0x3FF8000000000000ull)) +                                      // 1.5
      formula(1, 1, std::string("\x03\0\0\0\0\0\xFF\xFF", 8));                          // ""
  auto book = open_workbook_bytes(tf::xls(cells), ".xls");
  ASSERT_TRUE(book) << book.message();
  EXPECT_EQ((*book)->sheet_names(), (std::vector<std::string>{"S"}));
  auto grid = (*book)->read_sheet(0);
  ASSERT_TRUE(grid) << grid.message();
  EXPECT_EQ(texts(*grid), (Rows{{"45", "ผล", "", "", ""}, {"1.5", "", "", "", ""}}));
  // The kinds are checked separately because the texts above are empty for booleans and errors
  // alike and could not tell them from missing cells.
  EXPECT_EQ((*grid)[0][2].kind, CellKind::Boolean);
  EXPECT_EQ((*grid)[0][3].kind, CellKind::Boolean);
  EXPECT_EQ((*grid)[0][4].kind, CellKind::Error);
}

TEST(XlsReader, SharedStringsLabelsAndNumbers) {
  using tf::le16;
  using tf::le32;
  using tf::le64;
  using tf::record;
  // Encodes text as UTF-16 little-endian, two bytes per unit, the form announced by a flags byte
  // of 1. A flags byte of 0 means one byte per character. The lengths in the string table count
  // units, not bytes, so สมชาย is 5: two before the CONTINUE record and three after it.
  auto wide = [](const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += le16(static_cast<uint16_t>(c));
    return out;
  };
  // Four strings; the last one runs on into a CONTINUE record behind its own flags byte.
  std::string sst = record(0x00FC, le32(4) + le32(4) +                                   //
                                       le16(4) + std::string(1, '\x01') + wide(u"ชื่อ") +  //
                                       le16(4) + std::string(1, '\0') + "Jane" +         //
                                       le16(2) + std::string(1, '\x08') + le16(1) + "ab" + le32(0) +
                                       le16(5) + std::string(1, '\x01') + wide(u"สม")) +
                    record(0x003C, std::string(1, '\x01') + wide(u"ชาย"));
  // A date format and a cell style using it (style 16, after the 16 built in).
  std::string date_style = record(0x041E, le16(164) + le16(8) + std::string(1, '\0') + "d/m/yyyy") +
                           record(0x00E0, le16(0) + le16(164) + le16(1) + std::string(14, '\0'));
  // Style 15 is the plain default; passing 16 selects the date style defined above.
  auto at = [](uint16_t row, uint16_t col, uint16_t xf = 15) {
    return le16(row) + le16(col) + le16(xf);
  };
  // The low two bits of a packed number say how to read it: 2 marks an integer in the upper 30
  // bits, 1 a division by 100. So (45 << 2) | 2 is 45 and (3000 << 2) | 3 is 30, while 0x3FF80000
  // has both clear and is the upper half of the double 1.5. The 0x00BD record packs several such
  // numbers: row, first column, style and value pairs, then last column.
  std::string cells = record(0x00FD, at(0, 0) + le32(0)) + record(0x00FD, at(0, 1) + le32(1)) +
                      record(0x00FD, at(0, 2) + le32(2)) + record(0x00FD, at(0, 3) + le32(3)) +
                      record(0x00FD, at(0, 4) + le32(99)) +  // no such string: nothing
                      record(0x0204, at(1, 0) + le16(3) + std::string(1, '\0') + "lbl") +
                      record(0x027E, at(1, 1) + le32((45u << 2) | 2u)) +    // integer
                      record(0x027E, at(1, 2) + le32(0x3FF80000u)) +        // 1.5
                      record(0x027E, at(1, 3) + le32((3000u << 2) | 3u)) +  // 3000 / 100
                      record(0x00BD, le16(2) + le16(0) + le16(15) + le32((7u << 2) | 2u) +
                                         le16(15) + le32((8u << 2) | 2u) + le16(1)) +
                      record(0x0203, at(2, 2, 16) + le64(0x40E5F5A000000000ull));  // a date
  auto book = open_workbook_bytes(tf::xls(cells, sst + date_style), ".xls");
  ASSERT_TRUE(book) << book.message();
  auto grid = (*book)->read_sheet(0);
  ASSERT_TRUE(grid) << grid.message();
  // The cell naming string 99 is dropped and does not widen the used range, so rows have four
  // columns, not five. This differs from .xlsx, where a missing string fails the sheet. The third
  // string's formatting run is skipped, leaving just "ab".
  EXPECT_EQ(texts(*grid),
            (Rows{{"ชื่อ", "Jane", "ab", "สมชาย"}, {"lbl", "45", "1.5", "30"}, {"7", "8", "", ""}}));
  // The date is stored as the plain number 44973; only its style marks it as a date, so a reader
  // ignoring styles would show that number.
  EXPECT_EQ((*grid)[2][2].kind, CellKind::Date);
}

TEST(XlsReader, OlderFormatsAreRefused) {
  std::string file = tf::xls("");
  // The globals' BOF says BIFF5 (Excel 95).
  size_t at = file.find(std::string("\x09\x08\x10\x00\x00\x06", 6));
  ASSERT_NE(at, std::string::npos);
  // Offset 5 is the high byte of the little-endian version, turning 0x0600 into 0x0500 without
  // moving anything else in the file.
  file[at + 5] = '\x05';
  auto book = open_workbook_bytes(file, ".xls");
  ASSERT_FALSE(book);
  EXPECT_EQ(book.message(),
            "ไฟล์ .xls รุ่นเก่า (Excel 95 หรือก่อนหน้า) ยังอ่านไม่ได้ — เปิดแล้วบันทึกเป็น .xlsx ก่อน");
}

TEST(XlsReader, EncryptedWorkbooksAreRefused) {
  // A password record in the workbook's globals.
  std::string file = tf::xls("");
  // A record of the same size is swapped in, two bytes of data for two, so the lengths and offsets
  // stored elsewhere in the file still hold and the password record is the only difference the
  // reader meets.
  std::string needle = tf::record(0x0042, tf::le16(1200));
  size_t at = file.find(needle);
  ASSERT_NE(at, std::string::npos);
  file.replace(at, needle.size(), tf::record(0x002F, tf::le16(0)));
  auto book = open_workbook_bytes(file, ".xls");
  ASSERT_FALSE(book);
  EXPECT_EQ(book.message(), "ไฟล์นี้ตั้งรหัสผ่านไว้ — เอารหัสผ่านออกแล้วบันทึกไฟล์ก่อนนำเข้า");
}

}  // namespace
}  // namespace kestrune::sheets
