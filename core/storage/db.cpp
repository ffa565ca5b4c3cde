#include "storage/db.hpp"

#include <SQLiteCpp/Exception.h>

#include <utility>

namespace kestrune {

Db::Db(const std::string& path, int flags) : SQLite::Database(path, flags) {
  sqlite3* handle = getHandle();
  for (auto [option, value] :
       {std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1}, std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        std::pair{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0}, std::pair{SQLITE_DBCONFIG_ENABLE_VIEW, 0}}) {
    const int rc = sqlite3_db_config(handle, option, value, nullptr);
    // A connection without these guards must not be used on a file from elsewhere.
    if (rc != SQLITE_OK) throw SQLite::Exception(handle, rc);
  }
}

Db::Kept::Kept(SQLite::Statement* lent, bool* lent_flag, std::unique_ptr<SQLite::Statement> own)
    : statement_(lent), lent_flag_(lent_flag), own_(std::move(own)) {
  if (own_) statement_ = own_.get();
}

Db::Kept::~Kept() {
  if (own_) return;
  statement_->tryReset();
  try {
    statement_->clearBindings();  // SQLite reports no failure for this
  } catch (...) {
  }
  *lent_flag_ = false;
}

Db::KeptTransaction::KeptTransaction(Db& db) : db_(db) { db_.kept("BEGIN")->exec(); }

Db::KeptTransaction::~KeptTransaction() {
  if (ended_) return;
  try {
    db_.exec("ROLLBACK");
  } catch (...) {
    // A destructor cannot report it; a transaction left open makes the next
    // BEGIN on this connection fail, and that command reports it.
  }
}

void Db::KeptTransaction::commit() {
  db_.kept("COMMIT")->exec();
  ended_ = true;
}

Db::Kept Db::kept(std::string_view sql) {
  auto it = kept_.find(sql);
  if (it == kept_.end()) {
    // Prepared before it is kept, so a text that does not prepare leaves nothing behind.
    auto statement = std::make_unique<SQLite::Statement>(*this, std::string(sql));
    it = kept_.emplace(std::string(sql), Entry{std::move(statement), false}).first;
  } else if (it->second.lent) {
    return Kept(nullptr, nullptr, std::make_unique<SQLite::Statement>(*this, std::string(sql)));
  }
  Entry& entry = it->second;
  entry.lent = true;
  return Kept(entry.statement.get(), &entry.lent, nullptr);
}

RowScan::RowScan(Db& db, const char* sql) : db_(db.getHandle()) {
  const int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    SQLite::Exception failure(db_, rc);
    sqlite3_finalize(stmt_);
    throw failure;
  }
}

RowScan::RowScan(Db& db, const char* sql, std::string_view parameter) : RowScan(db, sql) {
  const int rc = sqlite3_bind_text(stmt_, 1, parameter.data(), static_cast<int>(parameter.size()),
                                   SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) {
    SQLite::Exception failure(db_, rc);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw failure;
  }
}

RowScan::~RowScan() { sqlite3_finalize(stmt_); }

bool RowScan::step() {
  // SQLite would start the query over on a step after its end.
  if (done_) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  done_ = true;
  if (rc == SQLITE_DONE) return false;
  throw SQLite::Exception(db_, rc);
}

}  // namespace kestrune
