#include "sheets/workbook_reader.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "sheets/reader_internal.hpp"
#include "util/files.hpp"
#include "util/text.hpp"

namespace kestrune::sheets {

namespace fs = std::filesystem;

std::string number_text(double v) {
  if (!std::isfinite(v)) return "";
  if (v == std::trunc(v)) {
    // Whole numbers beyond the 64-bit range keep the nearest 64-bit value
    // instead of overflowing the conversion.
    constexpr double kTop = 9223372036854775808.0;  // 2^63
    int64_t i = v >= kTop   ? std::numeric_limits<int64_t>::max()
                : v < -kTop ? std::numeric_limits<int64_t>::min()
                            : static_cast<int64_t>(v);
    return std::to_string(i);
  }
  std::array<char, 64> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  if (ec != std::errc()) return "";
  return std::string(buf.data(), end);
}

std::string cell_text(const Cell& cell) {
  switch (cell.kind) {
    case CellKind::Integer:
      return std::to_string(cell.integer);
    case CellKind::Number:
      return number_text(cell.number);
    case CellKind::Text:
      return trim(cell.text);
    case CellKind::Empty:
    case CellKind::Boolean:
    case CellKind::Date:
    case CellKind::Error:
      break;
  }
  return "";
}

// ---- messages ----

std::string too_large_file_message() {
  return format_message("ไฟล์ใหญ่เกิน {} MB", {std::to_string(Limits::kFileBytes >> 20)});
}

std::string damaged_message(std::string_view format) {
  return format_message("ไฟล์เสียหายหรือไม่ใช่ไฟล์ {}", {format});
}

std::string grid_too_large_message(uint64_t rows, uint64_t cols) {
  return format_message("ช่วงข้อมูลของชีตใหญ่เกินไป ({} แถว × {} คอลัมน์)",
                        {std::to_string(rows), std::to_string(cols)});
}

std::string too_many_cells_message() {
  return format_message("ชีตมีเซลล์ข้อมูลเกิน {} เซลล์", {std::to_string(Limits::kGridCells)});
}

std::string open_failed_message(const std::string& reason) {
  return "เปิดไฟล์ Excel ไม่ได้ (" + reason + ")";
}

std::string sheet_failed_message(const std::string& sheet, const std::string& reason) {
  return "อ่านชีต \"" + sheet + "\" ไม่ได้ (" + reason + ")";
}

// ---- what one workbook may produce ----

Status ReadBudget::charge(uint64_t cells, uint64_t text_bytes) {
  // Both counts stay far below overflow: every charge is refused past the
  // budget, and no single charge is near 2^63.
  cells_ += cells;
  text_ += text_bytes;
  if (text_ > kTextBytes) {
    spent_ = true;
    return Error{format_message("ไฟล์มีข้อมูลมากเกินกว่าที่อ่านได้ในครั้งเดียว: ข้อความรวมเกิน {} MB",
                                {std::to_string(kTextBytes >> 20)})};
  }
  if (cells_ > kCells) {
    spent_ = true;
    return Error{
        format_message("ไฟล์มีข้อมูลมากเกินกว่าที่อ่านได้ในครั้งเดียว: เกิน {} เซลล์", {std::to_string(kCells)})};
  }
  return {};
}

uint64_t answer_bytes(std::string_view text) {
  uint64_t n = text.size();
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      n += 1;
    } else if (u < 0x20) {
      n += 5;  // \u00XX at most
    }
  }
  return n;
}

Status charge_sheet_names(ReadBudget& budget, const std::vector<std::string>& names) {
  if (names.size() > Limits::kSheets) {
    return Error{format_message("ไฟล์มีชีตมากเกินไป (เกิน {} ชีต)", {std::to_string(Limits::kSheets)})};
  }
  for (const auto& name : names) {
    if (auto st = budget.charge(0, answer_bytes(name)); !st) return st;
  }
  return {};
}

// ---- the used range ----

PreparedCell prepare_cell(Cell cell) {
  // Texts leave the reader as valid UTF-8 whatever the file held.
  if (cell.kind == CellKind::Text) cell.text = utf8_lossy(cell.text);
  uint64_t charge = answer_bytes(cell.text);
  return {std::move(cell), charge};
}

