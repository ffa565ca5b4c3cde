// The athlete record and the name rules that every way of creating or
// renaming an athlete shares (the registration screen, teams, the workbook
// import).
#pragma once

#include <SQLiteCpp/Statement.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json.hpp"
#include "storage/database.hpp"
#include "util/result.hpp"

namespace kestrune {

struct Athlete {
  std::string id;
  std::string tournamentId;
  std::string name;
  int64_t age = 0;
  std::string sex;
  std::optional<std::string> address;
  std::string province;
  std::optional<std::string> phone;
  std::optional<std::string> idCard;
  std::string matchType;
  std::string medicalCondition;
};

// The columns every athlete query selects, in the order athlete_from_row reads
// them; prefix is a table alias such as "a." or empty.
std::string athlete_columns(std::string_view prefix = "");

// One row selected with athlete_columns, read by position.
Athlete athlete_from_row(const SQLite::Statement& row);

Json athlete_to_json(const Athlete& athlete);

// The name as stored: white space of any kind cut at both ends and every
// inner run of it turned into one space.
std::string normalize_athlete_name(std::string_view name);

// Why an athlete with this normalised name and age is not stored (an age
// outside 0 to kOldestAthlete, a name longer than kLongestAthleteName
// characters), as the Thai message for the registration form; none when
// both fit.
std::optional<std::string> athlete_out_of_bounds(std::string_view normalized_name, int64_t age);

// The name's length in characters (code points of its UTF-8).
std::size_t name_length(std::string_view name);

// The normalised name when no other athlete of the tournament (other than
// exclude_id) has the same normalised name; else the Thai message to show.
// SQLite failures are thrown as SQLite::Exception.
Result<std::string> ensure_unique_athlete_name(Db& db, const std::string& tournament_id,
                                               std::string_view name,
                                               const std::optional<std::string>& exclude_id);

}  // namespace kestrune
