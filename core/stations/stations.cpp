/*
 * Answers signed station requests against one tournament file. The size of the body is tested
 * first; then a single transaction covers deriving the station's key, checking the request,
 * recording its sequence and contact time, and either reading the station's scope or comparing and
 * setting one gate. Only success commits, and a conflict counts as success, so a refusal takes its
 * own bookkeeping back with it. The key outlives the transaction just long enough to sign the
 * finished answer; it stays unset when the station is unknown or the signature did not hold, which
 * leaves that answer unsigned.
 */
#include "stations/stations.hpp"

#include <SQLiteCpp/Statement.h>
#include <sodium.h>

#include <algorithm>
#include <utility>

#include "commands/handler.hpp"
#include "commands/scorecards.hpp"
#include "commands/write.hpp"
#include "config/app_config.hpp"
#include "stations/gate_log.hpp"
#include "stations/station_rows.hpp"
#include "storage/revision.hpp"
#include "util/text.hpp"

namespace kestrune {

namespace {

// The table keeps a nonce in place of the key, which is derived again for each request.
// last_sequence starts at 0, so the first sequence a new station can use is 1.
constexpr const char* kStationSchema = R"SQL(
CREATE TABLE IF NOT EXISTS stations (
  id TEXT PRIMARY KEY,
  tournament_id TEXT NOT NULL,
  name TEXT NOT NULL,
  match_date TEXT NOT NULL,
  scope_kind TEXT NOT NULL,
  scope_ids TEXT NOT NULL,
  course TEXT,
  key_nonce TEXT NOT NULL,
  created_at TEXT NOT NULL,
  revoked_at TEXT,
  last_contact_at TEXT,
  last_sequence INTEGER NOT NULL DEFAULT 0,
  gates_entered INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (tournament_id) REFERENCES tournaments(id) ON DELETE CASCADE
);
)SQL";

// Both limits are inclusive: gate 99 passes, gates 0 and 100 are refused. They do not depend on
// the number of gates the configuration gives the page.
constexpr int64_t kMaxGateNumber = 99;
constexpr int64_t kMaxStrokes = 99;

// An empty gate goes out as null and not as a missing field, so a station can send the same value
// back as "expected".
Json value_json(const GateValue& v) { return v ? Json(*v) : Json(nullptr); }

// For refusals made before there is a key: the signature stays empty.
StationReply refused(const std::string& message) {
  Json body = Json::object();
  body["ok"] = false;
  body["error"] = message;
  return StationReply{body.dump(), {}};
}

// The athlete is the tournament's, and the groups it plays in.
Result<CardPlace> place_of(Db& db, const std::string& tournament_id, const CardIdentity& card,
                           const std::string& course) {
  CardPlace place{card.match_date, course, card.athlete_id, {}};
  {
    // The athlete and its groups in one query: a row for each group (one
    // with no group when it is in none), none when it is not the
    // tournament's.
    auto q = db.kept(
        "SELECT g.id FROM athletes a LEFT JOIN play_group_members m ON m.athlete_id = a.id "
        "LEFT JOIN play_groups g ON g.id = m.group_id AND g.tournament_id = ?2 "
        "WHERE a.id = ?1 AND a.tournament_id = ?2");
    q->bind(1, card.athlete_id);
    q->bind(2, tournament_id);
    bool found = false;
    while (q->executeStep()) {
      found = true;
      // The id is also null for a membership in another tournament's group, because that test sits
      // in the join and not in the WHERE clause. The athlete still counts as found, and the
      // foreign group is left out of the place.
      if (!q->getColumn(0).isNull()) place.group_ids.push_back(q->getColumn(0).getString());
    }
    if (!found) return Error{"ไม่พบนักกีฬาคนนี้ในทัวร์นาเมนต์"};
  }
  if (card.team_id) {
    // A shared card is in scope through one of its own members only.
    auto q = db.kept(
        "SELECT 1 FROM team_members m JOIN teams t ON t.id = m.team_id WHERE m.team_id = ?1 AND "
        "m.athlete_id = ?2 AND t.tournament_id = ?3");
    q->bind(1, *card.team_id);
    q->bind(2, card.athlete_id);
    q->bind(3, tournament_id);
    if (!q->executeStep()) return Error{"นักกีฬาคนนี้ไม่อยู่ในทีมของบัตรคะแนนนี้"};
  }
  return place;
}

// The card a gate belongs to (when it has one) and the gate's stored value:
// what stored_gate answers, with the card it found kept for the write.
struct GateAt {
  // Unset when the card does not exist yet; value is then empty too. A set card with an empty
  // value is a card that lacks this gate.
  std::optional<std::string> card;
  GateValue value;
};

GateAt gate_at(Db& db, const CardIdentity& card, const std::string& course, int64_t gate_number) {
  GateAt out;
  out.card = find_card(db, card);
  if (!out.card) return out;
  // The lowest rowid decides if a gate has several rows. write_gate changes or deletes all of
  // them, so they agree after a write.
  auto q = db.kept(
      "SELECT strokes FROM gate_scores WHERE match_result_id = ?1 AND course = ?2 AND "
      "gate_number = ?3 ORDER BY rowid LIMIT 1");
  q->bind(1, *out.card);
  q->bind(2, course);
  q->bind(3, gate_number);
  if (q->executeStep()) out.value = q->getColumn(0).getInt64();
  return out;
}

// Stores or clears a gate of the card found before, as store_gate and
// clear_gate would (every row of the gate, the card stamped), without
// finding the card again; a gate not there yet is stored by store_gate.
void write_gate(Db& db, const CardIdentity& card, const GateAt& at, const std::string& course,
                int64_t gate_number, GateValue proposed) {
  // Covers a missing card as well as a card without this gate, so it has to come before the card
  // is looked at.
  if (proposed && !at.value) {
    commands::store_gate(db, card, course, gate_number, *proposed);
    return;
  }
  // The statements below dereference the card, and with no card there is nothing to clear.
  if (!at.card) return;
  if (proposed) {
    // gate_in_one is derived from the same parameter as strokes, so the two cannot drift apart: 1
    // stroke stores 1, 3 strokes store 0.
    auto upd = db.kept(
        "UPDATE gate_scores SET strokes = ?4, gate_in_one = (?4 = 1) WHERE match_result_id = ?1 "
        "AND course = ?2 AND gate_number = ?3");
    upd->bind(1, *at.card);
    upd->bind(2, course);
    upd->bind(3, gate_number);
    upd->bind(4, *proposed);
    if (upd->exec() > 0) stamp_card(db, *at.card);
    return;
  }
  auto del = db.kept(
      "DELETE FROM gate_scores WHERE match_result_id = ?1 AND course = ?2 AND gate_number = ?3");
  del->bind(1, *at.card);
  del->bind(2, course);
  del->bind(3, gate_number);
  if (del->exec() > 0) stamp_card(db, *at.card);
}

// Runs one set or delete: reads and range-checks the fields, places the card, checks the scope,
// compares, then writes and logs. A conflict is returned as a value and not as an error, so the
// caller commits and its sequence number is used up.
Result<Json> gate_op(Db& db, const std::string& tournament_id, const StationRow& row, Args& a,
                     bool is_set) {
  CardIdentity card;
  card.tournament_id = tournament_id;
  // The day is taken from the station's row and not from the request, so a request cannot name a
  // card of another day.
  card.match_date = row.match_date;
  card.athlete_id = a.text("athleteId");
  card.event = a.opt_text("event").value_or("");
  card.team_id = a.opt_text("teamId");
  const std::string course = a.text("course");
  const int64_t gate_number = a.integer("gateNumber");
  GateValue proposed;
  // A delete leaves this empty. Clearing is then a set to the empty value, and the comparisons
  // below serve both operations.
  if (is_set) proposed = a.integer("strokes");
  const GateValue expected = a.nullable_integer("expected");
  // Args holds on to a bad field's error until asked, so none of the values read above may be used
  // before this test.
  if (!a.ok()) return a.error();
  if (course != "A" && course != "B")
    return Error{format_message("ไม่มีคอร์ส {} ในการแข่งขัน", {course})};
  if (gate_number < 1 || gate_number > kMaxGateNumber)
    return Error{format_message("ไม่มีเกทที่ {}", {std::to_string(gate_number)})};
  if (proposed && (*proposed < 1 || *proposed > kMaxStrokes))
    return Error{format_message("จำนวนครั้งที่ตี {} ไม่ถูกต้อง (1–{})",
                                {std::to_string(*proposed), std::to_string(kMaxStrokes)})};
  // place_of has to run before check_scope, which needs the athlete's groups and does no lookup of
  // its own.
  auto place = place_of(db, tournament_id, card, course);
  if (!place) return place.error();
  if (auto in_scope = check_scope(row, *place); !in_scope) return in_scope.error();

  const GateAt at = gate_at(db, card, course, gate_number);
  const GateValue current = at.value;
  Json out = Json::object();
  // Already so: the same entry sent again after its answer was lost.
  if (current == proposed) {
    out["stored"] = value_json(current);
    return out;
  }
  // Must follow the equality test above. With 2 stored, a request for 2 that expects 4 is a repeat
  // and already answered; with 4 stored, a request for 2 that expects an empty gate is a conflict.
  if (current != expected) {
    out["conflict"] = true;
    out["stored"] = value_json(current);
    out["expected"] = value_json(expected);
    return out;
  }
  write_gate(db, card, at, course, gate_number, proposed);
  // The old value in the log is the one read before the write, and both happen in the caller's
  // transaction, so log and gate stand or fall together.
  log_gate_change(db, row.id, card, course, gate_number, current, proposed);
  // Counts gates filled from empty. Here current and proposed differ, so an empty current means a
  // new value was stored; a change from 4 to 5 or a clear leaves the count alone.
  if (!current) {
    auto q = db.kept("UPDATE stations SET gates_entered = gates_entered + 1 WHERE id = ?1");
    q->bind(1, row.id);
    q->exec();
  }
  out["stored"] = value_json(proposed);
  return out;
}

// Gathers what a station's page shows. The scope gives the athletes, and the athletes give the
// cards. Groups stay an empty array for a station whose scope is athletes.
Json read_scope(Db& db, const std::string& tournament_id, const StationRow& row) {
  // The ids are bound as one JSON array and unpacked by json_each, so the SQL text stays the same
  // for any number of ids.
  const std::string ids = Json(row.scope_ids).dump();
  Json groups = Json::array();
  Json athletes = Json::array();
  if (row.scope_kind == ScopeKind::groups) {
    SQLite::Statement g(db,
                        "SELECT id, group_number, name, start_course, start_gate, match_type "
                        "FROM play_groups WHERE tournament_id = ?1 AND id IN "
                        "(SELECT value FROM json_each(?2)) ORDER BY group_number");
    g.bind(1, tournament_id);
    g.bind(2, ids);
    while (g.executeStep()) {
      Json one = Json::object();
      one["id"] = g.getColumn(0).getString();
      one["groupNumber"] = g.getColumn(1).getInt64();
      one["name"] = g.getColumn(2).isNull() ? Json(nullptr) : Json(g.getColumn(2).getString());
      one["startCourse"] = g.getColumn(3).getString();
      one["startGate"] = g.getColumn(4).getInt64();
      one["matchType"] = g.getColumn(5).getString();
      groups.push_back(std::move(one));
    }
  }
  // Both queries give the same four columns, so one loop reads either. The athletes variant has
  // NULL for group and position, which become null in the answer. An athlete in two listed groups
  // appears once for each group.
  SQLite::Statement q(
      db, row.scope_kind == ScopeKind::groups
              ? "SELECT a.id, a.name, m.group_id, m.position FROM play_group_members m "
                "JOIN athletes a ON a.id = m.athlete_id JOIN play_groups g ON g.id = m.group_id "
                "WHERE g.tournament_id = ?1 AND m.group_id IN (SELECT value FROM json_each(?2)) "
                "ORDER BY g.group_number, m.position"
              : "SELECT a.id, a.name, NULL, NULL FROM athletes a WHERE a.tournament_id = ?1 AND "
                "a.id IN (SELECT value FROM json_each(?2)) ORDER BY a.name");
  q.bind(1, tournament_id);
  q.bind(2, ids);
  std::vector<std::string> athlete_ids;
  while (q.executeStep()) {
    Json one = Json::object();
    one["id"] = q.getColumn(0).getString();
    one["name"] = q.getColumn(1).getString();
    one["groupId"] = q.getColumn(2).isNull() ? Json(nullptr) : Json(q.getColumn(2).getString());
    one["position"] = q.getColumn(3).isNull() ? Json(nullptr) : Json(q.getColumn(3).getInt64());
    athlete_ids.push_back(q.getColumn(0).getString());
    athletes.push_back(std::move(one));
  }
  // The day's cards of those athletes, their shared cards included.
  const std::string athletes_json = Json(athlete_ids).dump();
  // The station's course does not narrow this query: a card is picked by day and by athlete or
  // team. An empty athlete list matches no card.
  SQLite::Statement c(db,
                      std::string("SELECT ") + kStoredCardColumns +
                          " FROM match_results WHERE tournament_id = ?1 AND match_date = ?2 AND "
                          "(athlete_id IN (SELECT value FROM json_each(?3)) OR team_id IN (SELECT "
                          "team_id FROM team_members WHERE athlete_id IN (SELECT value FROM "
                          "json_each(?3)))) ORDER BY rowid");
  c.bind(1, tournament_id);
  c.bind(2, row.match_date);
  c.bind(3, athletes_json);
  Json card_list = commands::cards_json(db, c, tournament_id);
  // Read in the same transaction as the rows above, so the revision names the state they were read
  // from.
  const FileRevision revision = read_revision(db);
  Json out = Json::object();
  out["station"] = {{"id", row.id},
                    {"name", row.name},
                    {"matchDate", row.match_date},
                    {"course", row.course ? Json(*row.course) : Json(nullptr)}};
  out["revision"] = {{"epoch", revision.epoch}, {"counter", revision.revision}};
  // The page draws as many gates a course as the score board does.
  if (auto config = get_app_config(); config && config->contains("gates"))
    out["gates"] = (*config)["gates"];
  out["groups"] = std::move(groups);
  out["athletes"] = std::move(athletes);
  out["cards"] = std::move(card_list);
  return out;
}

}  // namespace

