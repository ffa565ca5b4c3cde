// Reading athlete workbooks and registering many athletes at once.
#include <SQLiteCpp/Statement.h>

#include <unordered_set>
#include <vector>

#include "commands/athletes.hpp"
#include "commands/commands.hpp"
#include "commands/write.hpp"
#include "sheets/workbook_reader.hpp"
#include "util/limits.hpp"
#include "util/text.hpp"
#include "util/uuid.hpp"

namespace kestrune::commands {

namespace {

struct NewAthlete {
  std::string name;
  int64_t age = 0;
  std::string sex;
  std::string province;
  std::string matchType;
};

// One record of the athletes argument, with all five keys.
Result<NewAthlete> read_athlete(Args& fields) {
  NewAthlete a;
  a.name = fields.text("name");
  a.sex = fields.text("sex");
  a.province = fields.text("province");
  a.matchType = fields.text("matchType");
  a.age = fields.integer("age");
  return a;
}

}  // namespace

// Every sheet as cell texts. Touches no tournament, so it takes no lock.
Result<Json> read_xlsx_sheets(AppState&, Args& a) {
  auto path = a.path("path");
  if (!a.ok()) return a.error();
  auto grids = sheets::read_sheet_grids(path);
  if (!grids) return grids.error();
  Json out = Json::array();
  for (auto& g : *grids) {
    out.push_back(Json{{"name", std::move(g.name)}, {"rows", std::move(g.rows)}});
  }
  return out;
}

// All records in one transaction: a bad sex value anywhere stores none of
// them; names already taken (also by an earlier record of the same list) are
// skipped and reported; blank names are ignored.
Result<Json> import_athletes(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  auto records = a.records("athletes", read_athlete);
  if (!a.ok()) return a.error();

  return write_tournament(state, tournament_id, Lists::athletes, [&](Db& db) -> Result<Json> {
    std::unordered_set<std::string> taken;
    SQLite::Statement names(db, "SELECT name FROM athletes WHERE tournament_id = ?1");
    names.bind(1, tournament_id);
    while (names.executeStep())
      taken.insert(normalize_athlete_name(names.getColumn(0).getString()));

    SQLite::Statement ins(db,
                          "INSERT INTO athletes (id, tournament_id, name, age, sex, province, "
                          "match_type, medical_condition, gender, team) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'ไม่มี', ?5, '')");
    int64_t added = 0;
    Json skipped = Json::array();
    for (const NewAthlete& r : records) {
      std::string name = normalize_athlete_name(r.name);
      if (name.empty()) continue;
      if (r.sex != "male" && r.sex != "female") {
        return Error{"เพศของ \"" + name + "\" ไม่ถูกต้อง: " + r.sex};  // rolls back
      }
      // A name is only quoted back when it is short enough to read.
      if (name_length(name) > kLongestAthleteName) {
        return Error{format_message(
            "ชื่อนักกีฬาคนที่ {} ในรายการยาวเกิน {} ตัวอักษร",
            {std::to_string(&r - records.data() + 1), std::to_string(kLongestAthleteName)})};
      }
      if (r.age < 0 || r.age > kOldestAthlete) {
        return Error{format_message("อายุของ \"{}\" ต้องอยู่ระหว่าง 0 ถึง {} ปี (ที่กรอกมา: {})",
                                    {name, std::to_string(kOldestAthlete), std::to_string(r.age)})};
      }
      if (!taken.insert(name).second) {
        skipped.push_back(name);
        continue;
      }
      ins.reset();
      ins.bind(1, new_uuid());
      ins.bind(2, tournament_id);
      ins.bind(3, name);
      ins.bind(4, r.age);
      ins.bind(5, r.sex);
      ins.bind(6, trim(r.province));
      ins.bind(7, r.matchType);
      ins.exec();
      ++added;
    }
    return Json{{"added", added}, {"skipped", std::move(skipped)}};
  });
}

}  // namespace kestrune::commands
