/*
 * Writes changes of gate strokes to the gate_changes table and reads them back as JSON. For a
 * change, stored_gate gives the value before the write, and log_gate_change compares it with the
 * new one and adds a row if they differ. Both readers select the same column list and build each
 * object through change_json. No function here opens a transaction, so the caller's own must span
 * the gate's write and its log row.
 */
#include "stations/gate_log.hpp"

#include <SQLiteCpp/Statement.h>

namespace kestrune {

namespace {

// No foreign keys: the record outlives the cards, athletes and stations it
// names (a card saved whole again gets a new id, a revoked or removed
// station's entries stay its own), so a card is named by its identity.
constexpr const char* kGateLogSchema = R"SQL(
CREATE TABLE IF NOT EXISTS gate_changes (
  id INTEGER PRIMARY KEY,
  changed_at TEXT NOT NULL,
  source TEXT NOT NULL,
  tournament_id TEXT NOT NULL,
  match_date TEXT NOT NULL,
  event TEXT NOT NULL,
  athlete_id TEXT NOT NULL,
  team_id TEXT,
  course TEXT NOT NULL,
  gate_number INTEGER NOT NULL,
  old_strokes INTEGER,
  new_strokes INTEGER
);
CREATE INDEX IF NOT EXISTS gate_changes_by_gate
  ON gate_changes (tournament_id, match_date, course, gate_number);
)SQL";

// change_json reads these columns by position, 0 to 9, so a column added or moved here must be
// added or moved there too.
constexpr const char* kChangeColumns =
    "changed_at, source, match_date, event, athlete_id, team_id, course, gate_number, "
    "old_strokes, new_strokes";

// SQLite reads NULL as the integer 0, so NULL is tested first: an empty gate stays null and is not
// shown as 0 strokes.
Json nullable_int(const SQLite::Column& c) {
  return c.isNull() ? Json(nullptr) : Json(c.getInt64());
}

// Needs q to stand on a row, that is, after executeStep() returned true.
Json change_json(SQLite::Statement& q) {
  Json out = Json::object();
  out["changedAt"] = q.getColumn(0).getString();
  out["source"] = q.getColumn(1).getString();
  out["matchDate"] = q.getColumn(2).getString();
  out["event"] = q.getColumn(3).getString();
  out["athleteId"] = q.getColumn(4).getString();
  const SQLite::Column team = q.getColumn(5);
  out["teamId"] = team.isNull() ? Json(nullptr) : Json(team.getString());
  out["course"] = q.getColumn(6).getString();
  out["gateNumber"] = q.getColumn(7).getInt64();
  out["oldStrokes"] = nullable_int(q.getColumn(8));
  out["newStrokes"] = nullable_int(q.getColumn(9));
  return out;
}

}  // namespace

void add_gate_log_schema(Db& db) { db.exec(kGateLogSchema); }

GateValue stored_gate(Db& db, const CardIdentity& card, const std::string& course,
                      int64_t gate_number) {
  auto id = find_card(db, card);
  // A missing card gives the same answer as a missing gate, so the caller cannot tell the two
  // apart.
  if (!id) return std::nullopt;
  auto q = db.kept(
      "SELECT strokes FROM gate_scores WHERE match_result_id = ?1 AND course = ?2 AND "
      "gate_number = ?3 ORDER BY rowid LIMIT 1");
  q->bind(1, *id);
  q->bind(2, course);
  q->bind(3, gate_number);
  GateValue out;
  if (q->executeStep()) out = q->getColumn(0).getInt64();
  return out;
}

void log_gate_change(Db& db, std::string_view source, const CardIdentity& card,
                     const std::string& course, int64_t gate_number, GateValue old_value,
                     GateValue new_value) {
  // Two empty values are equal, but empty and 0 are not: 3 to 3 or empty to empty leaves no row,
  // while empty to 0 does.
  if (old_value == new_value) return;
  // SQLite's clock sets the time, in UTC with milliseconds.
  auto ins = db.kept(
      "INSERT INTO gate_changes (changed_at, source, tournament_id, match_date, event, "
      "athlete_id, team_id, course, gate_number, old_strokes, new_strokes) VALUES "
      "(strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  ins->bind(1, std::string(source));
  ins->bind(2, card.tournament_id);
  ins->bind(3, card.match_date);
  ins->bind(4, card.event);
  ins->bind(5, card.athlete_id);
  // NULL is bound explicitly because SQLite keeps bindings across a reset: if the statement is
  // reused, an unbound parameter would carry the previous team into this row.
  if (card.team_id)
    ins->bind(6, *card.team_id);
  else
    ins->bind(6);
  ins->bind(7, course);
  ins->bind(8, gate_number);
  if (old_value)
    ins->bind(9, *old_value);
  else
    ins->bind(9);
  if (new_value)
    ins->bind(10, *new_value);
  else
    ins->bind(10);
  ins->exec();
}

// A card of team T finds the rows logged for T whichever athlete they name. Ordering by id gives
// the order of insertion even when the clock was set back between two changes.
Json gate_history(Db& db, const CardIdentity& card, const std::string& course,
                  int64_t gate_number) {
  // The same identity as a card's: a shared card by its team, else the athlete.
  SQLite::Statement q(db, std::string("SELECT ") + kChangeColumns +
                              " FROM gate_changes WHERE tournament_id = ?1 AND match_date = ?2 "
                              "AND course = ?3 AND gate_number = ?4 AND event = ?5 AND "
                              "((?7 IS NULL AND athlete_id = ?6 AND team_id IS NULL) OR "
                              "(?7 IS NOT NULL AND team_id = ?7)) ORDER BY id");
  q.bind(1, card.tournament_id);
  q.bind(2, card.match_date);
  q.bind(3, course);
  q.bind(4, gate_number);
  q.bind(5, card.event);
  q.bind(6, card.athlete_id);
  // This NULL is also the switch in the query: it picks the branch that matches the athlete and
  // leaves out team rows.
  if (card.team_id)
    q.bind(7, *card.team_id);
  else
    q.bind(7);
  Json out = Json::array();
  while (q.executeStep()) out.push_back(change_json(q));
  return out;
}

// A tournament without changes gives an empty array, not null.
Json all_gate_changes(Db& db, const std::string& tournament_id) {
  SQLite::Statement q(db, std::string("SELECT ") + kChangeColumns +
                              " FROM gate_changes WHERE tournament_id = ?1 ORDER BY id");
  q.bind(1, tournament_id);
  Json out = Json::array();
  while (q.executeStep()) out.push_back(change_json(q));
  return out;
}

}  // namespace kestrune