void add_station_schema(Db& db) { db.exec(kStationSchema); }

// The order decides what a sender learns. The signature is tested before the revocation and the
// sequence, so the last sequence number is told only to a holder of the key.
Status check_request(const std::optional<StationRow>& row, const StationKey& key,
                     const SignedRequest& request) {
  if (!row || row->id != request.station_id) return Error{"ไม่พบสถานีบันทึกคะแนนนี้ในทัวร์นาเมนต์"};
  if (!request_signature_holds(key, request.station_id, request.sequence, request.body,
                               request.signature))
    return Error{"ลายเซ็นของคำขอไม่ถูกต้อง: คำขอนี้ไม่ได้มาจากสถานีที่จับคู่ไว้"};
  if (row->revoked) return Error{"สถานีนี้ถูกยกเลิกแล้ว โปรดติดต่อผู้จัดการแข่งขัน"};
  // An equal number counts as used and gaps are allowed: after 5, a request with 5 is refused,
  // while 6 and 900 are both taken.
  if (request.sequence <= row->last_sequence)
    return Error{
        format_message("คำขอนี้ถูกส่งซ้ำ (ลำดับที่ {} ใช้ไปแล้ว ลำดับล่าสุดคือ {})",
                       {std::to_string(request.sequence), std::to_string(row->last_sequence)})};
  return {};
}

