// A tournament file's revision: a counter that every command writing the
// file advances in the write's own transaction, so a client that remembers
// the revision it last read can ask what changed since instead of reading
// the whole tournament again.
//
// The counter lives in the file and belongs to an epoch, a random id drawn
// whenever the file gets its schema from this program's steps: when it is
// made, when an older version's file is first opened, and when a restore
// brings one in (a restored file replaces the tournament whole, and the
// copy's own counter once told other things). A client holding another
// epoch's revision must read everything again.
//
// What changed is kept per card (match_results.revision, the revision of
// its last write; its gates count as the card), as tombstones of removed
// cards and days, and per list for everything else (athletes, teams,
// groups...): there only the revision of the last change is kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/db.hpp"

namespace kestrune {

// The lists besides the cards that a write may change, each named after
// what a client reads again when it changed.
enum class Lists : unsigned {
  none = 0,
  tournament = 1u << 0,     // the tournament's own row (list_tournaments)
  athletes = 1u << 1,       // get_athletes
  teams = 1u << 2,          // get_teams
  groups = 1u << 3,         // get_groups
  match_dates = 1u << 4,    // list_match_dates
  practice = 1u << 5,       // get_practice_rounds
  prize_configs = 1u << 6,  // list_prize_configs, get_prize_config
  sponsors = 1u << 7,       // get_sponsors
  prizes = 1u << 8,         // get_prizes
  stations = 1u << 9,       // list_stations (a station's contact counts too)
};

constexpr Lists operator|(Lists a, Lists b) {
  return static_cast<Lists>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has_list(Lists set, Lists one) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(one)) != 0;
}

// The names a change set gives the lists, in the order of the enumeration.
std::vector<std::string_view> list_names(Lists set);

struct FileRevision {
  std::string epoch;
  int64_t revision = 0;
  // The oldest revision whose later removals are all still known: older
  // tombstones are let go (see trim_history).
  int64_t history_from = 0;
};

// The schema of the revision: its tables, the card column and the indexes
// the change queries read through. A migration step: safe to run on any file.
void add_revision_schema(Db& db);

// Whether a table is the revision's bookkeeping rather than tournament data
// (a file holding only these holds nothing).
bool is_revision_table(std::string_view table);

// Draws a new epoch and starts its counter at 0, forgetting what the file
// said of its changes before (tombstones, list revisions, card revisions).
void start_epoch(Db& db);

// The file's epoch and revision: one row, no card is read. Throws
// SQLite::Exception when the file has none (it was never given its schema).
FileRevision read_revision(Db& db);

// Advances the revision by one and marks `lists` changed at the new one.
// Called once at the end of a write's transaction, when it changed anything.
void advance_revision(Db& db, Lists lists);

// Marks a card changed at the revision its write's transaction advances to.
void stamp_card(Db& db, const std::string& card_id);

// The expression of that revision, for a statement that writes a card row
// itself (a new card).
inline constexpr std::string_view kNextRevision = "(SELECT revision + 1 FROM file_revision)";

// Tombstones, at the revision the write advances to, for cards about to be
// deleted. Call before the delete: cascades report nothing afterwards.
void bury_card(Db& db, const std::string& card_id);
void bury_cards_of_athlete(Db& db, const std::string& tournament_id, const std::string& athlete_id);
void bury_cards_of_team(Db& db, const std::string& tournament_id, const std::string& team_id);
// The day and every card of it.
void bury_match_date(Db& db, const std::string& tournament_id, const std::string& match_date);

// Tombstones kept per file; beyond them the oldest go, and a client older
// than what is left reads everything again. Enough for days of saves.
inline constexpr int64_t kKeptTombstones = 20000;

// Lets the oldest tombstones go past kKeptTombstones, raising history_from.
// Run when the file is opened; reads one index entry when nothing is to go.
void trim_history(Db& db);

}  // namespace kestrune
