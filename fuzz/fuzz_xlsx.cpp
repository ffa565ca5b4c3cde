// Any bytes as a .xlsx workbook: open it and read every sheet.
#include <cstddef>
#include <cstdint>

#include "read_workbook.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  read_whole_workbook(data, size, ".xlsx");
  return 0;
}
