/*
 * Keeps a tournament file's change counter in SQL: adds its tables, starts an epoch, records what
 * a write touched and drops old records. Within one transaction the stamp and bury functions come
 * first and write the counter plus one, then advance_revision raises the counter to that same
 * number. With the counter at 7, a stamped card gets 8, the counter becomes 8 and the named lists
 * are set to 8. A card stamped after the advance would carry 9, a revision not yet reached.
 */
#include "storage/revision.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <array>
#include <utility>

#include "util/uuid.hpp"

namespace kestrune {

namespace {

// A flag missing from this table is passed over by list_names, so advance_revision would record no
// change for it. The names are also the keys stored in revision_lists, so a renamed one starts a
// new row and leaves the old one behind.
constexpr std::array<std::pair<Lists, std::string_view>, 10> kListNames = {{
    {Lists::tournament, "tournament"},
    {Lists::athletes, "athletes"},
    {Lists::teams, "teams"},
    {Lists::groups, "groups"},
    {Lists::match_dates, "matchDates"},
    {Lists::practice, "practiceRounds"},
    {Lists::prize_configs, "prizeConfigs"},
    {Lists::sponsors, "sponsors"},
    {Lists::prizes, "prizes"},
    {Lists::stations, "stations"},
}};

// One row: the CHECK keeps a second one out, so "the" revision is never a
// choice between rows.
constexpr const char* kRevisionSchema = R"SQL(
CREATE TABLE IF NOT EXISTS file_revision (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  epoch TEXT NOT NULL,
  revision INTEGER NOT NULL,
  history_from INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS revision_lists (
  list TEXT PRIMARY KEY,
  revision INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS removed_cards (
  id TEXT PRIMARY KEY,
  revision INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS removed_dates (
  match_date TEXT PRIMARY KEY,
  revision INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS removed_cards_by_revision ON removed_cards (revision);
CREATE INDEX IF NOT EXISTS match_results_by_revision ON match_results (revision);
)SQL";

constexpr std::array<std::string_view, 4> kRevisionTables = {"file_revision", "revision_lists",
                                                             "removed_cards", "removed_dates"};

void bury_where(Db& db, std::string_view sql, const std::string& tournament_id,
                const std::string& key) {
  auto q = db.kept(sql);
  q->bind(1, tournament_id);
  q->bind(2, key);
  q->exec();
}

}  // namespace

std::vector<std::string_view> list_names(Lists set) {
  std::vector<std::string_view> out;
  for (const auto& [list, name] : kListNames)
    if (has_list(set, list)) out.push_back(name);
  return out;
}

void add_revision_schema(Db& db) {
  if (!db.tableExists("match_results")) return;
  bool has_revision = false;
  {
    SQLite::Statement q(db,
                        "SELECT 1 FROM pragma_table_info('match_results') WHERE name = 'revision'");
    has_revision = q.executeStep();
  }
  // SQLite's ADD COLUMN has no IF NOT EXISTS form, hence the look at the table first. The column
  // must be there before kRevisionSchema runs, which builds an index on it.
  if (!has_revision)
    db.exec("ALTER TABLE match_results ADD COLUMN revision INTEGER NOT NULL DEFAULT 0");
  db.exec(kRevisionSchema);
}

bool is_revision_table(std::string_view table) {
  for (std::string_view t : kRevisionTables)
    if (t == table) return true;
  return false;
}

void start_epoch(Db& db) {
  // The counter goes back to 0, so a tombstone left at revision 50 would look like a change still
  // to come. IS NOT 0 spares the cards already at 0 a rewrite.
  db.exec(
      "DELETE FROM file_revision; DELETE FROM revision_lists; DELETE FROM removed_cards; "
      "DELETE FROM removed_dates; UPDATE match_results SET revision = 0 WHERE revision IS NOT 0");
  SQLite::Statement ins(db,
                        "INSERT INTO file_revision (id, epoch, revision, history_from) "
                        "VALUES (1, ?1, 0, 0)");
  ins.bind(1, new_uuid());
  ins.exec();
}

FileRevision read_revision(Db& db) {
  auto q = db.kept("SELECT epoch, revision, history_from FROM file_revision WHERE id = 1");
  if (!q->executeStep()) throw SQLite::Exception("ไฟล์ทัวร์นาเมนต์นี้ไม่มีเลขรุ่นของข้อมูล", SQLITE_CORRUPT);
  return FileRevision{q->getColumn(0).getString(), q->getColumn(1).getInt64(),
                      q->getColumn(2).getInt64()};
}

void advance_revision(Db& db, Lists lists) {
  db.kept("UPDATE file_revision SET revision = revision + 1 WHERE id = 1")->exec();
  for (std::string_view name : list_names(lists)) {
    // SQLite needs the WHERE on the SELECT to tell ON CONFLICT from a join's ON clause. A list
    // marked before has its row updated, so there is one row per list, holding its latest change.
    auto q = db.kept(
        "INSERT INTO revision_lists (list, revision) SELECT ?1, revision FROM file_revision "
        "WHERE id = 1 ON CONFLICT (list) DO UPDATE SET revision = excluded.revision");
    q->bind(1, std::string(name));
    q->exec();
  }
}

void stamp_card(Db& db, const std::string& card_id) {
  static const std::string sql =
      "UPDATE match_results SET revision = " + std::string(kNextRevision) + " WHERE id = ?1";
  auto q = db.kept(sql);
  q->bind(1, card_id);
  q->exec();
}

void bury_card(Db& db, const std::string& card_id) {
  // OR REPLACE lets a card buried again under the same id move its tombstone to the newer revision
  // instead of failing on the primary key.
  static const std::string sql =
      "INSERT OR REPLACE INTO removed_cards (id, revision) VALUES (?1, " +
      std::string(kNextRevision) + ")";
  auto q = db.kept(sql);
  q->bind(1, card_id);
  q->exec();
}

void bury_cards_of_athlete(Db& db, const std::string& tournament_id,
                           const std::string& athlete_id) {
  static const std::string sql = "INSERT OR REPLACE INTO removed_cards (id, revision) SELECT id, " +
                                 std::string(kNextRevision) +
                                 " FROM match_results WHERE tournament_id = ?1 AND athlete_id = ?2";
  bury_where(db, sql, tournament_id, athlete_id);
}

void bury_cards_of_team(Db& db, const std::string& tournament_id, const std::string& team_id) {
  static const std::string sql = "INSERT OR REPLACE INTO removed_cards (id, revision) SELECT id, " +
                                 std::string(kNextRevision) +
                                 " FROM match_results WHERE tournament_id = ?1 AND team_id = ?2";
  bury_where(db, sql, tournament_id, team_id);
}

void bury_match_date(Db& db, const std::string& tournament_id, const std::string& match_date) {
  static const std::string cards =
      "INSERT OR REPLACE INTO removed_cards (id, revision) SELECT id, " +
      std::string(kNextRevision) +
      " FROM match_results WHERE tournament_id = ?1 AND match_date = ?2";
  bury_where(db, cards, tournament_id, match_date);
  // Only a day that is there leaves a tombstone; the tournament id keeps the
  // binding order of the card query.
  static const std::string day =
      "INSERT OR REPLACE INTO removed_dates (match_date, revision) SELECT match_date, " +
      std::string(kNextRevision) + " FROM match_dates WHERE tournament_id = ?1 AND match_date = ?2";
  bury_where(db, day, tournament_id, match_date);
}

void trim_history(Db& db) {
  int64_t cut = 0;
  {
    SQLite::Statement q(
        db, "SELECT revision FROM removed_cards ORDER BY revision DESC LIMIT 1 OFFSET ?1");
    // Skips the newest 20000 tombstones and takes the revision of the next one. With 20003 cards
    // buried at revisions 1 to 20003 the cut is 3, and rows 1 to 3 go. Rows sharing the cut's
    // revision go together, so fewer than 20000 can remain.
    q.bind(1, kKeptTombstones);
    if (!q.executeStep()) return;
    cut = q.getColumn(0).getInt64();
  }
  // The floor rises before anything below it goes: a client is never
  // answered from a history with a hole in it.
  SQLite::Transaction tx(db);
  // max() keeps history_from from falling. Tombstones of days do not count towards the limit but
  // are cut at the same revision, so the one floor holds for both.
  for (const char* sql :
       {"UPDATE file_revision SET history_from = max(history_from, ?1) WHERE id = 1",
        "DELETE FROM removed_cards WHERE revision <= ?1",
        "DELETE FROM removed_dates WHERE revision <= ?1"}) {
    SQLite::Statement s(db, sql);
    s.bind(1, cut);
    s.exec();
  }
  tx.commit();
}

}  // namespace kestrune
