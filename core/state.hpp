// The one piece of state that every command shares.
#pragma once

#include <SQLiteCpp/Database.h>

#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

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

// Open tournament connections by tournament id.
struct ConnectionCache {
  std::map<std::string, std::unique_ptr<SQLite::Database>> connections;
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
};

}  // namespace kestrune
