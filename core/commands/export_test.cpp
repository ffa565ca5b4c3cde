// The export commands, checked by reading the written files back: workbooks
// are unzipped and their XML parsed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.hpp"

namespace kestrune {
namespace {

using testing::read_file;
using testing::write_file;

// ---- Reading a workbook back ----

struct ZipCloser {
  // Archives here are opened only for reading, so the handle is dropped with zip_discard, which
  // writes nothing back. unique_ptr skips the deleter for a null handle, so a failed zip_open
  // needs no special case.
  void operator()(zip_t* z) const { zip_discard(z); }
};

// One worksheet cell after lookup. For a shared string the value already holds the text rather
// than its index, while type keeps the "s", so a test can tell the text "0812345678" from a
// number.
struct Cell {
  std::string type;   // "s" shared string, "" number or blank
  std::string value;  // the text, or the number as written
  // Index into WorkbookFile::styles; a cell without the attribute reads as 0.
  size_t style = 0;
};

// One cell format with its font, fill and border references already followed. The defaults stand
// only until parse_styles fills the entry; an attribute absent from the file then reads as zero or
// an empty text.
struct Style {
  std::string num_format;
  bool bold = false;
  double font_size = 11;
  std::string font_color;
  // Colour as eight hex digits with the alpha first, such as "FFE5E7EB"; empty when the fill names
  // no foreground colour.
  std::string fill;
  bool thin_border = false;
};

// What the tests need from one worksheet. The cells map holds just the cells present in the XML,
// so a missing key means that no cell was written, which is different from a cell whose value is
// empty.
struct Sheet {
  std::string name;
  std::map<std::string, Cell> cells;  // by reference, "A1"
  std::map<int, double> widths;       // by 1-based column
  // Set only for a frozen pane, so an empty optional means the sheet scrolls freely. The splits
  // below then count the frozen rows and columns.
  std::optional<std::string> frozen_top_left;
  double y_split = 0;
  double x_split = 0;
};

// Reads a whole workbook in its constructor and leaves plain sheets and styles for the tests to
// inspect. Problems are recorded with ADD_FAILURE because gtest's fatal ASSERT macros work only in
// functions returning void, not in constructors or value-returning helpers. Reading therefore goes
// on after a bad entry, and after a failed open both lists are simply empty.
class WorkbookFile {
 public:
  explicit WorkbookFile(const fs::path& path) {
    int error = 0;
    zip_.reset(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!zip_) {
      ADD_FAILURE() << "not a zip archive: " << path;
      return;
    }
    parse();
  }

  std::vector<Sheet> sheets;
  std::vector<Style> styles;

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& s : sheets) out.push_back(s.name);
    return out;
  }

 private:
  // Returns one archive entry unpacked. The size from zip_stat is the uncompressed one, so a
  // single read into a buffer of that length must fill it completely; a shorter read is reported
  // as a failure. A missing entry is reported too and gives an empty text, which xml() then
  // reports again as unparsable.
  std::string entry(const std::string& name) {
    zip_stat_t st;
    if (zip_stat(zip_.get(), name.c_str(), 0, &st) != 0) {
      ADD_FAILURE() << "missing entry " << name;
      return {};
    }
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> f(zip_fopen(zip_.get(), name.c_str(), 0),
                                                         &zip_fclose);
    std::string bytes(st.size, '\0');
    if (!f || zip_fread(f.get(), bytes.data(), st.size) != static_cast<zip_int64_t>(st.size))
      ADD_FAILURE() << "unreadable entry " << name;
    return bytes;
  }

