// Writing tables out as an xlsx workbook: one worksheet per table, with title
// lines, a header row, numbers kept as numbers, fitted column widths and the
// header frozen. Plus the text helpers the layout depends on.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json.hpp"

namespace kestrune::sheets {

// One table to write. A row's values are numbers, texts or anything else
// (null, booleans, objects), which become empty cells.
struct ExportSheet {
  std::string name;
  std::vector<std::string> title;
  std::vector<std::string> headers;
  std::vector<std::vector<Json>> rows;
};

// The width of a text in character cells: the widest of its lines, Thai
// vowel and tone marks written above or below a letter not counted.
size_t display_width(std::string_view text);

// The text cut to at most n characters without separating a Thai letter from
// its marks; trailing white space of a cut text is dropped.
std::string truncate_chars(std::string_view text, size_t n);

// A worksheet name a workbook accepts, derived from name and unique (letter
// case ignored) among used, which it is added to.
std::string xlsx_sheet_name(std::string_view name, std::vector<std::string>& used);

// How a workbook write failed: `file` when the file itself could not be
// created or written (the reason is the system's), otherwise a refusal of the
// workbook writer (the reason is its own message).
struct WriteError {
  bool file = false;
  std::string reason;
};

// Writes the workbook to path, replacing any file there only once the new
// one is complete; nothing on success.
std::optional<WriteError> write_export_workbook(const std::filesystem::path& path,
                                                const std::vector<ExportSheet>& sheets);

}  // namespace kestrune::sheets
