// Legacy .xls (BIFF) workbooks. The .xls library reads the sheets, shared
// strings, numbers and labels, but it turns a boolean into the number 1 and
// leaves a formula cell empty. So the workbook stream is also scanned here
// for the records it passes over: formula results (with the string record
// that follows a text result) and boolean/error cells, and those cells take
// the value the workbook stored. The scan also refuses encrypted workbooks
// and sheets whose stated size is past the limits before the library sizes
// its tables by them.
#include <fcntl.h>
#include <freexl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <optional>

#include "sheets/reader_cfb.hpp"
#include "sheets/reader_internal.hpp"
#include "util/text.hpp"

namespace kestrune::sheets {

namespace {

constexpr std::string_view kFormat = "Excel 97-2003 (.xls)";

enum Record : uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kBoundSheet = 0x0085,
  kXf = 0x00E0,
  kDimensions = 0x0200,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kBof = 0x0809,
  kFormatRecord = 0x041E,
};

uint16_t u16(std::string_view b, size_t off) {
  if (off + 2 > b.size()) return 0;
  return static_cast<uint16_t>(static_cast<unsigned char>(b[off]) |
                               (static_cast<unsigned char>(b[off + 1]) << 8));
}
uint32_t u32(std::string_view b, size_t off) {
  if (off + 4 > b.size()) return 0;
  return uint32_t{u16(b, off)} | (uint32_t{u16(b, off + 2)} << 16);
}

void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

struct RecordView {
  uint16_t type;
  std::string_view data;
};

// Records of the workbook stream from an offset; stops at the stream's end
// or at a record that runs past it.
class RecordReader {
 public:
  RecordReader(std::string_view stream, size_t pos) : s_(stream), pos_(pos) {}
  std::optional<RecordView> next() {
    if (pos_ + 4 > s_.size()) return std::nullopt;
    uint16_t type = u16(s_, pos_), len = u16(s_, pos_ + 2);
    if (pos_ + 4 + len > s_.size()) return std::nullopt;
    RecordView r{type, s_.substr(pos_ + 4, len)};
    pos_ += 4 + size_t{len};
    return r;
  }
  std::optional<RecordView> peek() const {
    RecordReader copy = *this;
    return copy.next();
  }

 private:
  std::string_view s_;
  size_t pos_;
};

// A string whose characters run on into CONTINUE records, each of which
// begins with its own one-byte/two-byte flag.
class StringReader {
 public:
  StringReader(std::string_view first, RecordReader* more) : data_(first), more_(more) {}

  // Reads cch characters starting at off (the flags byte). UTF-16 code units
  // become UTF-8; one-byte characters are the low byte of UTF-16.
  std::string read(size_t off, size_t cch) {
    std::string out;
    if (off >= data_.size()) return out;
    bool wide = (static_cast<unsigned char>(data_[off]) & 1) != 0;
    size_t p = off + 1;
    uint32_t high = 0;
    for (size_t done = 0; done < cch; ++done) {
      size_t need = wide ? 2 : 1;
      if (p + need > data_.size()) {
        if (!more_) break;
        auto peeked = more_->peek();
        if (!peeked || peeked->type != kContinue || peeked->data.empty()) break;
        data_ = more_->next()->data;
        wide = (static_cast<unsigned char>(data_[0]) & 1) != 0;
        p = 1;
        need = wide ? 2 : 1;
        if (p + need > data_.size()) break;
      }
      uint32_t unit = wide ? u16(data_, p) : static_cast<unsigned char>(data_[p]);
      p += need;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        high = unit;
        continue;
      }
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (high) append_utf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        high = 0;
        continue;
      }
      high = 0;
      append_utf8(out, unit);
    }
    return out;
  }

 private:
  std::string_view data_;
  RecordReader* more_;
};

struct SheetInfo {
  std::string name;
  uint32_t offset = 0;
  uint8_t type = 0;  // 0 worksheet, 2 chart, 6 VBA module
};

// What the scan of one worksheet found.
struct SheetScan {
  std::map<std::pair<int64_t, int64_t>, Cell> cells;  // overrides by (row, column)
  uint64_t stated_rows = 0, stated_cols = 0;
};

struct StreamScan {
  bool biff8 = true;
  std::vector<SheetInfo> sheets;
  std::vector<SheetScan> scans;  // one per entry of sheets
};