// Tests the day, then the course, then membership, and the first mismatch is the answer. A station
// without a course skips the second test.
Status check_scope(const StationRow& row, const CardPlace& place) {
  if (place.match_date != row.match_date)
    return Error{format_message("สถานีนี้บันทึกได้เฉพาะวันแข่งขัน {}", {row.match_date})};
  if (row.course && place.course != *row.course)
    return Error{format_message("สถานีนี้บันทึกได้เฉพาะคอร์ส {}", {*row.course})};
  auto in_scope = [&](const std::string& id) {
    return std::find(row.scope_ids.begin(), row.scope_ids.end(), id) != row.scope_ids.end();
  };
  // The scope's kind decides which ids are compared. One shared group is enough: groups g0 and g2
  // pass a scope of g1 and g2. An athlete in no group fails, as any_of over nothing is false.
  const bool found = row.scope_kind == ScopeKind::athletes
                         ? in_scope(place.athlete_id)
                         : std::any_of(place.group_ids.begin(), place.group_ids.end(), in_scope);
  if (!found)
    return Error{row.scope_kind == ScopeKind::athletes ? "นักกีฬาคนนี้ไม่อยู่ในรายชื่อที่สถานีนี้ดูแล"
                                                       : "นักกีฬาคนนี้ไม่อยู่ในกลุ่มที่สถานีนี้ดูแล"};
  return {};
}

