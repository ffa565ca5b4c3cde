// .ods: a zip package whose content.xml holds every sheet. Rows and cells
// carry repeat counts (a spreadsheet program writes a million empty rows as
// one element), so positions are counted, never expanded, and only cells
// with a value are kept.
#include <algorithm>

#include "sheets/reader_internal.hpp"
#include "sheets/reader_xml.hpp"
#include "util/text.hpp"

namespace kestrune::sheets {

namespace {

constexpr std::string_view kFormat = "OpenDocument (.ods)";
// Text is read with its white space; the content rules collapse it below.
constexpr unsigned kXmlOptions = pugi::parse_default | pugi::parse_ws_pcdata;
// Nesting of row groups and text spans; real files use a handful.
constexpr int kMaxDepth = 64;
constexpr int64_t kMaxSpaces = 1000;  // one <text:s c="…"/>

int64_t repeat_of(const pugi::xml_node& node, std::string_view attr_name, int64_t cap) {
  auto n = xml::parse_int(xml::attr_text(node, attr_name));
  if (!n || *n < 1) return 1;
  return std::min(*n, cap);
}

// Paragraph text: runs of white space count as one space, <text:s> gives
// its number of spaces, <text:tab> a tab and <text:line-break> a new line.
// Notes and annotations are not part of the cell's text.
Status gather_text(const pugi::xml_node& node, std::string& out, int depth) {
  if (depth > kMaxDepth) return Error{damaged_message(kFormat)};
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      for (const char* p = c.value(); *p; ++p) {
        bool space = *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r';
        if (space) {
          if (out.empty() || out.back() != ' ') out += ' ';
        } else {
          out += *p;
        }
      }
    } else if (xml::is(c, "s")) {
      out.append(static_cast<size_t>(repeat_of(c, "c", kMaxSpaces)), ' ');
    } else if (xml::is(c, "tab")) {
      out += '\t';
    } else if (xml::is(c, "line-break")) {
      out += '\n';
    } else if (xml::is(c, "note") || xml::is(c, "annotation") || xml::is(c, "bookmark")) {
      continue;
    } else if (c.type() == pugi::node_element) {
      if (auto st = gather_text(c, out, depth + 1); !st) return st;
    }
    if (out.size() > Limits::kTextBytes) return Error{"ข้อความในเซลล์ยาวเกินไป"};
  }
  return {};
}

Result<Cell> cell_value(const pugi::xml_node& cell) {
  std::string_view calc_type = xml::attr_text(cell, "value-type");
  // LibreOffice marks a formula error with its own attribute beside the
  // office value type; both are named "value-type" in different namespaces.
  std::string_view office_type;
  for (pugi::xml_attribute a = cell.first_attribute(); a; a = a.next_attribute()) {
    std::string_view name = a.name();
    if (xml::local_name(a.name()) != "value-type") continue;
    if (name.starts_with("calcext:")) {
      if (std::string_view(a.value()) == "error") return Cell::of(CellKind::Error);
    } else {
      office_type = a.value();
    }
  }
  if (office_type.empty()) office_type = calc_type;

  if (office_type == "float" || office_type == "percentage" || office_type == "currency") {
    auto n = xml::parse_double(xml::attr_text(cell, "value"));
    return n ? Cell::of_number(*n) : Cell{};
  }
  if (office_type == "boolean") return Cell::of(CellKind::Boolean);
  if (office_type == "date" || office_type == "time") return Cell::of(CellKind::Date);
  if (office_type == "void") return Cell{};

  // A string (or, from some writers, text without a declared type).
  if (pugi::xml_attribute sv = xml::attr(cell, "string-value"); sv && office_type == "string") {
    std::string text = sv.value();
    return text.empty() ? Cell{} : Cell::of_text(std::move(text));
  }
  std::string text;
  bool first = true;
  for (pugi::xml_node p = cell.first_child(); p; p = p.next_sibling()) {
    if (!xml::is(p, "p") && !xml::is(p, "h")) continue;
    if (!first) text += '\n';
    first = false;
    if (auto st = gather_text(p, text, 0); !st) return st.error();
  }
  return text.empty() ? Cell{} : Cell::of_text(std::move(text));
}

struct SheetReader {
  explicit SheetReader(ReadBudget& budget) : grid(budget) {}

  GridBuilder grid;
  int64_t row = 0;

