// The organiser's commands of scoring stations and the record of gate
// changes. A station's own requests do not come through the catalogue: they
// are signed and go to station_call (stations/stations.hpp).
#include <SQLiteCpp/Statement.h>
#include <sodium.h>

#include <algorithm>
#include <set>
#include <vector>

#include "commands/commands.hpp"
#include "commands/scorecards.hpp"
#include "commands/write.hpp"
#include "stations/gate_log.hpp"
#include "stations/station_keys.hpp"
#include "stations/station_rows.hpp"
#include "util/text.hpp"
#include "util/uuid.hpp"

namespace kestrune::commands {

namespace {

// The limit is compared with std::string::size(). A Thai letter takes three bytes in UTF-8, so 66
// of them (198 bytes) pass and 67 (201 bytes) do not.
constexpr std::size_t kMaxStationName = 200;  // bytes: some 60 Thai letters

// Expects SQL with two text parameters and answers whether it yields at least one row. An SQLite
// failure leaves as an exception, so false means only that no row matched.
bool exists(Db& db, const char* sql, const std::string& a, const std::string& b) {
  SQLite::Statement q(db, sql);
  q.bind(1, a);
  q.bind(2, b);
  return q.executeStep();
}

}  // namespace

Result<Json> list_stations(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  if (!a.ok()) return a.error();
  return with_tournament(state, tournament_id, [&](Db& db) -> Result<Json> {
    // rowid settles the order of stations that share a created_at. station_json reads the columns
    // that kStationColumns selects, so the two have to change together.
    SQLite::Statement q(db, std::string("SELECT ") + kStationColumns +
                                " FROM stations WHERE tournament_id = ?1 ORDER BY created_at, "
                                "rowid");
    q.bind(1, tournament_id);
    Json out = Json::array();
    while (q.executeStep()) out.push_back(station_json(q));
    return out;
  });
}

// Answers the new station with its key: the one time the key is told. The
// file keeps only the nonce it is worked out from with this installation's
// secret.
Result<Json> add_station(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  std::string name = trim(a.text("name"));
  std::string match_date = a.text("matchDate");
  std::string scope_kind = a.text("scopeKind");
  // Taken as raw JSON and checked by hand further down, so a wrong shape is reported only after
  // faults in the name, the scope kind and the course.
  const RequestJson& scope = a.value("scopeIds");
  std::optional<std::string> course = a.opt_text("course");
  if (!a.ok()) return a.error();
  if (name.empty()) return Error{"โปรดตั้งชื่อสถานีบันทึกคะแนน"};
  if (name.size() > kMaxStationName) return Error{"ชื่อสถานียาวเกินไป"};
  if (scope_kind != "groups" && scope_kind != "athletes")
    return Error{format_message("ขอบเขตของสถานีต้องเป็นกลุ่มหรือรายชื่อนักกีฬา (ได้รับ {})", {scope_kind})};
  if (course && *course != "A" && *course != "B")
    return Error{format_message("ไม่มีคอร์ส {} ในการแข่งขัน", {*course})};
  // The set drops repeated ids while the vector keeps the order of first appearance: g2, g1, g2 is
  // stored as g2, g1.
  std::set<std::string> seen;
  std::vector<std::string> ids;
  if (!scope.is_array()) return wrong_value("add_station", "scopeIds", request_fault::kNotTextList);
  for (const auto& id : scope) {
    if (!id.is_string()) return wrong_value("add_station", "scopeIds", request_fault::kNotTextList);
    if (seen.insert(id.get<std::string>()).second) ids.push_back(id.get<std::string>());
  }
  if (ids.empty())
    return Error{scope_kind == "groups" ? "โปรดเลือกกลุ่มที่สถานีนี้ดูแลอย่างน้อยหนึ่งกลุ่ม"
                                        : "โปรดเลือกนักกีฬาที่สถานีนี้ดูแลอย่างน้อยหนึ่งคน"};
  // Fetched before the write begins, so a failure here leaves the database untouched.
  auto secret = installation_secret();
  if (!secret) return secret.error();
  // The result is kept in a variable instead of being returned at once, so the secret is wiped
  // below after a refusal inside the lambda as well as after success.
  Result<Json> out =
      write_tournament(state, tournament_id, Lists::stations, [&](Db& db) -> Result<Json> {
        // The date and the members are checked in the same write as the insert, so they cannot
        // disappear between the check and the new row.
        if (!exists(db, "SELECT 1 FROM match_dates WHERE tournament_id = ?1 AND match_date = ?2",
                    tournament_id, match_date))
          return Error{format_message("ยังไม่มีวันแข่งขัน {} ในทัวร์นาเมนต์นี้", {match_date})};
        // scope_kind was limited to two values above, so anything but groups means athletes here.
        const char* member_sql =
            scope_kind == "groups"
                ? "SELECT 1 FROM play_groups WHERE tournament_id = ?1 AND id = ?2"
                : "SELECT 1 FROM athletes WHERE tournament_id = ?1 AND id = ?2";
        for (const auto& id : ids)
          if (!exists(db, member_sql, tournament_id, id))
            return Error{scope_kind == "groups" ? "ไม่พบกลุ่มที่เลือกในทัวร์นาเมนต์นี้ โปรดโหลดหน้าใหม่"
                                                : "ไม่พบนักกีฬาที่เลือกในทัวร์นาเมนต์นี้ โปรดโหลดหน้าใหม่"};
        const std::string id = new_uuid();
        // Each station gets its own nonce, and it is stored in hex with the row; without it the
        // key could not be worked out again.
        const StationNonce nonce = new_station_nonce();
        SQLite::Statement ins(db,
                              "INSERT INTO stations (id, tournament_id, name, match_date, "
                              "scope_kind, scope_ids, course, "
                              "key_nonce, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                              "strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))");
        ins.bind(1, id);
        ins.bind(2, tournament_id);
        ins.bind(3, name);
        ins.bind(4, match_date);
        ins.bind(5, scope_kind);
        // The ids go into one column as JSON text, such as ["g2","g1"], so no foreign key can
        // watch over them.
        ins.bind(6, Json(ids).dump());
        // A bind with only an index stores NULL, which stands for a station without a course.
        if (course)
          ins.bind(7, *course);
        else
          ins.bind(7);
        ins.bind(8, to_hex(nonce));
        ins.exec();
        // Reading the row back through station_json gives the answer the same shape as an entry of
        // list_stations, with the key added to it.
        SQLite::Statement q(
            db, std::string("SELECT ") + kStationColumns + " FROM stations WHERE id = ?1");
        q.bind(1, id);
        q.executeStep();
        Json station = station_json(q);
        // get_station_key passes the same four inputs. A change to them here alone would make it
        // tell a different key from the one given out on adding.
        StationKey key = derive_station_key(*secret, tournament_id, id, nonce);
        station["key"] = to_hex(key);
        // sodium_memzero is not dropped by the optimiser, as a plain memset just before the end of
        // a buffer's life may be.
        sodium_memzero(key.data(), key.size());
        return station;
      });
  sodium_memzero(secret->data(), secret->size());
  return out;
}

