// Scoring stations: officials' phones and tablets that enter gates for the
// cards of one match day and a set of play groups or athletes, optionally of
// one course. A station is added by the organiser and lives in the
// tournament file; what the file keeps of it is enough to know it and its
// scope, never its key (see station_keys.hpp).
//
// A station's request carries its id, a sequence number above the last one
// it used, a body (JSON) and the body's signature. The checks run in this
// order, and the first that fails is the answer: the station is known, the
// signature holds, the station is not revoked, the sequence is new, the card
// lies in its scope. Only then does anything of the request count.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json.hpp"
#include "state.hpp"
#include "stations/station_keys.hpp"
#include "storage/db.hpp"
#include "util/result.hpp"

namespace kestrune {

// The stations table. A migration step: safe to run on any file.
void add_station_schema(Db& db);

enum class ScopeKind { groups, athletes };

// What verifying a station needs of its row.
struct StationRow {
  std::string id;
  std::string name;
  std::string match_date;
  ScopeKind scope_kind = ScopeKind::groups;
  std::vector<std::string> scope_ids;
  std::optional<std::string> course;  // nothing: both courses
  bool revoked = false;
  int64_t last_sequence = 0;
};

struct SignedRequest {
  std::string station_id;
  int64_t sequence = 0;
  std::string body;
  std::string signature;  // hex
};

// The request's station is `row` (nothing: no such station) and its key
// `key`: known, signed by that key, not revoked, not a replay.
Status check_request(const std::optional<StationRow>& row, const StationKey& key,
                     const SignedRequest& request);

// Where a card a station names lies: its day, the course of the gate, the
// athlete, and the play groups that athlete is in.
struct CardPlace {
  std::string match_date;
  std::string course;
  std::string athlete_id;
  std::vector<std::string> group_ids;
};

// The card lies in the station's scope.
Status check_scope(const StationRow& row, const CardPlace& place);

// The answer to a station, as the listener sends it: the body and, once the
// station is known and the signature held, the body's signature (empty
// otherwise: an answer to a forger is not signed with a key it lacks).
struct StationReply {
  std::string body;
  std::string signature;
};

// Runs one request of a station of a tournament. The body is one of
//   {"op":"read", "since"?}: the station, the file's revision
//    ({"epoch","counter"}), and its groups, athletes and their cards of its
//    day ("since", a counter the station read before, is taken but the
//    answer is whole: one station's cards are few);
//   {"op":"set", "athleteId", "event"?, "teamId"?, "course", "gateNumber",
//    "strokes", "expected"}: stores a gate;
//   {"op":"delete", the same without "strokes"}: clears a gate;
// where "expected" is the value the station last saw of the gate (null for
// empty). When the stored value differs, and is not already the one asked
// for, nothing is written and the answer is
//   {"ok":true,"conflict":true,"stored":v,"expected":e}.
// Other answers: {"ok":true,...} or {"ok":false,"error":"..."}; a replay
// refusal also carries "nextSequence", the least sequence that is taken.
// Every accepted request (a conflict too) uses up its sequence number and
// counts as the station's last contact; a refused one changes nothing. Only
// a stored or cleared gate advances the file's revision: a read, a conflict
// or the same value again leave it as it was, so stations that poll cost
// the windows that follow the revision nothing.
StationReply station_call(AppState& state, const std::string& tournament_id,
                          const SignedRequest& request);
// The same with the installation's secret (installation_secret()) given,
// for a caller that keeps it at hand while it serves stations.
StationReply station_call(AppState& state, const std::string& tournament_id,
                          const SignedRequest& request, const StationKey& secret);

// Raises every station's last sequence to at least `floor`, so that no
// request signed before (a file brought back from a backup) is taken again.
void raise_sequence_floor(Db& db, int64_t floor);

// The largest body a station may send.
inline constexpr std::size_t kMaxStationBody = 4096;

}  // namespace kestrune
