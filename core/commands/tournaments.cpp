// Creating, listing, changing and deleting tournaments. A tournament is one
// database file whose tournaments table holds its own row.
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "commands/commands.hpp"
#include "commands/write.hpp"
#include "storage/database.hpp"
#include "storage/paths.hpp"
#include "storage/revision.hpp"
#include "util/files.hpp"
#include "util/text.hpp"
#include "util/uuid.hpp"

namespace kestrune::commands {

namespace {

Json nullable_text(const SQLite::Column& c) {
  return c.isNull() ? Json(nullptr) : Json(c.getString());
}

Json tournament_json(const std::string& id, const std::string& name,
                     const std::optional<std::string>& event_date,
                     const std::optional<std::string>& venue, const std::string& male,
                     const std::string& female, const std::string& format) {
  auto opt = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
  return Json{{"id", id},
              {"name", name},
              {"eventDate", opt(event_date)},
              {"venue", opt(venue)},
              {"startCourseMale", male},
              {"startCourseFemale", female},
              {"format", format}};
}

Status check_format(const std::string& format) {
  if (format != "hat" && format != "open")
    return Error{format_message("รูปแบบการแข่งขันไม่ถูกต้อง: {}", {format})};
  return {};
}

}  // namespace

Result<Json> initialize_database(AppState&, Args&) {
  auto dir = tournaments_dir();
  if (!dir) return dir.error();
  return Json(nullptr);
}

Result<Json> list_tournaments(AppState& state, Args&) {
  auto dir = tournaments_dir();
  if (!dir) return dir.error();

  std::vector<fs::path> files;
  {
    std::error_code ec;
    fs::directory_iterator it(*dir, ec), end;
    if (ec) return file_error(ec);
    for (; it != end; it.increment(ec)) {
      if (ec) return file_error(ec);
      if (it->path().extension() == ".db") files.push_back(it->path());
    }
    if (ec) return file_error(ec);
  }

  // One damaged file must not hide every other tournament: it is left out of
  // the list and named among the unreadable files instead.
  std::vector<Json> found;
  std::vector<UnreadableFile> unreadable;
  auto cannot_read = [&](const fs::path& p, std::string error) {
    unreadable.push_back({utf8_lossy(p.filename().string()), utf8_lossy(p.parent_path().string()),
                          std::move(error)});
  };
  {
    auto guard = state.connection_cache.lock();
    if (!guard) return guard.error();
    ConnectionCache& cache = **guard;
    auto& listed = cache.listed();
    std::unordered_set<std::string> seen;
    for (const auto& p : files) {
      std::string id = utf8_lossy(p.stem().string());
      if (auto ok = checked_id(id); !ok) {
        cannot_read(p, ok.message());
        continue;
      }
      seen.insert(id);
      fs::path log = p;
      log += "-wal";
      // An unchanged file is answered from the last listing: its stamps and,
      // when its connection is open, its revision are as they were then.
      Db* db = cache.find(id);
      std::optional<std::pair<std::string, int64_t>> revision;
      try {
        if (db) {
          FileRevision r = read_revision(*db);
          revision.emplace(std::move(r.epoch), r.revision);
        }
      } catch (const SQLite::Exception& e) {
        listed.erase(id);
        cannot_read(p, e.what());
        continue;
      }
      const FileStamp file_before = stamp_file(p);
      const FileStamp log_before = stamp_file(log);
      if (auto it = listed.find(id); it != listed.end()) {
        const ListedFile& was = it->second;
        if (was.revision == revision && was.file == file_before && was.log == log_before) {
          found.push_back(was.row);
          continue;
        }
        listed.erase(it);
      }
      // A file nobody is working on is read and closed again, so listing a
      // thousand tournaments never keeps a thousand files open.
      std::unique_ptr<Db> passing;
      if (!db) {
        // The folder was read before the lock: a tournament deleted since is
        // gone, and opening its name would make an empty file in its place.
        // The stamp taken under the lock says so already; only a stamp that
        // failed is asked why, since a file that cannot be looked at is named.
        if (!file_before.exists) {
          std::error_code gone;
          if (!fs::exists(p, gone) && !gone) continue;
        }
        auto opened = open_db_file_to_read(p);
        if (!opened) {
          cannot_read(p, opened.message());
          continue;
        }
        passing = std::move(*opened);
        db = passing.get();
      }
      Json row;
      try {
        SQLite::Statement q(*db, kSelectTournamentRow);
        if (!q.executeStep()) continue;
        row = Json{{"id", q.getColumn(0).getString()},
                   {"name", q.getColumn(1).getString()},
                   {"eventDate", nullable_text(q.getColumn(2))},
                   {"venue", nullable_text(q.getColumn(3))},
                   {"startCourseMale", q.getColumn(4).getString()},
                   {"startCourseFemale", q.getColumn(5).getString()},
                   {"format", q.getColumn(6).getString()}};
      } catch (const SQLite::Exception& e) {
        cannot_read(p, e.what());
        continue;
      }
      passing.reset();
      found.push_back(row);
      // Kept only when the file looked the same before and after it was
      // read, so a write by another program in between is never taken for
      // what the row says.
      FileStamp file_after = stamp_file(p), log_after = stamp_file(log);
      if (file_after == file_before && log_after == log_before)
        listed[id] = ListedFile{file_after, log_after, std::move(revision), std::move(row)};
    }
    // Rows of files that are gone are let go.
    std::erase_if(listed, [&](const auto& entry) { return !seen.contains(entry.first); });
  }
  std::sort(unreadable.begin(), unreadable.end(),
            [](const UnreadableFile& a, const UnreadableFile& b) { return a.file < b.file; });
  state.unreadable_files.set(std::move(unreadable));

  // Dated tournaments first, newest first; then the undated; names break ties.
  std::sort(found.begin(), found.end(), [](const Json& a, const Json& b) {
    bool da = a["eventDate"].is_string(), db = b["eventDate"].is_string();
    if (da != db) return da;
    if (da) {
      const auto& x = a["eventDate"].get_ref<const std::string&>();
      const auto& y = b["eventDate"].get_ref<const std::string&>();
      if (x != y) return x > y;
    }
    return a["name"].get_ref<const std::string&>() < b["name"].get_ref<const std::string&>();
  });
  Json out = Json::array();
  for (auto& t : found) out.push_back(std::move(t));
  return out;
}

Result<Json> create_tournament(AppState&, Args& a) {
  std::string name = a.text("name");
  auto event_date = a.opt_text("eventDate");
  auto venue = a.opt_text("venue");
  std::string format = a.text("format");
  if (!a.ok()) return a.error();
  if (auto st = check_format(format); !st) return st.error();

  std::string id = new_uuid();
  auto path = tournament_db_path(id);
  if (!path) return path.error();
  // The file is built under a name that listing ignores and renamed into
  // place only when it holds its tournament row: a listing never meets a
  // half-made file, and a failed or interrupted create leaves no .db behind.
  fs::path scratch = *path;
  scratch += ".creating";
  (void)remove_db_file(scratch);
  auto fail = [&](Error e) -> Result<Json> {
    (void)remove_db_file(scratch);
    return e;
  };
  {
    auto db = open_db_file(scratch, FileUse::scratch);
    if (!db) return fail(db.error());
    try {
      SQLite::Statement ins(**db,
                            "INSERT INTO tournaments (id, name, event_date, venue, format) VALUES "
                            "(?1, ?2, ?3, ?4, ?5)");
      ins.bind(1, id);
      ins.bind(2, name);
      if (event_date)
        ins.bind(3, *event_date);
      else
        ins.bind(3);
      if (venue)
        ins.bind(4, *venue);
      else
        ins.bind(4);
      ins.bind(5, format);
      ins.exec();
    } catch (const SQLite::Exception& e) {
      return fail(Error{e.what()});
    }
  }  // closing folds the write-ahead log into the file
  settle_db_file(scratch);
  if (auto st = replace_file(scratch, *path); !st) return fail(st.error());
  // The connection opens on the tournament's first use; opening a current file is cheap.
  return tournament_json(id, name, event_date, venue, "A", "A", format);
}

Result<Json> update_tournament(AppState& state, Args& a) {
  std::string id = a.text("tournamentId");
  std::string name = trim(a.text("name"));
  auto event_date = a.opt_text("eventDate");
  auto venue = a.opt_text("venue");
  if (!a.ok()) return a.error();
  if (name.empty()) return Error{"กรุณาใส่ชื่อทัวร์นาเมนต์"};
  return write_tournament(state, id, Lists::tournament, [&](Db& db) -> Result<Json> {
    SQLite::Statement upd(
        db, "UPDATE tournaments SET name = ?1, event_date = ?2, venue = ?3 WHERE id = ?4");
    upd.bind(1, name);
    if (event_date)
      upd.bind(2, *event_date);
    else
      upd.bind(2);
    if (venue)
      upd.bind(3, *venue);
    else
      upd.bind(3);
    upd.bind(4, id);
    upd.exec();
    return Json(nullptr);
  });
}

Result<Json> delete_tournament(AppState& state, Args& a) {
  std::string id = a.text("id");
  if (!a.ok()) return a.error();
  auto path = tournament_db_path(id);
  if (!path) return path.error();
  auto guard = state.connection_cache.lock();
  if (!guard) return guard.error();
  drop_connection(**guard, id);
  // A file that is already gone is no error.
  if (auto st = remove_db_file(*path); !st) return st.error();
  return Json(nullptr);
}

Result<Json> set_tournament_format(AppState& state, Args& a) {
  std::string id = a.text("tournamentId");
  std::string format = a.text("format");
  if (!a.ok()) return a.error();
  if (auto st = check_format(format); !st) return st.error();
  return write_tournament(state, id, Lists::tournament, [&](Db& db) -> Result<Json> {
    SQLite::Statement upd(db, "UPDATE tournaments SET format = ?1 WHERE id = ?2");
    upd.bind(1, format);
    upd.bind(2, id);
    upd.exec();
    return Json(nullptr);
  });
}

Result<Json> set_start_course(AppState& state, Args& a) {
  std::string id = a.text("tournamentId");
  std::string sex = a.text("sex");
  std::string course = a.text("course");
  if (!a.ok()) return a.error();
  std::string column;
  if (sex == "male")
    column = "start_course_male";
  else if (sex == "female")
    column = "start_course_female";
  else
    return Error{format_message("เพศไม่ถูกต้อง: {}", {sex})};
  if (course != "A" && course != "B")
    return Error{format_message("คอร์สต้องเป็น A หรือ B (ได้ {})", {course})};
  return write_tournament(state, id, Lists::tournament, [&](Db& db) -> Result<Json> {
    SQLite::Statement upd(db, "UPDATE tournaments SET " + column + " = ?1 WHERE id = ?2");
    upd.bind(1, course);
    upd.bind(2, id);
    upd.exec();
    return Json(nullptr);
  });
}

}  // namespace kestrune::commands