  // load_buffer keeps its own copy of the bytes, so the local string may go away. Nodes taken from
  // the result are only handles into the document: callers must hold it in a variable for as long
  // as they use them.
  pugi::xml_document xml(const std::string& name) {
    pugi::xml_document doc;
    std::string bytes = entry(name);
    auto parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed) ADD_FAILURE() << name << ": " << parsed.description();
    return doc;
  }

  // Loads the shared strings before the sheets, because text cells store only an index into them.
  // Sheets are then visited in the order of workbook.xml, which is the tab order that names()
  // reports.
  void parse() {
    std::vector<std::string> shared;
    zip_stat_t st;
    // This part is probed first instead of being read through entry(), which would fail the test
    // for a workbook that has no shared strings. Each "si" adds exactly one element, even when its
    // text is empty, so positions stay equal to the indexes the cells use.
    if (zip_stat(zip_.get(), "xl/sharedStrings.xml", 0, &st) == 0) {
      auto doc = xml("xl/sharedStrings.xml");
      for (auto si : doc.child("sst").children("si"))
        shared.emplace_back(si.child("t").text().get());
    }
    parse_styles();

    // workbook.xml gives a sheet's name and a relationship id, not its location. The rels part
    // maps that id to a path relative to "xl/", hence the prefix added when the sheet is opened.
    std::map<std::string, std::string> targets;
    auto rels = xml("xl/_rels/workbook.xml.rels");
    for (auto r : rels.child("Relationships").children("Relationship"))
      targets[r.attribute("Id").value()] = r.attribute("Target").value();
    auto wb = xml("xl/workbook.xml");
    for (auto s : wb.child("workbook").child("sheets").children("sheet")) {
      Sheet sheet;
      sheet.name = s.attribute("name").value();
      auto doc = xml("xl/" + targets[s.attribute("r:id").value()]);
      auto ws = doc.child("worksheet");
      // One "col" element can cover a range of columns: min 2 and max 4 would give entries 2, 3
      // and 4. Expanding the range lets a test ask for any single column.
      for (auto col : ws.child("cols").children("col"))
        for (int c = col.attribute("min").as_int(); c <= col.attribute("max").as_int(); ++c)
          sheet.widths[c] = col.attribute("width").as_double();
      auto pane = ws.child("sheetViews").child("sheetView").child("pane");
      // A pane can also be a movable split, so its presence alone does not count as frozen.
      if (pane && std::string(pane.attribute("state").value()) == "frozen") {
        sheet.frozen_top_left = pane.attribute("topLeftCell").value();
        sheet.y_split = pane.attribute("ySplit").as_double();
        sheet.x_split = pane.attribute("xSplit").as_double();
      }
      for (auto row : ws.child("sheetData").children("row")) {
        for (auto c : row.children("c")) {
          Cell cell;
          cell.type = c.attribute("t").value();
          cell.style = c.attribute("s").as_uint();
          std::string v = c.child("v").text().get();
          // For type "s" the stored value is an index: "3" means shared[3]. Both stoul and at()
          // throw on a bad index, so a broken reference fails the test instead of giving a wrong
          // text. A cell without a "v" child keeps an empty value but is still entered in the map.
          cell.value = cell.type == "s" ? shared.at(std::stoul(v)) : v;
          sheet.cells[c.attribute("r").value()] = cell;
        }
      }
      sheets.push_back(std::move(sheet));
    }
  }

  // Flattens the style tables into one entry per "xf" of cellXfs. The entries must stay in file
  // order and none may be skipped, since a cell's style number is its position in that list.
  void parse_styles() {
    auto doc = xml("xl/styles.xml");
    auto root = doc.child("styleSheet");
    // Custom formats are listed in the file, built-in ones are known by number alone. General is
    // therefore entered here by hand, and the lookup below falls back to 3 and 4; any other
    // unlisted number gives an empty format and would fail a comparison.
    std::map<unsigned, std::string> formats = {{0, "General"}};
    for (auto f : root.child("numFmts").children("numFmt"))
      formats[f.attribute("numFmtId").as_uint()] = f.attribute("formatCode").value();
    // An xf refers to its font, fill and border by position, so the children are gathered into
    // vectors for indexed access. They are handles into doc, which lives until the end of this
    // function.
    std::vector<pugi::xml_node> fonts, fills, borders;
    for (auto f : root.child("fonts").children("font")) fonts.push_back(f);
    for (auto f : root.child("fills").children("fill")) fills.push_back(f);
    for (auto b : root.child("borders").children("border")) borders.push_back(b);
    for (auto xf : root.child("cellXfs").children("xf")) {
      Style s;
      unsigned id = xf.attribute("numFmtId").as_uint();
      // Built-in format 3 is "#,##0" and 4 is "#,##0.00".
      s.num_format = formats.contains(id) ? formats[id]
                     : id == 3            ? "#,##0"
                     : id == 4            ? "#,##0.00"
                                          : "";
      auto font = fonts.at(xf.attribute("fontId").as_uint());
      // The mere presence of a "b" element is read as bold.
      s.bold = static_cast<bool>(font.child("b"));
      s.font_size = font.child("sz").attribute("val").as_double();
      s.font_color = font.child("color").attribute("rgb").value();
      s.fill = fills.at(xf.attribute("fillId").as_uint())
                   .child("patternFill")
                   .child("fgColor")
                   .attribute("rgb")
                   .value();
      auto border = borders.at(xf.attribute("borderId").as_uint());
      // Assumed true and cleared by any side that is not thin, so a cell with only three thin
      // sides does not count as bordered.
      s.thin_border = true;
      for (const char* side : {"left", "right", "top", "bottom"})
        if (std::string(border.child(side).attribute("style").value()) != "thin")
          s.thin_border = false;
      styles.push_back(s);
    }
  }

  // Owns the open archive that entry() reads from. It also makes the class movable but not
  // copyable.
  std::unique_ptr<zip_t, ZipCloser> zip_;
};

