/*
 * Finds one named stream in a compound file held in memory and returns a copy of its bytes. The
 * header gives the sector size and the places of the tables, and load_header must succeed before
 * stream is called, because every chain is followed through the fat_ it fills. stream then reads
 * the directory, searches the root's children by name and picks the regular or the mini allocation
 * table by the stream's size. Sector numbers come from the file, so each is checked before use,
 * and step counts end a chain that loops.
 */
#include "sheets/reader_cfb.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sheets/reader_internal.hpp"

namespace kestrune::sheets {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
// Numbers above this are markers such as end of chain or free, not positions in the file.
constexpr uint32_t kMaxRegSect = 0xFFFFFFFA;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::string_view kFormat = "Excel 97-2003 (.xls)";

// An offset past the end gives kFreeSect, which the sector checks refuse, so nothing outside the
// view is read.
uint32_t u32(std::string_view b, size_t off) {
  if (off + 4 > b.size()) return kFreeSect;
  uint32_t v = 0;
  std::memcpy(&v, b.data() + off, 4);  // the format is little-endian, as is every target
  return v;
}
uint16_t u16(std::string_view b, size_t off) {
  if (off + 2 > b.size()) return 0;
  uint16_t v = 0;
  std::memcpy(&v, b.data() + off, 2);
  return v;
}

Error damaged() { return Error{damaged_message(kFormat)}; }

class Compound {
 public:
  explicit Compound(std::string_view file) : file_(file) {}

  Status load_header() {
    static constexpr unsigned char kMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (file_.size() < 512 || std::memcmp(file_.data(), kMagic, 8) != 0) return damaged();
    uint16_t shift = u16(file_, 0x1E);
    uint16_t mini_shift = u16(file_, 0x20);
    // Sectors are 512 or 4096 bytes; mini sectors must be 64, the size mini_stream counts on.
    if ((shift != 9 && shift != 12) || mini_shift != 6) return damaged();
    sector_ = size_t{1} << shift;
    // Rounded up so that a short last sector counts: 2000 bytes with 512-byte sectors give 3. No
    // valid chain is longer, so this also caps the steps of every walk.
    sectors_ = (file_.size() - 512 + sector_ - 1) / sector_;
    if (shift == 12 && file_.size() < 4096) return damaged();
    cutoff_ = u32(file_, 0x38);
    return load_fat();
  }

  // A chain's bytes, stopping after want bytes.
  Result<std::string> chain(uint32_t start, uint64_t want) const {
    std::string out;
    uint32_t s = start;
    size_t steps = 0;
    while (s != kEndOfChain && out.size() < want) {
      if (s > kMaxRegSect || s >= fat_.size() || ++steps > sectors_) return damaged();
      // The header takes the place of one sector, so with 512-byte sectors, sector 2 starts at
      // 1536.
      size_t off = (size_t{s} + 1) * sector_;
      if (off >= file_.size()) return damaged();
      // The file's last sector may be cut short; the chain still succeeds if it yields the wanted
      // bytes.
      size_t len = std::min(sector_, file_.size() - off);
      out.append(file_.substr(off, len));
      s = fat_[s];
    }
    if (out.size() < want) return damaged();
    out.resize(want);
    return out;
  }

  Result<std::string> stream(std::initializer_list<std::string_view> names, uint64_t max) const {
    auto dir = whole_chain(u32(file_, 0x30));
    if (!dir) return dir.error();
    const std::string& entries = *dir;
    size_t count = entries.size() / 128;
    if (count == 0) return damaged();
    auto entry = [&](uint32_t i) { return std::string_view(entries).substr(size_t{i} * 128, 128); };
    std::string_view root = entry(0);
    if (root[0x42] != 5) return damaged();

    // Walk the root storage's children (a tree of siblings), bounded by the entry count.
    std::vector<uint32_t> stack{u32(root, 0x4C)};
    std::vector<bool> seen(count, false);
    while (!stack.empty()) {
      uint32_t i = stack.back();
      stack.pop_back();
      if (i == kNoStream) continue;
      // An entry reached twice means the sibling links loop or meet, so the walk could otherwise
      // go on without end.
      if (i >= count || seen[i]) return damaged();
      seen[i] = true;
      std::string_view e = entry(i);
      // Siblings are queued before the type test, since a storage may have the wanted stream
      // beside it. A storage's own children are not queued, so nested streams are not found.
      stack.push_back(u32(e, 0x44));
      stack.push_back(u32(e, 0x48));
      if (e[0x42] != 2) continue;  // only streams
      if (!name_matches(e, names)) continue;
      uint64_t size = u32(e, 0x78);
      // The upper half of the size counts only in files with 4096-byte sectors; otherwise it is
      // ignored.
      if (sector_ == 4096) size |= uint64_t{u32(e, 0x7C)} << 32;
      // Checked before the stream's data is gathered, so a false size cannot make the output grow
      // past the file or the caller's limit.
      if (size > max || size > file_.size()) return Error{"ข้อมูลในไฟล์ใหญ่เกินกว่าจะอ่านได้"};
      uint32_t start = u32(e, 0x74);
      // With a cutoff of 4096, a stream of 4095 bytes lies in mini sectors and one of 4096 in
      // regular ones.
      if (size < cutoff_) return mini_stream(root, start, size);
      return chain(start, size);
    }
    return Error{"ไม่พบข้อมูลสมุดงานในไฟล์ .xls"};
  }