Result<StreamScan> scan_stream(std::string_view stream) {
  StreamScan out;
  RecordReader rr(stream, 0);
  auto bof = rr.next();
  if (!bof || bof->type != kBof) return Error{damaged_message(kFormat)};
  uint16_t version = u16(bof->data, 0);
  out.biff8 = version == 0x0600;

  std::map<uint16_t, bool> custom_formats;  // format id -> shows a date
  std::vector<uint16_t> xf_formats;
  while (auto r = rr.next()) {
    if (r->type == kEof) break;
    switch (r->type) {
      case kFilePass:
        return Error{"ไฟล์ถูกป้องกันด้วยรหัสผ่าน — เอารหัสผ่านออกก่อน"};
      case kBoundSheet: {
        SheetInfo s;
        s.offset = u32(r->data, 0);
        s.type = r->data.size() > 5 ? static_cast<uint8_t>(r->data[5]) : 0;
        size_t cch = r->data.size() > 6 ? static_cast<unsigned char>(r->data[6]) : 0;
        if (out.biff8) s.name = StringReader(r->data, nullptr).read(7, cch);
        out.sheets.push_back(std::move(s));
        break;
      }
      case kFormatRecord: {
        uint16_t id = u16(r->data, 0);
        std::string code;
        if (out.biff8) {
          code = StringReader(r->data, &rr).read(4, u16(r->data, 2));
        } else if (r->data.size() > 3) {
          code = std::string(r->data.substr(3, static_cast<unsigned char>(r->data[2])));
        }
        custom_formats[id] = is_date_format_code(code);
        break;
      }
      case kXf:
        xf_formats.push_back(u16(r->data, 2));
        break;
      default:
        break;
    }
  }

  auto is_date_xf = [&](uint16_t xf) {
    if (xf >= xf_formats.size()) return false;
    uint16_t id = xf_formats[xf];
    auto it = custom_formats.find(id);
    return it != custom_formats.end() ? it->second : is_builtin_date_format(id);
  };

  for (const SheetInfo& info : out.sheets) {
    SheetScan scan;
    if (info.type != 0 || info.offset >= stream.size()) {
      out.scans.push_back(std::move(scan));
      continue;
    }
    RecordReader sr(stream, info.offset);
    auto sb = sr.next();
    int depth = sb && sb->type == kBof ? 1 : 0;
    std::optional<std::pair<int64_t, int64_t>> pending_string;
    while (depth > 0) {
      auto r = sr.next();
      if (!r) break;
      if (r->type == kBof) {
        ++depth;  // an embedded chart's records, until its own end
        continue;
      }
      if (r->type == kEof) {
        --depth;
        continue;
      }
      if (depth != 1) continue;
      std::string_view d = r->data;
      switch (r->type) {
        case kDimensions:
          if (out.biff8 && d.size() >= 12) {
            uint32_t first = u32(d, 0), last = u32(d, 4);
            uint16_t first_col = u16(d, 8), last_col = u16(d, 10);
            scan.stated_rows = last > first ? last - first : 0;
            scan.stated_cols = last_col > first_col ? last_col - first_col : 0;
          } else if (d.size() >= 8) {
            uint16_t first = u16(d, 0), last = u16(d, 2);
            uint16_t first_col = u16(d, 4), last_col = u16(d, 6);
            scan.stated_rows = last > first ? last - first : 0;
            scan.stated_cols = last_col > first_col ? last_col - first_col : 0;
          }
          break;
        case kBoolErr:
          if (d.size() >= 8) {
            bool error = d[7] != 0;
            scan.cells[{u16(d, 0), u16(d, 2)}] =
                Cell::of(error ? CellKind::Error : CellKind::Boolean);
          }
          pending_string.reset();
          break;
        case kFormula:
          pending_string.reset();
          if (d.size() >= 14) {
            std::pair<int64_t, int64_t> at{u16(d, 0), u16(d, 2)};
            std::string_view value = d.substr(6, 8);
            if (u16(value, 6) == 0xFFFF) {
              switch (static_cast<unsigned char>(value[0])) {
                case 0:  // text: the next STRING record holds it
                  pending_string = at;
                  scan.cells[at] = Cell{};
                  break;
                case 1:
                  scan.cells[at] = Cell::of(CellKind::Boolean);
                  break;
                case 2:
                  scan.cells[at] = Cell::of(CellKind::Error);
                  break;
                default:  // an empty text
                  scan.cells[at] = Cell{};
              }
            } else {
              double v = 0;
              std::memcpy(&v, value.data(), 8);
              scan.cells[at] =
                  is_date_xf(u16(d, 4)) ? Cell::of(CellKind::Date) : Cell::of_number(v);
            }
          }
          break;
        case kString:
          if (pending_string) {
            std::string text;
            if (out.biff8) {
              text = StringReader(d, &sr).read(2, u16(d, 0));
            }
            // Older workbooks store this text in their code page; it stays empty.
            if (!text.empty() && text.size() <= Limits::kTextBytes) {
              scan.cells[*pending_string] = Cell::of_text(std::move(text));
            }
            pending_string.reset();
          }
          break;
        default:
          break;
      }
      if (scan.cells.size() > Limits::kGridCells) {
        return Error{
            format_message("ชีตมีเซลล์ข้อมูลเกิน {} เซลล์", {std::to_string(Limits::kGridCells)})};
      }
    }
    out.scans.push_back(std::move(scan));
  }
  return out;
}

struct FreexlCloser {
  void operator()(const void* h) const { freexl_close(h); }
};

