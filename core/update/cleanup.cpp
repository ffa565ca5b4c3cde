/*
 * Deletes the running executable's path with its extension replaced by ".exe.old", so kestrune.exe
 * leads to kestrune.exe.old.
 */
#include "update/cleanup.hpp"

#include <filesystem>

#include "platform/platform.hpp"

namespace kestrune {

void cleanup_previous() {
  auto exe = platform::executable_path();
  if (!exe) return;
  auto old = *exe;
  old.replace_extension(".exe.old");
  std::error_code ignored;
  std::filesystem::remove(old, ignored);
}

}  // namespace kestrune
