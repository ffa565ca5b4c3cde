// Any bytes as a .xlsx workbook: open it and read every sheet.
#include <cstddef>
#include <cstdint>
#include <string>

#include "json.hpp"
#include "sheets/workbook_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto book = kestrune::sheets::open_workbook_bytes(
      std::string(reinterpret_cast<const char*>(data), size), ".xlsx");
  if (!book) return 0;
  // Every text must leave the reader as valid UTF-8: the command answers JSON.
  kestrune::Json names = (*book)->sheet_names();
  (void)names.dump();
  for (size_t i = 0; i < (*book)->sheet_names().size(); ++i) {
    auto grid = (*book)->read_sheet(i);
    if (!grid) continue;
    // Only texts come from the file; numbers are written by the reader and
    // empty cells (most of a used range can be) read as "".
    for (const auto& row : *grid) {
      for (const auto& cell : row) {
        if (cell.kind != kestrune::sheets::CellKind::Text) continue;
        (void)kestrune::Json(kestrune::sheets::cell_text(cell)).dump();
      }
    }
  }
  return 0;
}
