// .xlsx and .xlsm: a zip package of XML parts. The workbook part lists the
// sheets, its relationships name each sheet's part, the shared strings and
// the styles (whose number formats tell dates from numbers).
#include <cstring>
#include <map>
#include <optional>

#include "sheets/reader_internal.hpp"
#include "sheets/reader_xml.hpp"
#include "util/text.hpp"

namespace kestrune::sheets {

namespace {

// Opens a workbook by following relationships from the package root to the workbook part, loading
// shared strings and styles on the way, and noting a name and a part for each sheet. Cells are
// parsed later, one sheet at a time, when read_sheet is called. A cell goes to shared_string first
// and, if that yields nothing, to cell_value; both index tables that open must have filled by
// then. Values collect in a GridBuilder that draws on the workbook's budget_, and failures travel
// back as Result or Status errors.
constexpr std::string_view kFormat = "Excel (.xlsx)";
// Whitespace-only text that is an element's only content is kept: a rich
// text run of one space between two words must not vanish.
constexpr unsigned kXmlOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

// Relationship types are long URIs whose prefix differs between variants of the format, so callers
// compare only the tail. The size test must come first, or the subtraction would wrap for a short
// text.
bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string dir_of(std::string_view part) {
  size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash));
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the empty name, standing for the package
// itself, gives "_rels/.rels".
std::string rels_of(std::string_view part) {
  size_t slash = part.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
  return std::string(part.substr(0, slash)) + "/_rels/" + std::string(part.substr(slash + 1)) +
         ".rels";
}

// Package text escapes characters XML cannot hold as _xHHHH_.
std::string unescape_xstring(std::string_view s) {
  if (s.find("_x") == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // An escape is exactly seven characters, so i + 6 must still be inside the text. Anything that
    // does not match in full is copied as it stands.
    if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
      unsigned cp = 0;
      bool hex = true;
      for (size_t k = i + 2; k < i + 6; ++k) {
        char c = s[k];
        unsigned d = c >= '0' && c <= '9'   ? unsigned(c - '0')
                     : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                     : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                            : 16u;
        if (d == 16) hex = false;
        cp = cp * 16 + d;
      }
      // Surrogate halves have no UTF-8 form, so such an escape stays as literal text. Four hex
      // digits end at 0xFFFF, hence at most three bytes: _x0E01_ becomes E0 B8 81.
      if (hex && !(cp >= 0xD800 && cp <= 0xDFFF)) {
        if (cp < 0x80) {
          out += static_cast<char>(cp);
        } else if (cp < 0x800) {
          out += static_cast<char>(0xC0 | (cp >> 6));
          out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
          out += static_cast<char>(0xE0 | (cp >> 12));
          out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        // With the loop's own ++i this skips all seven characters, and the decoded one is not
        // scanned again. So "_x005F_x0041_" yields the literal "_x0041_", not "A".
        i += 6;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// The text of a string item: its own <t>, or the <t> of every rich text run;
// phonetic guides (<rPh>) are not part of the text.
std::string string_item_text(const pugi::xml_node& si) {
  // Runs are joined with nothing between them, since any space belongs to a run's own text. A null
  // node has no children and gives an empty text.
  std::string out;
  for (pugi::xml_node c = si.first_child(); c; c = c.next_sibling()) {
    if (xml::is(c, "t")) {
      out += c.child_value();
    } else if (xml::is(c, "r")) {
      for (pugi::xml_node t = c.first_child(); t; t = t.next_sibling()) {
        if (xml::is(t, "t")) out += t.child_value();
      }
    }
  }
  return unescape_xstring(out);
}

// "C3" -> row 2, column 2 (0-based). Columns go to XFD, rows to 1048576 in
// real workbooks; anything longer than that is damage.
bool parse_ref(std::string_view ref, int64_t& row, int64_t& col) {
  size_t i = 0;
  int64_t c = 0;
  // Letters are base-26 digits running from 1 to 26, without a zero: "AA" is 1 * 26 + 1 = 27, so
  // column 26 after the shift to 0-based. Stopping at four letters keeps c small; a fifth makes
  // the row number fail to parse.
  while (i < ref.size() && i < 4 && std::isalpha(static_cast<unsigned char>(ref[i]))) {
    c = c * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
    ++i;
  }
  if (i == 0) return false;
  auto r = xml::parse_int(ref.substr(i));
  // The rest must be a whole number from 1 up, at most eight characters long. The sheet's real
  // limits are checked later by GridBuilder, and row and col stay untouched on failure.
  if (!r || *r < 1 || ref.size() - i > 8) return false;
  row = *r - 1;
  col = c - 1;
  return true;
}

struct Relationship {
  std::string type;
  std::string part;  // resolved inside the archive; empty for external targets
};

// Maps relationship Ids to their targets. A part without a relationships part is normal and gives
// an empty map; one that is there but cannot be read or parsed is an error.
Result<std::map<std::string, Relationship>> read_rels(ZipArchive& zip, std::string_view owner) {
  std::map<std::string, Relationship> rels;
  std::string name = rels_of(owner);
  if (!zip.has(name)) return rels;
  auto bytes = zip.read(name);
  if (!bytes) return bytes.error();
  pugi::xml_document doc;
  if (auto st = xml::load(doc, *bytes, name, kXmlOptions); !st) return st.error();
  // Targets are relative to the folder of the owning part, not to the _rels folder the
  // relationships are stored in.
  std::string base = dir_of(owner);
  for (pugi::xml_node r : doc.document_element().children()) {
    if (!xml::is(r, "Relationship")) continue;
    Relationship rel;
    rel.type = xml::attr_text(r, "Type");
    if (xml::attr_text(r, "TargetMode") != "External") {
      rel.part = resolve_part(base, xml::attr_text(r, "Target"));
    }
    // emplace keeps the first entry when an Id is repeated.
    rels.emplace(xml::attr_text(r, "Id"), std::move(rel));
  }
  return rels;
}

// Made only through open, which fills every table before handing the object out. names_ and parts_
// run in parallel, so one sheet index serves both.
class XlsxWorkbook final : public Workbook {
 public:
  static Result<std::unique_ptr<Workbook>> open(std::string bytes);

  const std::vector<std::string>& sheet_names() const override { return names_; }
  Result<CellGrid> read_sheet(size_t index) override;

 private:
  Status read_shared_strings(const std::string& part);
  Status read_styles(const std::string& part);
  Result<Cell> cell_value(const pugi::xml_node& c) const;
  Result<const PreparedCell*> shared_string(const pugi::xml_node& c) const;

  // Kept after opening because read_sheet fetches each sheet's part on demand.
  std::unique_ptr<ZipArchive> zip_;
  std::vector<std::string> names_;
  // Per sheet: its part, an empty text when the part is missing, or none for
  // sheets that hold no cells (chart sheets and the like).
  std::vector<std::optional<std::string>> parts_;
  // Indexed by the number in a shared string cell, so it must hold one entry per <si>, in file
  // order.
  std::vector<PreparedCell> strings_;
  // Indexed by a cell's style number: true where that style shows its number as a date.
  std::vector<bool> xf_date_;
};

Result<std::unique_ptr<Workbook>> XlsxWorkbook::open(std::string bytes) {
  auto zip = ZipArchive::open(std::move(bytes), kFormat);
  if (!zip) return zip.error();
  std::unique_ptr<XlsxWorkbook> book(new XlsxWorkbook());
  book->zip_ = std::move(*zip);
  ZipArchive& z = *book->zip_;

  std::string workbook_part;
  auto root_rels = read_rels(z, "");
  if (!root_rels) return root_rels.error();
  for (const auto& [id, rel] : *root_rels) {
    if (ends_with(rel.type, "/officeDocument") && !rel.part.empty()) workbook_part = rel.part;
  }
  // Falls back to the customary location when the root relationships name no usable workbook part.
  // If that is absent too, the archive is not a workbook and is reported as damaged.
  if (workbook_part.empty()) workbook_part = "xl/workbook.xml";
  if (!z.has(workbook_part)) return Error{damaged_message(kFormat)};

  auto wb_bytes = z.read(workbook_part);
  if (!wb_bytes) return wb_bytes.error();
  // The document is parsed in place inside wb_bytes, and attribute texts are views into it, so the
  // buffer has to live until the sheet loop below is done.
  pugi::xml_document wb;
  if (auto st = xml::load(wb, *wb_bytes, workbook_part, kXmlOptions); !st) return st.error();
  auto rels = read_rels(z, workbook_part);
  if (!rels) return rels.error();

  for (const auto& [id, rel] : *rels) {
    // A missing shared strings or styles part does not stop the opening. Without strings, a cell
    // that refers to one fails later; without styles, no number is taken for a date.
    if (rel.part.empty() || !z.has(rel.part)) continue;
    if (ends_with(rel.type, "/sharedStrings")) {
      if (auto st = book->read_shared_strings(rel.part); !st) return st.error();
    } else if (ends_with(rel.type, "/styles")) {
      if (auto st = book->read_styles(rel.part); !st) return st.error();
    }
  }

  pugi::xml_node sheets = xml::child(wb.document_element(), "sheets");
  for (pugi::xml_node s : sheets.children()) {
    if (!xml::is(s, "sheet")) continue;
    book->names_.push_back(utf8_lossy(unescape_xstring(xml::attr_text(s, "name"))));
    std::optional<std::string> part;
    // Attributes match by exact local name, so "id" finds r:id and not sheetId.
    auto it = rels->find(std::string(xml::attr_text(s, "id")));
    if (it == rels->end()) {
      // An unknown relationship leaves an empty text, which read_sheet reports as an error. A
      // known one of another type leaves none, which reads as an empty grid, so the sheet stays
      // listed either way.
      part = "";
    } else if (ends_with(it->second.type, "/worksheet")) {
      part = it->second.part;
    }
    book->parts_.push_back(std::move(part));
  }
  if (auto st = charge_sheet_names(book->budget_, book->names_); !st) return st.error();
  return std::unique_ptr<Workbook>(std::move(book));
}

Status XlsxWorkbook::read_shared_strings(const std::string& part) {
  auto bytes = zip_->read(part);
  if (!bytes) return bytes.error();
  pugi::xml_document doc;
  if (auto st = xml::load(doc, *bytes, part, kXmlOptions); !st) return st;
  // Held for the workbook's life: bounded by the texts and by the count, as
  // a table of a million empty items is a small part but not a small table.
  uint64_t total = 0;
  for (pugi::xml_node si : doc.document_element().children()) {
    if (!xml::is(si, "si")) continue;
    std::string text = string_item_text(si);
    // Prepared once here, so the UTF-8 repair and the budget charge are not worked out again for
    // each cell that uses the text. Empty items are stored too, or every later index would shift.
    strings_.push_back(prepare_cell(text.empty() ? Cell{} : Cell::of_text(std::move(text))));
    total += strings_.back().cell.text.size() + sizeof(PreparedCell);
    if (total > Limits::kPartBytes) {
      return Error{format_message("ส่วน {} ของไฟล์ใหญ่เกินกว่าจะอ่านได้", {utf8_lossy(part)})};
    }
  }
  return {};
}

Status XlsxWorkbook::read_styles(const std::string& part) {
  auto bytes = zip_->read(part);
  if (!bytes) return bytes.error();
  pugi::xml_document doc;
  if (auto st = xml::load(doc, *bytes, part, kXmlOptions); !st) return st;
  pugi::xml_node root = doc.document_element();
  // Formats defined in the file, by id. They are looked up before the built-in ids, so a file's
  // own definition wins.
  std::map<int64_t, bool> custom;
  for (pugi::xml_node f : xml::child(root, "numFmts").children()) {
    if (!xml::is(f, "numFmt")) continue;
    auto id = xml::parse_int(xml::attr_text(f, "numFmtId"));
    if (id) custom[*id] = is_date_format_code(xml::attr_text(f, "formatCode"));
  }
  for (pugi::xml_node xf : xml::child(root, "cellXfs").children()) {
    if (!xml::is(xf, "xf")) continue;
    auto id = xml::parse_int(xml::attr_text(xf, "numFmtId")).value_or(0);
    auto it = custom.find(id);
    // The range test guards the narrowing to int: 4294967310 is 2^32 + 14 and could otherwise pass
    // for the built-in date format 14.
    bool date = it != custom.end()
                    ? it->second
                    : (id >= 0 && id < 1000 && is_builtin_date_format(static_cast<int>(id)));
    xf_date_.push_back(date);
  }
  return {};
}

// Handles every cell that shared_string passes over. Booleans, errors and dates keep only their
// kind, not their value; a number that does not parse becomes an empty cell.
Result<Cell> XlsxWorkbook::cell_value(const pugi::xml_node& c) const {
  std::string_view t = xml::attr_text(c, "t");
  pugi::xml_node v = xml::child(c, "v");
  // Tested before <v> is required, because inline text sits in <is> and such a cell needs no <v>.
  if (t == "inlineStr") {
    pugi::xml_node is = xml::child(c, "is");
    std::string text = string_item_text(is);
    return text.empty() ? Cell{} : Cell::of_text(std::move(text));
  }
  if (!v) return Cell{};
  std::string_view value = v.child_value();
  if (t == "str") {
    std::string text = unescape_xstring(value);
    return text.empty() ? Cell{} : Cell::of_text(std::move(text));
  }
  if (t == "b") return Cell::of(CellKind::Boolean);
  if (t == "e") return Cell::of(CellKind::Error);
  if (t == "d") return Cell::of(CellKind::Date);
  // A number ("n" or no type).
  auto n = xml::parse_double(value);
  if (!n) return Cell{};
  auto style = xml::parse_int(xml::attr_text(c, "s")).value_or(0);
  // A style number outside the table counts as not a date, so the value stays a plain number.
  if (style >= 0 && static_cast<uint64_t>(style) < xf_date_.size() &&
      xf_date_[static_cast<size_t>(style)]) {
    return Cell::of(CellKind::Date);
  }
  return Cell::of_number(*n);
}

// A shared string cell's value, or none for a cell of another type or
// without a value.
Result<const PreparedCell*> XlsxWorkbook::shared_string(const pugi::xml_node& c) const {
  if (xml::attr_text(c, "t") != "s") return nullptr;
  pugi::xml_node v = xml::child(c, "v");
  if (!v) return nullptr;
  auto i = xml::parse_int(v.child_value());
  // A bad index is an error rather than an empty cell, so lost text does not go unnoticed.
  if (!i || *i < 0 || static_cast<uint64_t>(*i) >= strings_.size()) {
    return Error{"เซลล์อ้างถึงข้อความที่ไม่มีอยู่ในไฟล์"};
  }
  // Points into strings_, which grows only while the workbook is being opened, so the pointer
  // holds during read_sheet.
  return &strings_[static_cast<size_t>(*i)];
}

Result<CellGrid> XlsxWorkbook::read_sheet(size_t index) {
  if (index >= parts_.size()) return Error{"ไม่พบชีต"};
  if (!parts_[index]) return CellGrid{};
  const std::string& part = *parts_[index];
  if (part.empty() || !zip_->has(part)) return Error{"ไม่พบข้อมูลของชีตในไฟล์"};
  auto bytes = zip_->read(part);
  if (!bytes) return bytes.error();
  pugi::xml_document doc;
  if (auto st = xml::load(doc, *bytes, part, kXmlOptions); !st) return st.error();

  GridBuilder grid(budget_);
  pugi::xml_node data = xml::child(doc.document_element(), "sheetData");
  // A row without a number follows the one before it. Starting at -1 puts a first unnumbered row
  // at 0.
  int64_t row = -1;
  for (pugi::xml_node r : data.children()) {
    if (!xml::is(r, "row")) continue;
    std::string_view rr = xml::attr_text(r, "r");
    if (!rr.empty()) {
      auto n = xml::parse_int(rr);
      if (!n || *n < 1 || *n > Limits::kMaxRows) return Error{damaged_message(kFormat)};
      row = *n - 1;
    } else {
      ++row;
    }
    int64_t col = -1;
    for (pugi::xml_node c : r.children()) {
      if (!xml::is(c, "c")) continue;
      std::string_view ref = xml::attr_text(c, "r");
      int64_t cell_row = row;
      if (!ref.empty()) {
        // The cell's own reference decides its place, even if its row differs from the enclosing
        // one. It also moves col: after "C3", a cell without a reference lands in column 3, that
        // is D.
        if (!parse_ref(ref, cell_row, col)) return Error{damaged_message(kFormat)};
      } else {
        ++col;
      }
      auto shared = shared_string(c);
      if (!shared) return shared.error();
      // Null here means "not a shared string", not a failure. The stored text is copied into the
      // grid and charged to the budget at every use.
      if (*shared) {
        if (auto st = grid.put(cell_row, col, **shared); !st) return st.error();
        continue;
      }
      auto value = cell_value(c);
      if (!value) return value.error();
      if (auto st = grid.put(cell_row, col, std::move(*value)); !st) return st.error();
    }
  }
  return grid.build();
}

}  // namespace

Result<std::unique_ptr<Workbook>> open_xlsx(std::string bytes) {
  return XlsxWorkbook::open(std::move(bytes));
}

}  // namespace kestrune::sheets
