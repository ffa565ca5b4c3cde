// The application-wide list of age divisions, kept in config.json.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/app_config.hpp"

namespace kestrune {

// The first thing wrong with the list, as the Thai message to show, or none.
std::optional<std::string> check_age_divisions(const std::vector<AgeDivision>& divisions);

}  // namespace kestrune
