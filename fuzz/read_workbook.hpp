// What the workbook targets share: open any bytes as a workbook of one kind
// and read every sheet as the athlete import's preview would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json.hpp"
#include "sheets/workbook_reader.hpp"

inline void read_whole_workbook(const uint8_t* data, size_t size, std::string_view extension) {
  using kestrune::sheets::CellKind;
  using kestrune::sheets::ReadBudget;
  auto book = kestrune::sheets::open_workbook_bytes(
      std::string(reinterpret_cast<const char*>(data), size), extension);
  if (!book) return;
  // Every text must leave the reader as valid UTF-8: the command answers JSON.
  kestrune::Json names = (*book)->sheet_names();
  (void)names.dump();
  // And all the sheets together stay within one read's budget, however the
  // file repeats its cells.
  uint64_t cells = 0, text = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    auto grid = (*book)->read_sheet(i);
    if (!grid) continue;
    for (const auto& row : *grid) {
      cells += row.size();
      // Only texts come from the file; numbers are written by the reader and
      // empty cells (most of a used range can be) read as "".
      for (const auto& cell : row) {
        if (cell.kind != CellKind::Text) continue;
        text += kestrune::Json(kestrune::sheets::cell_text(cell)).dump().size() - 2;
      }
    }
  }
  if (cells > ReadBudget::kCells || text > ReadBudget::kTextBytes) __builtin_trap();
}
