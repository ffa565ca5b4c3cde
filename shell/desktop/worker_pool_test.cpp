/*
 * Tests the pool through atomic counters that tasks change: each test submits work, waits with
 * wait_idle or shutdown, then reads the counter.
 */
#include "worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace kestrune::desktop {
namespace {

TEST(WorkerPool, RunsEveryTask) {
  WorkerPool pool(3);
  std::atomic<int> sum{0};
  // Captures i by value, as a task may run after the loop moves on; the sum is 100 * 101 / 2 =
  // 5050.
  for (int i = 1; i <= 100; ++i) ASSERT_TRUE(pool.submit([&sum, i] { sum += i; }));
  pool.wait_idle();
  EXPECT_EQ(sum, 5050);
}

TEST(WorkerPool, ATaskThatThrowsDoesNotStopTheOthers) {
  // One worker, so both tasks depend on the same thread surviving the exception.
  WorkerPool pool(1);
  std::atomic<int> ran{0};
  pool.submit([] { throw std::runtime_error("boom"); });
  pool.submit([&] { ++ran; });
  pool.wait_idle();
  EXPECT_EQ(ran, 1);
}

TEST(WorkerPool, ShutdownFinishesQueuedWorkThenRefuses) {
  std::atomic<int> ran{0};
  WorkerPool pool(1);
  for (int i = 0; i < 20; ++i) pool.submit([&] { ++ran; });
  // No wait_idle before this, so the count of 20 shows that shutdown itself drains the queue.
  pool.shutdown();
  EXPECT_EQ(ran, 20);
  EXPECT_FALSE(pool.submit([&] { ++ran; }));
  pool.shutdown();  // twice is harmless
  EXPECT_EQ(ran, 20);
}

TEST(WorkerPool, ZeroThreadsStillRuns) {
  WorkerPool pool(0);
  std::atomic<bool> ran{false};
  pool.submit([&] { ran = true; });
  pool.wait_idle();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace kestrune::desktop
