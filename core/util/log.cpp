#include "util/log.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace kestrune {

void log_line(std::string_view what) {
  std::string line = "kestrune: ";
  line.reserve(line.size() + what.size() + 1);
  for (char c : what) line.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c);
  line.push_back('\n');
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a log that cannot be written is no reason to fail
    done += static_cast<size_t>(n);
  }
}

}  // namespace kestrune
