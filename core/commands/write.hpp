// The common shape of a command that writes a tournament's file: one
// transaction holding the body's writes and the revision they advance.
#pragma once

#include <sqlite3.h>

#include <utility>

#include "commands/handler.hpp"
#include "storage/revision.hpp"

namespace kestrune {

// with_tournament, inside one transaction: a body that fails (an error
// answer or an exception) leaves the file as it was, and one that changed
// any row advances the revision once, marking `lists` changed. A body that
// changed nothing (a delete of what is not there) leaves the revision as
// it was, so no client reads anything again for it. The body must not
// begin a transaction of its own.
template <class Body>
Result<Json> write_tournament(AppState& state, const std::string& tournament_id, Lists lists,
                              Body&& body) {
  return with_tournament(state, tournament_id, [&](Db& db) -> Result<Json> {
    Db::KeptTransaction tx(db);
    const sqlite3_int64 before = sqlite3_total_changes64(db.getHandle());
    Result<Json> out = std::forward<Body>(body)(db);
    if (!out) return out;
    if (sqlite3_total_changes64(db.getHandle()) != before) advance_revision(db, lists);
    tx.commit();
    return out;
  });
}

}  // namespace kestrune
