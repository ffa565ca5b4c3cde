// Unpacking an update package (a ZIP archive) into a folder, refusing any
// entry that could write outside it or leave the bundle pointing outside it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrune {

struct UnpackOutcome {
  enum class Kind {
    done,
    could_not_run,  // the unpacking tool could not be started; text says why
    unsuccessful,   // not an archive, an entry refused or not written
  };
  Kind kind = Kind::done;
  // The system's or the archive library's text, when there is one: shown for
  // could_not_run, only logged otherwise.
  std::string text;

  bool ok() const { return kind == Kind::done; }
};

// Whether a link at path (relative to the unpacked folder) with this target
// stays inside the top-level folder it belongs to (the bundle). A link at the
// top level is refused. The target may climb ("../") only at its start: a
// ".." after a name could pass back up through another link, and there the
// text no longer tells where it lands.
bool link_stays_inside(const std::filesystem::path& link, std::string_view target);

// Unpacks archive into folder (which exists). Refused, with nothing further
// written: an absolute path, a ".." piece, a link at the top level or one
// whose target is absolute or leads out of its bundle, any entry under a
// link, a device or pipe, a duplicate name, and archives beyond the size and
// count limits. Regular files keep their permission bits (without set-id
// bits); folders stay writable by their owner so that the folder can be
// removed again.
UnpackOutcome unpack_zip(const std::filesystem::path& archive, const std::filesystem::path& folder);

}  // namespace kestrune
