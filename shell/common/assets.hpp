// The built interface, carried inside the executable.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace kestrune::assets {

struct Asset {
  const char* path;  // "/index.html", "/assets/index-abc.js", ...
  const char* mime;
  const unsigned char* data;
  std::size_t size;
};

std::span<const Asset> all();

// The file for a request path. Paths that name no file and look like a
// screen of the interface ("/help", "/score-board") get index.html, so the
// interface's own router can show them; unknown asset names get nothing.
const Asset* find(std::string_view request_path);

}  // namespace kestrune::assets
