#include "util/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "util/text.hpp"

namespace kestrune {

Error file_error(const std::error_code& ec) { return Error{ec.message()}; }

Result<fs::path> checked_file_path(std::string_view text) {
  if (text.find('\0') != std::string_view::npos)
    return Error{"ตำแหน่งไฟล์มีอักขระที่ใช้ในชื่อไฟล์ไม่ได้ (NUL)"};
  fs::path p{std::string(text)};
  if (!p.is_absolute()) {
    return Error{format_message(
        "ต้องระบุตำแหน่งไฟล์แบบเต็ม เริ่มจาก / เช่น /home/ชื่อผู้ใช้/ไฟล์.db (ที่กรอกมา: \"{}\")", {text})};
  }
  return p;
}

fs::path temp_path_beside(const fs::path& target) {
  // One counter serves every target. The process id keeps processes apart and the atomic counter
  // keeps calls and threads apart: process 412 writing a.db gets a.db.tmp-412-0, and its next call
  // gets a number one higher.
  static std::atomic<unsigned> counter{0};
  fs::path tmp = target;
  tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  return tmp;
}

namespace {

Error errno_error() { return Error{std::strerror(errno)}; }

// Closes its descriptor on every early return. -1 means it owns none, so code that closes by hand
// must also set fd to -1.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Status fsync_dir(const fs::path& dir) {
  Fd d;
  // A bare file name has an empty parent path, which means the current folder.
  d.fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d.fd < 0) return errno_error();
  if (::fsync(d.fd) != 0) return errno_error();
  return {};
}

bool write_all(int fd, const char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    ssize_t w = ::write(fd, data + done, size - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

namespace {

// Flushes and closes out, renames tmp over dest and flushes the folder; on any
// failure removes tmp.
Status commit(Fd& out, const fs::path& tmp, const fs::path& dest) {
  auto fail = [&](Error e) {
    if (out.fd >= 0) ::close(out.fd);
    out.fd = -1;
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return e;
  };
  if (::fsync(out.fd) != 0) return fail(errno_error());
  // Ownership is given up before the close, because a descriptor must not be closed a second time
  // even when close reports an error.
  int fd = out.fd;
  out.fd = -1;
  if (::close(fd) != 0) return fail(errno_error());
  std::error_code ec;
  fs::rename(tmp, dest, ec);
  if (ec) return fail(file_error(ec));
  // The new file is in place; a failed folder flush only weakens durability.
  (void)fsync_dir(dest.parent_path());
  return {};
}

}  // namespace

Status write_file_atomically(const fs::path& dest, std::string_view bytes) {
  fs::path tmp = temp_path_beside(dest);
  Fd out;
  // O_EXCL makes the open fail rather than write into a file that already has this name.
  out.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out.fd < 0) return errno_error();
  if (!write_all(out.fd, bytes.data(), bytes.size())) {
    Error e = errno_error();
    ::close(out.fd);
    out.fd = -1;
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return e;
  }
  return commit(out, tmp, dest);
}

Status replace_file(const fs::path& tmp, const fs::path& dest) {
  Fd out;
  out.fd = ::open(tmp.c_str(), O_RDWR | O_CLOEXEC);
  if (out.fd < 0) {
    Error e = errno_error();
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return e;
  }
  return commit(out, tmp, dest);
}

namespace {

std::string size_text(std::uintmax_t bytes) {
  constexpr std::uintmax_t kGiB = std::uintmax_t{1} << 30;
  if (bytes >= kGiB && bytes % kGiB == 0) return std::to_string(bytes / kGiB) + " GB";
  return std::to_string(bytes >> 20) + " MB";
}

Error not_a_regular_file(const fs::path& path) {
  return Error{
      format_message("\"{}\" ไม่ใช่ไฟล์ปกติ (เป็นโฟลเดอร์ อุปกรณ์ หรือช่องส่งข้อมูล) จึงอ่านไม่ได้ — "
                     "เลือกไฟล์ที่บันทึกไว้บนดิสก์",
                     {utf8_lossy(path.string())})};
}

Error too_large(const fs::path& path, std::uintmax_t max_bytes) {
  return Error{format_message("ไฟล์ \"{}\" ใหญ่เกิน {} จึงไม่อ่าน",
                              {utf8_lossy(path.string()), size_text(max_bytes)})};
}

// Opens a file from elsewhere for reading after the checks of check_readable_file.
Status open_readable_file(const fs::path& path, std::uintmax_t max_bytes, Fd& in) {
  // Looked at before it is opened: opening a FIFO waits for a writer, and
  // opening a device can itself do something (a tape rewinds).
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno_error();
  if (!S_ISREG(st.st_mode)) return not_a_regular_file(path);
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return too_large(path, max_bytes);
  // Swapped for a FIFO since the look, it still opens at once, and the look
  // at what was opened refuses it.
  in.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in.fd < 0) return errno_error();
  if (::fstat(in.fd, &st) != 0) return errno_error();
  if (!S_ISREG(st.st_mode)) return not_a_regular_file(path);
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return too_large(path, max_bytes);
  const int flags = ::fcntl(in.fd, F_GETFL);
  if (flags < 0 || ::fcntl(in.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno_error();
  return {};
}

}  // namespace

Status check_readable_file(const fs::path& path, std::uintmax_t max_bytes) {
  Fd in;
  return open_readable_file(path, max_bytes, in);
}

Result<std::string> read_readable_file(const fs::path& path, std::uintmax_t max_bytes) {
  Fd in;
  if (auto st = open_readable_file(path, max_bytes, in); !st) return st.error();
  std::string bytes;
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_error();
    }
    if (n == 0) return bytes;
    // A file still being written to can grow past the size it was opened at.
    if (bytes.size() + static_cast<std::uintmax_t>(n) > max_bytes)
      return too_large(path, max_bytes);
    bytes.append(buf, static_cast<size_t>(n));
  }
}

Status copy_file_atomically(const fs::path& src, const fs::path& dest, std::uintmax_t max_bytes) {
  Fd in;
  if (auto st = open_readable_file(src, max_bytes, in); !st) return st;

  fs::path tmp = temp_path_beside(dest);
  Fd out;
  out.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out.fd < 0) return errno_error();

  auto fail = [&](Error e) {
    ::close(out.fd);
    out.fd = -1;
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return e;
  };
  char buf[1 << 16];
  std::uintmax_t copied = 0;
  for (;;) {
    ssize_t n = ::read(in.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_error());
    }
    if (n == 0) break;
    // A file still being written to can grow past the size it was opened at.
    copied += static_cast<std::uintmax_t>(n);
    if (copied > max_bytes) return fail(too_large(src, max_bytes));
    if (!write_all(out.fd, buf, static_cast<size_t>(n))) return fail(errno_error());
  }
  return commit(out, tmp, dest);
}

}  // namespace kestrune
