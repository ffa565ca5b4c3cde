#include "assets.hpp"

#include <algorithm>

namespace kestrune::assets {

const Asset* find(std::string_view path) {
  auto q = path.find_first_of("?#");
  if (q != std::string_view::npos) path = path.substr(0, q);
  if (path.empty() || path == "/") path = "/index.html";
  for (const Asset& a : all()) {
    if (path == a.path) return &a;
  }
  // A last segment with a dot names a file that does not exist.
  auto last = path.substr(path.rfind('/') + 1);
  if (last.find('.') != std::string_view::npos) return nullptr;
  for (const Asset& a : all()) {
    if (std::string_view(a.path) == "/index.html") return &a;
  }
  return nullptr;
}

}  // namespace kestrune::assets
