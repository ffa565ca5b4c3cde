// Any bytes as a prize formula workbook (.xlsx): the whole import reading.
#include <cstddef>
#include <cstdint>
#include <string>

#include "commands/formulas.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto book = kestrune::sheets::open_workbook_bytes(
      std::string(reinterpret_cast<const char*>(data), size), ".xlsx");
  if (!book) return 0;
  auto formula = kestrune::parse_formula_workbook(**book, "สูตร");
  // What would be stored must serialise.
  if (formula) (void)kestrune::formula_to_json(*formula).dump(2);
  return 0;
}
