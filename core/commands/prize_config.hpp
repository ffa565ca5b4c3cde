// Reading stored prize configurations, shared by the prize configuration commands.
#pragma once

#include <optional>
#include <string>

#include "json.hpp"
#include "storage/database.hpp"

namespace kestrune::commands {

// The tournament's configurations (all, or those of one category) in the order
// they were stored, each with its buckets in stored order. Fee, fee total and
// athlete count that older files left empty read as 0.
Json read_prize_configs(Db& db, const std::string& tournament_id,
                        const std::optional<std::string>& category);

}  // namespace kestrune::commands
