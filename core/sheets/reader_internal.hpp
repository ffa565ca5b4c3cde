// Pieces the workbook readers share: the limits every untrusted workbook is
// held to, the used-range builder, the archive reader and the number-format
// test for dates.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/workbook_reader.hpp"

namespace kestrune::sheets {

// Limits. A real entry list or formula workbook is far below all of them;
// anything above is refused with a message rather than read.
struct Limits {
  static constexpr uint64_t kFileBytes = 100ull << 20;      // the workbook file itself
  static constexpr uint64_t kPartBytes = 64ull << 20;       // one expanded part (XML, stream)
  static constexpr uint64_t kExpandedBytes = 256ull << 20;  // all parts read from one archive
  static constexpr int64_t kArchiveEntries = 10000;         // entries of one archive
  static constexpr uint64_t kGridCells = 2'000'000;         // used range, rows x columns
  static constexpr int64_t kMaxRows = 1 << 24;              // a cell's row index
  static constexpr int64_t kMaxColumns = 1 << 16;           // a cell's column index
  static constexpr size_t kTextBytes = 1 << 20;             // one cell's text
  static constexpr size_t kSheets = 1000;                   // sheets of one workbook
};

std::string too_large_file_message();
std::string damaged_message(std::string_view format);

// The length a text takes in a JSON answer: escapes of quotes, backslashes
// and control characters included.
uint64_t answer_bytes(std::string_view text);

// Sheet names count against the budget's text like cell texts; more than
// Limits::kSheets sheets is refused.
Status charge_sheet_names(ReadBudget& budget, const std::vector<std::string>& names);

// A cell ready to be placed: its text valid UTF-8 and its charge to the
// budget known. A value placed many times (a shared string, a repeated cell)
// is prepared once and copied, so a long text is not checked again per copy.
struct PreparedCell {
  Cell cell;
  uint64_t charge = 0;  // the text's length in an answer
};
PreparedCell prepare_cell(Cell cell);

// Collects the cells of one sheet that hold a value, at 0-based positions, and
// lays them out over the used range. Bounded: positions past the limits and
// used ranges past kGridCells are errors, and every cell put and every empty
// cell of the built range is charged to the workbook's budget.
class GridBuilder {
 public:
  explicit GridBuilder(ReadBudget& budget) : budget_(&budget) {}
  // Adds a cell (ignored when empty). Later cells at the same place replace earlier ones.
  Status put(int64_t row, int64_t col, Cell cell);
  Status put(int64_t row, int64_t col, const PreparedCell& cell);
  // Empties a place again (a later put fills it).
  Status erase(int64_t row, int64_t col);
  // Number of cells put so far (a replaced cell counts until the build).
  size_t size() const { return cells_.size(); }
  // Lays the cells out and leaves the builder empty.
  Result<CellGrid> build();

 private:
  struct Placed {
    std::pair<int64_t, int64_t> pos;
    Cell cell;  // empty: the place was erased
  };
  Status check(int64_t row, int64_t col, const PreparedCell& cell);
  void add(std::pair<int64_t, int64_t> pos, Cell cell);

  ReadBudget* budget_;
  // In the order put: readers put row by row, so the list is mostly sorted
  // already; each put is charged, so its length is bounded by the budget.
  std::vector<Placed> cells_;
  bool sorted_ = true;
};

std::string grid_too_large_message(uint64_t rows, uint64_t cols);
std::string too_many_cells_message();

// A zip archive read from memory, every entry read with a cap and every name
// resolved inside the archive.
class ZipArchive {
 public:
  static Result<std::unique_ptr<ZipArchive>> open(std::string bytes, std::string_view format);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool has(std::string_view name) const;
  // The entry's bytes; part names compare without regard to case, as the
  // package formats say.
  Result<std::string> read(std::string_view name);

 private:
  ZipArchive() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Resolves a relationship target against the folder of the part that names
// it ("xl/" + "worksheets/sheet1.xml", "/xl/..." from the root). A target
// that climbs above the archive's root gives an empty text.
std::string resolve_part(std::string_view base_dir, std::string_view target);

// Whether a number format shows a date, a time or a duration.
bool is_date_format_code(std::string_view code);
bool is_builtin_date_format(int id);

// Readers by format, from the file's bytes.
Result<std::unique_ptr<Workbook>> open_xlsx(std::string bytes);
Result<std::unique_ptr<Workbook>> open_ods(std::string bytes);
Result<std::unique_ptr<Workbook>> open_xls(const std::string& bytes);

}  // namespace kestrune::sheets
