#pragma once

#include <filesystem>
#include <string>

#include "util/result.hpp"

namespace kestrune {

namespace fs = std::filesystem;

// The system's own text for a failed file operation.
Error file_error(const std::error_code& ec);

// Copies src over dest so that dest is only ever the old file or the complete
// new one: the bytes go to a temporary file beside dest, which is flushed and
// then renamed over dest. A failed copy leaves dest as it was.
Status copy_file_atomically(const fs::path& src, const fs::path& dest);

// A temporary name beside target, unique within this process.
fs::path temp_path_beside(const fs::path& target);

}  // namespace kestrune
