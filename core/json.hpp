#pragma once

#include <nlohmann/json.hpp>

namespace kestrune {

// Key order is part of what the interface sees, so objects keep insertion order.
using Json = nlohmann::ordered_json;

}  // namespace kestrune
