// What a client asks instead of reading a tournament again: the file's
// revision, and what changed since one it read before.
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <string>

#include "commands/commands.hpp"
#include "commands/scorecards.hpp"
#include "storage/revision.hpp"
#include "util/text.hpp"

namespace kestrune::commands {

namespace {

Json revision_json(const FileRevision& now) {
  return Json{{"epoch", now.epoch}, {"revision", now.revision}};
}

// The cards written after `since`, with all their gates, in the order
// get_match_results gives them.
Json cards_since(Db& db, const std::string& tournament_id, int64_t since) {
  SQLite::Statement q(db, std::string("SELECT ") + kStoredCardColumns +
                              " FROM match_results WHERE revision > ?2 AND tournament_id = ?1 "
                              "ORDER BY match_date, rowid");
  q.bind(1, tournament_id);
  q.bind(2, since);
  return cards_json(db, q, tournament_id);
}

Json texts(Db& db, const char* sql, int64_t since) {
  SQLite::Statement q(db, sql);
  q.bind(1, since);
  Json out = Json::array();
  while (q.executeStep()) out.push_back(q.getColumn(0).getString());
  return out;
}

}  // namespace

Result<Json> get_revision(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  if (!a.ok()) return a.error();
  return with_tournament(state, tournament_id,
                         [&](Db& db) -> Result<Json> { return revision_json(read_revision(db)); });
}

Result<Json> get_changes_since(AppState& state, Args& a) {
  std::string tournament_id = a.text("tournamentId");
  std::string epoch = a.text("epoch");
  int64_t since = a.integer("revision");
  if (!a.ok()) return a.error();
  return with_tournament(state, tournament_id, [&](Db& db) -> Result<Json> {
    // One read transaction: the revision answered is the one the changes
    // were read at, whatever the file's connection does next. Only reads
    // are made, so it is left to end by rollback: that loses nothing.
    Db::KeptTransaction reads(db);
    const FileRevision now = read_revision(db);
    Json out = revision_json(now);
    // Another epoch's revision, one from before the history kept, or one the
    // file never reached: the client's copy cannot be brought up to date.
    if (epoch != now.epoch || since < now.history_from || since > now.revision) {
      out["full"] = true;
      return out;
    }
    out["full"] = false;
    out["cards"] = cards_since(db, tournament_id, since);
    out["removedCards"] =
        texts(db, "SELECT id FROM removed_cards WHERE revision > ?1 ORDER BY revision, id", since);
    // A day removed and declared again since is no removal for the client.
    out["removedDates"] = texts(db,
                                "SELECT match_date FROM removed_dates r WHERE revision > ?1 AND "
                                "NOT EXISTS (SELECT 1 FROM match_dates d WHERE d.match_date = "
                                "r.match_date) ORDER BY match_date",
                                since);
    out["lists"] =
        texts(db, "SELECT list FROM revision_lists WHERE revision > ?1 ORDER BY list", since);
    return out;
  });
}

}  // namespace kestrune::commands
