// Teams and pairs of a tournament: listing, saving with their members,
// deleting together with their shared score cards.
#include "commands/teams.hpp"

#include <SQLiteCpp/Statement.h>

#include <set>

#include "commands/commands.hpp"
#include "commands/write.hpp"
#include "util/text.hpp"
#include "util/uuid.hpp"

namespace kestrune {

namespace {

// Splits a stored match type list: pieces trimmed, empty ones dropped.
std::vector<std::string> split_list(std::string_view text) {
  // The text "a, b," gives a and b: the piece after the last comma is empty and is dropped. An
  // empty text passes through the loop once and gives an empty list.
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    // Without a further comma the piece runs to the end of the text, and start then becomes size +
    // 1, which ends the loop.
    if (comma == std::string_view::npos) comma = text.size();
    std::string piece = trim(text.substr(start, comma - start));
    if (!piece.empty()) out.push_back(std::move(piece));
    start = comma + 1;
  }
  return out;
}

}  // namespace

Json team_to_json(const Team& t) {
  // Starts as an array, so a team without members answers [] and not null.
  Json members = Json::array();
  for (const auto& m : t.members) members.push_back(athlete_to_json(m));
  return Json{{"id", t.id},
              {"tournamentId", t.tournamentId},
              {"name", t.name},
              {"matchType", t.matchType},
              {"members", std::move(members)}};
}

std::vector<Team> read_teams(Db& db, const std::string& tournament_id) {
  std::vector<Team> teams;
  // rowid decides between teams with the same created_at, so the one inserted later still comes
  // first.
  SQLite::Statement q(db,
                      "SELECT id, tournament_id, name, match_type FROM teams "
                      "WHERE tournament_id = ?1 ORDER BY created_at DESC, rowid DESC");
  q.bind(1, tournament_id);
  while (q.executeStep()) {
    teams.push_back(Team{q.getColumn(0).getString(),
                         q.getColumn(1).getString(),
                         q.getColumn(2).getString(),
                         q.getColumn(3).getString(),
                         {}});
  }
  // One statement serves the teams in turn, and it must be reset before the next id can be bound.
  // The order by rowid is the order of saving, because save_team deletes the old member rows and
  // inserts the new ones in the order of the request.
  SQLite::Statement members(db, "SELECT " + athlete_columns("a.") +
                                    " FROM athletes a JOIN team_members m ON m.athlete_id = a.id "
                                    "WHERE m.team_id = ?1 ORDER BY m.rowid");
  for (auto& team : teams) {
    members.reset();
    members.bind(1, team.id);
    while (members.executeStep()) team.members.push_back(athlete_from_row(members));
  }
  return teams;
}

Status add_match_type(Db& db, const std::string& athlete_id, const std::string& match_type) {
  // A NULL list is read as empty text, which split_list turns into no pieces. No row at all means
  // the athlete does not exist, and that is returned as an error.
  SQLite::Statement q(db, "SELECT COALESCE(match_type, '') FROM athletes WHERE id = ?1");
  q.bind(1, athlete_id);
  if (!q.executeStep()) return Error{"Query returned no rows"};
  auto types = split_list(q.getColumn(0).getString());
  for (const auto& t : types) {
    // Leaves before the update, so a list that already has the type keeps its stored text, spacing
    // included.
    if (t == match_type) return {};
  }
  types.push_back(match_type);
  // The list is written anew from its trimmed pieces: "x,y" with z added becomes "x, y, z".
  std::string joined;
  for (const auto& t : types) {
    if (!joined.empty()) joined += ", ";
    joined += t;
  }
  SQLite::Statement upd(db, "UPDATE athletes SET match_type = ?2 WHERE id = ?1");
  upd.bind(1, athlete_id);
  upd.bind(2, joined);
  upd.exec();
  return {};
}

