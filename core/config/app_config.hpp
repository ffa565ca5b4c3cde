// The application-wide rules kept in config.json in the data directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "json.hpp"
#include "util/result.hpp"

namespace kestrune {

struct HandicapRange {
  int64_t min = 0;
  int64_t max = 0;
  int64_t handicap = 0;
};

struct DefaultBucket {
  std::string label;
  double percentage = 0;
};

struct RegistrationMode {
  std::string matchType;
  std::string label;
  int64_t minMembers = 1;
  int64_t maxMembers = 1;
  std::optional<bool> sharedScorecard;
  std::optional<int64_t> countBest;
};

struct AgeDivision {
  std::string key;
  std::string label;
  std::optional<int64_t> minAge;
  std::optional<int64_t> maxAge;
};

struct AppConfig {
  int64_t gates = 12;
  int64_t gatePar = 4;
  int64_t awardsTopN = 10;
  std::vector<HandicapRange> handicapRanges;
  std::vector<DefaultBucket> defaultBuckets;
  std::vector<std::string> matchTypes;
  std::string awardsBonusBucketLabel;
  std::string awardsRefundBucketLabel;
  std::string awardsReserveBucketLabel;
  std::vector<double> awardsRankPercents;
  std::vector<double> awardsTop5Percents;
  std::vector<std::string> awardsGenderSplitMatchTypes;
  std::vector<RegistrationMode> registrationModes;
  int64_t cashRoundingStep = 20;
  int64_t groupMinSize = 3;
  int64_t groupMaxSize = 5;
  int64_t gateInOnePrize = 200;
  std::vector<AgeDivision> ageDivisions;
};

AppConfig default_app_config();
std::vector<AgeDivision> default_age_divisions();

// Fills in the options a registration mode leaves out, from its sizes.
void complete_registration_mode(RegistrationMode& mode);

// The configuration as read from a JSON value, missing keys taking their
// defaults. Error text names the key whose value has the wrong type.
Result<AppConfig> app_config_from_json(const Json& value);
Json app_config_to_json(const AppConfig& config);
Json age_division_to_json(const AgeDivision& division);

// Rewrites values written by older versions. True when anything changed.
bool upgrade_app_config(AppConfig& config);

// get_app_config: reads, upgrades and completes data_dir()/config.json.
Result<Json> get_app_config();

// Held by everything that reads config.json and may write it back (the
// completing read above, the age divisions' save): without it a rewrite made
// from an older read would undo a save that landed in between.
std::mutex& config_file_mutex();

// Writes a JSON value as two-space indented UTF-8, replacing the file whole.
Status write_json_file(const std::filesystem::path& path, const Json& value);

}  // namespace kestrune
