// Reading and writing station rows, shared by the organiser's commands and
// the stations' own requests.
#pragma once

#include <SQLiteCpp/Statement.h>

#include <optional>
#include <string>

#include "json.hpp"
#include "stations/station_keys.hpp"
#include "stations/stations.hpp"
#include "storage/db.hpp"

namespace kestrune {

struct StoredStation {
  StationRow row;
  StationNonce nonce{};
};

// The station of a tournament by its id; nothing when there is none, or its
// row cannot be read back (a nonce or scope that is not ours).
std::optional<StoredStation> load_station(Db& db, const std::string& tournament_id,
                                          const std::string& station_id);

// The columns of stations that station_json reads, in its order.
inline constexpr const char* kStationColumns =
    "id, name, match_date, scope_kind, scope_ids, course, created_at, revoked_at, "
    "last_contact_at, gates_entered";

// A station as list_stations answers it, from a row of kStationColumns.
Json station_json(SQLite::Statement& q);

}  // namespace kestrune
