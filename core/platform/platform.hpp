// Everything the core needs from the operating system, one small file per system.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "update/settings.hpp"
#include "update/unpack.hpp"
#include "util/result.hpp"

namespace kestrune::platform {

// Path of the running executable, when the system can tell it.
std::optional<std::filesystem::path> executable_path();

// The per-user application data folder for the application identifier
// (not created here). Error text when the system cannot name it.
Result<std::filesystem::path> user_data_dir();

// The name this build's packages carry in an update manifest
// ("linux-x86_64", "linux-aarch64", "darwin-aarch64").
std::string_view update_platform();

// Whether the system runs the bundle from a randomised read-only copy, which
// an update cannot replace.
bool is_translocated(const std::filesystem::path& bundle);

// Unpacks an update package into folder with the system's means.
UnpackOutcome unpack_update(const std::filesystem::path& archive,
                            const std::filesystem::path& folder);

// Starts the newly installed copy in a session of its own, without waiting
// for it. Error text (the system's) when it cannot be started.
Status start_new_copy(const std::filesystem::path& bundle, const RelaunchSpec& spec);

}  // namespace kestrune::platform
