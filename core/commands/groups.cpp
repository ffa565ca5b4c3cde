// Play groups: per tournament and match type, an ordered list of groups, each
// with its start course and gate and its athletes in playing order. A save
// replaces the whole list of one match type. A group keeps its id through
// saves by its number within the match type: a scoring station given "group
// 3" (and the printed sheet carrying its QR) still covers group 3 after the
// organiser moves an athlete between groups.
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "commands/commands.hpp"
#include "commands/write.hpp"
#include "util/text.hpp"
#include "util/uuid.hpp"

namespace kestrune::commands {

namespace {

// One element of the `groups` argument. decode_groups vouches only for the types; the allowed
// values are checked later by check_groups. The order of athlete_ids is the playing order and
// becomes the stored position.
struct GroupInput {
  std::string start_course;
  int64_t start_gate = 1;
  std::optional<std::string> sex;
  std::optional<std::string> age_division;
  std::optional<std::string> name;
  std::vector<std::string> athlete_ids;
};

// Keeps SQL NULL apart from empty text; getString() alone would turn both into "".
Json nullable_text(const SQLite::Column& c) {
  return c.isNull() ? Json(nullptr) : Json(c.getString());
}

// One element of the `groups` argument.
Result<GroupInput> read_group(Args& e) {
  GroupInput in;
  in.start_course = e.text("startCourse");
  in.start_gate = e.integer("startGate");
  // Optional texts: absent and null both mean none.
  in.sex = e.opt_text("sex");
  in.age_division = e.opt_text("ageDivision");
  in.name = e.opt_text("name");
  in.athlete_ids = e.text_list("athleteIds");
  return in;
}

// The rules that protect the stored groups, checked before anything is written.
Status check_groups(const std::vector<GroupInput>& groups) {
  // One set for all groups, so it catches an athlete listed twice in the same group as well as one
  // listed in two.
  std::unordered_set<std::string> seen;
  for (const auto& g : groups) {
    for (const auto& id : g.athlete_ids) {
      if (!seen.insert(id).second) return Error{"มีนักกีฬาอยู่มากกว่าหนึ่งกลุ่ม"};
    }
  }
  // A second pass, so a duplicate anywhere is reported before a bad field in an earlier group.
  // Within a group the order is course, gate, sex, and the first failure ends the check.
  for (const auto& g : groups) {
    if (g.start_course != "A" && g.start_course != "B")
      return Error{format_message("คอร์สเริ่มต้องเป็น A หรือ B (ได้ {})", {g.start_course})};
    if (g.start_gate < 1)
      return Error{format_message("เกทเริ่มไม่ถูกต้อง ({})", {std::to_string(g.start_gate)})};
    // An absent sex is allowed and means none; a given one must match exactly, so "" is refused.
    if (g.sex && *g.sex != "male" && *g.sex != "female")
      return Error{format_message("เพศของกลุ่มไม่ถูกต้อง ({})", {*g.sex})};
  }
  return {};
}

// Blank and absent are the same: no value.
std::optional<std::string> trimmed_or_none(const std::optional<std::string>& v) {
  // "  o55 " becomes "o55", and "   " becomes no value, stored as NULL.
  if (!v) return std::nullopt;
  std::string t = trim(*v);
  if (t.empty()) return std::nullopt;
  return t;
}

// Calling bind() with only an index binds NULL. It can't be skipped for an empty value: the insert
// statement is reused and reset() keeps old bindings, so a group without a name would get the name
// of the group before it.
void bind_optional(SQLite::Statement& q, int index, const std::optional<std::string>& v) {
  if (v)
    q.bind(index, *v);
  else
    q.bind(index);
}

}  // namespace

Result<Json> get_groups(AppState& state, Args& a) {
  std::string id = a.text("tournamentId");
  if (!a.ok()) return a.error();
  return with_tournament(state, id, [&](Db& db) -> Result<Json> {
    SQLite::Statement groups(db,
                             "SELECT id, match_type, group_number, start_course, start_gate, sex, "
                             "age_division, name FROM play_groups WHERE tournament_id = ?1 "
                             "ORDER BY match_type, group_number");
    SQLite::Statement members(
        db, "SELECT athlete_id FROM play_group_members WHERE group_id = ?1 ORDER BY position");
    groups.bind(1, id);
    Json out = Json::array();
    while (groups.executeStep()) {
      Json athlete_ids = Json::array();
      members.reset();
      members.bind(1, groups.getColumn(0).getString());
      while (members.executeStep()) athlete_ids.push_back(members.getColumn(0).getString());
      out.push_back(Json{{"id", groups.getColumn(0).getString()},
                         {"matchType", groups.getColumn(1).getString()},
                         {"groupNumber", groups.getColumn(2).getInt64()},
                         {"startCourse", groups.getColumn(3).getString()},
                         {"startGate", groups.getColumn(4).getInt64()},
                         {"sex", nullable_text(groups.getColumn(5))},
                         {"ageDivision", nullable_text(groups.getColumn(6))},
                         {"name", nullable_text(groups.getColumn(7))},
                         {"athleteIds", std::move(athlete_ids)}});
    }
    return out;
  });
}

Result<Json> save_groups(AppState& state, Args& a) {
  std::string id = a.text("tournamentId");
  std::string match_type = a.text("matchType");
  auto groups = a.records("groups", read_group);
  if (!a.ok()) return a.error();
  if (auto st = check_groups(groups); !st) return st.error();

  return write_tournament(state, id, Lists::groups, [&](Db& db) -> Result<Json> {
    // One transaction: a failed insert (an unknown athlete's foreign key) rolls
    // back the delete too, so the stored groups stay as they were.
    std::vector<std::string> kept_ids;
    {
      SQLite::Statement old(db,
                            "SELECT id FROM play_groups WHERE tournament_id = ?1 AND match_type = "
                            "?2 ORDER BY group_number");
      old.bind(1, id);
      old.bind(2, match_type);
      while (old.executeStep()) kept_ids.push_back(old.getColumn(0).getString());
    }
    SQLite::Statement del(db,
                          "DELETE FROM play_groups WHERE tournament_id = ?1 AND match_type = ?2");
    del.bind(1, id);
    del.bind(2, match_type);
    del.exec();

    SQLite::Statement ins_group(db,
                                "INSERT INTO play_groups (id, tournament_id, match_type, "
                                "group_number, start_course, start_gate, sex, age_division, name) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    SQLite::Statement ins_member(db,
                                 "INSERT INTO play_group_members (id, group_id, athlete_id, "
                                 "position) VALUES (?1, ?2, ?3, ?4)");
    int64_t number = 1;
    for (const auto& g : groups) {
      const auto index = static_cast<std::size_t>(number - 1);
      std::string group_id = index < kept_ids.size() ? kept_ids[index] : new_uuid();
      ins_group.reset();
      ins_group.bind(1, group_id);
      ins_group.bind(2, id);
      ins_group.bind(3, match_type);
      ins_group.bind(4, number++);
      ins_group.bind(5, g.start_course);
      ins_group.bind(6, g.start_gate);
      bind_optional(ins_group, 7, g.sex);
      bind_optional(ins_group, 8, trimmed_or_none(g.age_division));
      bind_optional(ins_group, 9, trimmed_or_none(g.name));
      ins_group.exec();
      int64_t position = 0;
      for (const auto& athlete : g.athlete_ids) {
        ins_member.reset();
        ins_member.bind(1, new_uuid());
        ins_member.bind(2, group_id);
        ins_member.bind(3, athlete);
        ins_member.bind(4, position++);
        ins_member.exec();
      }
    }
    return Json(nullptr);
  });
}

}  // namespace kestrune::commands
