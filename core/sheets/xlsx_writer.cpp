/*
 * Builds a workbook in memory with libxlsxwriter, writes it to a temporary file beside the target
 * and then puts that file in the target's place. For each table, write_export_workbook derives a
 * unique worksheet name and hands the new worksheet to write_sheet, which fills it row by row and
 * then sets the column widths. All sheets share one set of formats and one list of names already
 * used. The text helpers work on decoded code points that remember their byte offsets, so lengths
 * are counted in characters while cuts are made in bytes. A failure before the final replacement
 * removes the temporary file and returns the reason.
 */
#include "sheets/xlsx_writer.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>

#include "util/files.hpp"
#include "util/text.hpp"

namespace kestrune::sheets {

namespace {

// ---- Code points ----

struct CodePoint {
  char32_t value;
  size_t offset;  // byte offset in the text
};

// Decodes well-formed UTF-8 (callers pass text through utf8_lossy first).
std::vector<CodePoint> decode(std::string_view s) {
  std::vector<CodePoint> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80           ? 1
                 : (c >> 5) == 0x6  ? 2
                 : (c >> 4) == 0xE  ? 3
                 : (c >> 3) == 0x1E ? 4
                                    : 1;
    // A sequence cut short by the end of the text is taken as one byte, which keeps the loop below
    // from reading past the end.
    if (i + len > s.size()) len = 1;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1FU) : len == 3 ? (c & 0x0FU) : (c & 0x07U);
    for (size_t k = 1; k < len; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3FU);
    out.push_back({cp, i});
    i += len;
  }
  return out;
}

// Appends cp to out as UTF-8, six bits to each continuation byte: 0x0E31 becomes E0 B8 B1.
void encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Thai vowel and tone marks drawn above or below the letter before them: they
// take no column of their own.
bool is_thai_mark(char32_t cp) {
  // 0x0E33 lies outside these ranges, so that vowel counts as a column and a cut may fall before
  // it.
  return cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E);
}

bool is_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

// Lower case for the scripts whose letters have case and that organisers
// might type in a table title: Latin, Greek and Cyrillic.
char32_t fold_case(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  // 0xD7 is the multiplication sign, which has no case. 0xC9 becomes 0xE9.
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  // The three exceptions do not fit the pairing below; they match no later range either and come
  // back unchanged.
  if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x138 && cp != 0x149) {
    // Latin Extended-A pairs capital and small letters as even/odd, except in
    // the two runs where the capital comes odd.
    bool odd_capitals = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
    if (odd_capitals ? (cp % 2 == 1) : (cp % 2 == 0)) return cp + 1;
    return cp;
  }
  if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) return cp + 0x20;
  if (cp >= 0x410 && cp <= 0x42F) return cp + 0x20;
  // These capitals lie 0x50 before their small letters, not 0x20 as in the block above: 0x401
  // becomes 0x451.
  if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
  return cp;
}

// Compares code point by code point after folding, so texts of different length never match, and
// an accented letter differs from the same letter written with a combining accent.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  auto ca = decode(a);
  auto cb = decode(b);
  return std::equal(ca.begin(), ca.end(), cb.begin(), cb.end(),
                    [](const CodePoint& x, const CodePoint& y) {
                      return fold_case(x.value) == fold_case(y.value);
                    });
}

size_t char_count(std::string_view s) { return decode(s).size(); }

// Drops apostrophes and white space from both ends until neither is left
// there: a worksheet name may neither start nor end with an apostrophe.
std::string strip_apostrophes(std::string_view s) {
  auto cps = decode(s);
  size_t begin = 0;
  size_t end = cps.size();
  auto strip = [](char32_t cp) { return cp == U'\'' || is_space(cp); };
  while (begin < end && strip(cps[begin].value)) ++begin;
  while (end > begin && strip(cps[end - 1].value)) --end;
  // Nothing but apostrophes and white space gives an empty result; xlsx_sheet_name puts the
  // default name in its place.
  if (begin == end) return {};
  size_t from = cps[begin].offset;
  // With nothing stripped at the end there is no code point at end to take an offset from, so the
  // text's size serves instead.
  size_t to = end < cps.size() ? cps[end].offset : s.size();
  return std::string(s.substr(from, to - from));
}

constexpr size_t kSheetNameMax = 31;
constexpr std::string_view kDefaultSheetName = "Sheet";

// ---- Cell text ----

// Workbook XML cannot carry C0 control characters other than tab, LF and CR.
std::string cell_text(std::string_view raw) {
  std::string s = utf8_lossy(raw);
  // Filtering byte by byte cannot damage a longer character, because all bytes of a multi-byte
  // UTF-8 sequence are 0x80 or above.
  std::erase_if(s, [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
  });
  return s;
}

// A number as written without grouping: 1250, 12.5, -3.
std::string plain_number(const Json& v) {
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  if (v.is_number_unsigned()) return std::to_string(v.get<uint64_t>());
  // Fixed notation uses no exponent, so the largest double needs 309 digits and a tiny one more
  // than 300 zeros after the point; 400 characters hold both.
  std::array<char, 400> buf{};
  auto r =
      std::to_chars(buf.data(), buf.data() + buf.size(), v.get<double>(), std::chars_format::fixed);
  return std::string(buf.data(), r.ptr);
}

