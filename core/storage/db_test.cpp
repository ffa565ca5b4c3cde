#include "storage/db.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "test_support.hpp"

namespace kestrune {
namespace {

using testing::TempDir;

struct KeptFixture : ::testing::Test {
  TempDir tmp;
  fs::path path = tmp.path / "k.db";
  Db db{path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};

  void SetUp() override {
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT)");
    db.exec("INSERT INTO t VALUES (1, 'one'), (2, 'two')");
  }
  long long rows() {
    SQLite::Statement q(db, "SELECT COUNT(*) FROM t");
    q.executeStep();
    return q.getColumn(0).getInt64();
  }
};

// A kept SELECT left after its first row must not keep the file's snapshot:
// another connection's write is seen on the next loan, and a checkpoint can
// fold the whole log back into the file.
TEST_F(KeptFixture, ALoanEndsWithTheStatementResetAndUnbound) {
  const std::string sql = "SELECT v FROM t WHERE k = ?1 OR ?1 IS NULL ORDER BY k";
  {
    auto q = db.kept(sql);
    q->bind(1, 1);
    ASSERT_TRUE(q->executeStep());
    EXPECT_EQ(q->getColumn(0).getString(), "one");
  }
  {
    SQLite::Database other(path.string(), SQLite::OPEN_READWRITE);
    other.exec("UPDATE t SET v = 'uno' WHERE k = 1");
    SQLite::Statement cp(other, "PRAGMA wal_checkpoint(TRUNCATE)");
    ASSERT_TRUE(cp.executeStep());
    EXPECT_EQ(cp.getColumn(0).getInt(), 0) << "the checkpoint was not blocked";
  }
  auto q = db.kept(sql);
  // Nothing bound on this loan: ?1 is NULL again, not the 1 of the last one.
  ASSERT_TRUE(q->executeStep());
  EXPECT_EQ(q->getColumn(0).getString(), "uno");
  ASSERT_TRUE(q->executeStep());
  EXPECT_EQ(q->getColumn(0).getString(), "two");
}

// The same text asked for while its statement is out gets one of its own,
// and neither loan disturbs the other.
TEST_F(KeptFixture, TheSameTextTwiceAtOnceGetsTwoStatements) {
  const std::string sql = "SELECT v FROM t ORDER BY k";
  auto outer = db.kept(sql);
  ASSERT_TRUE(outer->executeStep());
  {
    auto inner = db.kept(sql);
    EXPECT_NE(&*inner, &*outer);
    ASSERT_TRUE(inner->executeStep());
    EXPECT_EQ(inner->getColumn(0).getString(), "one");
  }
  ASSERT_TRUE(outer->executeStep());
  EXPECT_EQ(outer->getColumn(0).getString(), "two");
}

TEST_F(KeptFixture, ABadTextThrowsAndLeavesNothingKept) {
  EXPECT_THROW(db.kept("SELEC nonsense"), SQLite::Exception);
  EXPECT_THROW(db.kept("SELEC nonsense"), SQLite::Exception);
}

TEST_F(KeptFixture, ATransactionLeftWithoutCommitIsRolledBackAndTheNextOneWorks) {
  try {
    Db::KeptTransaction tx(db);
    db.exec("INSERT INTO t VALUES (3, 'three')");
    throw std::runtime_error("cut short");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(rows(), 2);
  {
    Db::KeptTransaction tx(db);
    db.kept("INSERT INTO t VALUES (4, 'four')")->exec();
    tx.commit();
  }
  EXPECT_EQ(rows(), 3);
  // A failed statement inside rolls back what came before it.
  EXPECT_THROW(
      {
        Db::KeptTransaction tx(db);
        db.exec("INSERT INTO t VALUES (5, 'five')");
        db.kept("INSERT INTO t VALUES (1, 'again')")->exec();
        tx.commit();
      },
      SQLite::Exception);
  EXPECT_EQ(rows(), 3);
}

TEST_F(KeptFixture, ARowScanReadsEveryRowAndReportsFailures) {
  db.exec("INSERT INTO t VALUES (3, NULL)");
  RowScan scan(db, "SELECT k, v FROM t ORDER BY k");
  std::string seen;
  while (scan.step())
    seen += std::to_string(scan.integer(0)) + "=" + std::string(scan.text(1)) + ";";
  EXPECT_EQ(seen, "1=one;2=two;3=;");
  EXPECT_FALSE(scan.step()) << "stays at the end";

  EXPECT_THROW(RowScan(db, "SELEC nonsense"), SQLite::Exception);
  // An error met while stepping (integer overflow) throws rather than ending the scan quietly.
  RowScan failing(db, "SELECT abs(-9223372036854775807 - 1)");
  EXPECT_THROW(failing.step(), SQLite::Exception);
}

}  // namespace
}  // namespace kestrune
