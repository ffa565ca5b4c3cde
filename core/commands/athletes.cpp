// Athletes of one tournament: listing, adding, changing and deleting them.
#include "commands/athletes.hpp"

#include <SQLiteCpp/Statement.h>

#include "commands/commands.hpp"
#include "commands/write.hpp"
#include "util/limits.hpp"
#include "util/text.hpp"
#include "util/uuid.hpp"

namespace kestrune {

namespace {

// NULL stays apart from an empty string, so an optional field reads back as it was stored.
std::optional<std::string> opt_column(const SQLite::Column& c) {
  if (c.isNull()) return std::nullopt;
  return c.getString();
}

Json opt_json(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

// Binding an index without a value binds NULL, which is how an update clears an optional field.
void bind_opt(SQLite::Statement& s, int index, const std::optional<std::string>& v) {
  if (v)
    s.bind(index, *v);
  else
    s.bind(index);
}

// The fields that add and update share, as the screen sends them.
struct AthleteFields {
  // Still as typed. Limits and duplicates are judged on the normalised form, and that form is what
  // gets stored, not this one.
  std::string name;
  int64_t age = 0;
  std::string sex;
  // The optional fields may be null or left out of the request; the other fields are required.
  std::optional<std::string> address;
  std::string province;
  std::optional<std::string> phone;
  std::optional<std::string> idCard;
  std::string matchType;
  std::string medicalCondition;
};

// Reads every field without stopping at a bad one. Args holds the error, so callers must check
// a.ok() before using the result.
AthleteFields read_fields(Args& a) {
  AthleteFields f;
  f.name = a.text("name");
  f.age = a.integer("age");
  f.sex = a.text("sex");
  f.address = a.opt_text("address");
  f.province = a.text("province");
  f.phone = a.opt_text("phone");
  f.idCard = a.opt_text("idCard");
  f.matchType = a.text("matchType");
  f.medicalCondition = a.text("medicalCondition");
  return f;
}

// Builds the answer from the values just written instead of querying the row again. The name comes
// separately because the stored one is normalised while f.name is not. f is moved from and must
// not be used afterwards.
Athlete athlete_of(const std::string& id, const std::string& tournament_id, std::string name,
                   AthleteFields&& f) {
  return Athlete{id,
                 tournament_id,
                 std::move(name),
                 f.age,
                 std::move(f.sex),
                 std::move(f.address),
                 std::move(f.province),
                 std::move(f.phone),
                 std::move(f.idCard),
                 std::move(f.matchType),
                 std::move(f.medicalCondition)};
}

}  // namespace

// Puts the prefix before each column, so "a." gives "a.id, a.tournament_id, a.name,
// COALESCE(a.age, 0)" and so on. Columns that Athlete holds as plain values have NULL replaced by
// 0 or an empty string; address, phone and id_card keep their NULL. Adding or moving a column here
// means changing the indexes in athlete_from_row too.
std::string athlete_columns(std::string_view prefix) {
  std::string p(prefix);
  return p + "id, " + p + "tournament_id, " + p + "name, COALESCE(" + p + "age, 0), COALESCE(" + p +
         "sex, ''), " + p + "address, COALESCE(" + p + "province, ''), " + p + "phone, " + p +
         "id_card, COALESCE(" + p + "match_type, ''), COALESCE(" + p + "medical_condition, '')";
}

// Only columns 5, 7 and 8 can be NULL here, because athlete_columns replaces NULL in the other
// nullable ones it expects.
Athlete athlete_from_row(const SQLite::Statement& row) {
  Athlete a;
  a.id = row.getColumn(0).getString();
  a.tournamentId = row.getColumn(1).getString();
  a.name = row.getColumn(2).getString();
  a.age = row.getColumn(3).getInt64();
  a.sex = row.getColumn(4).getString();
  a.address = opt_column(row.getColumn(5));
  a.province = row.getColumn(6).getString();
  a.phone = opt_column(row.getColumn(7));
  a.idCard = opt_column(row.getColumn(8));
  a.matchType = row.getColumn(9).getString();
  a.medicalCondition = row.getColumn(10).getString();
  return a;
}

// An absent optional is written as null and not left out, so every athlete has the same eleven
// keys.
Json athlete_to_json(const Athlete& a) {
  return Json{{"id", a.id},
              {"tournamentId", a.tournamentId},
              {"name", a.name},
              {"age", a.age},
              {"sex", a.sex},
              {"address", opt_json(a.address)},
              {"province", a.province},
              {"phone", opt_json(a.phone)},
              {"idCard", opt_json(a.idCard)},
              {"matchType", a.matchType},
              {"medicalCondition", a.medicalCondition}};
}

// Length checks, duplicate checks and the stored text all rest on this one rule, so changing it
// changes which names collide. Letter case is kept.
std::string normalize_athlete_name(std::string_view name) { return collapse_spaces(name); }

// Counts the bytes that do not continue a UTF-8 character, that is, those not of the form
// 10xxxxxx. "ก" is E0 B8 81: E0 counts, B8 and 81 do not, giving 1. Thai vowel signs and tone
// marks are code points of their own and count separately.
std::size_t name_length(std::string_view name) {
  std::size_t n = 0;
  for (char c : name) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The name is judged first, so when both are wrong only the name is reported. Both limits are
// themselves allowed. An empty name passes here and is refused by ensure_unique_athlete_name.
std::optional<std::string> athlete_out_of_bounds(std::string_view normalized_name, int64_t age) {
  if (name_length(normalized_name) > kLongestAthleteName) {
    return format_message("ชื่อยาวเกิน {} ตัวอักษร", {std::to_string(kLongestAthleteName)});
  }
  if (age < 0 || age > kOldestAthlete) {
    return format_message("อายุต้องอยู่ระหว่าง 0 ถึง {} ปี (ที่กรอกมา: {})",
                          {std::to_string(kOldestAthlete), std::to_string(age)});
  }
  return std::nullopt;
}

// Names are compared here and not in SQL because the stored side has to be normalised as well,
// which means reading every athlete of the tournament. Callers store the returned name, so that
// what was checked is what is written.
Result<std::string> ensure_unique_athlete_name(Db& db, const std::string& tournament_id,
                                               std::string_view name,
                                               const std::optional<std::string>& exclude_id) {
  std::string normalized = normalize_athlete_name(name);
  if (normalized.empty()) return Error{"กรุณากรอกชื่อนักกีฬา"};
  SQLite::Statement q(db, "SELECT id, name FROM athletes WHERE tournament_id = ?1");
  q.bind(1, tournament_id);
  while (q.executeStep()) {
    // Without this an update that keeps the athlete's own name would be refused as a duplicate of
    // itself.
    if (exclude_id && q.getColumn(0).getString() == *exclude_id) continue;
    // Names stored before normalisation existed may still carry double spaces.
    if (normalize_athlete_name(q.getColumn(1).getString()) == normalized) {
      return Error{format_message("มีชื่อ \"{}\" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ", {normalized})};
    }
  }
  return normalized;
}

namespace commands {

Result<Json> get_athletes(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  if (!a.ok()) return a.error();
  return with_tournament(state, tournament_id, [&](Db& db) -> Result<Json> {
    // created_at has whole seconds; among athletes added in the same second
    // the later insert still comes first.
    SQLite::Statement q(db, "SELECT " + athlete_columns() +
                                " FROM athletes WHERE tournament_id = ?1 "
                                "ORDER BY created_at DESC, rowid DESC");
    q.bind(1, tournament_id);
    Json out = Json::array();
    while (q.executeStep()) out.push_back(athlete_to_json(athlete_from_row(q)));
    return out;
  });
}

Result<Json> add_athlete(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  AthleteFields f = read_fields(a);
  if (!a.ok()) return a.error();
  // Runs before the write begins, so a refused athlete never reaches the database. The name is
  // normalised first because spaces that collapse do not count towards its length.
  if (auto fault = athlete_out_of_bounds(normalize_athlete_name(f.name), f.age))
    return Error{*fault};
  std::string id = new_uuid();
  return write_tournament(state, tournament_id, Lists::athletes, [&](Db& db) -> Result<Json> {
    // A blank name is refused here too, since the bounds check above lets it through.
    auto name = ensure_unique_athlete_name(db, tournament_id, f.name, std::nullopt);
    if (!name) return name.error();
    // Eleven parameters fill thirteen columns: ?5 goes into both sex and gender, and team is
    // always an empty string.
    SQLite::Statement ins(db,
                          "INSERT INTO athletes (id, tournament_id, name, age, sex, address, "
                          "province, phone, id_card, match_type, medical_condition, gender, team) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?5, '')");
    ins.bind(1, id);
    ins.bind(2, tournament_id);
    ins.bind(3, *name);
    ins.bind(4, f.age);
    ins.bind(5, f.sex);
    bind_opt(ins, 6, f.address);
    ins.bind(7, f.province);
    bind_opt(ins, 8, f.phone);
    bind_opt(ins, 9, f.idCard);
    ins.bind(10, f.matchType);
    ins.bind(11, f.medicalCondition);
    ins.exec();
    // The name and fields are moved out only now, after the insert has used them.
    return athlete_to_json(athlete_of(id, tournament_id, std::move(*name), std::move(f)));
  });
}

Result<Json> update_athlete(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  std::string id = a.text("id");
  AthleteFields f = read_fields(a);
  if (!a.ok()) return a.error();
  // The same limits as in add_athlete, so an edit cannot bring in a value that adding would
  // refuse.
  if (auto fault = athlete_out_of_bounds(normalize_athlete_name(f.name), f.age))
    return Error{*fault};
  return write_tournament(state, tournament_id, Lists::athletes, [&](Db& db) -> Result<Json> {
    auto name = ensure_unique_athlete_name(db, tournament_id, f.name, id);
    if (!name) return name.error();
    // ?1 and ?2 select the row and the rest replace its values. gender is written with sex so that
    // the two stay equal. created_at is left alone, so an edited athlete keeps its place in the
    // list.
    SQLite::Statement upd(db,
                          "UPDATE athletes SET name = ?3, age = ?4, sex = ?5, gender = ?5, "
                          "address = ?6, province = ?7, phone = ?8, id_card = ?9, "
                          "match_type = ?10, medical_condition = ?11 "
                          "WHERE id = ?2 AND tournament_id = ?1");
    upd.bind(1, tournament_id);
    upd.bind(2, id);
    upd.bind(3, *name);
    upd.bind(4, f.age);
    upd.bind(5, f.sex);
    bind_opt(upd, 6, f.address);
    upd.bind(7, f.province);
    bind_opt(upd, 8, f.phone);
    bind_opt(upd, 9, f.idCard);
    upd.bind(10, f.matchType);
    upd.bind(11, f.medicalCondition);
    // SQLite counts the rows matched, even when the new values equal the old, so 0 means that this
    // tournament has no athlete with that id and not that nothing differed.
    if (upd.exec() == 0) return Error{"ไม่พบนักกีฬาที่ต้องการแก้ไข"};
    return athlete_to_json(athlete_of(id, tournament_id, std::move(*name), std::move(f)));
  });
}

Result<Json> delete_athlete(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  std::string id = a.text("id");
  if (!a.ok()) return a.error();
  // More than the athletes list is named because team and group memberships and practice rounds
  // disappear along with the athlete.
  return write_tournament(state, tournament_id,
                          Lists::athletes | Lists::teams | Lists::groups | Lists::practice,
                          [&](Db& db) -> Result<Json> {
                            // The schema's cascades take the athlete's cards, practice rounds and
                            // memberships with it; the teams and groups themselves stay.
                            bury_cards_of_athlete(db, tournament_id, id);
                            // Comes after the cards have been handled, because this delete
                            // cascades to them.
                            SQLite::Statement del(db, "DELETE FROM athletes WHERE id = ?1");
                            del.bind(1, id);
                            del.exec();
                            // The number of deleted rows is not looked at, so deleting an id that
                            // is already gone also answers null.
                            return Json(nullptr);
                          });
}

}  // namespace commands
}  // namespace kestrune
