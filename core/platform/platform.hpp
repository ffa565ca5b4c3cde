// Everything the core needs from the operating system, one small file per system.
#pragma once

#include <filesystem>
#include <optional>

#include "util/result.hpp"

namespace kestrune::platform {

// Path of the running executable, when the system can tell it.
std::optional<std::filesystem::path> executable_path();

// The per-user application data folder for the application identifier
// (not created here). Error text when the system cannot name it.
Result<std::filesystem::path> user_data_dir();

}  // namespace kestrune::platform