namespace commands {

Result<Json> get_teams(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  if (!a.ok()) return a.error();
  return with_tournament(state, tournament_id, [&](Db& db) -> Result<Json> {
    Json out = Json::array();
    for (const auto& t : read_teams(db, tournament_id)) out.push_back(team_to_json(t));
    return out;
  });
}

Result<Json> save_team(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  // Without an id a new team is made. An id that no team has yet is not refused: the insert below
  // uses it as it is.
  auto given_id = a.opt_text("id");
  std::string name = trim(a.text("name"));
  std::string match_type = a.text("matchType");
  std::vector<std::string> ids = a.text_list("athleteIds");
  if (!a.ok()) return a.error();

  if (name.empty()) return Error{"กรุณาตั้งชื่อทีม/คู่"};
  if (ids.empty()) return Error{"กรุณาเลือกสมาชิกอย่างน้อย 1 คน"};
  // The set holds each id once, so a smaller size than the list's means a repeated athlete.
  if (std::set<std::string>(ids.begin(), ids.end()).size() != ids.size())
    return Error{"มีนักกีฬาซ้ำกันในรายการ กรุณาเลือกคนละคน"};

  // The athletes are named among the changed lists too, because add_match_type may alter them.
  return write_tournament(
      state, tournament_id, Lists::teams | Lists::athletes, [&](Db& db) -> Result<Json> {
        SQLite::Statement belongs(
            db, "SELECT COUNT(*) FROM athletes WHERE id = ?1 AND tournament_id = ?2");
        // The members are checked before the first write. COUNT(*) yields a row in any case, and 0
        // means that the athlete is missing or belongs to another tournament.
        for (const auto& id : ids) {
          belongs.reset();
          belongs.bind(1, id);
          belongs.bind(2, tournament_id);
          belongs.executeStep();
          if (belongs.getColumn(0).getInt64() == 0)
            return Error{"มีสมาชิกที่ไม่อยู่ในทัวร์นาเมนต์นี้แล้ว กรุณาเลือกใหม่"};
        }
        std::string team_id = given_id ? *given_id : new_uuid();

        // One transaction: a failure part-way never leaves a team without its
        // members or with half a member list. Returning early rolls it back.
        SQLite::Statement upsert(db,
                                 "INSERT INTO teams (id, tournament_id, name, match_type) "
                                 "VALUES (?1, ?2, ?3, ?4) "
                                 "ON CONFLICT(id) DO UPDATE SET name = ?3, match_type = ?4");
        // On a conflict only the name and the match type change, so an existing team keeps its
        // tournament, its created_at and with them its place in the list.
        upsert.bind(1, team_id);
        upsert.bind(2, tournament_id);
        upsert.bind(3, name);
        upsert.bind(4, match_type);
        upsert.exec();

        // Removing the old rows first lets the new rowids follow the request: a team of a, b saved
        // as c, a is read back as c, a.
        SQLite::Statement clear(db, "DELETE FROM team_members WHERE team_id = ?1");
        clear.bind(1, team_id);
        clear.exec();

        SQLite::Statement add(
            db, "INSERT INTO team_members (id, team_id, athlete_id) VALUES (?1, ?2, ?3)");
        for (const auto& id : ids) {
          add.reset();
          add.bind(1, new_uuid());
          add.bind(2, team_id);
          add.bind(3, id);
          add.exec();
          // Members dropped by this save keep the match type they were given earlier; nothing here
          // takes it back.
          if (auto st = add_match_type(db, id, match_type); !st) return st.error();
        }

        // read_teams looks only at this tournament. If the id belongs to a team of another one,
        // the upsert has renamed that team, but it is not found here, and the error below rolls
        // the change back.
        for (auto& t : read_teams(db, tournament_id)) {
          if (t.id == team_id) {
            return team_to_json(t);
          }
        }
        return Error{"บันทึกทีมไม่สำเร็จ"};
      });
}

Result<Json> delete_team(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  std::string id = a.text("id");
  if (!a.ok()) return a.error();
  return write_tournament(state, tournament_id, Lists::teams, [&](Db& db) -> Result<Json> {
    // The row count is not looked at, so deleting a team that is already gone succeeds.
    SQLite::Statement del(db, "DELETE FROM teams WHERE id = ?1 AND tournament_id = ?2");
    del.bind(1, id);
    del.bind(2, tournament_id);
    del.exec();
    // Score cards point at their team without a foreign key, so they go by hand.
    bury_cards_of_team(db, tournament_id, id);
    // Has to stay after bury_cards_of_team, which is called while the cards are still in
    // match_results.
    SQLite::Statement cards(db,
                            "DELETE FROM match_results WHERE team_id = ?1 AND tournament_id = ?2");
    cards.bind(1, id);
    cards.bind(2, tournament_id);
    cards.exec();
    return Json(nullptr);
  });
}

}  // namespace commands
}  // namespace kestrune
