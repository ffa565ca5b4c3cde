// The product's identity, fixed at build time.
#pragma once

#include <string_view>

namespace kestrune {

inline constexpr std::string_view kProductName = "Kestrune";
inline constexpr std::string_view kVersion = KESTRUNE_VERSION;
// Names the per-user data folder.
inline constexpr std::string_view kAppIdentifier = "app.kestrune.desktop";

}  // namespace kestrune