// ---- The workbook ----

struct WorkbookDeleter {
  // Covers the early returns, where the workbook is given up before it is closed.
  void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookDeleter>;

// The pointers are borrowed: the workbook owns its formats, so they must not be used once it is
// closed or freed.
struct Formats {
  lxw_format* title;
  lxw_format* subtitle;
  lxw_format* header;
  lxw_format* text;
  lxw_format* whole;
  lxw_format* fraction;
};

Formats add_formats(lxw_workbook* wb) {
  Formats f{};
  f.title = workbook_add_format(wb);
  format_set_bold(f.title);
  format_set_font_size(f.title, 14);
  f.subtitle = workbook_add_format(wb);
  format_set_font_color(f.subtitle, 0x555555);
  f.header = workbook_add_format(wb);
  format_set_bold(f.header);
  format_set_bg_color(f.header, 0xE5E7EB);
  format_set_border(f.header, LXW_BORDER_THIN);
  f.text = workbook_add_format(wb);
  format_set_border(f.text, LXW_BORDER_THIN);
  f.whole = workbook_add_format(wb);
  format_set_border(f.whole, LXW_BORDER_THIN);
  format_set_num_format(f.whole, "#,##0");
  f.fraction = workbook_add_format(wb);
  format_set_border(f.fraction, LXW_BORDER_THIN);
  // 12.5 is shown as 12.50; the cell still holds the number itself.
  format_set_num_format(f.fraction, "#,##0.00");
  return f;
}

WriteError writer_error(lxw_error e) { return {false, lxw_strerror(e)}; }

// Fills the sheet from the top and stops at the first error. With two title lines and headers, the
// titles take rows 0 and 1, row 2 stays empty, the headers go in row 3 and the data starts in row
// 4.
std::optional<WriteError> write_sheet(lxw_worksheet* ws, const ExportSheet& sheet,
                                      const Formats& f) {
  lxw_row_t row = 0;
  std::vector<size_t> widths;
  auto widen = [&](size_t column, size_t width) {
    if (widths.size() <= column) widths.resize(column + 1, 0);
    widths[column] = std::max(widths[column], width);
  };
  auto put_text = [&](lxw_row_t r, lxw_col_t c, std::string_view raw, lxw_format* format) {
    std::string text = cell_text(raw);
    // An empty text still writes a blank cell, so that its border or fill appears.
    return text.empty() ? worksheet_write_blank(ws, r, c, format)
                        : worksheet_write_string(ws, r, c, text.c_str(), format);
  };

  // Title lines do not call widen, so a long title does not stretch the first column.
  for (size_t i = 0; i < sheet.title.size(); ++i, ++row) {
    if (lxw_error e = put_text(row, 0, sheet.title[i], i == 0 ? f.title : f.subtitle))
      return writer_error(e);
  }
  if (!sheet.title.empty()) ++row;

  std::optional<lxw_row_t> header_row;
  if (!sheet.headers.empty()) {
    header_row = row;
    for (size_t c = 0; c < sheet.headers.size(); ++c) {
      if (lxw_error e = put_text(row, static_cast<lxw_col_t>(c), sheet.headers[c], f.header))
        return writer_error(e);
      widen(c, display_width(sheet.headers[c]));
    }
    ++row;
  }

  for (const auto& values : sheet.rows) {
    for (size_t c = 0; c < values.size(); ++c) {
      const Json& v = values[c];
      auto col = static_cast<lxw_col_t>(c);
      lxw_error e = LXW_NO_ERROR;
      if (v.is_number()) {
        double d = v.get<double>();
        // The value decides the format, not its JSON type: 3.0 is shown as 3.
        e = worksheet_write_number(ws, row, col, d, std::floor(d) == d ? f.whole : f.fraction);
        // Measured without grouping: 1250 counts as 4 although it is shown as 1,250, and the
        // margin added below makes up for the comma.
        widen(c, char_count(plain_number(v)));
      } else if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        e = put_text(row, col, s, f.text);
        widen(c, display_width(s));
      } else {
        e = worksheet_write_blank(ws, row, col, f.text);
        // Registers the column even if it holds only blanks, so it still gets the minimum width.
        widen(c, 0);
      }
      if (e) return writer_error(e);
    }
    ++row;
  }

  for (size_t c = 0; c < widths.size(); ++c) {
    // Two cells of margin, then limits: a widest text of 3 gives 6, 10 gives 12 and 60 gives 45.
    double width = static_cast<double>(std::clamp<size_t>(widths[c] + 2, 6, 45));
    auto col = static_cast<lxw_col_t>(c);
    if (lxw_error e = worksheet_set_column(ws, col, col, width, nullptr)) return writer_error(e);
  }
  // Freezes everything above the first data row, title lines included, and no columns.
  if (header_row) worksheet_freeze_panes(ws, *header_row + 1, 0);
  return std::nullopt;
}

