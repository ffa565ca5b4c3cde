// What one workbook read may produce in all. Each amplifier is a small file
// that asked for gigabytes before the reading was budgeted: one long shared
// string named from thousands of cells, values repeated over columns and
// rows, used ranges spread over several sheets. They must come back as the
// budget's refusal without the memory they ask for; a read just under the
// budget answers JSON of about the budget's size, and repeated empty cells
// cost nothing.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "sheets/reader_internal.hpp"
#include "sheets/reader_test_files.hpp"
#include "sheets/workbook_reader.hpp"
#include "test_support.hpp"

namespace kestrune::sheets {
namespace {

namespace tf = testfiles;
using Rows = std::vector<std::vector<std::string>>;

const std::string kTextReason = "ไฟล์มีข้อมูลมากเกินกว่าที่อ่านได้ในครั้งเดียว: ข้อความรวมเกิน 64 MB";
const std::string kCellReason = "ไฟล์มีข้อมูลมากเกินกว่าที่อ่านได้ในครั้งเดียว: เกิน 2000000 เซลล์";

// How much more address space the read of one amplifier may take than the
// test process already maps.
constexpr uint64_t kAddressBound = 1ull << 30;

// Runs fn in a child process held to kAddressBound more address space and a
// deadline against a hang; true when the child ended by returning true.
// AddressSanitizer reserves terabytes of shadow memory, which no address
// space limit lets through, so there the check is left to the budget's
// answer alone.
bool within_address_bound(const std::function<bool()>& fn) {
#ifdef KESTRUNE_TEST_ASAN
  return fn();
#else
  pid_t pid = fork();
  if (pid == 0) {
    uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    uint64_t mapped = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    rlimit limit{mapped + kAddressBound, mapped + kAddressBound};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    alarm(120);
    bool ok = false;
    try {
      ok = fn();
    } catch (...) {  // std::bad_alloc: the bound was reached
      _exit(4);
    }
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                              : "exit " + std::to_string(WEXITSTATUS(status)));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

// One row per cell reference: <row><c t="s"><v>index</v></c></row> n times.
std::string shared_refs(int n, const std::string& index = "0") {
  std::string body = "<sheetData>";
  for (int r = 1; r <= n; ++r) {
    body += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"s\"><v>" +
            index + "</v></c></row>";
  }
  return body + "</sheetData>";
}

std::string ods_text_cell(const std::string& text, const std::string& attrs = "") {
  return "<table:table-cell office:value-type=\"string\" " + attrs + "><text:p>" + text +
         "</text:p></table:table-cell>";
}

// A BIFF8 workbook whose one shared string of 30,000 one-byte "é" (60,000
// bytes as UTF-8) is named by `cells` cells down column A.
std::string xls_shared_string(int cells) {
  using tf::le16;
  using tf::le32;
  std::string sst = tf::record(0x00FC, le32(static_cast<uint32_t>(cells)) + le32(1) + le16(30000) +
                                           std::string(1, '\0') + std::string(30000, '\xE9'));
  std::string labels;
  for (int r = 0; r < cells; ++r) {
    labels += tf::record(0x00FD, le16(static_cast<uint16_t>(r)) + le16(0) + le16(15) + le32(0));
  }
  return tf::xls(labels, sst);
}

struct Amplifier {
  const char* name;
  std::string bytes;
  std::string reason;
};

std::vector<Amplifier> amplifiers() {
  const std::string long_text(900'000, 'a');
  // Three sheets whose used range is A1:ALL1500 (1.5 million cells, nearly
  // all empty) each: one sheet is within its limit, the three are not.
  const std::string spread = R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row>)"
                             R"(<row r="1500"><c r="ALL1500"><v>2</v></c></row></sheetData>)";
  std::string rewrites;
  for (int i = 0; i < 2000; ++i) rewrites += R"(<c r="A1" t="s"><v>0</v></c>)";
  const std::string million_rows =
      R"(<table:table-row table:number-rows-repeated="1000000">)"
      R"(<table:table-cell office:value-type="float" office:value="7"/></table:table-row>)";
  return {
      // 2,000 cells naming one 900 KB string: 1.8 GB of text.
      {"shared.xlsx", tf::xlsx({shared_refs(2000)}, {"<t>" + long_text + "</t>"}), kTextReason},
      // The same, each cell written over the one before it at A1.
      {"rewritten.xlsx",
       tf::xlsx({"<sheetData><row r=\"1\">" + rewrites + "</row></sheetData>"},
                {"<t>" + long_text + "</t>"}),
       kTextReason},
      // The string spread over many sheets, each naming it 40 times.
      {"sheets.xlsx",
       tf::xlsx(std::vector<std::string>(50, shared_refs(40)), {"<t>" + long_text + "</t>"}),
       kTextReason},
      // 36 MB of quotation marks: 72 MB once escaped in the JSON answer.
      {"quotes.xlsx", tf::xlsx({shared_refs(40)}, {"<t>" + std::string(900'000, '"') + "</t>"}),
       kTextReason},
      {"spread.xlsx", tf::xlsx({spread, spread, spread}), kCellReason},
      {"many-sheets.xlsx", tf::xlsx(std::vector<std::string>(1001, "<sheetData/>")),
       "ไฟล์มีชีตมากเกินไป (เกิน 1000 ชีต)"},
      // A 900 KB text repeated over 2,000 columns.
      {"columns.ods",
       tf::ods(R"(<table:table table:name="S"><table:table-row>)" +
               ods_text_cell(long_text, R"(table:number-columns-repeated="2000")") +
               "</table:table-row></table:table>"),
       kTextReason},
      // A row of a 100 KB text repeated 20,000 times.
      {"rows.ods",
       tf::ods(
           R"(<table:table table:name="S"><table:table-row table:number-rows-repeated="20000">)" +
           ods_text_cell(std::string(100'000, 'b')) + "</table:table-row></table:table>"),
       kTextReason},
      // A million repeated numbers on each of three sheets.
      {"cells.ods",
       tf::ods(R"(<table:table table:name="S">)" + million_rows + "</table:table>" +
               R"(<table:table table:name="T">)" + million_rows + "</table:table>" +
               R"(<table:table table:name="U">)" + million_rows + "</table:table>"),
       kCellReason},
      // 1,200 cells naming one 60 KB shared string.
      {"shared.xls", xls_shared_string(1200), kTextReason},
  };
}

class ReadBudgetTest : public kestrune::testing::CoreTest {
 protected:
  // The command's answer as it is sent, or its error text.
  Result<std::string> answer(std::string_view command, const fs::path& path) {
    auto r = call(command, {{"path", path.string()}});
    if (!r) return r.error();
    return r->dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  fs::path write(const Amplifier& a) {
    fs::path path = data() / a.name;
    kestrune::testing::write_file(path, a.bytes);
    return path;
  }
};

TEST_F(ReadBudgetTest, AmplifyingWorkbooksAreRefusedWithinTheBound) {
  for (const Amplifier& a : amplifiers()) {
    SCOPED_TRACE(a.name);
    EXPECT_LT(a.bytes.size(), 1'100'000u);  // the long text is stored uncompressed here
    fs::path path = write(a);
    const std::string expected = open_failed_message(a.reason);
    EXPECT_TRUE(within_address_bound([&] {
      auto r = answer("read_xlsx_sheets", path);
      return !r && r.message() == expected;
    }));
  }
}

TEST_F(ReadBudgetTest, ThePrizeFormulaImportReadsWithinTheSameBudget) {
  // Past the budget the workbook cannot be opened, whichever sheet the reader was at.
  for (const Amplifier& a : amplifiers()) {
    std::string name = a.name;
    if (name != "shared.xlsx" && name != "columns.ods" && name != "shared.xls") continue;
    SCOPED_TRACE(name);
    fs::path path = write(a);
    const std::string expected = open_failed_message(a.reason);
    EXPECT_TRUE(within_address_bound([&] {
      auto r = answer("import_prize_formula", path);
      return !r && r.message() == expected;
    }));
  }
}

TEST_F(ReadBudgetTest, AReadUnderTheBudgetAnswersAboutTheBudget) {
  // 70 cells naming a 900 KB string: 63 MB, under the 64 MiB budget.
  fs::path path =
      write({"under.xlsx",
             tf::xlsx({shared_refs(70)}, {"<t>" + std::string(900'000, 'a') + "</t>"}), ""});
  EXPECT_TRUE(within_address_bound([&] {
    auto r = answer("read_xlsx_sheets", path);
    // The texts, and a few bytes of punctuation per cell and row.
    return r && r->size() > 63'000'000 && r->size() <= ReadBudget::kTextBytes + 70 * 16 + 64;
  }));
}

TEST(ReadBudget, RepeatedEmptyCellsCostNothing) {
  // A few real rows among the empty rows and columns a spreadsheet program
  // writes out to the sheet's last row and column, on two sheets.
  const std::string empty_row =
      R"(<table:table-row table:number-rows-repeated="1048000">)"
      R"(<table:table-cell table:number-columns-repeated="16384"/></table:table-row>)";
  const std::string gap = R"(<table:table-cell table:number-columns-repeated="16381"/>)";
  std::string sheet = R"(<table:table-row table:number-rows-repeated="500"><table:table-cell/>)"
                      R"(</table:table-row>)";
  for (const char* name : {"สมชาย", "สมหญิง", "Jane"}) {
    sheet += "<table:table-row>" + gap + ods_text_cell(name) +
             R"(<table:table-cell office:value-type="float" office:value="45"/>)" + gap +
             "</table:table-row>";
  }
  sheet += empty_row;
  std::string body = R"(<table:table table:name="A">)" + sheet + "</table:table>" +
                     R"(<table:table table:name="B">)" + sheet + "</table:table>";
  auto book = open_workbook_bytes(tf::ods(body), ".ods");
  ASSERT_TRUE(book) << book.message();
  for (size_t i = 0; i < 2; ++i) {
    auto grid = (*book)->read_sheet(i);
    ASSERT_TRUE(grid) << grid.message();
    Rows rows;
    for (const auto& row : *grid) {
      rows.emplace_back();
      for (const auto& c : row) rows.back().push_back(cell_text(c));
    }
    EXPECT_EQ(rows, (Rows{{"สมชาย", "45"}, {"สมหญิง", "45"}, {"Jane", "45"}}));
  }
  EXPECT_FALSE((*book)->over_budget());
}

TEST(ReadBudget, ChargesAddUpToTheLimits) {
  ReadBudget budget;
  EXPECT_TRUE(budget.charge(ReadBudget::kCells, ReadBudget::kTextBytes));
  EXPECT_FALSE(budget.spent());
  auto more = budget.charge(0, 1);
  ASSERT_FALSE(more);
  EXPECT_EQ(more.message(), kTextReason);
  EXPECT_TRUE(budget.spent());

  ReadBudget cells;
  EXPECT_TRUE(cells.charge(ReadBudget::kCells, 0));
  auto one = cells.charge(1, 0);
  ASSERT_FALSE(one);
  EXPECT_EQ(one.message(), kCellReason);

  EXPECT_EQ(answer_bytes("สมชาย"), std::string("สมชาย").size());
  EXPECT_EQ(answer_bytes("a\"b\\c"), 7u);
  EXPECT_EQ(answer_bytes(std::string("\x01\n", 2)), 12u);
}

}  // namespace
}  // namespace kestrune::sheets
