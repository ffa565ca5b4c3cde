// Backing a tournament up is copying its file out; restoring is copying a
// file back in, replacing the tournament with the same id whole.
#include <SQLiteCpp/Statement.h>

#include "commands/commands.hpp"
#include "storage/paths.hpp"
#include "util/files.hpp"

namespace kestrune::commands {

Result<Json> backup_database(AppState& state, Args& a) {
  std::string id = a.text("tournamentId");
  std::string dest = a.text("destPath");
  if (!a.ok()) return a.error();
  auto source = tournament_db_path(id);
  if (!source) return source.error();
  auto guard = state.connection_cache.lock();
  if (!guard) return guard.error();
  // Closing the connection leaves the file complete on disk with no journal pending.
  drop_connection(**guard, id);
  if (auto st = copy_file_atomically(*source, dest); !st) return st.error();
  return Json(nullptr);
}

Result<Json> restore_database(AppState& state, Args& a) {
  std::string src = a.text("srcPath");
  if (!a.ok()) return a.error();

  std::string id;
  {
    // Brings an old backup up to the current schema before it is copied in.
    auto db = open_db_file(src);
    if (!db) return db.error();
    bool found = false;
    try {
      SQLite::Statement q(**db, "SELECT id FROM tournaments LIMIT 1");
      if (q.executeStep()) {
        id = q.getColumn(0).getString();
        found = true;
      }
    } catch (const SQLite::Exception&) {
    }
    if (!found) return Error{"ไฟล์นี้ไม่ใช่ไฟล์ทัวร์นาเมนต์ของ Kestrune"};
  }

  auto target = tournament_db_path(id);
  if (!target) return target.error();
  auto guard = state.connection_cache.lock();
  if (!guard) return guard.error();
  drop_connection(**guard, id);
  // The old file stays whole until the new one is completely written.
  if (auto st = copy_file_atomically(src, *target); !st) return st.error();
  return Json(nullptr);
}

}  // namespace kestrune::commands