// ---- The commands ----

class Export : public testing::CoreTest {
 protected:
  // An empty {} is JSON null, read here as the empty list.
  static Json sheet(const std::string& name, Json headers, Json rows, Json title = Json::array()) {
    // The conversion matters because the command expects lists: a null passed on for headers or
    // rows would not be the empty list that the test meant.
    auto list = [](Json v) { return v.is_null() ? Json::array() : v; };
    return {
        {"name", name}, {"title", list(title)}, {"headers", list(headers)}, {"rows", list(rows)}};
  }

  // Files of unfinished writes left in the data folder.
  size_t temporaries() const {
    // Looks only at the top level of the data folder, not into subfolders, and matches the marker
    // anywhere in the file name.
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(data()))
      if (e.path().filename().string().find(".tmp-") != std::string::npos) ++n;
    return n;
  }

  // Exports the sheets and reads the file back. The file name must already end in the extension,
  // in any letter case, because the answer is compared with the path exactly as given.
  WorkbookFile write(const Json& sheets, const std::string& file = "out.xlsx") {
    auto path = data() / file;
    EXPECT_EQ(ok("export_xlsx", {{"path", path.string()}, {"sheets", sheets}}), path.string());
    return WorkbookFile(path);
  }
};

// The three title lines take rows 1 to 3, row 4 stays empty, the header is row 5 and the data
// fills rows 6 to 8. The last data row has five cells against four headers, so E8 lies past the
// header row and must still be written.
TEST_F(Export, WritesTitleLinesHeaderRowAndTypedCells) {
  Json title = {"รายชื่อนักกีฬา — นักกีฬา", "ชิงถ้วย · สนามกลาง", "ส่งออกเมื่อ 1 มิถุนายน 2567"};
  auto wb = write(Json::array({sheet("นักกีฬา", {"ลำดับ", "ชื่อ", "คะแนน", "หมายเหตุ"},
                                     {{1, "สมชาย", 1250, nullptr},
                                      {2, "0812345678", 12.5, true},
                                      {3, "", -3, false, Json::object()}},
                                     title)}));
  ASSERT_EQ(wb.sheets.size(), 1u);
  const Sheet& s = wb.sheets[0];
  // Both at() calls throw for a missing cell or an unknown style, which fails the test.
  auto style = [&](const std::string& ref) { return wb.styles.at(s.cells.at(ref).style); };

  EXPECT_EQ(s.cells.at("A1").value, "รายชื่อนักกีฬา — นักกีฬา");
  EXPECT_TRUE(style("A1").bold);
  EXPECT_EQ(style("A1").font_size, 14);
  for (const char* ref : {"A2", "A3"}) {
    EXPECT_EQ(style(ref).font_color, "FF555555") << ref;
    EXPECT_FALSE(style(ref).bold) << ref;
  }
  EXPECT_EQ(s.cells.at("A3").value, "ส่งออกเมื่อ 1 มิถุนายน 2567");
  EXPECT_FALSE(s.cells.contains("A4"));  // the empty row after the title lines

  for (const char* ref : {"A5", "B5", "C5", "D5"}) {
    EXPECT_TRUE(style(ref).bold) << ref;
    EXPECT_EQ(style(ref).fill, "FFE5E7EB") << ref;
    EXPECT_TRUE(style(ref).thin_border) << ref;
  }
  EXPECT_EQ(s.cells.at("D5").value, "หมายเหตุ");

  // Numbers are numbers, whole ones grouped without decimals.
  EXPECT_EQ(s.cells.at("C6").type, "");
  EXPECT_EQ(s.cells.at("C6").value, "1250");
  EXPECT_EQ(style("C6").num_format, "#,##0");
  // The fraction alone selects the format with two decimals; 1250 above and -3 below are whole and
  // get the one without.
  EXPECT_EQ(s.cells.at("C7").value, "12.5");
  EXPECT_EQ(style("C7").num_format, "#,##0.00");
  EXPECT_EQ(style("C8").num_format, "#,##0");
  EXPECT_TRUE(style("C7").thin_border);
  // A telephone number sent as text stays text.
  EXPECT_EQ(s.cells.at("B7").type, "s");
  EXPECT_EQ(s.cells.at("B7").value, "0812345678");
  EXPECT_TRUE(style("B7").thin_border);
  // null, booleans, objects and empty texts are empty cells with the text format.
  for (const char* ref : {"D6", "D7", "D8", "E8", "B8"}) {
    // Presence is checked before the value, because an empty cell inside the table must still
    // exist in the file to carry its border.
    ASSERT_TRUE(s.cells.contains(ref)) << ref;
    EXPECT_EQ(s.cells.at(ref).value, "") << ref;
    EXPECT_TRUE(style(ref).thin_border) << ref;
    EXPECT_EQ(style(ref).num_format, "General") << ref;
  }

  // Frozen below the header row, no columns.
  ASSERT_TRUE(s.frozen_top_left);
  // The header is row 5, so five rows are frozen and A6 is the first cell that scrolls.
  EXPECT_EQ(*s.frozen_top_left, "A6");
  EXPECT_EQ(s.y_split, 5);
  EXPECT_EQ(s.x_split, 0);
}

