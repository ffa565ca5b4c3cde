#include "util/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace kestrune {

Error file_error(const std::error_code& ec) { return Error{ec.message()}; }

fs::path temp_path_beside(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  fs::path tmp = target;
  tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  return tmp;
}

namespace {

Error errno_error() { return Error{std::strerror(errno)}; }

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Status copy_file_atomically(const fs::path& src, const fs::path& dest) {
  Fd in;
  in.fd = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) return errno_error();
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) return errno_error();
  if (S_ISDIR(st.st_mode)) return Error{std::strerror(EISDIR)};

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
  for (;;) {
    ssize_t n = ::read(in.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_error());
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out.fd, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return fail(errno_error());
      }
      done += w;
    }
  }
  if (::fsync(out.fd) != 0) return fail(errno_error());
  if (::close(out.fd) != 0) {
    out.fd = -1;
    return fail(errno_error());
  }
  out.fd = -1;
  std::error_code ec;
  fs::rename(tmp, dest, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return file_error(ec);
  }
  return {};
}

}  // namespace kestrune