Status GridBuilder::check(int64_t row, int64_t col, const PreparedCell& cell) {
  if (row < 0 || col < 0 || row >= Limits::kMaxRows || col >= Limits::kMaxColumns) {
    return Error{"ตำแหน่งเซลล์อยู่นอกขอบเขตของชีต"};
  }
  if (cell.cell.text.size() > Limits::kTextBytes) {
    return Error{
        format_message("ข้อความในเซลล์ยาวเกิน {} ตัวอักษร", {std::to_string(Limits::kTextBytes)})};
  }
  // Charged before it is kept, also when it replaces a cell already there.
  return budget_->charge(1, cell.charge);
}

void GridBuilder::add(std::pair<int64_t, int64_t> pos, Cell cell) {
  if (!cells_.empty() && pos < cells_.back().pos) sorted_ = false;
  cells_.push_back({pos, std::move(cell)});
}

Status GridBuilder::put(int64_t row, int64_t col, Cell cell) {
  if (cell.kind == CellKind::Empty) return {};
  PreparedCell prepared = prepare_cell(std::move(cell));
  if (auto st = check(row, col, prepared); !st) return st;
  add({row, col}, std::move(prepared.cell));
  if (cells_.size() > Limits::kGridCells) return Error{too_many_cells_message()};
  return {};
}

Status GridBuilder::put(int64_t row, int64_t col, const PreparedCell& cell) {
  if (cell.cell.kind == CellKind::Empty) return {};
  if (auto st = check(row, col, cell); !st) return st;
  add({row, col}, cell.cell);
  if (cells_.size() > Limits::kGridCells) return Error{too_many_cells_message()};
  return {};
}

Status GridBuilder::erase(int64_t row, int64_t col) {
  std::pair<int64_t, int64_t> pos{row, col};
  if (sorted_ && (cells_.empty() || cells_.back().pos < pos)) return {};  // nothing there
  if (sorted_ && cells_.back().pos == pos) {
    while (!cells_.empty() && cells_.back().pos == pos) cells_.pop_back();
    return {};
  }
  // Elsewhere the erasure is kept in order like a cell, and counted like one.
  if (auto st = budget_->charge(1, 0); !st) return st;
  add(pos, Cell{});
  return {};
}

Result<CellGrid> GridBuilder::build() {
  CellGrid grid;
  if (!sorted_) {
    // Stable, so of the cells put at one place the last stays last.
    std::stable_sort(cells_.begin(), cells_.end(),
                     [](const Placed& a, const Placed& b) { return a.pos < b.pos; });
    sorted_ = true;
  }
  // The last cell put at each place wins; an erased place holds nothing.
  size_t kept = 0;
  for (size_t i = 0; i < cells_.size(); ++i) {
    if (i + 1 < cells_.size() && cells_[i + 1].pos == cells_[i].pos) continue;
    if (cells_[i].cell.kind == CellKind::Empty) continue;
    if (kept != i) cells_[kept] = std::move(cells_[i]);
    ++kept;
  }
  cells_.resize(kept);
  if (cells_.empty()) return grid;
  int64_t top = cells_.front().pos.first, bottom = cells_.back().pos.first;
  int64_t left = std::numeric_limits<int64_t>::max(), right = -1;
  for (const auto& placed : cells_) {
    left = std::min(left, placed.pos.second);
    right = std::max(right, placed.pos.second);
  }
  auto rows = static_cast<uint64_t>(bottom - top + 1);
  auto cols = static_cast<uint64_t>(right - left + 1);
  if (rows * cols > Limits::kGridCells) return Error{grid_too_large_message(rows, cols)};
  // The cells with a value were charged as they were put; the empty ones
  // between them are made now.
  if (auto st = budget_->charge(rows * cols - cells_.size(), 0); !st) return st.error();
  grid.assign(rows, std::vector<Cell>(cols));
  for (auto& placed : cells_) {
    grid[placed.pos.first - top][placed.pos.second - left] = std::move(placed.cell);
  }
  cells_.clear();
  return grid;
}

// ---- dates by number format ----

bool is_builtin_date_format(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58) || (id >= 71 && id <= 81);
}

