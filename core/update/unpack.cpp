#include "update/unpack.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "util/files.hpp"

namespace kestrune {

namespace {

namespace fs = std::filesystem;

// A bundle is a few dozen MB; these bounds only stop archives built to
// exhaust the disk or the memory.
constexpr zip_int64_t kMaxEntries = 100000;
constexpr uint64_t kMaxUnpackedBytes = 2ull << 30;
constexpr uint64_t kMaxLinkTarget = 4096;

using Kind = UnpackOutcome::Kind;

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

UnpackOutcome refused() { return {Kind::unsuccessful, ""}; }
UnpackOutcome failed(std::string text) { return {Kind::unsuccessful, std::move(text)}; }
UnpackOutcome errno_failure() { return failed(std::strerror(errno)); }

// The entry's path as its pieces; empty when it is absolute, has a ".." piece
// or names nothing. "." and empty pieces ("a//b", a trailing "/") are dropped.
std::vector<std::string> pieces_of(std::string_view name) {
  std::vector<std::string> out;
  if (name.empty() || name.front() == '/' || name.front() == '\\') return {};
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view piece = name.substr(start, end - start);
    if (piece == "..") return {};
    if (!piece.empty() && piece != ".") out.emplace_back(piece);
    start = end + 1;
  }
  return out;
}

fs::path join(const std::vector<std::string>& pieces, size_t count) {
  fs::path p;
  for (size_t i = 0; i < count; ++i) p /= pieces[i];
  return p;
}

}  // namespace

bool link_stays_inside(const fs::path& link, std::string_view target) {
  if (target.empty() || target.front() == '/' || target.find('\0') != std::string_view::npos)
    return false;
  // The folder the link sits in, counted from the package's top level. A
  // link at the top level itself is never needed and could stand in for
  // the bundle folder.
  size_t depth = 0;
  for (const auto& piece : link.parent_path()) {
    if (!piece.empty()) ++depth;
  }
  if (depth == 0) return false;
  size_t ups = 0;
  bool named = false;
  size_t start = 0;
  while (start <= target.size()) {
    size_t end = target.find('/', start);
    if (end == std::string_view::npos) end = target.size();
    std::string_view piece = target.substr(start, end - start);
    if (piece == "..") {
      if (named) return false;
      ++ups;
    } else if (!piece.empty() && piece != ".") {
      named = true;
    }
    start = end + 1;
  }
  // Climbing to the top level would leave the bundle: once it is moved into
  // place that level is the folder beside it (where the data lives).
  return ups < depth;
}

UnpackOutcome unpack_zip(const fs::path& archive, const fs::path& folder) {
  int error = 0;
  std::unique_ptr<zip_t, ZipCloser> zip(
      zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!zip) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    // A damaged or foreign package: the unpacking ran and found no archive.
    return failed(std::move(text));
  }
  zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  if (count < 0 || count > kMaxEntries) return refused();

  std::set<fs::path> links;
  std::set<fs::path> written;
  std::vector<std::pair<fs::path, mode_t>> folders;
  uint64_t total = 0;
  std::vector<char> buffer(1 << 16);

  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t st;
    if (zip_stat_index(zip.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) return refused();
    std::string_view name = st.name;
    auto pieces = pieces_of(name);
    if (pieces.empty()) return refused();
    fs::path rel = join(pieces, pieces.size());
    // Nothing is written through a link the archive itself made.
    for (size_t n = 1; n < pieces.size(); ++n) {
      if (links.count(join(pieces, n))) return refused();
    }
    if (!written.insert(rel).second) return refused();

    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip.get(), i, 0, &opsys, &attributes) != 0)
      return refused();
    mode_t mode = opsys == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
    mode_t type = mode & S_IFMT;
    bool is_folder = name.back() == '/' || type == S_IFDIR;
    bool is_link = type == S_IFLNK;
    if (!is_folder && !is_link && type != 0 && type != S_IFREG) return refused();

    fs::path target = folder / rel;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return failed(ec.message());

    if (is_folder) {
      fs::create_directories(target, ec);
      if (ec) return failed(ec.message());
      folders.emplace_back(target, (mode & 07777) == 0 ? 0755 : mode & 0777);
      continue;
    }

    uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    if (is_link && size > kMaxLinkTarget) return refused();
    if (size > kMaxUnpackedBytes - total) return refused();
    total += size;

    std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(zip.get(), i, 0));
    if (!in) return failed(zip_strerror(zip.get()));

    if (is_link) {
      std::string link_target;
      zip_int64_t n = 0;
      while ((n = zip_fread(in.get(), buffer.data(), buffer.size())) > 0) {
        link_target.append(buffer.data(), static_cast<size_t>(n));
        if (link_target.size() > kMaxLinkTarget) return refused();
      }
      if (n < 0) return failed(zip_file_strerror(in.get()));
      if (!link_stays_inside(rel, link_target)) return refused();
      if (::symlink(link_target.c_str(), target.c_str()) != 0) return errno_failure();
      links.insert(rel);
      continue;
    }

    Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0) return errno_failure();
    uint64_t received = 0;
    zip_int64_t n = 0;
    while ((n = zip_fread(in.get(), buffer.data(), buffer.size())) > 0) {
      received += static_cast<uint64_t>(n);
      // The declared size bounds what is written, whatever the stream says.
      if (received > size) return refused();
      if (!write_all(out.fd, buffer.data(), static_cast<size_t>(n))) return errno_failure();
    }
    if (n < 0) return failed(zip_file_strerror(in.get()));
    if (received != size) return refused();
    // Run bits travel with the files; set-id bits never do.
    mode_t file_mode = (mode & 0777) == 0 ? 0644 : (mode & 0777);
    if (::fchmod(out.fd, file_mode) != 0) return errno_failure();
    // On disk before the swap: the old bundle is gone once the new one is in place.
    if (::fsync(out.fd) != 0) return errno_failure();
    int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0) return errno_failure();
  }

  // Folder modes last, so that a read-only folder could still be filled.
  for (const auto& [path, mode] : folders) {
    if (::chmod(path.c_str(), mode | 0700) != 0) return errno_failure();
  }
  return {};
}

}  // namespace kestrune
