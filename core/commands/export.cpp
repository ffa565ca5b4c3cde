// Table export: the workbook and CSV files written from the interface's
// tables. Neither command touches a tournament database, so neither locks.
// Each answers the path it wrote: the extension is added here and nowhere
// else, and the interface names the file from that answer.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "sheets/xlsx_writer.hpp"
#include "util/files.hpp"
#include "util/text.hpp"

namespace kestrune::commands {

namespace {

constexpr std::string_view kNothingToExport = "ไม่มีตารางให้ส่งออก";
constexpr std::string_view kExcelFailed = "บันทึกไฟล์ Excel ไม่สำเร็จ ({}) — ถ้าไฟล์เปิดอยู่ใน Excel ให้ปิดก่อน";
constexpr std::string_view kCsvFailed = "บันทึกไฟล์ CSV ไม่สำเร็จ ({}) — ถ้าไฟล์เปิดอยู่ในโปรแกรมอื่นให้ปิดก่อน";
constexpr std::string_view kNoPath = "ไม่ได้ระบุที่บันทึกไฟล์";
constexpr std::string_view kCommand = "export_xlsx";

// The path the user chose, with the extension added when it is missing
// (compared without regard to letter case).
std::string with_extension(const std::string& path, std::string_view extension) {
  // "report" becomes "report.xlsx", "upper.XLSX" stays as typed, and "a.xls" becomes "a.xls.xlsx"
  // because another extension does not count.
  std::string suffix = "." + std::string(extension);
  // A path shorter than the suffix must skip the comparison, or the iterator below would start
  // before the string.
  if (path.size() >= suffix.size()) {
    bool has = std::equal(suffix.begin(), suffix.end(),
                          path.end() - static_cast<long>(suffix.size()), [](char a, char b) {
                            // The casts matter for Thai names: their UTF-8 bytes are negative
                            // where char is signed, and tolower is undefined for such values.
                            return std::tolower(static_cast<unsigned char>(a)) ==
                                   std::tolower(static_cast<unsigned char>(b));
                          });
    if (has) return path;
  }
  return path + suffix;
}

// A cell as the workbook writer takes it. Only numbers and texts are written;
// anything else is an empty cell, so a list or object is not copied at all.
Json cell_of(const RequestJson& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number()) return v.get<double>();
  if (v.is_boolean()) return v.get<bool>();
  return nullptr;
}

// One row of a table: a list of cells of any kind.
Result<std::vector<Json>> read_row(const RequestJson& row, const std::string& at) {
  if (!row.is_array()) return wrong_value(kCommand, at, request_fault::kNotList);
  std::vector<Json> cells;
  cells.reserve(row.size());
  for (const RequestJson& cell : row) cells.push_back(cell_of(cell));
  return cells;
}

// One sheet; a null title line or header is an empty text.
Result<sheets::ExportSheet> read_sheet(Args& fields) {
  sheets::ExportSheet sheet;
  sheet.name = fields.text("name");
  sheet.title = fields.text_list("title", /*null_is_blank=*/true);
  sheet.headers = fields.text_list("headers", /*null_is_blank=*/true);
  sheet.rows = fields.list("rows", read_row);
  return sheet;
}

}  // namespace

Result<Json> export_xlsx(AppState&, Args& a) {
  std::string path = a.text("path");
  auto sheets = a.records("sheets", read_sheet);
  if (!a.ok()) return a.error();
  if (sheets.empty()) return Error{std::string(kNothingToExport)};
  if (trim(path).empty()) return Error{format_message(kExcelFailed, {kNoPath})};
  if (auto checked = checked_file_path(path); !checked)
    return Error{format_message(kExcelFailed, {checked.error().message})};

  const std::string target = with_extension(path, "xlsx");
  auto failed = sheets::write_export_workbook(target, sheets);
  if (!failed) return Json(target);
  if (failed->file) return Error{format_message(kExcelFailed, {failed->reason})};
  return Error{failed->reason};
}

Result<Json> export_csv(AppState&, Args& a) {
  std::string path = a.text("path");
  std::string content = a.text("content");
  if (!a.ok()) return a.error();
  if (trim(path).empty()) return Error{format_message(kCsvFailed, {kNoPath})};
  if (auto checked = checked_file_path(path); !checked)
    return Error{format_message(kCsvFailed, {checked.error().message})};

  // The byte order mark makes spreadsheet programs read the Thai text as UTF-8.
  std::string bytes = "\xEF\xBB\xBF" + content;
  const std::string target = with_extension(path, "csv");
  Status written = write_file_atomically(target, bytes);
  if (!written) return Error{format_message(kCsvFailed, {written.message()})};
  return Json(target);
}

}  // namespace kestrune::commands