 private:
  Status load_fat() {
    uint32_t fat_count = u32(file_, 0x2C);
    // Bounds the memory the table can take by the file's real size.
    if (fat_count > sectors_) return damaged();
    std::vector<uint32_t> fat_sectors;
    // The header has room for 109 table sectors, from 0x4C up to byte 512.
    for (size_t i = 0; i < 109 && fat_sectors.size() < fat_count; ++i) {
      uint32_t s = u32(file_, 0x4C + i * 4);
      if (s == kFreeSect) break;
      fat_sectors.push_back(s);
    }
    // Further FAT sectors are listed in the DIFAT chain.
    uint32_t difat = u32(file_, 0x44);
    // The last number of each DIFAT sector links to the next one, so a 512-byte sector lists 127
    // table sectors.
    size_t per = sector_ / 4 - 1;
    size_t steps = 0;
    while (fat_sectors.size() < fat_count && difat != kEndOfChain && difat != kFreeSect) {
      if (difat > kMaxRegSect || ++steps > sectors_) return damaged();
      size_t off = (size_t{difat} + 1) * sector_;
      if (off + sector_ > file_.size()) return damaged();
      for (size_t k = 0; k < per && fat_sectors.size() < fat_count; ++k) {
        fat_sectors.push_back(u32(file_, off + k * 4));
      }
      difat = u32(file_, off + per * 4);
    }
    fat_.reserve(fat_sectors.size() * (sector_ / 4));
    for (uint32_t s : fat_sectors) {
      if (s > kMaxRegSect) return damaged();
      size_t off = (size_t{s} + 1) * sector_;
      if (off + sector_ > file_.size()) return damaged();
      for (size_t k = 0; k < sector_ / 4; ++k) fat_.push_back(u32(file_, off + k * 4));
    }
    if (fat_.empty()) return damaged();
    return {};
  }

  // For the directory and the mini table, read to the end marker without a known length. A start
  // that is already the marker gives an empty text, so a file without a mini table passes.
  Result<std::string> whole_chain(uint32_t start) const {
    std::string out;
    uint32_t s = start;
    size_t steps = 0;
    while (s != kEndOfChain) {
      if (s > kMaxRegSect || s >= fat_.size() || ++steps > sectors_) return damaged();
      size_t off = (size_t{s} + 1) * sector_;
      if (off + sector_ > file_.size()) return damaged();
      out.append(file_.substr(off, sector_));
      s = fat_[s];
    }
    return out;
  }

  // Small streams are cut from a container, itself a regular chain whose start and size stand in
  // the root entry. Mini sector 3 is bytes 192 to 255 of that container, with no header to skip.
  Result<std::string> mini_stream(std::string_view root, uint32_t start, uint64_t size) const {
    auto minifat_bytes = whole_chain(u32(file_, 0x3C));
    if (!minifat_bytes) return minifat_bytes.error();
    std::vector<uint32_t> minifat(minifat_bytes->size() / 4);
    for (size_t k = 0; k < minifat.size(); ++k) minifat[k] = u32(*minifat_bytes, k * 4);
    uint64_t container_size = u32(root, 0x78);
    if (container_size > file_.size()) return damaged();
    auto container = chain(u32(root, 0x74), container_size);
    if (!container) return container.error();
    std::string out;
    uint32_t s = start;
    size_t steps = 0;
    while (out.size() < size) {
      // Markers are larger than any table index, so a chain that ends too early fails here as
      // well.
      if (s >= minifat.size() || ++steps > minifat.size()) return damaged();
      size_t off = size_t{s} * 64;
      if (off + 64 > container->size()) return damaged();
      out.append(container->substr(off, 64));
      s = minifat[s];
    }
    out.resize(size);
    return out;
  }

  static bool name_matches(std::string_view e, std::initializer_list<std::string_view> names) {
    // The length is in bytes and includes the closing null: "Book" has 10, and the loop reads the
    // four characters before it.
    uint16_t bytes = u16(e, 0x40);
    if (bytes < 2 || bytes > 64) return false;
    std::string ascii;
    for (size_t k = 0; k + 2 < bytes; k += 2) {
      uint16_t ch = u16(e, k);
      if (ch >= 128) return false;
      ascii += static_cast<char>(std::tolower(ch));
    }
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) {
      if (n.size() != ascii.size()) return false;
      for (size_t k = 0; k < n.size(); ++k) {
        if (std::tolower(static_cast<unsigned char>(n[k])) != ascii[k]) return false;
      }
      return true;
    });
  }

  // A view only: the caller's bytes must outlive this object.
  std::string_view file_;
  size_t sector_ = 512;
  size_t sectors_ = 0;
  uint32_t cutoff_ = 4096;
  // Indexed by sector number; each value is the next sector of the same chain or a marker.
  std::vector<uint32_t> fat_;
};

}  // namespace

Result<std::string> read_compound_stream(std::string_view file,
                                         std::initializer_list<std::string_view> names,
                                         uint64_t max_bytes) {
  Compound c(file);
  if (auto st = c.load_header(); !st) return st.error();
  return c.stream(names, max_bytes);
}

}  // namespace kestrune::sheets
