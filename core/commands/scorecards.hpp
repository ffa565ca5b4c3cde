// Scorecards and their identity. A card is named by tournament, match date,
// event and, for a card shared by a pair, the pair's team id; without a team
// id the athlete names it. Every command that names a card goes through these.
#pragma once

#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/handler.hpp"
#include "json.hpp"
#include "storage/database.hpp"

namespace kestrune {

struct CardIdentity {
  std::string tournament_id;
  std::string match_date;
  std::string event;  // empty for individual play
  std::string athlete_id;
  std::optional<std::string> team_id;  // the pair's id when the card is shared
};

// The id of the first card with this identity, if any.
std::optional<std::string> find_card(Db& db, const CardIdentity& card);

// A new card with a fresh id; answers that id.
std::string insert_card(Db& db, const std::string& tournament_id, const std::string& athlete_id,
                        const std::string& match_date, const std::string& event,
                        const std::optional<std::string>& team_id);

// Deletes every card with this identity, leaving their tombstones; their
// gate scores go by cascade.
void delete_card(Db& db, const CardIdentity& card);

// A card and its gates as stored, for the commands that answer cards.
struct StoredGate {
  int64_t number = 0;
  std::string course;
  int64_t strokes = 0;
  bool in_one = false;
};
struct StoredCard {
  std::string id, athlete_id, match_date, event;
  std::optional<std::string> team_id;
  std::vector<StoredGate> gates;
};

// The columns of match_results a query given to cards_json answers, in
// this order.
inline constexpr const char* kStoredCardColumns = "id, athlete_id, match_date, event, team_id";

namespace commands {
// Reads the card identity keys every card command shares. An absent event is
// individual play; an absent or null team id means the card is not shared.
CardIdentity read_identity(Args& a);
// Stores a gate's strokes as the score board does: the gate the card holds
// is updated in place, else the card is found or made and the gate added.
// The card is marked changed at the write's revision.
void store_gate(Db& db, const CardIdentity& card, const std::string& course, int64_t gate_number,
                int64_t strokes);
// Clears a gate; the card stays, even when empty, and is marked changed when
// a gate went.
void clear_gate(Db& db, const CardIdentity& card, const std::string& course, int64_t gate_number);
// The cards a query of kStoredCardColumns answers, in its order, each as
// get_match_results answers it: its gates (read with one kept statement)
// sorted by course and number, repeated gates in stored order, with the
// totals of A and B. The query is stepped to its end first.
Json cards_json(Db& db, SQLite::Statement& cards_query, const std::string& tournament_id);
}  // namespace commands

}  // namespace kestrune
