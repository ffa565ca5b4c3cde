// Backing a tournament up is copying its file out; restoring is copying a
// file back in, replacing the tournament with the same id whole.
#include <SQLiteCpp/Statement.h>

#include "commands/commands.hpp"
#include "storage/database.hpp"
#include "storage/paths.hpp"
#include "util/files.hpp"
#include "util/uuid.hpp"

namespace kestrune::commands {

namespace {

constexpr const char* kNotATournamentFile = "ไฟล์นี้ไม่ใช่ไฟล์ทัวร์นาเมนต์ของ Kestrune";

// The id of the file's tournament: the first row's id, when it is non-empty text.
Result<std::string> tournament_id_of(Db& db) {
  try {
    SQLite::Statement q(db, "SELECT id FROM tournaments LIMIT 1");
    if (q.executeStep() && q.getColumn(0).isText()) {
      std::string id = q.getColumn(0).getString();
      if (!id.empty()) return id;
    }
  } catch (const SQLite::Exception&) {
  }
  return Error{kNotATournamentFile};
}

}  // namespace

Result<Json> backup_database(AppState& state, Args& a) {
  std::string id = a.text("tournamentId");
  fs::path dest = a.path("destPath");
  if (!a.ok()) return a.error();
  auto source = tournament_db_path(id);
  if (!source) return source.error();
  auto guard = state.connection_cache.lock();
  if (!guard) return guard.error();
  // Closing the connection folds the write-ahead log into the file, so the
  // file alone is the complete tournament.
  drop_connection(**guard, id);
  settle_db_file(*source);
  if (auto st = copy_file_atomically(*source, dest); !st) return st.error();
  return Json(nullptr);
}

Result<Json> restore_database(AppState& state, Args& a) {
  fs::path src = a.path("srcPath");
  if (!a.ok()) return a.error();
  auto dir = tournaments_dir();
  if (!dir) return dir.error();

  // The chosen file is only ever read: it may be on read-only media, or be
  // another program's database. It is copied to a scratch file beside the
  // tournaments (a name that listing ignores and start-up removes), and only
  // the copy is checked and brought up to date.
  const fs::path scratch = *dir / ("restore-" + new_uuid() + ".restoring");
  auto discard = [&](Error e) -> Result<Json> {
    (void)remove_db_file(scratch);
    return e;
  };
  if (auto st = copy_file_atomically(src, scratch); !st) return discard(st.error());
  // Commits that a live file still holds in its write-ahead log come along.
  fs::path src_wal = src;
  src_wal += "-wal";
  fs::path scratch_wal = scratch;
  scratch_wal += "-wal";
  std::error_code ec;
  if (fs::is_regular_file(src_wal, ec)) {
    if (auto st = copy_file_atomically(src_wal, scratch_wal); !st) return discard(st.error());
  }

  std::string id;
  {
    auto db = open_db_file(scratch, FileUse::scratch);
    if (!db) return discard(db.error());
    auto found = tournament_id_of(**db);
    if (!found) return discard(found.error());
    id = *found;
  }  // closing folds the copy's log into it
  settle_db_file(scratch);

  auto target = tournament_db_path(id);
  if (!target) return discard(target.error());
  auto guard = state.connection_cache.lock();
  if (!guard) return discard(guard.error());
  drop_connection(**guard, id);
  // A log left beside the old file would be replayed into the new one.
  settle_db_file(*target);
  for (const char* side : {"-wal", "-shm", "-journal"}) {
    fs::path p = *target;
    p += side;
    fs::remove(p, ec);
  }
  // The old file stays whole until the new one is completely in place.
  if (auto st = replace_file(scratch, *target); !st) return discard(st.error());
  return Json(nullptr);
}

}  // namespace kestrune::commands
