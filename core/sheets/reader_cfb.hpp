// The compound file that holds a legacy .xls workbook: a small file system
// of sectors, allocation tables and a directory tree. Only reading one named
// stream of the root storage is needed; every table and chain is checked
// against the file's real size, and loops end.
#pragma once

#include <string>
#include <string_view>

#include "util/result.hpp"

namespace kestrune::sheets {

// The bytes of the root storage's stream with one of the given names
// (compared without regard to ASCII case), or an error text.
Result<std::string> read_compound_stream(std::string_view file,
                                         std::initializer_list<std::string_view> names,
                                         uint64_t max_bytes);

}  // namespace kestrune::sheets