bool is_date_format_code(std::string_view code) {
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    switch (c) {
      case '"': {  // literal text
        size_t close = code.find('"', i + 1);
        if (close == std::string_view::npos) return false;
        i = close;
        break;
      }
      case '\\':  // the next character is literal
      case '_':   // a space as wide as the next character
      case '*':   // the next character fills the cell
        ++i;
        break;
      case '[': {  // colour, condition, locale, or an elapsed-time unit
        size_t close = code.find(']', i + 1);
        if (close == std::string_view::npos) return false;
        std::string_view inner = code.substr(i + 1, close - i - 1);
        auto lower = [](char ch) {
          return static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        };
        if (!inner.empty()) {
          char unit = lower(inner.front());
          bool elapsed =
              (unit == 'h' || unit == 'm' || unit == 's') &&
              std::all_of(inner.begin(), inner.end(), [&](char ch) { return lower(ch) == unit; });
          if (elapsed) return true;
        }
        i = close;
        break;
      }
      default: {
        char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's') return true;
        // Buddhist-era years, common in Thai workbooks.
        if (c == 'b' && i + 1 < code.size() && code[i + 1] == 'b') return true;
      }
    }
  }
  return false;
}

// ---- opening ----

namespace {

std::string lower_extension(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

Result<std::unique_ptr<Workbook>> open_by_extension(std::string bytes, const std::string& ext) {
  if (ext == ".xlsx" || ext == ".xlsm") return open_xlsx(std::move(bytes));
  if (ext == ".ods") return open_ods(std::move(bytes));
  if (ext == ".xls") return open_xls(bytes);
  if (ext == ".xlsb") {
    return Error{
        "ไฟล์ .xlsb (Excel Binary Workbook) ยังอ่านไม่ได้ — เปิดใน Excel แล้วบันทึกเป็น .xlsx "
        "ก่อน"};
  }
  if (ext.empty()) return Error{"ชื่อไฟล์ต้องลงท้ายด้วยชนิดไฟล์ เช่น .xlsx, .xlsm, .xls หรือ .ods"};
  return Error{format_message("ไม่รองรับไฟล์นามสกุล {} — ใช้ไฟล์ .xlsx, .xlsm, .xls หรือ .ods", {ext})};
}

}  // namespace

Result<std::unique_ptr<Workbook>> open_workbook(const fs::path& path) {
  std::string ext = lower_extension(path);
  // The file comes from elsewhere: only a regular file of a sane size, so a
  // FIFO never holds the command and a device is never read without end.
  // An unknown kind is refused after that look, before reading anything.
  if (ext != ".xlsx" && ext != ".xlsm" && ext != ".ods" && ext != ".xls") {
    if (auto st = check_readable_file(path, Limits::kFileBytes); !st) return st.error();
    return open_by_extension({}, ext);
  }
  auto bytes = read_readable_file(path, Limits::kFileBytes);
  if (!bytes) return bytes.error();
  return open_by_extension(std::move(*bytes), ext);
}

Result<std::unique_ptr<Workbook>> open_workbook_bytes(std::string bytes,
                                                      std::string_view extension) {
  if (bytes.size() > Limits::kFileBytes) return Error{too_large_file_message()};
  return open_by_extension(std::move(bytes), std::string(extension));
}

Result<std::vector<SheetGrid>> read_sheet_grids(const fs::path& path) {
  auto book = open_workbook(path);
  if (!book) return Error{open_failed_message(book.message())};
  std::vector<SheetGrid> out;
  const auto& names = (*book)->sheet_names();
  for (size_t i = 0; i < names.size(); ++i) {
    auto cells = (*book)->read_sheet(i);
    if (!cells) {
      // Past the budget the whole file is too much, whichever sheet tipped it.
      if ((*book)->over_budget()) return Error{open_failed_message(cells.message())};
      return Error{sheet_failed_message(names[i], cells.message())};
    }
    SheetGrid grid{names[i], {}};
    grid.rows.reserve(cells->size());
    for (const auto& row : *cells) {
      std::vector<std::string> texts;
      texts.reserve(row.size());
      for (const auto& cell : row) texts.push_back(cell_text(cell));
      grid.rows.push_back(std::move(texts));
    }
    out.push_back(std::move(grid));
  }
  return out;
}

}  // namespace kestrune::sheets