// A revoked station stays listed, with its entries on record; its key is
// refused from now on, and revoking again changes nothing.
Result<Json> revoke_station(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  std::string station_id = a.text("stationId");
  if (!a.ok()) return a.error();
  return write_tournament(state, tournament_id, Lists::stations, [&](Db& db) -> Result<Json> {
    // Asked separately because an update that touches no row could mean an unknown station or one
    // that is already revoked, and only the first is an error.
    if (!exists(db, "SELECT 1 FROM stations WHERE tournament_id = ?1 AND id = ?2", tournament_id,
                station_id))
      return Error{"ไม่พบสถานีบันทึกคะแนนนี้ในทัวร์นาเมนต์"};
    // The condition on revoked_at keeps the time of the first revocation when the command is
    // repeated.
    SQLite::Statement upd(db,
                          "UPDATE stations SET revoked_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
                          "WHERE tournament_id = ?1 AND id = ?2 AND revoked_at IS NULL");
    upd.bind(1, tournament_id);
    upd.bind(2, station_id);
    upd.exec();
    return Json(nullptr);
  });
}

// The key of a station again, for a printed sheet's code or a lost link:
// worked out as on adding, never read from anywhere. A revoked station's key
// opens nothing, and is not told.
Result<Json> get_station_key(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  std::string station_id = a.text("stationId");
  if (!a.ok()) return a.error();
  auto secret = installation_secret();
  if (!secret) return secret.error();
  Result<Json> out = with_tournament(state, tournament_id, [&](Db& db) -> Result<Json> {
    // The stored nonce comes with the row, and the tournament id is part of the lookup, so a
    // station id from another tournament is reported as not found.
    auto stored = load_station(db, tournament_id, station_id);
    if (!stored) return Error{"ไม่พบสถานีบันทึกคะแนนนี้ในทัวร์นาเมนต์"};
    // Refused before the derivation, so no key is worked out for a revoked station.
    if (stored->row.revoked) return Error{"สถานีนี้ถูกยกเลิกแล้ว จึงไม่มีรหัสให้ใช้อีก"};
    StationKey key = derive_station_key(*secret, tournament_id, stored->row.id, stored->nonce);
    Json answer = {{"key", to_hex(key)}};
    sodium_memzero(key.data(), key.size());
    return answer;
  });
  // Reached after the refusals in the lambda too, since they end up in out.
  sodium_memzero(secret->data(), secret->size());
  return out;
}

Result<Json> get_gate_history(AppState& state, Args& a) {
  // read_identity takes its fields from the same arguments, so the single check of a.ok() below
  // covers them along with the course and the gate number. The tournament to open is named by the
  // card.
  CardIdentity card = read_identity(a);
  std::string course = a.text("course");
  int64_t gate_number = a.integer("gateNumber");
  if (!a.ok()) return a.error();
  return with_tournament(state, card.tournament_id, [&](Db& db) -> Result<Json> {
    return gate_history(db, card, course, gate_number);
  });
}

Result<Json> list_gate_changes(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  if (!a.ok()) return a.error();
  return with_tournament(state, tournament_id, [&](Db& db) -> Result<Json> {
    return all_gate_changes(db, tournament_id);
  });
}

}  // namespace kestrune::commands