// Creates the temporary file beside the target ourselves, so that a folder
// that cannot be written to is reported with the system's own reason.
std::optional<WriteError> create_empty(const std::filesystem::path& path) {
  // O_EXCL makes the call fail if the name is already taken, so an existing file is never
  // overwritten here.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return WriteError{true, std::strerror(errno)};
  ::close(fd);
  return std::nullopt;
}

}  // namespace

size_t display_width(std::string_view text) {
  auto cps = decode(utf8_lossy(text));
  size_t widest = 0;
  size_t line = 0;
  for (size_t i = 0; i < cps.size(); ++i) {
    char32_t cp = cps[i].value;
    if (cp == U'\n') {
      widest = std::max(widest, line);
      line = 0;
    } else if (cp == U'\r' && i + 1 < cps.size() && cps[i + 1].value == U'\n') {
      // part of the line break
    } else if (!is_thai_mark(cp)) {
      ++line;
    }
  }
  // The last line has no line feed after it to record its width, so it is compared here.
  return std::max(widest, line);
}

std::string truncate_chars(std::string_view text, size_t n) {
  std::string s = utf8_lossy(text);
  auto cps = decode(s);
  // Beyond this point cps[n] exists, which the first loop below relies on: it looks at the first
  // character dropped and moves the cut back while that is a mark.
  if (cps.size() <= n) return s;
  size_t cut = n;
  while (cut > 0 && is_thai_mark(cps[cut].value)) --cut;
  while (cut > 0 && is_space(cps[cut - 1].value)) --cut;
  // The offsets belong to the repaired copy, so the cut must be made in s, not in text.
  return s.substr(0, cps[cut].offset);
}

std::string xlsx_sheet_name(std::string_view name, std::vector<std::string>& used) {
  // Characters a worksheet name cannot hold become spaces; white space runs
  // collapse to one space.
  std::string base;
  bool pending_space = false;
  for (const CodePoint& cp : decode(utf8_lossy(name))) {
    char32_t c = cp.value;
    bool forbidden =
        c == U'[' || c == U']' || c == U':' || c == U'*' || c == U'?' || c == U'/' || c == U'\\';
    if (forbidden || is_space(c)) {
      // A space is only noted here and written before the next kept character, so none appears at
      // either end: "  a  [b] " becomes "a b".
      pending_space = !base.empty();
      continue;
    }
    if (pending_space) base.push_back(' ');
    pending_space = false;
    encode(c, base);
  }
  base = strip_apostrophes(base);
  if (base.empty()) base = kDefaultSheetName;

  // Every cut can end on an apostrophe or a space that was inside the name.
  auto cut_to = [&](size_t n) {
    std::string cut = strip_apostrophes(truncate_chars(base, n));
    return cut.empty() ? std::string(kDefaultSheetName) : cut;
  };

  std::string candidate = cut_to(kSheetNameMax);
  for (int n = 2;; ++n) {
    bool clash = std::any_of(used.begin(), used.end(), [&](const std::string& u) {
      return same_ignoring_case(u, candidate);
    });
    if (!clash) break;
    std::string suffix = " (" + std::to_string(n) + ")";
    // Each try cuts base afresh, so suffixes do not pile up. " (2)" leaves 27 characters and "
    // (10)" leaves 26, for 31 at most. The inner min keeps the subtraction from going below 1.
    candidate = cut_to(kSheetNameMax - std::min(kSheetNameMax - 1, suffix.size())) + suffix;
  }
  used.push_back(candidate);
  return candidate;
}

std::optional<WriteError> write_export_workbook(const std::filesystem::path& path,
                                                const std::vector<ExportSheet>& sheets) {
  std::filesystem::path tmp = temp_path_beside(path);
  // Returns without discard, since a file found under that name would not be ours to remove.
  if (auto e = create_empty(tmp)) return e;
  // An error while removing is ignored so that the caller gets the original reason.
  auto discard = [&](WriteError e) {
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    return e;
  };

  WorkbookPtr wb(workbook_new(tmp.c_str()));
  if (!wb) return discard(writer_error(LXW_ERROR_MEMORY_MALLOC_FAILED));
  Formats formats = add_formats(wb.get());
  // Must outlive the loop: names are unique only among those collected here.
  std::vector<std::string> used;
  for (const ExportSheet& sheet : sheets) {
    std::string name = xlsx_sheet_name(sheet.name, used);
    if (lxw_error e = workbook_validate_sheet_name(wb.get(), name.c_str()))
      return discard(writer_error(e));
    lxw_worksheet* ws = workbook_add_worksheet(wb.get(), name.c_str());
    if (!ws) return discard(writer_error(LXW_ERROR_PARAMETER_VALIDATION));
    if (auto e = write_sheet(ws, sheet, formats)) return discard(*e);
  }

  // Closing writes the file and frees the workbook, whatever it answers.
  lxw_error closed = workbook_close(wb.release());
  if (closed) return discard(WriteError{true, lxw_strerror(closed)});
  if (Status moved = replace_file(tmp, path); !moved) return WriteError{true, moved.message()};
  return std::nullopt;
}

}  // namespace kestrune::sheets
