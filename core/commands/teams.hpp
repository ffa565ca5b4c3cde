// Teams and pairs: one record for every multi-member entry.
#pragma once

#include <string>
#include <vector>

#include "commands/athletes.hpp"
#include "json.hpp"
#include "storage/database.hpp"
#include "util/result.hpp"

namespace kestrune {

struct Team {
  std::string id;
  std::string tournamentId;
  std::string name;
  std::string matchType;
  std::vector<Athlete> members;  // in the order they were saved
};

Json team_to_json(const Team& team);

// The tournament's teams, newest first, each with its members. SQLite
// failures are thrown as SQLite::Exception.
std::vector<Team> read_teams(Db& db, const std::string& tournament_id);

// Appends match_type to the athlete's own list unless it is already there.
// SQLite failures are thrown as SQLite::Exception.
Status add_match_type(Db& db, const std::string& athlete_id, const std::string& match_type);

}  // namespace kestrune