class XlsWorkbook final : public Workbook {
 public:
  static Result<std::unique_ptr<Workbook>> open(std::string bytes, const std::string& path) {
    auto stream = read_compound_stream(bytes, {"Workbook", "Book"}, Limits::kPartBytes);
    if (!stream) return stream.error();
    auto scan = scan_stream(*stream);
    if (!scan) return scan.error();
    for (const SheetScan& s : scan->scans) {
      if (s.stated_rows * s.stated_cols > Limits::kGridCells) {
        return Error{grid_too_large_message(s.stated_rows, s.stated_cols)};
      }
    }

    std::unique_ptr<XlsWorkbook> book(new XlsWorkbook());
    // Without a path (bytes from memory), the library reads an anonymous
    // in-memory file through its descriptor's name.
    std::string name = path;
    if (name.empty()) {
      book->memfd_ = ::memfd_create("kestrune-xls", MFD_CLOEXEC);
      if (book->memfd_ < 0) return Error{"เตรียมอ่านไฟล์ไม่สำเร็จ"};
      size_t done = 0;
      while (done < bytes.size()) {
        ssize_t n = ::write(book->memfd_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return Error{"เตรียมอ่านไฟล์ไม่สำเร็จ"};
        done += static_cast<size_t>(n);
      }
      name = "/proc/self/fd/" + std::to_string(book->memfd_);
    }
    const void* handle = nullptr;
    int rc = freexl_open(name.c_str(), &handle);
    book->handle_.reset(handle);
    if (rc != FREEXL_OK || !handle) {
      if (rc == FREEXL_INSUFFICIENT_MEMORY) return Error{"หน่วยความจำไม่พอสำหรับอ่านไฟล์นี้"};
      return Error{damaged_message(kFormat)};
    }
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info != FREEXL_BIFF_PLAIN) {
      return Error{"ไฟล์ถูกป้องกันด้วยรหัสผ่าน — เอารหัสผ่านออกก่อน"};
    }
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
      return Error{damaged_message(kFormat)};
    }
    for (unsigned int i = 0; i < count; ++i) {
      const char* n = nullptr;
      if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &n) != FREEXL_OK) {
        return Error{damaged_message(kFormat)};
      }
      book->names_.push_back(utf8_lossy(n ? n : ""));
    }
    book->match_scans(std::move(*scan));
    return std::unique_ptr<Workbook>(std::move(book));
  }

  ~XlsWorkbook() override {
    handle_.reset();
    if (memfd_ >= 0) ::close(memfd_);
  }
  XlsWorkbook(const XlsWorkbook&) = delete;
  XlsWorkbook& operator=(const XlsWorkbook&) = delete;

  const std::vector<std::string>& sheet_names() const override { return names_; }

  Result<CellGrid> read_sheet(size_t index) override {
    if (index >= names_.size()) return Error{"ไม่พบชีต"};
    const void* h = handle_.get();
    if (freexl_select_active_worksheet(h, static_cast<unsigned short>(index)) != FREEXL_OK) {
      return Error{damaged_message(kFormat)};
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) {
      return Error{damaged_message(kFormat)};
    }
    if (uint64_t{rows} * cols > Limits::kGridCells)
      return Error{grid_too_large_message(rows, cols)};
    GridBuilder grid;
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) continue;
        Cell cell;
        switch (v.type) {
          case FREEXL_CELL_INT:
            cell = Cell::of_integer(v.value.int_value);
            break;
          case FREEXL_CELL_DOUBLE:
            cell = Cell::of_number(v.value.double_value);
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
            if (v.value.text_value && *v.value.text_value) {
              cell = Cell::of_text(utf8_lossy(v.value.text_value));
            }
            break;
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME:
            cell = Cell::of(CellKind::Date);
            break;
          default:
            break;
        }
        if (auto st = grid.put(r, c, std::move(cell)); !st) return st.error();
      }
    }
    if (index < scans_.size() && scans_[index]) {
      for (auto& [pos, cell] : scans_[index]->cells) {
        if (auto st = grid.put(pos.first, pos.second, std::move(cell)); !st) return st.error();
      }
    }
    return grid.build();
  }

 private:
  XlsWorkbook() = default;

  // Pairs the library's sheets with the scanned ones: one to one when the
  // counts agree, else by worksheets only, else (names disagreeing) none.
  void match_scans(StreamScan scan) {
    scans_.assign(names_.size(), std::nullopt);
    std::vector<size_t> pick;
    if (scan.sheets.size() == names_.size()) {
      for (size_t i = 0; i < names_.size(); ++i) pick.push_back(i);
    } else {
      for (size_t i = 0; i < scan.sheets.size(); ++i) {
        if (scan.sheets[i].type == 0) pick.push_back(i);
      }
      if (pick.size() != names_.size()) return;
    }
    for (size_t i = 0; i < names_.size(); ++i) {
      const SheetInfo& info = scan.sheets[pick[i]];
      if (scan.biff8 && info.name != names_[i]) return;
    }
    for (size_t i = 0; i < names_.size(); ++i) scans_[i] = std::move(scan.scans[pick[i]]);
  }

  std::unique_ptr<const void, FreexlCloser> handle_;
  int memfd_ = -1;
  std::vector<std::string> names_;
  std::vector<std::optional<SheetScan>> scans_;
};

}  // namespace

Result<std::unique_ptr<Workbook>> open_xls(std::string bytes, const std::string& path) {
  return XlsWorkbook::open(std::move(bytes), path);
}

}  // namespace kestrune::sheets
