#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace kestrune {

namespace fs = std::filesystem;

// The system's own text for a failed file operation.
Error file_error(const std::error_code& ec);

// Copies src over dest so that dest is only ever the old file or the complete
// new one: the bytes go to a temporary file beside dest, which is flushed and
// then renamed over dest. A failed copy leaves dest as it was.
Status copy_file_atomically(const fs::path& src, const fs::path& dest);

// Writes bytes to dest the same way: a temporary file beside dest, flushed
// to disk, renamed over dest, and the folder flushed so the rename survives a
// power cut. A failed write leaves dest as it was and no temporary behind.
Status write_file_atomically(const fs::path& dest, std::string_view bytes);

// Moves a finished temporary file (written by a library that wants a path,
// such as the workbook writer) over dest: flushes it, renames it, flushes the
// folder. On failure the temporary file is removed and dest is untouched.
Status replace_file(const fs::path& tmp, const fs::path& dest);

// Flushes a folder's entries (a rename or a new file in it) to disk.
Status fsync_dir(const fs::path& dir);

// Writes every byte to fd, retrying short writes and interruptions; false with
// errno set when a write fails.
bool write_all(int fd, const char* data, size_t size);

// A path chosen in the interface, for a file to read or write. Refused with
// a Thai message when it holds a NUL (the system would cut the name short
// there) or is not a full path (it would land in whatever folder the process
// happens to run in).
Result<fs::path> checked_file_path(std::string_view text);

// A temporary name beside target, unique within this process.
fs::path temp_path_beside(const fs::path& target);

}  // namespace kestrune