StationReply station_call(AppState& state, const std::string& tournament_id,
                          const SignedRequest& request) {
  // Tested before the secret is fetched, and again in the overload below because callers may enter
  // there directly.
  if (request.body.size() > kMaxStationBody) return refused("คำขอของสถานียาวเกินกำหนด");
  auto secret = installation_secret();
  if (!secret) return refused(secret.error().message);
  StationReply reply = station_call(state, tournament_id, request, *secret);
  sodium_memzero(secret->data(), secret->size());
  return reply;
}

StationReply station_call(AppState& state, const std::string& tournament_id,
                          const SignedRequest& request, const StationKey& secret) {
  if (request.body.size() > kMaxStationBody) return refused("คำขอของสถานียาวเกินกำหนด");
  // These two carry results out of the transaction to the answer built after it. A set key means
  // the answer will be signed.
  std::optional<StationKey> key;
  std::optional<int64_t> next_sequence;
  // Like write_tournament, but only the gate a request stores or clears
  // advances the revision; the station's own bookkeeping (its sequence and
  // last contact) rides along in the same transaction without it.
  auto result = with_tournament(state, tournament_id, [&](Db& db) -> Result<Json> {
    Db::KeptTransaction tx(db);
    auto stored = load_station(db, tournament_id, request.station_id);
    if (stored) key = derive_station_key(secret, tournament_id, stored->row.id, stored->nonce);
    // With no row the blank key is never used: check_request refuses the missing row first.
    const Status checked = check_request(stored ? std::optional(stored->row) : std::nullopt,
                                         key.value_or(StationKey{}), request);
    // The status holds just a message, so the signature is tested again here to learn which check
    // failed and what the answer may reveal.
    if (!checked) {
      // A signature that did not hold earns no signed answer.
      if (key && !request_signature_holds(*key, request.station_id, request.sequence, request.body,
                                          request.signature))
        key.reset();
      // A page whose counter fell behind (its storage cleared, a backup
      // restored here) is told where to go on.
      else if (key && !stored->row.revoked && request.sequence <= stored->row.last_sequence)
        next_sequence = stored->row.last_sequence + 1;
      return checked.error();
    }
    const StationRow& row = stored->row;
    // With exceptions off, malformed text parses to a value that is not an object, and the next
    // line refuses it.
    const RequestJson body = RequestJson::parse(request.body, nullptr, false);
    if (!body.is_object()) return Error{"คำขอของสถานีไม่ใช่ข้อมูลที่อ่านได้"};
    {
      // Written before the operation runs; if that fails, the missing commit undoes this as well.
      auto q = db.kept(
          "UPDATE stations SET last_sequence = ?2, last_contact_at = "
          "strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?1");
      q->bind(1, row.id);
      q->bind(2, request.sequence);
      q->exec();
    }
    Args a("station", body);
    const std::string op = a.text("op");
    if (!a.ok()) return a.error();
    // Starts as the refusal of an unknown operation, so an op that matches no branch below falls
    // through without a commit.
    Result<Json> out = Error{format_message("สถานีไม่มีคำสั่ง {}", {op})};
    if (op == "read") {
      (void)a.opt_integer("since");
      // "since" is read for its type alone: an integer changes nothing, and a string is refused.
      if (!a.ok()) return a.error();
      out = read_scope(db, tournament_id, row);
    } else if (op == "set" || op == "delete") {
      // Taken after the bookkeeping update, so the difference shows only what gate_op wrote. A
      // conflict or a repeated value writes no row, and the revision stays.
      const sqlite3_int64 before = sqlite3_total_changes64(db.getHandle());
      out = gate_op(db, tournament_id, row, a, op == "set");
      if (out && sqlite3_total_changes64(db.getHandle()) != before)
        advance_revision(db, Lists::stations);
    }
    if (out) tx.commit();
    return out;
  });
  Json body = Json::object();
  body["ok"] = static_cast<bool>(result);
  if (result) {
    for (auto& [k, v] : result->items()) body[k] = v;
  } else {
    body["error"] = result.error().message;
    if (next_sequence) body["nextSequence"] = *next_sequence;
  }
  StationReply reply{body.dump(), {}};
  // The signature covers the finished body and the request's sequence number, so nothing may be
  // added to the body after this point.
  if (key)
    reply.signature = sign_station_answer(*key, request.station_id, request.sequence, reply.body);
  if (key) sodium_memzero(key->data(), key->size());
  return reply;
}

// With a floor of 100, a station at 5 moves to 100 and next needs 101, while one at 250 keeps its
// number. It covers all stations in the file, revoked ones too.
void raise_sequence_floor(Db& db, int64_t floor) {
  SQLite::Statement q(db, "UPDATE stations SET last_sequence = ?1 WHERE last_sequence < ?1");
  q.bind(1, floor);
  q.exec();
}

}  // namespace kestrune
