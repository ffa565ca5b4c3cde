// A few threads that run the interface's commands, so the main loop (and
// with it every window) never waits for a database or a file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrune::desktop {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues a task. After shutdown() tasks are refused (false).
  bool submit(std::function<void()> task);

  // Waits until every queued task has run and no task is running.
  void wait_idle();

  // Runs what is still queued (a save the user asked for is never dropped),
  // then stops the threads. Safe to call more than once.
  void shutdown();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace kestrune::desktop
