#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace kestrune {

namespace fs = std::filesystem;

// The system's own text for a failed file operation.
Error file_error(const std::error_code& ec);

// The largest tournament file taken from elsewhere to restore (a big
// tournament is a few tens of megabytes).
inline constexpr std::uintmax_t kMaxDatabaseFileBytes = std::uintmax_t{2} << 30;
inline constexpr std::uintmax_t kNoSizeLimit = UINTMAX_MAX;

// A file chosen elsewhere that is about to be read: refused with a Thai
// message unless it is, after following links, a regular file of at most
// max_bytes. A device (/dev/zero never ends) or a FIFO (never answers) is
// seen before it is opened, and a file swapped for one in between is opened
// without waiting and refused on the opened file. A missing file gets the
// system's text.
Status check_readable_file(const fs::path& path, std::uintmax_t max_bytes);

// The whole of such a file, read through the one descriptor that passed
// check_readable_file's checks; a file that grows past max_bytes while it is
// read is refused as well.
Result<std::string> read_readable_file(const fs::path& path, std::uintmax_t max_bytes);

// Copies src over dest so that dest is only ever the old file or the complete
// new one: the bytes go to a temporary file beside dest, which is flushed and
// then renamed over dest. A failed copy leaves dest as it was. src must pass
// check_readable_file, and a file that grows past max_bytes while it is
// copied is refused as well.
Status copy_file_atomically(const fs::path& src, const fs::path& dest,
                            std::uintmax_t max_bytes = kNoSizeLimit);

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
