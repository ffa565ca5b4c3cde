// The record of every gate change, whoever made it: the score board on the
// laptop or a scoring station. Kept in the tournament file beside the gates,
// written in the transaction of the change itself, so a change and its line
// of record are stored together or not at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/scorecards.hpp"
#include "json.hpp"
#include "storage/db.hpp"

namespace kestrune {

// The source of a change made at the laptop's score board; a station's
// changes carry the station's id.
inline constexpr std::string_view kBoardSource = "board";

// A gate's strokes, or nothing for an empty gate.
using GateValue = std::optional<int64_t>;

// The log's table and index. A migration step: safe to run on any file.
void add_gate_log_schema(Db& db);

// The strokes stored for a gate of a card, nothing when the card or the gate
// is not there. A gate stored twice (older files) reads as its first row.
GateValue stored_gate(Db& db, const CardIdentity& card, const std::string& course,
                      int64_t gate_number);

// Records a change of one gate, at the current time. A change to the value
// the gate already held is no change and leaves no line.
void log_gate_change(Db& db, std::string_view source, const CardIdentity& card,
                     const std::string& course, int64_t gate_number, GateValue old_value,
                     GateValue new_value);

// The changes of one gate of a card, oldest first.
Json gate_history(Db& db, const CardIdentity& card, const std::string& course, int64_t gate_number);

// Every change of the tournament, oldest first, for export.
Json all_gate_changes(Db& db, const std::string& tournament_id);

}  // namespace kestrune