// Without title lines there is no empty row either, so the header moves up to row 1. Without
// headers the data itself starts in row 1 and there is nothing to freeze.
TEST_F(Export, HeaderGoesFirstWithoutTitleAndNothingIsFrozenWithoutHeaders) {
  auto wb = write(Json::array({sheet("ก", {"ชื่อ"}, {{"ข"}}), sheet("ข", Json::array(), {{1}})}));
  const Sheet& with_header = wb.sheets.at(0);
  EXPECT_EQ(with_header.cells.at("A1").value, "ชื่อ");
  EXPECT_EQ(with_header.cells.at("A2").value, "ข");
  EXPECT_EQ(with_header.frozen_top_left, "A2");
  const Sheet& bare = wb.sheets.at(1);
  EXPECT_EQ(bare.cells.at("A1").value, "1");
  EXPECT_FALSE(bare.frozen_top_left);
}

// The title line is much longer than any cell of column 1, yet that column is expected at the
// minimum of 6: titles do not count towards the width.
TEST_F(Export, ColumnWidthsFollowTheWidestCellWithinLimits) {
  std::string long_text(80, 'x');
  auto wb = write(Json::array({sheet("กว้าง", {"ที่", "ชื่อ", "หมายเหตุ", "ยอด"},
                                     {{1, "ผู้ใหญ่บ้านน้ำใจ", long_text, 1234567.5},
                                      {22, "ab", "c", 3},
                                      {3, nullptr, nullptr, nullptr, "เกิน"}},
                                     {"หัวเรื่องยาวมากมากมากมากมากมากมากมากมากมากมากมากมาก"})}));
  // The file stores the width in characters plus the cell padding.
  auto w = [&](int column) { return std::floor(wb.sheets.at(0).widths.at(column)); };
  EXPECT_EQ(w(1), 6);  // short numbers and "ที่": at least 6
  // Marks stacked above or below a letter take no width, so 16 - 5 = 11 characters count, plus 2
  // of margin.
  EXPECT_EQ(w(2), 11 + 2);  // ผู้ใหญ่บ้านน้ำใจ: 16 characters, 5 of them marks
  // 80 characters plus the margin would be 82, which the upper limit cuts to 45.
  EXPECT_EQ(w(3), 45);     // very long text: at most 45
  EXPECT_EQ(w(4), 9 + 2);  // 1234567.5 in plain decimal form
  EXPECT_EQ(w(5), 6);      // a column past the headers is sized too
}

