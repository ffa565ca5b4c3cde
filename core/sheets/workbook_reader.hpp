// Reading workbooks: .xlsx/.xlsm, .ods and .xls, sheet by sheet, as typed
// cells over each sheet's used range. Every workbook comes from outside, so
// every size is bounded and every damage is an answer, never a crash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace kestrune::sheets {

enum class CellKind { Empty, Integer, Number, Text, Boolean, Date, Error };

// One cell's value as the workbook stores it. Dates, times and durations are
// recognised by their number format and kept only as their kind.
struct Cell {
  CellKind kind = CellKind::Empty;
  int64_t integer = 0;
  double number = 0;
  std::string text;

  static Cell of_integer(int64_t v) { return {CellKind::Integer, v, 0, {}}; }
  static Cell of_number(double v) { return {CellKind::Number, 0, v, {}}; }
  static Cell of_text(std::string v) { return {CellKind::Text, 0, 0, std::move(v)}; }
  static Cell of(CellKind k) { return {k, 0, 0, {}}; }
};

// The text a cell shows the import: numbers in plain decimal (whole numbers
// without a point), text trimmed, and nothing for booleans, dates and errors.
std::string cell_text(const Cell& cell);

// A number written the way cell_text writes it (shared with the formula reader).
std::string number_text(double v);

// One sheet's used range: from the first to the last row and column that
// hold a value. Every row has the same length; an empty sheet has no rows.
using CellGrid = std::vector<std::vector<Cell>>;

// What everything read through one opened workbook may produce together.
// A small file can name one long text from thousands of cells, or repeat a
// cell a million times, so the limits of one cell and one sheet do not bound
// the whole: every cell placed counts (each copy of a repeated cell, each
// cell that replaces another), so do the empty cells that fill out a used
// range, and every placed text counts at the length an answer carries it
// (JSON escapes included). Empty cells outside the used range cost nothing.
class ReadBudget {
 public:
  static constexpr uint64_t kCells = 2'000'000;
  static constexpr uint64_t kTextBytes = 64ull << 20;

  Status charge(uint64_t cells, uint64_t text_bytes);
  // Whether a charge was refused: the workbook as a whole is too much to read.
  bool spent() const { return spent_; }

 private:
  uint64_t cells_ = 0;
  uint64_t text_ = 0;
  bool spent_ = false;
};

class Workbook {
 public:
  virtual ~Workbook() = default;
  Workbook() = default;
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // Sheet names in workbook order.
  virtual const std::vector<std::string>& sheet_names() const = 0;
  // The cells of one sheet; the error text is the reason alone, without the sheet's name.
  virtual Result<CellGrid> read_sheet(size_t index) = 0;
  // Whether a read failed because the workbook holds more than one read may
  // produce (a fault of the whole file rather than of one sheet).
  bool over_budget() const { return budget_.spent(); }

 protected:
  ReadBudget budget_;
};

// Opens a workbook by path, choosing the reader by the file's extension. Only
// a regular file of at most Limits::kFileBytes is read (check_readable_file),
// a refused one before its extension is judged. The error text is the reason
// alone ("ไฟล์เสียหาย…"), for the caller's message.
Result<std::unique_ptr<Workbook>> open_workbook(const std::filesystem::path& path);

// The same from bytes already in memory, with the extension (".xlsx", ".ods",
// ".xls", …) saying which reader. Used by the fuzz targets.
Result<std::unique_ptr<Workbook>> open_workbook_bytes(std::string bytes,
                                                      std::string_view extension);

struct SheetGrid {
  std::string name;
  std::vector<std::vector<std::string>> rows;
};

// Every sheet of a workbook as cell texts, with the command's messages:
// "เปิดไฟล์ Excel ไม่ได้ (…)" and "อ่านชีต "…" ไม่ได้ (…)". All or nothing.
Result<std::vector<SheetGrid>> read_sheet_grids(const std::filesystem::path& path);

// The messages a workbook failure is wrapped in, shared by the prize formula reader.
std::string open_failed_message(const std::string& reason);
std::string sheet_failed_message(const std::string& sheet, const std::string& reason);

}  // namespace kestrune::sheets
