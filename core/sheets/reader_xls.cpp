// Legacy .xls workbooks (BIFF8, Excel 97 to 2003): a compound file whose
// "Workbook" stream is a list of records. The globals give the sheets, the
// shared strings and the number formats; each sheet's records give its cells.
// Everything is read here, bounded by the stream: the .xls library we first
// leaned on read past its buffers on damaged files found by fuzzing, which is
// not acceptable for files that come from outside.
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
  kRString = 0x00D6,
  kMulRk = 0x00BD,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kRk = 0x027E,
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

// The shared string table: one record and the CONTINUE records after it,
// read as one run of bytes in which only character data restarts with a
// flags byte at a record boundary.
class SstReader {
 public:
  SstReader(std::string_view first, RecordReader& more) : cur_(first), more_(more) {}

  // Held for the workbook's life, so bounded like the .xlsx table: by the
  // texts and by the count (an empty item is three bytes of the stream).
  Result<std::vector<PreparedCell>> read() {
    std::vector<PreparedCell> out;
    uint32_t total = 0, unique = 0;
    if (!u32(total) || !u32(unique)) return out;
    uint64_t held = 0;
    for (uint32_t i = 0; i < unique; ++i) {
      uint16_t cch = 0;
      uint8_t flags = 0;
      if (!u16(cch) || !u8(flags)) break;
      uint16_t runs = 0;
      uint32_t ext = 0;
      if ((flags & 0x08) && !u16(runs)) break;
      if ((flags & 0x04) && !u32(ext)) break;
      std::string text;
      if (!chars(cch, (flags & 0x01) != 0, text)) break;
      held += text.size() + sizeof(PreparedCell);
      if (held > Limits::kPartBytes) return Error{"ตารางข้อความของไฟล์ใหญ่เกินกว่าจะอ่านได้"};
      out.push_back(prepare_cell(text.empty() ? Cell{} : Cell::of_text(std::move(text))));
      if (!skip(size_t{runs} * 4) || !skip(ext)) break;
    }
    return out;
  }

 private:
  bool next_record() {
    auto peeked = more_.peek();
    if (!peeked || peeked->type != kContinue) return false;
    cur_ = more_.next()->data;
    p_ = 0;
    return true;
  }
  bool byte(uint8_t& v) {
    while (p_ >= cur_.size()) {
      if (!next_record()) return false;
    }
    v = static_cast<uint8_t>(cur_[p_++]);
    return true;
  }
  bool u8(uint8_t& v) { return byte(v); }
  bool u16(uint16_t& v) {
    uint8_t a = 0, b = 0;
    if (!byte(a) || !byte(b)) return false;
    v = static_cast<uint16_t>(a | (b << 8));
    return true;
  }
  bool u32(uint32_t& v) {
    uint16_t a = 0, b = 0;
    if (!u16(a) || !u16(b)) return false;
    v = uint32_t{a} | (uint32_t{b} << 16);
    return true;
  }
  bool skip(size_t n) {
    while (n > 0) {
      if (p_ >= cur_.size() && !next_record()) return false;
      size_t step = std::min(n, cur_.size() - p_);
      p_ += step;
      n -= step;
    }
    return true;
  }
  bool chars(size_t cch, bool wide, std::string& out) {
    uint32_t high = 0;
    for (size_t done = 0; done < cch; ++done) {
      if (p_ >= cur_.size()) {
        // Characters continue in the next record, behind their own flags byte.
        if (!next_record() || cur_.empty()) return false;
        wide = (static_cast<uint8_t>(cur_[0]) & 1) != 0;
        p_ = 1;
      }
      uint32_t unit = 0;
      if (wide) {
        uint16_t w = 0;
        if (!u16(w)) return false;
        unit = w;
      } else {
        uint8_t c = 0;
        if (!u8(c)) return false;
        unit = c;
      }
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
      if (out.size() > Limits::kTextBytes) return false;
    }
    return true;
  }

  std::string_view cur_;
  size_t p_ = 0;
  RecordReader& more_;
};

// An RK number: a 30-bit integer or the top of a double, either maybe / 100.
double rk_value(uint32_t rk) {
  double v = 0;
  if (rk & 0x02) {
    v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    uint64_t bits = uint64_t{rk & 0xFFFFFFFCu} << 32;
    std::memcpy(&v, &bits, 8);
  }
  return (rk & 0x01) ? v / 100 : v;
}

