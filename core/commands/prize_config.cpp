// Prize configurations: per tournament and category, the money that comes in
// (sponsorship and entry fees) and the buckets it is divided into.
#include "commands/prize_config.hpp"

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

// Holds no id, because a save gives its buckets new ones and does not read any the caller sent.
// Nothing checks the range of a percentage or that a list adds up to 100.
struct BucketInput {
  std::string label;
  double percentage = 0;
  bool editable = false;
  bool removable = false;
};

// One row of the bucket list, decoded before anything is locked.
Result<BucketInput> read_bucket(Args& e) {
  BucketInput b;
  // The getters are not checked here: a bad key stays recorded in the reader, and
  // save_prize_config stops at its a.ok() before it writes.
  b.label = e.text("label");
  b.percentage = e.number("percentage");
  b.editable = e.boolean("editable");
  b.removable = e.boolean("removable");
  return b;
}

// Shared by reading and saving, so a bucket has the same keys in the same order in both answers.
Json bucket_json(const std::string& id, const std::string& label, double percentage, bool editable,
                 bool removable) {
  return Json{{"id", id},
              {"label", label},
              {"percentage", percentage},
              {"editable", editable},
              {"removable", removable}};
}

}  // namespace

Json read_prize_configs(Db& db, const std::string& tournament_id,
                        const std::optional<std::string>& category) {
  std::string sql =
      "SELECT id, tournament_id, category, sponsor_amount, COALESCE(fee_per_person, 0), "
      "COALESCE(registration_fee_total, 0), COALESCE(athlete_count, 0) FROM prize_config "
      "WHERE tournament_id = ?1";
  // The placeholder ?2 exists only with this clause. The bind further down tests the same
  // condition, since binding an index the statement lacks throws.
  if (category) sql += " AND category = ?2";
  sql += " ORDER BY rowid";
  SQLite::Statement q(db, sql);
  q.bind(1, tournament_id);
  if (category) q.bind(2, *category);

  // Prepared once and run again for each configuration. Flags stored as null read as true here,
  // while the fee columns above fall back to 0.
  SQLite::Statement bq(db,
                       "SELECT id, label, percentage, COALESCE(editable, 1), "
                       "COALESCE(removable, 1) FROM prize_buckets WHERE config_id = ?1 "
                       "ORDER BY rowid");
  Json out = Json::array();
  while (q.executeStep()) {
    std::string id = q.getColumn(0).getString();
    Json buckets = Json::array();
    // SQLite refuses to bind a statement that has been stepped until it is reset, so the reset has
    // to come before the bind.
    bq.reset();
    bq.bind(1, id);
    while (bq.executeStep()) {
      buckets.push_back(bucket_json(bq.getColumn(0).getString(), bq.getColumn(1).getString(),
                                    bq.getColumn(2).getDouble(), bq.getColumn(3).getInt64() != 0,
                                    bq.getColumn(4).getInt64() != 0));
    }
    out.push_back(Json{{"id", id},
                       {"tournamentId", q.getColumn(1).getString()},
                       {"category", q.getColumn(2).getString()},
                       {"sponsorAmount", q.getColumn(3).getInt64()},
                       {"feePerPerson", q.getColumn(4).getInt64()},
                       {"registrationFeeTotal", q.getColumn(5).getInt64()},
                       {"athleteCount", q.getColumn(6).getInt64()},
                       {"buckets", std::move(buckets)}});
  }
  return out;
}

