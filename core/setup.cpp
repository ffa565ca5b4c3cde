#include "setup.hpp"

#include "storage/legacy_split.hpp"
#include "update/cleanup.hpp"

namespace kestrune {

Result<std::unique_ptr<AppState>> setup() {
  if (auto st = split_legacy_db(); !st) {
    return Error{"failed to split legacy database: " + st.message()};
  }
  auto state = std::make_unique<AppState>();
  cleanup_previous();
  return state;
}

}  // namespace kestrune