struct SheetInfo {
  std::string name;
  uint32_t offset = 0;
  uint8_t type = 0;  // 0 worksheet, 1 macro sheet, 2 chart, 6 VBA module
};

struct StreamScan {
  std::vector<SheetInfo> sheets;   // the ones shown as sheets, in workbook order
  std::vector<GridBuilder> cells;  // one per sheet
};

// Every cell is read here, when the workbook is opened, and charged to its
// budget as it is placed: one shared string named by many cells, or many
// sheet entries naming the same records, count each time.
Result<StreamScan> scan_stream(std::string_view stream, ReadBudget& budget) {
  StreamScan out;
  RecordReader rr(stream, 0);
  auto bof = rr.next();
  if (!bof || bof->type != kBof) return Error{damaged_message(kFormat)};
  if (u16(bof->data, 0) != 0x0600) {
    return Error{"ไฟล์ .xls รุ่นเก่า (Excel 95 หรือก่อนหน้า) ยังอ่านไม่ได้ — เปิดแล้วบันทึกเป็น .xlsx ก่อน"};
  }

  std::map<uint16_t, bool> custom_formats;  // format id -> shows a date
  std::vector<uint16_t> xf_formats;
  std::vector<PreparedCell> strings;
  while (auto r = rr.next()) {
    if (r->type == kEof) break;
    switch (r->type) {
      case kFilePass:
        return Error{"ไฟล์นี้ตั้งรหัสผ่านไว้ — เอารหัสผ่านออกแล้วบันทึกไฟล์ก่อนนำเข้า"};
      case kBoundSheet: {
        SheetInfo s;
        s.offset = u32(r->data, 0);
        s.type = r->data.size() > 5 ? static_cast<uint8_t>(r->data[5]) : 0;
        size_t cch = r->data.size() > 6 ? static_cast<unsigned char>(r->data[6]) : 0;
        s.name = StringReader(r->data, nullptr).read(7, cch);
        if (s.type != 6) out.sheets.push_back(std::move(s));  // VBA modules are not sheets
        break;
      }
      case kFormatRecord:
        custom_formats[u16(r->data, 0)] =
            is_date_format_code(StringReader(r->data, &rr).read(4, u16(r->data, 2)));
        break;
      case kXf:
        xf_formats.push_back(u16(r->data, 2));
        break;
      case kSst: {
        auto table = SstReader(r->data, rr).read();
        if (!table) return table.error();
        strings = std::move(*table);
        break;
      }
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
  auto number = [&](uint16_t xf, double v) {
    return is_date_xf(xf) ? Cell::of(CellKind::Date) : Cell::of_number(v);
  };

  std::vector<std::string> names;
  names.reserve(out.sheets.size());
  for (const SheetInfo& info : out.sheets) names.push_back(utf8_lossy(info.name));
  if (auto st = charge_sheet_names(budget, names); !st) return st.error();

  for (const SheetInfo& info : out.sheets) {
    GridBuilder cells(budget);
    if (info.type == 2 || info.offset >= stream.size()) {  // charts hold no cells
      out.cells.push_back(std::move(cells));
      continue;
    }
    RecordReader sr(stream, info.offset);
    auto sb = sr.next();
    int depth = sb && sb->type == kBof ? 1 : 0;
    // The cell of a text formula waiting for the STRING record with its result.
    bool pending = false;
    std::pair<int64_t, int64_t> pending_at{0, 0};
    Status placed;  // the first refusal of a cell ends the scan
    auto put = [&](int64_t row, int64_t col, auto&& cell) {
      if (placed) placed = cells.put(row, col, std::forward<decltype(cell)>(cell));
    };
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
      if (r->type != kString && r->type != kContinue) pending = false;
      switch (r->type) {
        case kDimensions:
          if (d.size() >= 12) {
            uint32_t first = u32(d, 0), last = u32(d, 4);
            uint16_t first_col = u16(d, 8), last_col = u16(d, 10);
            uint64_t rows = last > first ? last - first : 0;
            uint64_t cols = last_col > first_col ? last_col - first_col : 0;
            // The stated size is only a claim; refuse it early when it is absurd.
            if (rows > uint64_t(Limits::kMaxRows) || cols > uint64_t(Limits::kMaxColumns)) {
              return Error{grid_too_large_message(rows, cols)};
            }
          }
          break;
        case kNumber:
          if (d.size() >= 14) {
            double v = 0;
            std::memcpy(&v, d.data() + 6, 8);
            put(u16(d, 0), u16(d, 2), number(u16(d, 4), v));
          }
          break;
        case kRk:
          if (d.size() >= 10) put(u16(d, 0), u16(d, 2), number(u16(d, 4), rk_value(u32(d, 6))));
          break;
        case kMulRk:
          if (d.size() >= 6) {
            uint16_t row = u16(d, 0), col = u16(d, 2);
            for (size_t at = 4; at + 6 <= d.size() - 2; at += 6, ++col) {
              put(row, col, number(u16(d, at), rk_value(u32(d, at + 2))));
            }
          }
          break;
        case kLabelSst:
          if (d.size() >= 10) {
            uint32_t i = u32(d, 6);
            if (i < strings.size()) put(u16(d, 0), u16(d, 2), strings[i]);
          }
          break;
        case kLabel:
        case kRString:
          if (d.size() >= 9) {
            std::string text = StringReader(d, &sr).read(8, u16(d, 6));
            if (!text.empty()) put(u16(d, 0), u16(d, 2), Cell::of_text(std::move(text)));
          }
          break;
        case kBoolErr:
          if (d.size() >= 8) {
            put(u16(d, 0), u16(d, 2), Cell::of(d[7] != 0 ? CellKind::Error : CellKind::Boolean));
          }
          break;
        case kFormula:
          if (d.size() >= 14) {
            std::pair<int64_t, int64_t> at{u16(d, 0), u16(d, 2)};
            std::string_view value = d.substr(6, 8);
            if (placed) placed = cells.erase(at.first, at.second);
            if (u16(value, 6) == 0xFFFF) {
              switch (static_cast<unsigned char>(value[0])) {
                case 0:  // text: the next STRING record holds it
                  pending = true;
                  pending_at = at;
                  break;
                case 1:
                  put(at.first, at.second, Cell::of(CellKind::Boolean));
                  break;
                case 2:
                  put(at.first, at.second, Cell::of(CellKind::Error));
                  break;
                default:  // an empty text
                  break;
              }
            } else {
              double v = 0;
              std::memcpy(&v, value.data(), 8);
              put(at.first, at.second, number(u16(d, 4), v));
            }
          }
          break;
        case kString:
          if (pending) {
            std::string text = StringReader(d, &sr).read(2, u16(d, 0));
            if (!text.empty())
              put(pending_at.first, pending_at.second, Cell::of_text(std::move(text)));
            pending = false;
          }
          break;
        default:
          break;
      }
      if (!placed) return placed.error();
    }
    out.cells.push_back(std::move(cells));
  }
  return out;
}

class XlsWorkbook final : public Workbook {
 public:
  static Result<std::unique_ptr<Workbook>> open(const std::string& bytes) {
    auto stream = read_compound_stream(bytes, {"Workbook", "Book"}, Limits::kPartBytes);
    if (!stream) return stream.error();
    std::unique_ptr<XlsWorkbook> book(new XlsWorkbook());
    auto scan = scan_stream(*stream, book->budget_);
    if (!scan) return scan.error();
    for (auto& s : scan->sheets) book->names_.push_back(utf8_lossy(s.name));
    book->cells_ = std::move(scan->cells);
    return std::unique_ptr<Workbook>(std::move(book));
  }

  const std::vector<std::string>& sheet_names() const override { return names_; }

  Result<CellGrid> read_sheet(size_t index) override {
    if (index >= cells_.size()) return Error{"ไม่พบชีต"};
    // A copy, so the sheet can be read again; its cells were charged when read.
    GridBuilder grid = cells_[index];
    return grid.build();
  }

 private:
  XlsWorkbook() = default;

  std::vector<std::string> names_;
  std::vector<GridBuilder> cells_;
};

}  // namespace

Result<std::unique_ptr<Workbook>> open_xls(const std::string& bytes) {
  return XlsWorkbook::open(bytes);
}

}  // namespace kestrune::sheets
