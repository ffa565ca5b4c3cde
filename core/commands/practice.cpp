// Practice games: one score per athlete and game number, always in strokes.
// They only feed the handicap.
#include <SQLiteCpp/Statement.h>

#include "commands/commands.hpp"
#include "commands/write.hpp"
#include "util/uuid.hpp"

namespace kestrune::commands {

Result<Json> get_practice_rounds(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  if (!a.ok()) return a.error();
  return with_tournament(state, tournament_id, [&](Db& db) -> Result<Json> {
    // rowid keeps one game's rows in stored order, as the table holds them.
    SQLite::Statement q(
        db,
        "SELECT athlete_id, tournament_id, round_number, score FROM practice_rounds "
        "WHERE tournament_id = ?1 ORDER BY round_number, rowid");
    q.bind(1, tournament_id);
    Json out = Json::array();
    while (q.executeStep()) {
      out.push_back(Json{{"athleteId", q.getColumn(0).getString()},
                         {"tournamentId", q.getColumn(1).getString()},
                         {"roundNumber", q.getColumn(2).getInt64()},
                         {"score", q.getColumn(3).getInt64()}});
    }
    return out;
  });
}

// Update first, insert only when there was nothing to update: with the
// connection lock held for the whole command this keeps one row per game.
Result<Json> set_practice_score(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  std::string athlete_id = a.text("athleteId");
  int64_t round_number = a.integer("roundNumber");
  int64_t score = a.integer("score");
  if (!a.ok()) return a.error();
  return write_tournament(state, tournament_id, Lists::practice, [&](Db& db) -> Result<Json> {
    SQLite::Statement upd(db,
                          "UPDATE practice_rounds SET score = ?4 WHERE tournament_id = ?1 AND "
                          "athlete_id = ?2 AND round_number = ?3");
    upd.bind(1, tournament_id);
    upd.bind(2, athlete_id);
    upd.bind(3, round_number);
    upd.bind(4, score);
    if (upd.exec() == 0) {
      SQLite::Statement ins(db,
                            "INSERT INTO practice_rounds (id, athlete_id, round_number, score, "
                            "tournament_id) VALUES (?1, ?2, ?3, ?4, ?5)");
      ins.bind(1, new_uuid());
      ins.bind(2, athlete_id);
      ins.bind(3, round_number);
      ins.bind(4, score);
      ins.bind(5, tournament_id);
      ins.exec();
    }
    return Json(nullptr);
  });
}

Result<Json> delete_practice_score(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  std::string athlete_id = a.text("athleteId");
  int64_t round_number = a.integer("roundNumber");
  if (!a.ok()) return a.error();
  return write_tournament(state, tournament_id, Lists::practice, [&](Db& db) -> Result<Json> {
    SQLite::Statement del(
        db,
        "DELETE FROM practice_rounds WHERE tournament_id = ?1 AND athlete_id = ?2 "
        "AND round_number = ?3");
    del.bind(1, tournament_id);
    del.bind(2, athlete_id);
    del.bind(3, round_number);
    del.exec();
    return Json(nullptr);
  });
}

}  // namespace kestrune::commands
