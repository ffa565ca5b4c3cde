// Match days, scorecards and their gate scores. Totals are never stored:
// they are worked out from the gates whenever a card is read or saved.
#include "commands/scorecards.hpp"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/commands.hpp"
#include "commands/write.hpp"
#include "stations/gate_log.hpp"
#include "util/json_text.hpp"
#include "util/text.hpp"
#include "util/uuid.hpp"

namespace kestrune {

namespace {

// The card identity as SQL, shared by the lookup and the deletion of a card.
// ?1 tournament, ?2 match date, ?3 event, ?4 athlete, ?5 team id or NULL.
constexpr const char* kCardIdentity =
    "tournament_id = ?1 AND match_date = ?2 AND event = ?3 AND "
    "((?5 IS NULL AND athlete_id = ?4 AND team_id IS NULL) OR (?5 IS NOT NULL AND team_id = ?5))";

void bind_identity(SQLite::Statement& q, const CardIdentity& card) {
  q.bind(1, card.tournament_id);
  q.bind(2, card.match_date);
  q.bind(3, card.event);
  q.bind(4, card.athlete_id);
  if (card.team_id)
    q.bind(5, *card.team_id);
  else
    q.bind(5);
}

}  // namespace

std::optional<std::string> find_card(Db& db, const CardIdentity& card) {
  static const std::string sql = std::string("SELECT id FROM match_results WHERE ") + kCardIdentity;
  auto q = db.kept(sql);
  bind_identity(*q, card);
  if (!q->executeStep()) return std::nullopt;
  return q->getColumn(0).getString();
}

std::string insert_card(Db& db, const std::string& tournament_id, const std::string& athlete_id,
                        const std::string& match_date, const std::string& event,
                        const std::optional<std::string>& team_id) {
  std::string id = new_uuid();
  static const std::string sql =
      "INSERT INTO match_results (id, athlete_id, match_date, tournament_id, event, team_id, "
      "revision) VALUES (?1, ?2, ?3, ?4, ?5, ?6, " +
      std::string(kNextRevision) + ")";
  auto ins = db.kept(sql);
  ins->bind(1, id);
  ins->bind(2, athlete_id);
  ins->bind(3, match_date);
  ins->bind(4, tournament_id);
  ins->bind(5, event);
  if (team_id)
    ins->bind(6, *team_id);
  else
    ins->bind(6);
  ins->exec();
  return id;
}

void delete_card(Db& db, const CardIdentity& card) {
  SQLite::Statement del(
      db, std::string("DELETE FROM match_results WHERE ") + kCardIdentity + " RETURNING id");
  bind_identity(del, card);
  std::vector<std::string> gone;
  while (del.executeStep()) gone.push_back(del.getColumn(0).getString());
  for (const auto& id : gone) bury_card(db, id);
}

namespace commands {

CardIdentity read_identity(Args& a) {
  CardIdentity card;
  card.tournament_id = a.text("tournamentId");
  card.athlete_id = a.text("athleteId");
  card.match_date = a.text("matchDate");
  card.event = a.opt_text("event").value_or("");
  card.team_id = a.opt_text("teamId");
  return card;
}

namespace {

// Strokes are stored as they come, so sums of absurd values must wrap rather
// than overflow: reading a card never becomes undefined behaviour.
int64_t add_strokes(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// Re-enters a gate the card already holds; the card's id, or nothing when
// there is no such gate to update.
std::optional<std::string> update_stored_gate(Db& db, const CardIdentity& card,
                                              const std::string& course, int64_t gate_number,
                                              int64_t strokes) {
  // The card is the one find_card would find: the same identity, its first row.
  static const std::string sql = std::string(
                                     "UPDATE gate_scores SET strokes = ?6, gate_in_one = (?6 = 1) "
                                     "WHERE course = ?7 AND gate_number = ?8 AND match_result_id = "
                                     "(SELECT id FROM match_results WHERE ") +
                                 kCardIdentity + " LIMIT 1) RETURNING match_result_id";
  auto upd = db.kept(sql);
  bind_identity(*upd, card);
  upd->bind(6, strokes);
  upd->bind(7, course);
  upd->bind(8, gate_number);
  std::optional<std::string> id;
  // Every row is stepped through, so the update is complete before the statement goes back.
  while (upd->executeStep()) id = upd->getColumn(0).getString();
  return id;
}

}  // namespace

void store_gate(Db& db, const CardIdentity& card, const std::string& course, int64_t gate_number,
                int64_t strokes) {
  // A gate typed again, the usual save once a card is under way, is one
  // statement: the card is found inside it. When it updates nothing the
  // gate is new (the connection's lock keeps every other command out in
  // between), so the card is found or made and the gate inserted.
  if (auto updated = update_stored_gate(db, card, course, gate_number, strokes)) {
    stamp_card(db, *updated);
    return;
  }
  auto id = find_card(db, card);
  if (id)
    stamp_card(db, *id);
  else
    id = insert_card(db, card.tournament_id, card.athlete_id, card.match_date, card.event,
                     card.team_id);
  auto ins = db.kept(
      "INSERT INTO gate_scores (id, match_result_id, gate_number, course, strokes, "
      "gate_in_one) VALUES (?1, ?2, ?3, ?4, ?5, ?5 = 1)");
  ins->bind(1, new_uuid());
  ins->bind(2, *id);
  ins->bind(3, gate_number);
  ins->bind(4, course);
  ins->bind(5, strokes);
  ins->exec();
}

void clear_gate(Db& db, const CardIdentity& card, const std::string& course, int64_t gate_number) {
  auto id = find_card(db, card);
  if (!id) return;
  auto del = db.kept(
      "DELETE FROM gate_scores WHERE match_result_id = ?1 AND course = ?2 AND gate_number = ?3");
  del->bind(1, *id);
  del->bind(2, course);
  del->bind(3, gate_number);
  if (del->exec() > 0) stamp_card(db, *id);
}

namespace {

// Gates on a full card of two courses; reserving them at once spares a card
// five reallocations as its gates come in.
constexpr size_t kUsualGates = 24;

// Sorts the card's gates by course and number (stable, so repeated gates keep
// the order they were stored in) and answers the totals of A and B.
std::pair<int64_t, int64_t> sort_and_total(StoredCard& card) {
  const auto before = [](const StoredGate& x, const StoredGate& y) {
    if (x.course != y.course) return x.course < y.course;
    return x.number < y.number;
  };
  // Gates are mostly stored in the order they are typed, which is this one;
  // a stable sort would take a buffer of its own for every card.
  if (!std::is_sorted(card.gates.begin(), card.gates.end(), before))
    std::stable_sort(card.gates.begin(), card.gates.end(), before);
  int64_t a_total = 0;
  int64_t b_total = 0;
  for (const StoredGate& g : card.gates) {
    if (g.course == "A")
      a_total = add_strokes(a_total, g.strokes);
    else if (g.course == "B")
      b_total = add_strokes(b_total, g.strokes);
  }
  return {a_total, b_total};
}

struct GateInput {
  int64_t gate_number = 0;
  std::string course;
  int64_t strokes = 0;
};

// Objects are built member by member: the brace-list form builds every member
// as a temporary two-element array first, which is most of the cost of
// reading a large tournament's cards.
Json gate_json(int64_t gate_number, const std::string& course, int64_t strokes, bool in_one) {
  Json out(Json::value_t::object);
  auto& members = out.get_ref<Json::object_t&>();
  members.reserve(4);
  members.emplace_back("gateNumber", gate_number);
  members.emplace_back("course", course);
  members.emplace_back("strokes", strokes);
  members.emplace_back("gateInOne", in_one);
  return out;
}

Json card_json(const std::string& id, const std::string& tournament_id,
               const std::string& athlete_id, const std::string& match_date,
               const std::string& event, const std::optional<std::string>& team_id, int64_t a_total,
               int64_t b_total, Json gates) {
  Json out(Json::value_t::object);
  auto& members = out.get_ref<Json::object_t&>();
  members.reserve(10);
  members.emplace_back("id", id);
  members.emplace_back("tournamentId", tournament_id);
  members.emplace_back("athleteId", athlete_id);
  members.emplace_back("matchDate", match_date);
  members.emplace_back("event", event);
  members.emplace_back("teamId", team_id ? Json(*team_id) : Json(nullptr));
  members.emplace_back("courseATotal", a_total);
  members.emplace_back("courseBTotal", b_total);
  members.emplace_back("total", add_strokes(a_total, b_total));
  members.emplace_back("gates", std::move(gates));
  return out;
}

// A card without its gates, from a row of kStoredCardColumns.
StoredCard stored_card_of_row(SQLite::Statement& q) {
  const SQLite::Column team = q.getColumn(4);
  return StoredCard{q.getColumn(0).getString(),
                    q.getColumn(1).getString(),
                    q.getColumn(2).getString(),
                    q.getColumn(3).getString(),
                    team.isNull() ? std::nullopt : std::optional(team.getString()),
                    {}};
}

Json stored_card_json(StoredCard& card, const std::string& tournament_id) {
  const auto [a_total, b_total] = sort_and_total(card);
  Json gates = Json::array();
  gates.get_ref<Json::array_t&>().reserve(card.gates.size());
  for (const StoredGate& g : card.gates)
    gates.push_back(gate_json(g.number, g.course, g.strokes, g.in_one));
  return card_json(card.id, tournament_id, card.athlete_id, card.match_date, card.event,
                   card.team_id, a_total, b_total, std::move(gates));
}

}  // namespace

Json cards_json(Db& db, SQLite::Statement& cards_query, const std::string& tournament_id) {
  std::vector<StoredCard> cards;
  while (cards_query.executeStep()) cards.push_back(stored_card_of_row(cards_query));
  auto gates = db.kept(
      "SELECT gate_number, course, strokes, gate_in_one FROM gate_scores "
      "WHERE match_result_id = ?1 ORDER BY rowid");
  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(cards.size());
  for (StoredCard& card : cards) {
    gates->reset();
    gates->bind(1, card.id);
    while (gates->executeStep())
      card.gates.push_back(
          StoredGate{gates->getColumn(0).getInt64(), gates->getColumn(1).getString(),
                     gates->getColumn(2).getInt64(), gates->getColumn(3).getInt64() != 0});
    out.push_back(stored_card_json(card, tournament_id));
  }
  return out;
}

Result<Json> list_match_dates(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  if (!a.ok()) return a.error();
  return with_tournament(state, tournament_id, [&](Db& db) -> Result<Json> {
    SQLite::Statement q(
        db, "SELECT match_date FROM match_dates WHERE tournament_id = ?1 ORDER BY match_date");
    q.bind(1, tournament_id);
    Json out = Json::array();
    while (q.executeStep()) out.push_back(q.getColumn(0).getString());
    return out;
  });
}

Result<Json> create_match_date(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  std::string match_date = a.text("matchDate");
  if (!a.ok()) return a.error();
  return write_tournament(state, tournament_id, Lists::match_dates, [&](Db& db) -> Result<Json> {
    SQLite::Statement ins(
        db,
        "INSERT OR IGNORE INTO match_dates (id, tournament_id, match_date) VALUES (?1, ?2, ?3)");
    ins.bind(1, new_uuid());
    ins.bind(2, tournament_id);
    ins.bind(3, match_date);
    ins.exec();
    return Json(nullptr);
  });
}

// The day's cards and the day go together or not at all.
Result<Json> delete_match_date(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  std::string match_date = a.text("matchDate");
  if (!a.ok()) return a.error();
  return write_tournament(state, tournament_id, Lists::match_dates, [&](Db& db) -> Result<Json> {
    bury_match_date(db, tournament_id, match_date);
    for (const char* sql :
         {"DELETE FROM match_results WHERE tournament_id = ?1 AND match_date = ?2",
          "DELETE FROM match_dates WHERE tournament_id = ?1 AND match_date = ?2"}) {
      SQLite::Statement del(db, sql);
      del.bind(1, tournament_id);
      del.bind(2, match_date);
      del.exec();
    }
    return Json(nullptr);
  });
}

namespace {

// Every card of the tournament with its gates in stored order: cards by date
// (one date's cards in stored order). A card without gates is there too.
// Two plain scans cost far less than one query that sorts every gate row.
std::vector<StoredCard> read_cards(Db& db, const std::string& tournament_id) {
  std::vector<StoredCard> cards;
  std::unordered_map<std::string_view, size_t> by_id;
  {
    RowScan q(db,
              "SELECT id, athlete_id, match_date, event, team_id FROM match_results "
              "WHERE tournament_id = ?1 ORDER BY match_date, rowid",
              tournament_id);
    while (q.step()) {
      cards.push_back(
          StoredCard{std::string(q.text(0)),
                     std::string(q.text(1)),
                     std::string(q.text(2)),
                     std::string(q.text(3)),
                     q.is_null(4) ? std::nullopt : std::optional(std::string(q.text(4))),
                     {}});
    }
  }
  by_id.reserve(cards.size());
  for (size_t i = 0; i < cards.size(); ++i) by_id.emplace(cards[i].id, i);
  // Gates of other tournaments' cards (only in very old shared files) are passed over.
  RowScan q(db,
            "SELECT match_result_id, gate_number, course, strokes, gate_in_one FROM gate_scores");
  // A card's gates are usually stored one after another, so the card of
  // the row before is tried first; the id is compared where it lies.
  StoredCard* last = nullptr;
  while (q.step()) {
    std::string_view key = q.text(0);
    if (last == nullptr || last->id != key) {
      auto it = by_id.find(key);
      if (it == by_id.end()) {
        last = nullptr;
        continue;
      }
      last = &cards[it->second];
      last->gates.reserve(kUsualGates);
    }
    last->gates.push_back(
        StoredGate{q.integer(1), std::string(q.text(2)), q.integer(3), q.integer(4) != 0});
  }
  return cards;
}

// The text stored_card_json's value is written as; `tournament` is the
// tournament id already written as a JSON string.
void append_card_text(std::string& out, StoredCard& card, std::string_view tournament) {
  using namespace json_text;
  const auto [a_total, b_total] = sort_and_total(card);
  out += "{\"id\":";
  append_string(out, card.id);
  out += ",\"tournamentId\":";
  out += tournament;
  out += ",\"athleteId\":";
  append_string(out, card.athlete_id);
  out += ",\"matchDate\":";
  append_string(out, card.match_date);
  out += ",\"event\":";
  append_string(out, card.event);
  out += ",\"teamId\":";
  if (card.team_id)
    append_string(out, *card.team_id);
  else
    out += "null";
  out += ",\"courseATotal\":";
  append_integer(out, a_total);
  out += ",\"courseBTotal\":";
  append_integer(out, b_total);
  out += ",\"total\":";
  append_integer(out, add_strokes(a_total, b_total));
  out += ",\"gates\":[";
  bool first = true;
  for (const StoredGate& g : card.gates) {
    if (!first) out += ',';
    first = false;
    out += "{\"gateNumber\":";
    append_integer(out, g.number);
    out += ",\"course\":";
    append_string(out, g.course);
    out += ",\"strokes\":";
    append_integer(out, g.strokes);
    out += ",\"gateInOne\":";
    append_bool(out, g.in_one);
    out += '}';
  }
  out += "]}";
}

// About the length of one full card's text, to size the answer once.
constexpr size_t kCardTextGuess = 2200;

}  // namespace

// Every card of the tournament with its gates: cards by date (one date's
// cards in stored order), each card's gates by course and gate number, with
// the totals. A card without gates still comes back, with totals 0.
Result<Json> get_match_results(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  if (!a.ok()) return a.error();
  return with_tournament(state, tournament_id, [&](Db& db) -> Result<Json> {
    std::vector<StoredCard> cards = read_cards(db, tournament_id);
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(cards.size());
    for (StoredCard& card : cards) out.push_back(stored_card_json(card, tournament_id));
    return out;
  });
}

// The same answer as get_match_results, written as text card by card: a
// large tournament's cards are some hundred thousand values, and building
// them as a tree first cost more time and memory than reading them.
Result<std::string> get_match_results_text(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  if (!a.ok()) return a.error();
  return with_tournament(state, tournament_id, [&](Db& db) -> Result<std::string> {
    std::vector<StoredCard> cards = read_cards(db, tournament_id);
    std::string tournament;
    json_text::append_string(tournament, tournament_id);
    std::string out;
    out.reserve(2 + cards.size() * (kCardTextGuess + tournament.size()));
    out += '[';
    for (size_t i = 0; i < cards.size(); ++i) {
      if (i > 0) out += ',';
      append_card_text(out, cards[i], tournament);
    }
    out += ']';
    return out;
  });
}

// Replaces a whole card. The old card, the new card and its gates go in one
// transaction: a gate that cannot be stored must not leave the entrant with
// the old card deleted and nothing in its place.
Result<Json> save_match_result(AppState& state, Args& a) {
  CardIdentity card = read_identity(a);
  auto gates = a.records("gates", [](Args& g) -> Result<GateInput> {
    GateInput in;
    in.gate_number = g.integer("gateNumber");
    in.course = g.text("course");
    in.strokes = g.integer("strokes");
    return in;
  });
  if (!a.ok()) return a.error();

  return write_tournament(state, card.tournament_id, Lists::none, [&](Db& db) -> Result<Json> {
    delete_card(db, card);
    std::string id = insert_card(db, card.tournament_id, card.athlete_id, card.match_date,
                                 card.event, card.team_id);
    SQLite::Statement ins(db,
                          "INSERT INTO gate_scores (id, match_result_id, gate_number, course, "
                          "strokes, gate_in_one) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    Json out_gates = Json::array();
    int64_t a_total = 0;
    int64_t b_total = 0;
    for (const GateInput& g : gates) {
      bool in_one = g.strokes == 1;
      ins.bind(1, new_uuid());
      ins.bind(2, id);
      ins.bind(3, g.gate_number);
      ins.bind(4, g.course);
      ins.bind(5, g.strokes);
      ins.bind(6, in_one ? 1 : 0);
      ins.exec();
      ins.reset();
      // On save every gate that is not course A counts for B; reading back
      // counts A and B only.
      if (g.course == "A")
        a_total = add_strokes(a_total, g.strokes);
      else
        b_total = add_strokes(b_total, g.strokes);
      out_gates.push_back(gate_json(g.gate_number, g.course, g.strokes, in_one));
    }
    return card_json(id, card.tournament_id, card.athlete_id, card.match_date, card.event,
                     card.team_id, a_total, b_total, std::move(out_gates));
  });
}

Result<Json> delete_match_result(AppState& state, Args& a) {
  CardIdentity card = read_identity(a);
  if (!a.ok()) return a.error();
  return write_tournament(state, card.tournament_id, Lists::none, [&](Db& db) -> Result<Json> {
    delete_card(db, card);
    return Json(nullptr);
  });
}

// The score board's save of one cell: the first gate of an entrant's day
// makes the card, later ones update their gate in place. One transaction, so
// a new card and its first gate arrive together with one commit.
Result<Json> set_gate_score(AppState& state, Args& a) {
  CardIdentity card = read_identity(a);
  std::string course = a.text("course");
  int64_t gate_number = a.integer("gateNumber");
  int64_t strokes = a.integer("strokes");
  if (!a.ok()) return a.error();
  return write_tournament(state, card.tournament_id, Lists::none, [&](Db& db) -> Result<Json> {
    const GateValue before = stored_gate(db, card, course, gate_number);
    store_gate(db, card, course, gate_number, strokes);
    log_gate_change(db, kBoardSource, card, course, gate_number, before, strokes);
    return Json(nullptr);
  });
}

// Clearing a cell removes the gate; the card stays, even when empty.
Result<Json> delete_gate_score(AppState& state, Args& a) {
  CardIdentity card = read_identity(a);
  std::string course = a.text("course");
  int64_t gate_number = a.integer("gateNumber");
  if (!a.ok()) return a.error();
  return write_tournament(state, card.tournament_id, Lists::none, [&](Db& db) -> Result<Json> {
    const GateValue before = stored_gate(db, card, course, gate_number);
    clear_gate(db, card, course, gate_number);
    log_gate_change(db, kBoardSource, card, course, gate_number, before, std::nullopt);
    return Json(nullptr);
  });
}

}  // namespace commands

}  // namespace kestrune
