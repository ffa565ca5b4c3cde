// The application's icon at the window sizes, as PNG files carried inside
// the executable (made from data/kestrune.svg at build time).
#pragma once

#include <cstddef>
#include <span>

namespace kestrune::desktop {

struct WindowIcon {
  const unsigned char* png;
  std::size_t size;
};

std::span<const WindowIcon> window_icons();

}  // namespace kestrune::desktop
