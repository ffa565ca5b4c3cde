// The set-up step both shells run before any command: take the data folder,
// split a legacy database, tidy what a crash left, create the shared state,
// tidy after a finished update.
#pragma once

#include <filesystem>
#include <memory>

#include "state.hpp"
#include "util/result.hpp"

namespace kestrune {

// An exclusive hold on a data folder for as long as the object lives: an
// advisory lock on the file "kestrune.lock" in it. Two processes on one
// folder would each cache connections and names the other one changes
// underneath (a restore in one leaves the other writing to a replaced file).
class DataDirLock {
 public:
  DataDirLock() = default;
  DataDirLock(DataDirLock&& other) noexcept;
  DataDirLock& operator=(DataDirLock&& other) noexcept;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();

  bool held() const { return fd_ >= 0; }
  // Lets go early, for a process that hands the folder to its successor.
  void release();

 private:
  friend Result<DataDirLock> lock_data_dir(const std::filesystem::path& dir);
  int fd_ = -1;
};

// Takes the folder, failing at once (never waiting) with a Thai message that
// names the folder when another process holds it. A folder where the lock
// file cannot even be created is not refused here: nothing can be written
// there either, and the interface reports that with its own message.
Result<DataDirLock> lock_data_dir(const std::filesystem::path& dir);

// Lets this process open as many files as the system allows it (the soft
// limit raised to the hard one); a failure leaves the limit as it was.
void raise_open_file_limit();

// A failed legacy split stops start-up: the error text begins with
// "failed to split legacy database".
Result<std::unique_ptr<AppState>> setup();

}  // namespace kestrune