  Status rows_of(const pugi::xml_node& parent, int depth) {
    if (depth > kMaxDepth) return Error{damaged_message(kFormat)};
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
      if (xml::is(n, "table-row")) {
        if (auto st = one_row(n); !st) return st;
      } else if (xml::is(n, "table-header-rows") || xml::is(n, "table-row-group") ||
                 xml::is(n, "table-rows")) {
        if (auto st = rows_of(n, depth + 1); !st) return st;
      }
      if (row >= Limits::kMaxRows) break;  // the rest lies past any real sheet
    }
    return {};
  }

  // A value and the run of columns it is repeated over.
  struct Run {
    int64_t col;
    int64_t span;
    PreparedCell cell;
  };

  Status one_row(const pugi::xml_node& r) {
    int64_t repeat =
        std::min(repeat_of(r, "number-rows-repeated", Limits::kMaxRows), Limits::kMaxRows - row);
    int64_t col = 0;
    // Repeats are kept as runs until they are placed, so a value repeated
    // over many columns is held once however far it is repeated; empty runs
    // only move the column on.
    std::vector<Run> runs;
    uint64_t row_cells = 0;
    for (pugi::xml_node c = r.first_child(); c && col < Limits::kMaxColumns; c = c.next_sibling()) {
      if (!xml::is(c, "table-cell") && !xml::is(c, "covered-table-cell")) continue;
      int64_t span = std::min(repeat_of(c, "number-columns-repeated", Limits::kMaxColumns),
                              Limits::kMaxColumns - col);
      auto value = cell_value(c);
      if (!value) return value.error();
      if (value->kind != CellKind::Empty) {
        row_cells += static_cast<uint64_t>(span);
        runs.push_back({col, span, prepare_cell(std::move(*value))});
      }
      col += span;
    }
    if (!runs.empty()) {
      // A repeated row of values repeats every value; bounded before any is
      // stored (at most 2^24 rows of 2^16 cells: no overflow).
      if (static_cast<uint64_t>(repeat) * row_cells + grid.size() > Limits::kGridCells) {
        return Error{too_many_cells_message()};
      }
      // Each copy is charged to the workbook's budget as it is put.
      for (int64_t k = 0; k < repeat; ++k) {
        for (const Run& run : runs) {
          for (int64_t i = 0; i < run.span; ++i) {
            if (auto st = grid.put(row + k, run.col + i, run.cell); !st) return st;
          }
        }
      }
    }
    row += repeat;
    return {};
  }
};

class OdsWorkbook final : public Workbook {
 public:
  static Result<std::unique_ptr<Workbook>> open(std::string bytes) {
    auto zip = ZipArchive::open(std::move(bytes), kFormat);
    if (!zip) return zip.error();
    if ((*zip)->has("mimetype")) {
      auto mime = (*zip)->read("mimetype");
      if (!mime) return mime.error();
      if (trim(*mime) != "application/vnd.oasis.opendocument.spreadsheet") {
        return Error{damaged_message(kFormat)};
      }
    }
    if (!(*zip)->has("content.xml")) return Error{damaged_message(kFormat)};
    std::unique_ptr<OdsWorkbook> book(new OdsWorkbook());
    auto content = (*zip)->read("content.xml");
    if (!content) return content.error();
    book->content_ = std::move(*content);
    if (auto st = xml::load(book->doc_, book->content_, "content.xml", kXmlOptions); !st) {
      return st.error();
    }
    pugi::xml_node body = xml::child(book->doc_.document_element(), "body");
    pugi::xml_node spreadsheet = xml::child(body, "spreadsheet");
    if (!spreadsheet) return Error{damaged_message(kFormat)};
    for (pugi::xml_node t : spreadsheet.children()) {
      if (!xml::is(t, "table")) continue;
      book->names_.push_back(utf8_lossy(xml::attr_text(t, "name")));
      book->tables_.push_back(t);
    }
    if (auto st = charge_sheet_names(book->budget_, book->names_); !st) return st.error();
    return std::unique_ptr<Workbook>(std::move(book));
  }

  const std::vector<std::string>& sheet_names() const override { return names_; }

  Result<CellGrid> read_sheet(size_t index) override {
    if (index >= tables_.size()) return Error{"ไม่พบชีต"};
    SheetReader reader(budget_);
    if (auto st = reader.rows_of(tables_[index], 0); !st) return st.error();
    return reader.grid.build();
  }

 private:
  std::string content_;  // the parsed document points into it
  pugi::xml_document doc_;
  std::vector<std::string> names_;
  std::vector<pugi::xml_node> tables_;
};

}  // namespace

Result<std::unique_ptr<Workbook>> open_ods(std::string bytes) {
  return OdsWorkbook::open(std::move(bytes));
}

}  // namespace kestrune::sheets
