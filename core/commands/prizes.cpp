// The stored prize list of each category. Besides ordinary prizes (for a
// ranked place or a named person) the same list carries the category's Gate
// in One prizes, the "no Gate in One prize" marker and the prize sheet names,
// each kind told apart by a reserved rank group.
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "commands/write.hpp"
#include "util/limits.hpp"
#include "util/text.hpp"
#include "util/uuid.hpp"

namespace kestrune::commands {

namespace {

constexpr std::string_view kGateInOne = "gate-in-one";
constexpr std::string_view kGateInOneNone = "gate-in-one-none";
constexpr std::string_view kPrizeSheet = "prize-sheet";

struct PrizeInput {
  std::string name;
  int64_t amount = 0;
  std::string source;
  std::optional<std::string> rank_group;
  std::optional<int64_t> rank;
  std::optional<std::string> recipient;
  std::optional<std::string> gates;
  std::optional<std::string> sheet;
};

// The five checks of one row, in the order the organiser should hear about them.
std::optional<std::string> validate_prize(const PrizeInput& p) {
  const std::string name = trim(p.name);
  const bool gate_in_one = p.rank_group && *p.rank_group == kGateInOne;
  if (name.empty()) {
    return gate_in_one ? "กรุณาใส่รายละเอียดรางวัล Gate in One ให้ครบ" : "กรุณาตั้งชื่อรางวัลให้ครบทุกแถว";
  }
  if (p.rank_group && *p.rank_group == kPrizeSheet) return std::nullopt;
  if (p.amount < 0) return format_message("จำนวนเงินของรางวัล \"{}\" ติดลบไม่ได้", {name});
  // An item (a trophy, a bat) only makes sense as a Gate in One prize; every
  // other row is money and must say which pot pays it.
  const bool source_ok =
      p.source == "budget" || p.source == "reserve" || (gate_in_one && p.source == "item");
  if (!source_ok) return format_message("แหล่งเงินไม่ถูกต้อง: {}", {p.source});
  if (gate_in_one && p.gates && trim(*p.gates).empty()) {
    return "เลือกเกทที่ได้รับรางวัล Gate in One อย่างน้อย 1 เกท";
  }
  return std::nullopt;
}

// Decodes and checks one row; save_prizes reads them in list order, so the
// first fault is the answer and nothing is written.
Result<PrizeInput> read_prize(Args& e, const std::string& category) {
  PrizeInput p;
  p.name = e.text("name");
  p.amount = e.integer("amount");
  p.source = e.text("source");
  p.rank_group = e.opt_text("rankGroup");
  p.rank = e.opt_integer("rank");
  p.recipient = e.opt_text("recipient");
  p.gates = e.opt_text("gates");
  p.sheet = e.opt_text("sheet");
  if (!e.ok()) return e.error();
  if (auto fault = validate_prize(p)) return Error{*fault};
  if (!fits_money(p.amount)) {
    return Error{format_message("จำนวนเงินของรางวัล \"{}\" ในประเภท \"{}\" มากเกินกว่าที่โปรแกรมรับได้",
                                {trim(p.name), category})};
  }
  return p;
}

std::optional<std::string> trimmed_or_null(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string t = trim(*text);
  if (t.empty()) return std::nullopt;
  return t;
}

// What one row looks like in the table: only the fields its kind uses are kept,
// so a recipient typed before a row was linked never lingers beside the link.
struct StoredPrize {
  std::string name;
  int64_t amount = 0;
  std::string source;
  std::optional<std::string> rank_group;
  std::optional<int64_t> rank;
  std::optional<std::string> recipient;
  std::optional<std::string> gates;
  std::optional<std::string> sheet;
};

StoredPrize normalise(const PrizeInput& p) {
  StoredPrize s;
  s.name = trim(p.name);
  s.amount = p.amount;
  s.source = p.source;
  // A blank group cannot name a ranking list, so it counts as none.
  const std::optional<std::string> group =
      p.rank_group && !trim(*p.rank_group).empty() ? p.rank_group : std::nullopt;
  if (group && (*group == kGateInOne || *group == kGateInOneNone)) {
    s.rank_group = group;
    if (p.gates) s.gates = trim(*p.gates);
  } else if (group && *group == kPrizeSheet) {
    s.rank_group = group;
    s.sheet = trimmed_or_null(p.sheet);
  } else if (group && p.rank) {
    s.rank_group = group;
    s.rank = p.rank;
    s.sheet = trimmed_or_null(p.sheet);
  } else {
    s.recipient = trimmed_or_null(p.recipient);
    s.sheet = trimmed_or_null(p.sheet);
  }
  return s;
}

template <class T>
void bind_optional(SQLite::Statement& st, int index, const std::optional<T>& value) {
  if (value) {
    st.bind(index, *value);
  } else {
    st.bind(index);
  }
}

Json optional_text(const SQLite::Column& c) {
  return c.isNull() ? Json(nullptr) : Json(c.getString());
}

Json read_prizes(Db& db, const std::string& tournament_id) {
  SQLite::Statement q(db,
                      "SELECT id, category, name, amount, source, rank_group, rank, recipient, "
                      "gates, sheet FROM prizes WHERE tournament_id = ?1 "
                      "ORDER BY category, position, rowid");
  q.bind(1, tournament_id);
  Json out = Json::array();
  while (q.executeStep()) {
    const SQLite::Column rank = q.getColumn(6);
    out.push_back(Json{{"id", q.getColumn(0).getString()},
                       {"category", q.getColumn(1).getString()},
                       {"name", q.getColumn(2).getString()},
                       {"amount", q.getColumn(3).getInt64()},
                       {"source", q.getColumn(4).getString()},
                       {"rankGroup", optional_text(q.getColumn(5))},
                       {"rank", rank.isNull() ? Json(nullptr) : Json(rank.getInt64())},
                       {"recipient", optional_text(q.getColumn(7))},
                       {"gates", optional_text(q.getColumn(8))},
                       {"sheet", optional_text(q.getColumn(9))}});
  }
  return out;
}

}  // namespace

Result<Json> get_prizes(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  if (!a.ok()) return a.error();
  return with_tournament(state, tournament_id,
                         [&](Db& db) -> Result<Json> { return read_prizes(db, tournament_id); });
}

Result<Json> save_prizes(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  std::string category = a.text("category");
  auto prizes = a.records("prizes", [&](Args& e) { return read_prize(e, category); });
  if (!a.ok()) return a.error();

  return write_tournament(state, tournament_id, Lists::prizes, [&](Db& db) -> Result<Json> {
    SQLite::Statement del(db, "DELETE FROM prizes WHERE tournament_id = ?1 AND category = ?2");
    del.bind(1, tournament_id);
    del.bind(2, category);
    del.exec();
    SQLite::Statement ins(db,
                          "INSERT INTO prizes (id, tournament_id, category, position, name, "
                          "amount, source, rank_group, rank, recipient, gates, sheet) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    int64_t position = 0;
    for (const PrizeInput& input : prizes) {
      const StoredPrize p = normalise(input);
      ins.reset();
      ins.bind(1, new_uuid());
      ins.bind(2, tournament_id);
      ins.bind(3, category);
      ins.bind(4, position++);
      ins.bind(5, p.name);
      ins.bind(6, p.amount);
      ins.bind(7, p.source);
      bind_optional(ins, 8, p.rank_group);
      bind_optional(ins, 9, p.rank);
      bind_optional(ins, 10, p.recipient);
      bind_optional(ins, 11, p.gates);
      bind_optional(ins, 12, p.sheet);
      ins.exec();
    }
    return Json(nullptr);
  });
}

}  // namespace kestrune::commands
