// The archive under .xlsx and .ods files, read from memory with libzip.
// Nothing here touches the file system: parts are looked up by name inside
// the archive only, and every read is capped.
#include <zip.h>

#include <algorithm>
#include <unordered_map>

#include "sheets/reader_internal.hpp"
#include "util/text.hpp"

namespace kestrune::sheets {

namespace {

// Keeps the whole archive in memory and serves its parts by name. ZipArchive::open hands the bytes
// to libzip and indexes the entries under lower-case names without leading slashes; has and read
// lower the name they are given in the same way, so ASCII case does not matter. read expands one
// part per call, and its running total carries over from call to call on the same archive.
// resolve_part turns a relationship target into a name of the form the index uses.
std::string lower_ascii(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Discarding closes the archive without writing anything back, which suits one opened read-only.
struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

struct ZipArchive::Impl {
  std::string bytes;  // the archive; libzip reads it in place
  // Declared after bytes so that it is destroyed first, while the buffer libzip reads from still
  // exists.
  std::unique_ptr<zip_t, ZipCloser> zip;
  std::unordered_map<std::string, zip_uint64_t> index;  // lower-case name -> entry
  std::string format;
  // Bytes expanded by all reads so far; reading the same part twice counts twice.
  uint64_t expanded = 0;
};

// Defined here because Impl must be a complete type where its owner deletes it.
ZipArchive::~ZipArchive() = default;

Result<std::unique_ptr<ZipArchive>> ZipArchive::open(std::string bytes, std::string_view format) {
  std::unique_ptr<ZipArchive> archive(new ZipArchive());
  archive->impl_ = std::make_unique<Impl>();
  Impl& im = *archive->impl_;
  // Moved to its final place before libzip is given the address; the string must not change
  // afterwards.
  im.bytes = std::move(bytes);
  im.format = std::string(format);
  if (im.bytes.empty()) return Error{damaged_message(format)};

  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer, which the string owns.
  zip_source_t* src = zip_source_buffer_create(im.bytes.data(), im.bytes.size(), 0, &error);
  if (!src) {
    zip_error_fini(&error);
    return Error{damaged_message(format)};
  }
  zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (!z) {
    // libzip takes over the source only when opening succeeds, so it is freed by hand on this path
    // alone.
    zip_source_free(src);
    return Error{damaged_message(format)};
  }
  im.zip.reset(z);

  zip_int64_t n = zip_get_num_entries(z, 0);
  if (n < 0) return Error{damaged_message(format)};
  if (n > Limits::kArchiveEntries) {
    return Error{format_message("ไฟล์มีส่วนประกอบมากเกินไป ({} ส่วน)", {std::to_string(n)})};
  }
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!name) continue;
    std::string key = lower_ascii(name);
    while (!key.empty() && key.front() == '/') key.erase(0, 1);
    // emplace keeps the first entry when names are equal after lowering, so "XL/Workbook.xml"
    // hides a later "xl/workbook.xml".
    im.index.emplace(std::move(key), static_cast<zip_uint64_t>(i));
  }
  return archive;
}

bool ZipArchive::has(std::string_view name) const {
  return impl_->index.contains(lower_ascii(name));
}

Result<std::string> ZipArchive::read(std::string_view name) {
  Impl& im = *impl_;
  auto it = im.index.find(lower_ascii(name));
  if (it == im.index.end()) {
    return Error{format_message("ไม่พบส่วน {} ในไฟล์", {utf8_lossy(name)})};
  }
  auto too_big = [&] {
    return Error{format_message("ส่วน {} ของไฟล์ใหญ่เกินกว่าจะอ่านได้", {utf8_lossy(name)})};
  };
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(im.zip.get(), it->second, 0, &st) != 0)
    return Error{damaged_message(im.format)};
  // Refuses early, before expanding anything, when the archive states a size over the limit.
  if ((st.valid & ZIP_STAT_SIZE) && st.size > Limits::kPartBytes) return too_big();

  std::unique_ptr<zip_file_t, ZipFileCloser> f(zip_fopen_index(im.zip.get(), it->second, 0));
  if (!f) {
    // A password-protected entry shows up only when it is opened, and gets a message the user can
    // act on.
    int code = zip_error_code_zip(zip_get_error(im.zip.get()));
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP) {
      return Error{"ไฟล์นี้ตั้งรหัสผ่านไว้ — เอารหัสผ่านออกแล้วบันทึกไฟล์ก่อนนำเข้า"};
    }
    return Error{damaged_message(im.format)};
  }
  // The declared size is the archive's claim; the cap holds whatever it says.
  std::string out;
  char buf[65536];
  for (;;) {
    zip_int64_t got = zip_fread(f.get(), buf, sizeof buf);
    if (got < 0) return Error{damaged_message(im.format)};
    if (got == 0) break;
    // Checked before appending, so out never grows past the limit.
    if (out.size() + static_cast<uint64_t>(got) > Limits::kPartBytes) return too_big();
    im.expanded += static_cast<uint64_t>(got);
    if (im.expanded > Limits::kExpandedBytes) {
      return Error{format_message("ข้อมูลในไฟล์เมื่อขยายแล้วใหญ่เกิน {} MB",
                                  {std::to_string(Limits::kExpandedBytes >> 20)})};
    }
    out.append(buf, static_cast<size_t>(got));
  }
  return out;
}

// Resolves "." and ".." by text alone: base "xl/worksheets" with "../media/a.xml" gives
// "xl/media/a.xml". A leading slash or backslash means the target starts at the archive root and
// base_dir is ignored.
std::string resolve_part(std::string_view base_dir, std::string_view target) {
  std::string joined;
  if (!target.empty() && (target.front() == '/' || target.front() == '\\')) {
    joined = std::string(target.substr(1));
  } else {
    joined = std::string(base_dir);
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += target;
  }
  std::replace(joined.begin(), joined.end(), '\\', '/');
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    std::string piece = joined.substr(start, end - start);
    if (piece == "..") {
      // Climbing above the root gives an empty name, which read_rels stores just as it does for an
      // external target.
      if (parts.empty()) return "";
      parts.pop_back();
    } else if (!piece.empty() && piece != ".") {
      parts.push_back(std::move(piece));
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

}  // namespace kestrune::sheets
