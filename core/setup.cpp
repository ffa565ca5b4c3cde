#include "setup.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "storage/database.hpp"
#include "storage/legacy_split.hpp"
#include "storage/paths.hpp"
#include "update/cleanup.hpp"
#include "util/text.hpp"

namespace kestrune {

DataDirLock::DataDirLock(DataDirLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

DataDirLock::~DataDirLock() { release(); }

void DataDirLock::release() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the lock
  fd_ = -1;
}

Result<DataDirLock> lock_data_dir(const std::filesystem::path& dir) {
  DataDirLock lock;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path file = dir / "kestrune.lock";
  // Close-on-exec: a program this process starts must not inherit the hold.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return lock;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      return Error{
          format_message("โฟลเดอร์ข้อมูล {} กำลังถูกใช้โดย Kestrune อีกโปรแกรมหนึ่ง (หน้าต่างโปรแกรมหรือ "
                         "kestrune-server) — ปิดโปรแกรมนั้นก่อน แล้วจึงเปิดใหม่",
                         {dir.string()})};
    }
    return lock;  // a file system without locks: nothing to hold
  }
  lock.fd_ = fd;
  return lock;
}

void raise_open_file_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  if (limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  (void)::setrlimit(RLIMIT_NOFILE, &limit);
}

namespace {

// The temporary files a replacement of config.json or prize-formulas.json
// writes beside its target (temp_path_beside) outlive a crash between their
// writing and their rename; the file itself is the old or the new one whole.
void tidy_data_dir() {
  auto dir = data_dir();
  if (!dir) return;
  std::error_code ec;
  std::vector<std::filesystem::path> scratch;
  for (std::filesystem::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    for (const char* file : {"config.json.tmp-", "prize-formulas.json.tmp-"})
      if (name.starts_with(file)) scratch.push_back(it->path());
  }
  for (const auto& p : scratch) std::filesystem::remove(p, ec);
}

}  // namespace

Result<std::unique_ptr<AppState>> setup() {
  raise_open_file_limit();
  if (auto st = split_legacy_db(); !st) {
    return Error{"failed to split legacy database: " + st.message()};
  }
  // Before any command: scratch files of a create or restore that a crash
  // cut short, and files a failed create of an older version left empty.
  tidy_tournaments_dir();
  tidy_data_dir();
  auto state = std::make_unique<AppState>();
  cleanup_previous();
  return state;
}

}  // namespace kestrune
