// A tournament file's connection.
#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "util/text.hpp"

namespace kestrune {

// A connection that keeps the statements of its busiest commands prepared
// while it stays open. Saving one cell is a handful of small statements, and
// preparing them anew on every save cost about as much CPU as running them.
//
// Every tournament file is opened through it, and a file may come from
// another machine (a restored backup), so a connection treats the file's
// schema as data, never as code: triggers and views stored in a file do not
// run (no statement of this program makes or needs one), functions with side
// effects cannot be reached from the schema, and SQL cannot corrupt the file
// on purpose (writable_schema and the like are refused).
class Db : public SQLite::Database {
 public:
  explicit Db(const std::string& path, int flags = SQLite::OPEN_READONLY);

  // A kept statement lent for one use. It comes without bindings and goes
  // back reset, so a kept SELECT never holds the file's read snapshot open
  // and no value bound for one call reaches the next.
  class Kept {
   public:
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    ~Kept();
    SQLite::Statement& operator*() const { return *statement_; }
    SQLite::Statement* operator->() const { return statement_; }

   private:
    friend class Db;
    Kept(SQLite::Statement* lent, bool* lent_flag, std::unique_ptr<SQLite::Statement> own);
    SQLite::Statement* statement_;
    bool* lent_flag_;  // the kept statement's "out on loan" mark; null for a statement of its own
    std::unique_ptr<SQLite::Statement> own_;
  };

  // A transaction begun and committed through kept statements, for a
  // command run on every saved cell. Left without commit() (an exception
  // on the way), it is rolled back.
  class KeptTransaction {
   public:
    explicit KeptTransaction(Db& db);
    KeptTransaction(const KeptTransaction&) = delete;
    KeptTransaction& operator=(const KeptTransaction&) = delete;
    ~KeptTransaction();
    void commit();

   private:
    Db& db_;
    bool ended_ = false;
  };

  // The statement of this SQL text, prepared on its first use on this
  // connection. Only for a few fixed texts run over and over: each stays
  // until the connection closes. Asked for again while it is still lent,
  // the text gets a statement of its own for that use. Finding a kept
  // statement builds no string: this runs on every saved cell.
  Kept kept(std::string_view sql);

 private:
  struct Entry {
    std::unique_ptr<SQLite::Statement> statement;
    bool lent = false;
  };
  // Destroyed before the connection closes (members go before the base).
  std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> kept_;
};

// A query (without parameters, or with one text) stepped through SQLite's own calls, for a scan
// of tens of thousands of rows: SQLite::Column, made for every value read,
// counts a shared pointer up and down, which costs more than the value.
class RowScan {
 public:
  RowScan(Db& db, const char* sql);
  // With text bound to ?1.
  RowScan(Db& db, const char* sql, std::string_view parameter);
  RowScan(const RowScan&) = delete;
  RowScan& operator=(const RowScan&) = delete;
  ~RowScan();

  // Moves to the next row; false when there is none, from then on. A failure throws
  // SQLite::Exception, as a failing SQLite::Statement does.
  bool step();

  int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  bool is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  // The column as text, valid until the next step; NULL reads as "".
  std::string_view text(int column) const {
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return chars ? std::string_view(chars, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string_view();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool done_ = false;
};

}  // namespace kestrune