// Replaces the whole configuration of one category. Arguments are decoded and the amounts checked
// first, then the old rows are deleted and new ones inserted. The answer is built from the values
// just stored, without reading them back.
Result<Json> save_prize_config(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  std::string category = a.text("category");
  int64_t sponsor_amount = a.integer("sponsorAmount");
  int64_t fee_per_person = a.integer("feePerPerson");
  int64_t athlete_count = a.integer("athleteCount");
  auto buckets = a.records("buckets", read_bucket);
  // One check covers the reads above, including those of the bucket list, whose faults carry a
  // path such as buckets[0].percentage.
  if (!a.ok()) return a.error();

  if (!fits_money(sponsor_amount)) {
    return Error{format_message("ยอดที่แบ่งให้ประเภท \"{}\" มากเกินกว่าที่โปรแกรมรับได้", {category})};
  }
  // Checked before the product, so that an oversized fee is reported as such and not as an
  // oversized total, even when there is one athlete.
  if (!fits_money(fee_per_person)) {
    return Error{format_message("ค่าสมัครต่อคนของประเภท \"{}\" มากเกินกว่าที่โปรแกรมรับได้", {category})};
  }
  // Both factors come from digits-only inputs of any length; a product past
  // 64 bits would store a wrapped, meaningless total.
  int64_t fee_total = 0;
  // The total is worked out here and not taken from the caller: 200 × 10 stores 2000. On overflow
  // the builtin returns true and fits_money is skipped, so the wrapped value is not looked at.
  // 1000000000000000 × 10 fits in 64 bits but is refused by fits_money.
  if (__builtin_mul_overflow(fee_per_person, athlete_count, &fee_total) || !fits_money(fee_total)) {
    return Error{format_message(
        "ค่าสมัครรวมของประเภท \"{}\" ({} × {} คน) มากเกินกว่าที่โปรแกรมเก็บได้ — ตรวจค่าสมัครต่อคนอีกครั้ง",
        {category, std::to_string(fee_per_person), std::to_string(athlete_count)})};
  }

  return write_tournament(state, tournament_id, Lists::prize_configs, [&](Db& db) -> Result<Json> {
    // One transaction: a failure part-way must never leave the category
    // without its configuration.
    SQLite::Statement del_buckets(db,
                                  "DELETE FROM prize_buckets WHERE config_id IN (SELECT id FROM "
                                  "prize_config WHERE tournament_id = ?1 AND category = ?2)");
    del_buckets.bind(1, tournament_id);
    del_buckets.bind(2, category);
    del_buckets.exec();
    // The configuration goes after its buckets, because the delete above finds them through
    // prize_config and would match nothing once these rows were gone. On a first save both deletes
    // simply match no row.
    SQLite::Statement del(db,
                          "DELETE FROM prize_config WHERE tournament_id = ?1 AND category = ?2");
    del.bind(1, tournament_id);
    del.bind(2, category);
    del.exec();

    // A second save of a category gives it a new id and a new row, so it moves to the end of the
    // rowid order in which configurations are listed.
    std::string config_id = new_uuid();
    SQLite::Statement ins(db,
                          "INSERT INTO prize_config (id, tournament_id, category, sponsor_amount, "
                          "fee_per_person, registration_fee_total, athlete_count) VALUES "
                          "(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    ins.bind(1, config_id);
    ins.bind(2, tournament_id);
    ins.bind(3, category);
    ins.bind(4, sponsor_amount);
    ins.bind(5, fee_per_person);
    ins.bind(6, fee_total);
    ins.bind(7, athlete_count);
    ins.exec();

    SQLite::Statement bins(db,
                           "INSERT INTO prize_buckets (id, config_id, label, percentage, "
                           "editable, removable) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    Json out_buckets = Json::array();
    for (const auto& b : buckets) {
      std::string bucket_id = new_uuid();
      // The statement is reused for the next bucket and must be reset before new values can be
      // bound.
      bins.reset();
      bins.bind(1, bucket_id);
      bins.bind(2, config_id);
      bins.bind(3, b.label);
      bins.bind(4, b.percentage);
      bins.bind(5, b.editable ? 1 : 0);
      bins.bind(6, b.removable ? 1 : 0);
      bins.exec();
      out_buckets.push_back(bucket_json(bucket_id, b.label, b.percentage, b.editable, b.removable));
    }

    return Json{{"id", config_id},
                {"tournamentId", tournament_id},
                {"category", category},
                {"sponsorAmount", sponsor_amount},
                {"feePerPerson", fee_per_person},
                {"registrationFeeTotal", fee_total},
                {"athleteCount", athlete_count},
                {"buckets", std::move(out_buckets)}};
  });
}

Result<Json> get_prize_config(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  std::string category = a.text("category");
  if (!a.ok()) return a.error();
  return with_tournament(state, tournament_id, [&](Db& db) -> Result<Json> {
    Json found = read_prize_configs(db, tournament_id, category);
    // An unknown category answers null, not an error. The emptiness test comes first because there
    // is no element 0 to take then.
    return found.empty() ? Json(nullptr) : found[0];
  });
}

Result<Json> list_prize_configs(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  // Callers without a configured match type send the empty text.
  std::string primary_category = a.text("primaryCategory");
  if (!a.ok()) return a.error();
  // Listing goes through the write path because the rename below may change a stored row.
  return write_tournament(state, tournament_id, Lists::prize_configs, [&](Db& db) -> Result<Json> {
    // Renaming comes before reading, so the answer already shows the new name. A failed rename
    // returns its error and no list. The primary category does not filter: the read below takes in
    // the other categories too.
    if (auto st = rename_legacy_category(db, primary_category); !st) return st.error();
    return read_prize_configs(db, tournament_id, std::nullopt);
  });
}

}  // namespace kestrune::commands