// Worksheet names may have at most 31 characters, may not contain characters such as ":" or "/",
// and must differ even when letter case is ignored.
TEST_F(Export, NamesWorksheetsUniquelyAndWorkbookSafe) {
  std::string forty(40, 'n');
  auto wb = write(Json::array({
      sheet("ผล: วันที่ 1/2", {"a"}, Json::array()),
      sheet("อันดับ", {"a"}, Json::array()),
      sheet("อันดับ", {"a"}, Json::array()),
      sheet("อันดับ", {"a"}, Json::array()),
      sheet("Team", {"a"}, Json::array()),
      sheet("team", {"a"}, Json::array()),
      sheet(forty, {"a"}, Json::array()),
      sheet(forty, {"a"}, Json::array()),
      sheet(std::string(30, 'q') + "'x", {"a"}, Json::array()),
      sheet("", {"a"}, Json::array()),
  }));
  // Clashes are numbered in sheet order. "team" gets a number because of "Team", and the second
  // long name is cut to 27 characters so that " (2)" still fits: 27 + 4 = 31. The name of 30 q's
  // with "'x" is cut to 31, which leaves an apostrophe at the end, and that is dropped as well. An
  // empty name becomes "Sheet".
  EXPECT_EQ(wb.names(), (std::vector<std::string>{
                            "ผล วันที่ 1 2",
                            "อันดับ",
                            "อันดับ (2)",
                            "อันดับ (3)",
                            "Team",
                            "team (2)",
                            std::string(31, 'n'),
                            std::string(27, 'n') + " (2)",
                            std::string(30, 'q'),
                            "Sheet",
                        }));
}

TEST_F(Export, KeepsThaiTextAndDropsControlCharacters) {
  // XML 1.0 cannot hold the character 1 at all, so it has to be dropped, while a line break is
  // allowed and kept. The space after \x01 also ends the escape, which would otherwise take in any
  // hex digits that follow.
  auto wb = write(Json::array({sheet("ก", {"ชื่อ"}, {{"สมชาย\x01 ใจดี"}, {"บรรทัด\nสอง"}})}));
  EXPECT_EQ(wb.sheets.at(0).cells.at("A2").value, "สมชาย ใจดี");
  EXPECT_EQ(wb.sheets.at(0).cells.at("A3").value, "บรรทัด\nสอง");
}

// The extension is added only when the name does not already end with it, in
// any letter case; the answer is the path written, which the interface shows.
TEST_F(Export, AnswersThePathWithTheExtensionItAdded) {
  const Json sheets = Json::array({sheet("ก", {"a"}, {{1}})});
  // Only the end of the name is compared. The last five characters of "out.xlsx.bak" are "x.bak",
  // not ".xlsx", so the extension is added; ".Csv" matches ".csv" and the name stays exactly as
  // chosen.
  const struct {
    const char* command;
    const char* chosen;
    const char* written;
  } cases[] = {
      {"export_xlsx", "out", "out.xlsx"},
      {"export_xlsx", "out.XLSX", "out.XLSX"},
      {"export_xlsx", "out.xlsx.bak", "out.xlsx.bak.xlsx"},
      {"export_xlsx", "out.csv", "out.csv.xlsx"},
      {"export_csv", "out.Csv", "out.Csv"},
      {"export_csv", "out.xlsx", "out.xlsx.csv"},
      {"export_csv", "ผลการแข่งขัน", "ผลการแข่งขัน.csv"},
  };
  for (const auto& c : cases) {
    Json args = {{"path", (data() / c.chosen).string()}};
    if (std::string_view(c.command) == "export_xlsx") {
      args["sheets"] = sheets;
    } else {
      args["content"] = "a";
    }
    EXPECT_EQ(ok(c.command, args), (data() / c.written).string()) << c.command << " " << c.chosen;
    // Checks the disk as well as the answer, so a command cannot report one name and write
    // another.
    EXPECT_TRUE(fs::is_regular_file(data() / c.written)) << c.written;
  }
}

