// Backing a tournament up is copying its file out; restoring is copying a
// file back in, replacing the tournament with the same id whole.
#include <SQLiteCpp/Statement.h>

#include <chrono>

#include "commands/commands.hpp"
#include "stations/stations.hpp"
#include "storage/database.hpp"
#include "storage/paths.hpp"
#include "util/files.hpp"
#include "util/text.hpp"
#include "util/uuid.hpp"

namespace kestrune::commands {

namespace {

// The id of the file's tournament, read with the list's own query, once the
// file is current. A file holds exactly one tournament: with two (an old
// file whose rows without an owner became "ข้อมูลเก่า" beside its own
// tournament, or a file of the single-file era) the list would show one and
// the file would be stored under whichever a query happened to read first.
Result<std::string> tournament_id_of(Db& db) {
  try {
    SQLite::Statement rows(db, "SELECT COUNT(*) FROM tournaments");
    rows.executeStep();
    const int64_t count = rows.getColumn(0).getInt64();
    if (count > 1) {
      return Error{format_message(
          "ไฟล์นี้มีทัวร์นาเมนต์ {} รายการ แต่ไฟล์ที่นำเข้าต้องมีทัวร์นาเมนต์เดียว (ไฟล์จากรุ่นเก่าที่รวมหลายทัวร์"
          "ไว้ในไฟล์เดียว หรือมีข้อมูลที่ไม่ระบุทัวร์นาเมนต์ซึ่งถูกรวมเป็น \"ข้อมูลเก่า\") — "
          "ไม่ได้นำเข้า และทัวร์นาเมนต์ที่มีอยู่ไม่เปลี่ยนแปลง",
          {std::to_string(count)})};
    }
    SQLite::Statement q(db, kSelectTournamentRow);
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
  // tournaments (a name that listing ignores and start-up removes, as it
  // does the copy an old file's open makes before its migration), and only
  // the copy is disarmed, checked and brought up to date.
  const fs::path scratch = *dir / ("restore-" + new_uuid() + ".restoring.part");
  const fs::path scratch_backup = event_backup_path(scratch);
  auto discard = [&](Error e) -> Result<Json> {
    (void)remove_db_file(scratch);
    std::error_code ignored;
    fs::remove(scratch_backup, ignored);
    return e;
  };
  // Only a regular file of a sane size: /dev/zero would fill the disk, and
  // a FIFO would hold the command (and every command after it) forever.
  if (auto st = copy_file_atomically(src, scratch, kMaxDatabaseFileBytes); !st)
    return discard(st.error());
  // Commits that a live file still holds in its write-ahead log come along.
  fs::path src_wal = src;
  src_wal += "-wal";
  fs::path scratch_wal = scratch;
  scratch_wal += "-wal";
  std::error_code ec;
  if (fs::exists(src_wal, ec)) {
    const std::uintmax_t copied = fs::file_size(scratch, ec);
    if (ec) return discard(file_error(ec));
    if (auto st = copy_file_atomically(src_wal, scratch_wal, kMaxDatabaseFileBytes - copied); !st)
      return discard(st.error());
  }

  if (auto st = disarm_foreign_copy(scratch); !st) return discard(st.error());
  std::string id;
  {
    auto db = open_db_file(scratch, FileUse::scratch);
    if (!db) return discard(db.error());
    auto found = tournament_id_of(**db);
    if (!found) return discard(found.error());
    id = *found;
    // A station request captured before the backup was taken would pass
    // again against the file's older sequence numbers: every station starts
    // from now (its pages sign with the time in ms), and stays paired.
    try {
      raise_sequence_floor(**db, std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
    } catch (const SQLite::Exception& e) {
      return discard(Error{e.what()});
    }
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
  // The old file waits beside the new one until the new one has been read
  // back under its id, the way every later command reaches it.
  fs::path previous = *target;
  previous += kReplacedFileSuffix;
  const bool had_previous = fs::exists(*target, ec);
  if (had_previous) {
    fs::rename(*target, previous, ec);
    if (ec) return discard(file_error(ec));
  }
  auto put_back = [&](Error e) -> Result<Json> {
    drop_connection(**guard, id);
    (void)remove_db_file(*target);
    if (had_previous) {
      std::error_code back;
      fs::rename(previous, *target, back);
    }
    return discard(std::move(e));
  };
  if (auto st = replace_file(scratch, *target); !st) return put_back(st.error());
  try {
    auto db = conn_for(**guard, id);
    if (!db) return put_back(db.error());
    SQLite::Statement q(**db, kSelectTournamentRow);
    if (!q.executeStep() || q.getColumn(0).getString() != id)
      return put_back(Error{kNotATournamentFile});
  } catch (const SQLite::Exception& e) {
    return put_back(Error{e.what()});
  }
  if (had_previous) fs::remove(previous, ec);
  // The copy that the open of an old file made before its migration is kept
  // under the tournament's name. A copy the tournament already has stays
  // instead: the chosen file itself is unchanged, so dropping ours loses
  // nothing.
  if (fs::exists(scratch_backup, ec)) {
    const fs::path backup = event_backup_path(*target);
    if (!fs::exists(backup, ec) && !ec)
      fs::rename(scratch_backup, backup, ec);
    else
      fs::remove(scratch_backup, ec);
  }
  return Json(nullptr);
}

}  // namespace kestrune::commands
