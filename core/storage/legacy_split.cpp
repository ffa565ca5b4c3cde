/*
 * Turns one combined SQLite file into a separate file for each tournament in it. split_legacy_db
 * collects the ids first, then has copy_tournament attach the old file to a scratch database and
 * run kCopyStatements for one id at a time. A finished scratch file is settled and moved to its
 * final name. The old file is renamed last, because its presence under the old name is what makes
 * a later call take up the work again.
 */
#include "storage/legacy_split.hpp"

#include <SQLiteCpp/Statement.h>

#include <string>
#include <vector>

#include "storage/database.hpp"
#include "storage/paths.hpp"
#include "util/files.hpp"
#include "util/text.hpp"

namespace kestrune {

namespace {

// The tables that existed in the single-file era, copied row by row.
constexpr const char* kCopyStatements[] = {
    "INSERT INTO tournaments (id, name, event_date, venue, created_at) SELECT id, name, "
    "event_date, venue, created_at FROM src.tournaments WHERE id = ?1",
    "INSERT INTO athletes (id, name, gender, team, pair, age, sex, address, province, phone, "
    "id_card, match_type, medical_condition, tournament_id, created_at) SELECT id, name, gender, "
    "team, pair, age, sex, address, province, phone, id_card, match_type, medical_condition, "
    "tournament_id, created_at FROM src.athletes WHERE tournament_id = ?1",
    "INSERT INTO practice_rounds (id, athlete_id, round_number, score, tournament_id, created_at) "
    "SELECT id, athlete_id, round_number, score, tournament_id, created_at FROM "
    "src.practice_rounds WHERE tournament_id = ?1",
    "INSERT INTO match_dates (id, tournament_id, match_date, created_at) SELECT id, "
    "tournament_id, match_date, created_at FROM src.match_dates WHERE tournament_id = ?1",
    "INSERT INTO match_results (id, athlete_id, match_date, course_a_total, course_b_total, "
    "total, net_score, tournament_id, created_at) SELECT id, athlete_id, match_date, "
    "course_a_total, course_b_total, total, net_score, tournament_id, created_at FROM "
    "src.match_results WHERE tournament_id = ?1",
    "INSERT INTO gate_scores (id, match_result_id, gate_number, course, strokes, gate_in_one) "
    "SELECT id, match_result_id, gate_number, course, strokes, gate_in_one FROM src.gate_scores "
    "WHERE match_result_id IN (SELECT id FROM src.match_results WHERE tournament_id = ?1)",
    "INSERT INTO prize_config (id, tournament_id, category, sponsor_amount, fee_per_person, "
    "registration_fee_total, athlete_count, created_at) SELECT id, tournament_id, category, "
    "sponsor_amount, COALESCE(fee_per_person, 0), COALESCE(registration_fee_total, 0), "
    "COALESCE(athlete_count, 0), created_at FROM src.prize_config WHERE tournament_id = ?1",
    "INSERT INTO prize_buckets (id, config_id, label, percentage, editable, removable) SELECT id, "
    "config_id, label, percentage, editable, removable FROM src.prize_buckets WHERE config_id IN "
    "(SELECT id FROM src.prize_config WHERE tournament_id = ?1)",
};

// The statements only insert, so open_db_file must already have created the tables in target. No
// transaction is begun here, so a failure can leave the earlier tables filled; the caller deletes
// the file on an error.
Status copy_tournament(const fs::path& legacy, const fs::path& target, const std::string& id) {
  auto db = open_db_file(target, FileUse::scratch);
  if (!db) return db.error();
  try {
    SQLite::Statement attach(**db, "ATTACH DATABASE ?1 AS src");
    attach.bind(1, legacy.string());
    attach.exec();
    for (const char* sql : kCopyStatements) {
      SQLite::Statement copy(**db, sql);
      copy.bind(1, id);
      copy.exec();
    }
    (*db)->exec("DETACH DATABASE src");
  } catch (const SQLite::Exception& e) {
    return Error{e.what()};
  }
  return {};
}

}  // namespace

Status split_legacy_db() {
  auto dir = data_dir();
  if (!dir) return dir.error();
  const fs::path legacy = *dir / "woodball.db";
  std::error_code ec;
  if (!fs::exists(legacy, ec)) return {};

  std::vector<std::string> ids;
  {
    // kCopyStatements names columns an old file may lack, such as fee_per_person, and ATTACH
    // changes no schema, so any upgrade has to happen as the file is opened here.
    auto db = open_db_file(legacy);
    if (!db) return db.error();
    try {
      SQLite::Statement q(**db, "SELECT id FROM tournaments");
      while (q.executeStep()) ids.push_back(q.getColumn(0).getString());
    } catch (const SQLite::Exception& e) {
      return Error{e.what()};
    }
  }

  for (const auto& id : ids) {
    auto tdir = tournaments_dir();
    if (!tdir) return tdir.error();
    // The id comes from the file's content and is about to become a file name. A refused one ends
    // the split with the old file still in place.
    if (auto ok = checked_id(id); !ok) return ok.error();
    const fs::path target = *tdir / (id + ".db");
    // Skipping keeps edits made since an earlier run: with t1.db present and t2.db absent, only t2
    // is copied.
    if (fs::exists(target, ec)) continue;

    // Built under a name that listing ignores; a copy that stops part-way
    // leaves only this scratch file, which the next start-up replaces.
    fs::path scratch = target;
    scratch += ".split-part";
    (void)remove_db_file(scratch);
    // The removal's result is ignored and the path checked instead, since copying into leftovers
    // would mix old rows with new ones.
    if (fs::exists(scratch, ec))
      return Error{format_message("ลบไฟล์ชั่วคราว {} ไม่ได้", {scratch.string()})};
    if (auto st = copy_tournament(legacy, scratch, id); !st) {
      (void)remove_db_file(scratch);
      return st;
    }
    settle_db_file(scratch);
    // Flushed, renamed into place, folder flushed: complete or absent.
    if (auto st = replace_file(scratch, target); !st) {
      (void)remove_db_file(scratch);
      return st;
    }
  }

  settle_db_file(legacy);
  fs::rename(legacy, *dir / "woodball-old-combined.db", ec);
  // After a failed rename the next call finds the targets present, copies nothing and tries the
  // rename again.
  if (ec) return file_error(ec);
  (void)fsync_dir(*dir);
  return {};
}

}  // namespace kestrune
