#include "storage/db.hpp"

#include <utility>

namespace kestrune {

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

Db::Kept Db::kept(const std::string& sql) {
  auto [it, added] = kept_.try_emplace(sql);
  Entry& entry = it->second;
  if (entry.lent) return Kept(nullptr, nullptr, std::make_unique<SQLite::Statement>(*this, sql));
  if (!entry.statement) {
    try {
      entry.statement = std::make_unique<SQLite::Statement>(*this, sql);
    } catch (...) {
      kept_.erase(it);
      throw;
    }
  }
  entry.lent = true;
  return Kept(entry.statement.get(), &entry.lent, nullptr);
}

}  // namespace kestrune