TEST_F(Export, AppendsTheExtensionAndReplacesAnExistingFile) {
  auto target = data() / "รายงาน.xlsx";
  // Bytes that are no zip archive: reading the target as a workbook afterwards succeeds only if
  // they were replaced as a whole.
  write_file(target, "old bytes");
  ok("export_xlsx",
     {{"path", (data() / "รายงาน").string()}, {"sheets", Json::array({sheet("ก", {"a"}, {{1}})})}});
  EXPECT_EQ(WorkbookFile(target).names(), std::vector<std::string>{"ก"});
  // This sheet has neither headers nor rows. That is still a table to export; only an empty list
  // of sheets is refused.
  ok("export_xlsx",
     {{"path", (data() / "upper.XLSX").string()}, {"sheets", Json::array({sheet("ก", {}, {})})}});
  EXPECT_TRUE(fs::exists(data() / "upper.XLSX"));
  EXPECT_FALSE(fs::exists(data() / "upper.XLSX.xlsx"));
  // The name without the extension must not exist either, not even as an empty file.
  EXPECT_FALSE(fs::exists(data() / "รายงาน"));
  EXPECT_EQ(temporaries(), 0u);
}

// Each message names the exact place of the fault, such as "sheets[1].rows[0]", with positions
// counted from 0.
TEST_F(Export, RefusesEmptyListsAndMalformedSheets) {
  auto path = (data() / "x.xlsx").string();
  EXPECT_EQ(err("export_xlsx", {{"path", path}, {"sheets", Json::array()}}), "ไม่มีตารางให้ส่งออก");
  struct Case {
    Json sheets;
    std::string message;
  };
  // Fields are read in the order name, title, headers, rows, and reading goes on after a fault, so
  // the first one must be the one reported. The sheet that has only headers lacks title and rows
  // too, yet the message is about its name.
  const std::vector<Case> cases = {
      {Json::object(), "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง export_xlsx ได้รับค่า \"sheets\" ที่ไม่ใช่รายการ"},
      {Json::array({1}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง export_xlsx ได้รับค่า \"sheets[0]\" ที่ไม่ใช่ออบเจกต์"},
      {Json::array({{{"headers", {"a"}}}}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง export_xlsx ไม่ได้รับค่า \"sheets[0].name\""},
      {Json::array({{{"name", 1}}}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง export_xlsx ได้รับค่า \"sheets[0].name\" ที่ไม่ใช่ข้อความ"},
      {Json::array({{{"name", "a"}, {"headers", Json::array()}, {"rows", Json::array()}}}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง export_xlsx ไม่ได้รับค่า \"sheets[0].title\""},
      {Json::array({{{"name", "a"}, {"title", Json::array()}, {"headers", Json::array()}}}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง export_xlsx ไม่ได้รับค่า \"sheets[0].rows\""},
      {Json::array({sheet("a", {1}, {})}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง export_xlsx ได้รับค่า \"sheets[0].headers\" ที่ไม่ใช่รายการข้อความ"},
      {Json::array({sheet("a", {}, {}), sheet("b", {}, {1})}),
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง export_xlsx ได้รับค่า \"sheets[1].rows[0]\" ที่ไม่ใช่รายการ"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(err("export_xlsx", {{"path", path}, {"sheets", c.sheets}}), c.message) << c.sheets;
  // All arguments are checked before anything is written, so a refused call leaves no file.
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(Export, UnwritablePlacesGiveTheMessageWithTheReason) {
  Json sheets = Json::array({sheet("ก", {"a"}, {{1}})});
  // Missing folders are not created for the user; the system's reason appears in the brackets.
  EXPECT_EQ(err("export_xlsx",
                {{"path", (data() / "no" / "such" / "x.xlsx").string()}, {"sheets", sheets}}),
            "บันทึกไฟล์ Excel ไม่สำเร็จ (No such file or directory) — ถ้าไฟล์เปิดอยู่ใน Excel "
            "ให้ปิดก่อน");
  // A folder where the file should go cannot be replaced by it.
  fs::create_directories(data() / "busy.xlsx" / "inside");
  // Only the start of the message is compared here, since the reason inside the brackets is left
  // open.
  std::string busy =
      err("export_xlsx", {{"path", (data() / "busy.xlsx").string()}, {"sheets", sheets}});
  EXPECT_TRUE(busy.starts_with("บันทึกไฟล์ Excel ไม่สำเร็จ (")) << busy;
  EXPECT_TRUE(fs::is_directory(data() / "busy.xlsx" / "inside"));
  // The name is trimmed before the check, so a single space counts as no path given.
  EXPECT_EQ(err("export_xlsx", {{"path", " "}, {"sheets", sheets}}),
            "บันทึกไฟล์ Excel ไม่สำเร็จ (ไม่ได้ระบุที่บันทึกไฟล์) — ถ้าไฟล์เปิดอยู่ใน Excel ให้ปิดก่อน");
  // No temporary file is left behind by a failed write.
  EXPECT_EQ(temporaries(), 0u);
}

TEST_F(Export, CsvStartsWithTheByteOrderMarkAndKeepsTheContent) {
  // Quotes, a comma inside a field and CRLF line ends: the command must pass the text through
  // untouched, adding just the three bytes in front.
  std::string content = "ลำดับ,ชื่อ\r\n1,\"ก, ข\"\r\n";
  auto path = data() / "กลุ่ม";
  EXPECT_EQ(ok("export_csv", {{"path", path.string()}, {"content", content}}),
            (data() / "กลุ่ม.csv").string());
  std::string bytes = read_file(data() / "กลุ่ม.csv");
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(bytes.substr(3), content);

  // A second export replaces the file; ".CSV" counts as the extension.
  ok("export_csv", {{"path", (data() / "กลุ่ม.CSV").string()}, {"content", "x\r\n"}});
  // The escape \xBF ends at the "x" because that is no hex digit. Content starting with a letter
  // from a to f would be swallowed by the escape and need a split literal.
  EXPECT_EQ(read_file(data() / "กลุ่ม.CSV"), "\xEF\xBB\xBFx\r\n");
}

TEST_F(Export, CsvFailuresGiveTheMessageWithTheReason) {
  EXPECT_EQ(err("export_csv", {{"path", (data() / "no" / "x.csv").string()}, {"content", "a"}}),
            "บันทึกไฟล์ CSV ไม่สำเร็จ (No such file or directory) — "
            "ถ้าไฟล์เปิดอยู่ในโปรแกรมอื่นให้ปิดก่อน");
  EXPECT_EQ(err("export_csv", {{"path", ""}, {"content", "a"}}),
            "บันทึกไฟล์ CSV ไม่สำเร็จ (ไม่ได้ระบุที่บันทึกไฟล์) — ถ้าไฟล์เปิดอยู่ในโปรแกรมอื่นให้ปิดก่อน");
  // The relative name "x.csv" would be refused as well, but missing arguments are reported before
  // the path is looked at.
  EXPECT_EQ(err("export_csv", {{"path", "x.csv"}}),
            "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง export_csv ไม่ได้รับค่า \"content\"");
}

// A file name is only ever taken whole: a relative one would land wherever the
// program happens to run, and a NUL would cut the name short at the system call.
TEST_F(Export, EveryCommandTakingAFileRefusesAPartialOrCutName) {
  // The NUL is added as a string of length one, because a literal containing it would be cut there
  // when converted to std::string. The full name continues after ".xlsx", while a system call
  // would see only the part before the NUL.
  const std::string cut = (data() / "a.xlsx").string() + std::string(1, '\0') + "b";
  const Json sheets = Json::array({sheet("ก", {"a"}, {{1}})});
  const struct {
    const char* command;
    Json extra;
  } cases[] = {
      {"export_xlsx", {{"sheets", sheets}}},
      {"export_csv", {{"content", "a"}}},
      {"read_xlsx_sheets", Json::object()},
      {"import_prize_formula", Json::object()},
      {"export_prize_formula_template", Json::object()},
  };
  for (const auto& c : cases) {
    for (const std::string& path : {std::string("relative.xlsx"), cut}) {
      Json args = c.extra;
      args["path"] = path;
      std::string message = err(c.command, args);
      // Only the phrase about the file location is searched for, because the export commands wrap
      // the reason in their own messages.
      EXPECT_TRUE(message.find("ตำแหน่งไฟล์") != std::string::npos) << c.command << ": " << message;
    }
  }
  // Checked against the working directory of the test, which is where a relative name would have
  // ended up.
  EXPECT_FALSE(fs::exists("relative.xlsx"));
  EXPECT_EQ(temporaries(), 0u);
}

}  // namespace
}  // namespace kestrune
