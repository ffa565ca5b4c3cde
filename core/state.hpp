// The one piece of state that every command shares.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "json.hpp"
#include "storage/db.hpp"
#include "update/settings.hpp"
#include "util/result.hpp"

namespace kestrune {

inline constexpr std::string_view kPoisonedLock = "poisoned lock: another task failed inside";

// A value behind a mutex that is marked poisoned when a holder leaves by an
// unexpected exception: the value may be half-changed, so later users are
// refused instead of trusting it.
template <class T>
class Poisonable {
 public:
  class Guard {
   public:
    Guard(Poisonable& owner)
        : owner_(&owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {}
    Guard(Guard&& other) noexcept
        : owner_(other.owner_), lock_(std::move(other.lock_)), exceptions_(other.exceptions_) {
      other.owner_ = nullptr;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (owner_ && lock_.owns_lock() && std::uncaught_exceptions() > exceptions_)
        owner_->poisoned_ = true;
    }
    T& operator*() { return owner_->value_; }
    T* operator->() { return &owner_->value_; }

   private:
    Poisonable* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  // Waits for the lock; fails at once with the poisoned-lock text when a
  // former holder failed abnormally.
  Result<Guard> lock() {
    Guard g(*this);
    if (poisoned_) return Error{std::string(kPoisonedLock)};
    return g;
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;  // guarded by mutex_
  T value_{};
};

// What stat() said of one file: enough to tell that it was written, replaced
// or removed since. Both times are kept, so a write whose modification time
// was set back still shows in the change time.
struct FileStamp {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// A tournament's row as the last listing read it, with what its file and
// write-ahead log looked like just after: a listing answers an unchanged file
// from here instead of opening it again.
struct ListedFile {
  FileStamp file;
  FileStamp log;
  // The file's epoch and revision when its connection was open at the
  // listing: a write through that connection moves the revision even when
  // the file's stamps look the same (a log rewritten in place within one
  // tick of the clock).
  std::optional<std::pair<std::string, int64_t>> revision;
  Json row;
};

// Open tournament connections by tournament id, at most kCapacity of them:
// each open file costs descriptors (the file, its write-ahead log and its
// shared-memory index), and an organiser may keep a thousand tournaments.
// Using a connection makes it the most recent; a new one past the capacity
// closes the least recently used, which simply reopens on its next use.
class ConnectionCache {
 public:
  static constexpr std::size_t kCapacity = 24;

  // The cached connection of id, now the most recent; nullptr when not cached.
  Db* find(const std::string& id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first != id) continue;
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.front().second.get();
    }
    return nullptr;
  }
  // Caches db under id (replacing any connection of that id) as the most recent.
  Db* put(const std::string& id, std::unique_ptr<Db> db) {
    drop(id);
    entries_.emplace_front(id, std::move(db));
    while (entries_.size() > kCapacity) {
      listed_.erase(entries_.back().first);
      entries_.pop_back();
    }
    return entries_.front().second.get();
  }
  // Closes and forgets the connection of id, if any.
  void drop(const std::string& id) {
    listed_.erase(id);
    entries_.remove_if([&](const auto& e) { return e.first == id; });
  }
  void clear() {
    entries_.clear();
    listed_.clear();
  }

  // The listing's rows by tournament id. A connection opened or closed
  // forgets its tournament's row: whatever was written through it in
  // between, the next listing reads the file again. While a connection
  // stays open, its revision tells (ListedFile::revision).
  std::unordered_map<std::string, ListedFile>& listed() { return listed_; }
  bool contains(const std::string& id) const {
    for (const auto& e : entries_)
      if (e.first == id) return true;
    return false;
  }
  std::size_t size() const { return entries_.size(); }

 private:
  std::list<std::pair<std::string, std::unique_ptr<Db>>> entries_;
  std::unordered_map<std::string, ListedFile> listed_;
};

// A tournament file that the last listing could not read, so the interface
// can name it instead of silently showing fewer tournaments.
struct UnreadableFile {
  std::string file;    // the file's name, "abc.db"
  std::string folder;  // the folder it is in
  std::string error;   // the engine's or the system's text
};

// What the last list_tournaments could not read. Its own small lock: the
// shells read it beside the commands, never while holding another lock.
class UnreadableFiles {
 public:
  void set(std::vector<UnreadableFile> files) {
    std::lock_guard lock(mutex_);
    files_ = std::move(files);
  }
  std::vector<UnreadableFile> get() const {
    std::lock_guard lock(mutex_);
    return files_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<UnreadableFile> files_;
};

// An update package that a check found, waiting to be installed.
struct UpdateAsset {
  std::string url;
  std::string sha256;
  long long size = 0;
  std::string version;
};

struct AppState {
  Poisonable<ConnectionCache> connection_cache;
  Poisonable<std::optional<UpdateAsset>> pending_update;
  UnreadableFiles unreadable_files;
  // Set before any command runs and only read afterwards.
  UpdateSettings update = built_in_update_settings();
};

}  // namespace kestrune
