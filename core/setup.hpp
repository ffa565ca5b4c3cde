// The set-up step both shells run before any command: split a legacy
// database, create the shared state, tidy after a finished update.
#pragma once

#include <memory>

#include "state.hpp"
#include "util/result.hpp"

namespace kestrune {

// A failed legacy split stops start-up: the error text begins with
// "failed to split legacy database".
Result<std::unique_ptr<AppState>> setup();

}  // namespace kestrune
