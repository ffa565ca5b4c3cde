// The product's identity, fixed at build time.
#pragma once

#include <string_view>

namespace kestrune {

inline constexpr std::string_view kProductName = "Kestrune";
// The version this build carries. Defined in one small library of its own
// (version.cpp), so a program can be linked with another version without
// rebuilding the core: the update tests make a "newer" copy that way.
extern const std::string_view kVersion;
// Names the per-user data folder.
inline constexpr std::string_view kAppIdentifier = "app.kestrune.desktop";

}  // namespace kestrune
