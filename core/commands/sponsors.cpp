// The tournament's sponsor list: names and amounts, kept in the order last saved.
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <vector>

#include "commands/commands.hpp"
#include "commands/write.hpp"
#include "util/limits.hpp"
#include "util/text.hpp"
#include "util/uuid.hpp"

namespace kestrune::commands {

namespace {

struct SponsorInput {
  std::string name;  // trimmed
  int64_t amount = 0;
};

// Checks one row and adds it to the running total of the rows before it;
// save_sponsors reads them in list order, so the first fault is the answer
// and nothing is written.
Result<SponsorInput> read_sponsor(Args& e, int64_t& total) {
  SponsorInput s;
  s.name = trim(e.text("name"));
  s.amount = e.integer("amount");
  if (!e.ok()) return e.error();
  if (s.name.empty()) return Error{"กรุณากรอกชื่อผู้สนับสนุนให้ครบทุกแถว"};
  if (s.amount < 0) return Error{format_message("จำนวนเงินของ \"{}\" ติดลบไม่ได้", {s.name})};
  if (!fits_money(s.amount))
    return Error{format_message("จำนวนเงินของ \"{}\" มากเกินกว่าที่โปรแกรมรับได้", {s.name})};
  // Every amount is at most kMaxMoney, so the running total cannot wrap.
  total += s.amount;
  if (!fits_money(total)) return Error{"ยอดรวมเงินผู้สนับสนุนมากเกินกว่าที่โปรแกรมรับได้"};
  return s;
}

// Serves both commands, so a save answers in the same shape and order as a later read. The rowid
// settles rows with equal positions.
Json read_sponsors(Db& db, const std::string& tournament_id) {
  SQLite::Statement q(db,
                      "SELECT id, name, amount FROM sponsors WHERE tournament_id = ?1 "
                      "ORDER BY position, rowid");
  q.bind(1, tournament_id);
  Json out = Json::array();
  while (q.executeStep()) {
    out.push_back(Json{{"id", q.getColumn(0).getString()},
                       {"name", q.getColumn(1).getString()},
                       {"amount", q.getColumn(2).getInt64()}});
  }
  return out;
}

}  // namespace

Result<Json> get_sponsors(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  if (!a.ok()) return a.error();
  return with_tournament(state, tournament_id,
                         [&](Db& db) -> Result<Json> { return read_sponsors(db, tournament_id); });
}

Result<Json> save_sponsors(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  int64_t total = 0;
  auto sponsors = a.records("sponsors", [&](Args& e) { return read_sponsor(e, total); });
  if (!a.ok()) return a.error();

  return write_tournament(state, tournament_id, Lists::sponsors, [&](Db& db) -> Result<Json> {
    SQLite::Statement del(db, "DELETE FROM sponsors WHERE tournament_id = ?1");
    del.bind(1, tournament_id);
    del.exec();
    SQLite::Statement ins(db,
                          "INSERT INTO sponsors (id, tournament_id, name, amount, position) "
                          "VALUES (?1, ?2, ?3, ?4, ?5)");
    int64_t position = 0;
    for (const auto& s : sponsors) {
      ins.reset();
      ins.bind(1, new_uuid());
      ins.bind(2, tournament_id);
      ins.bind(3, s.name);
      ins.bind(4, s.amount);
      ins.bind(5, position++);
      ins.exec();
    }
    return read_sponsors(db, tournament_id);
  });
}

}  // namespace kestrune::commands
