// Prize formulas: the formula file, the workbook reader and the template.
#include "commands/formulas.hpp"

#include <xlsxwriter.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "commands/commands.hpp"
#include "storage/paths.hpp"
#include "util/files.hpp"
#include "util/text.hpp"

namespace kestrune {

namespace {

namespace fs = std::filesystem;
using sheets::Cell;
using sheets::CellKind;

constexpr const char* kFileName = "prize-formulas.json";
// Matched by is_legacy_seeded_formula, so entries with this exact name can be dropped on read.
// Changing the text would leave such entries in the file.
constexpr const char* kLegacyName = "Top 10 (ลดหลั่น)";
// 16 shifted left by 20 bits is 16,777,216 bytes, or 16 MiB. A file of exactly that size is still
// read.
constexpr uint64_t kMaxFileBytes = 16ull << 20;

// Imports and deletes read, change and write the one file; two at once must
// not lose either change. The file is not a tournament's, so this is its own lock.
std::mutex& file_mutex() {
  // A function-local static is built on first use, even when several threads arrive together. It
  // is not recursive, so code holding it must call read_formulas_locked and never read_formulas.
  static std::mutex m;
  return m;
}

// An unset optional becomes JSON null, not a missing key. formulas_from_json reads null and a
// missing key the same way, so both come back unset.
Json opt_json(const auto& v) { return v ? Json(*v) : Json(nullptr); }

// ---- reading a formula workbook ----

struct Number {
  // Empty and NotANumber are kept apart so that a blank cell can mean "not given" while unreadable
  // text stops the import. PercentText records that a % sign was typed, which decides later
  // whether the value may be a fraction.
  enum Kind { Empty, Plain, PercentText, NotANumber } kind = Empty;
  double value = 0;
};

// Numeric cells are taken as they are; anything else goes through its text. Commas are dropped
// wherever they stand, so "1,200" gives Plain 1200, "30 %" gives PercentText 30, and a lone "%"
// gives NotANumber because no digits are left.
Number number_of(const Cell& cell) {
  if (cell.kind == CellKind::Integer) return {Number::Plain, static_cast<double>(cell.integer)};
  if (cell.kind == CellKind::Number) return {Number::Plain, cell.number};
  std::string text = sheets::cell_text(cell);
  std::string digits;
  for (char c : text) {
    if (c != ',') digits += c;
  }
  digits = trim(digits);
  if (digits.empty()) return {};
  bool percent = false;
  while (!digits.empty() && digits.back() == '%') {
    percent = true;
    digits.pop_back();
  }
  // Trims again because removing the % sign can expose a space, as in "30 %".
  digits = trim(digits);
  std::string_view s = digits;
  // std::from_chars does not accept a leading plus sign, so "+5" would otherwise be refused.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The end check refuses trailing text such as "12abc", which from_chars would read as 12. The
  // isfinite check is needed because from_chars also accepts "inf" and "nan".
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
    return {Number::NotANumber, 0};
  }
  return {percent ? Number::PercentText : Number::Plain, v};
}

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// Whole numbers that a 64-bit integer holds exactly enough for a place or an amount.
constexpr double kLargestWhole = 9007199254740992.0;  // 2^53

// Turns one table row into a prize, or returns the reason it can't. The row must have at least one
// cell, since row[0] is read unchecked; parse_formula_grid skips empty rows before calling. A
// column index is unset when the header lacks that column.
Result<FormulaPrize> prize_of_row(const std::vector<Cell>& row, std::optional<size_t> place_col,
                                  std::optional<size_t> sex_col, std::optional<size_t> pct_col,
                                  std::optional<size_t> amount_col,
                                  std::optional<size_t> source_col) {
  static const Cell kEmpty;
  // Covers both a column missing from the header and a row shorter than the header. The fallback
  // cell is static because the lambda returns a reference, which must outlive the call.
  auto at = [&](std::optional<size_t> c) -> const Cell& {
    return c && *c < row.size() ? row[*c] : kEmpty;
  };
  FormulaPrize p;
  p.name = sheets::cell_text(row[0]);

  Number place = number_of(at(place_col));
  if (place.kind == Number::NotANumber) return Error{"อันดับต้องเป็นตัวเลข"};
  if (place.kind != Number::Empty) {
    // 2.5 fails the trunc test and 0 fails the lower bound. The upper bound also keeps the cast to
    // int64_t below within range, as converting an oversized double is undefined behaviour.
    if (place.value < 1 || place.value != std::trunc(place.value) || place.value > kLargestWhole) {
      return Error{"อันดับต้องเป็นเลขจำนวนเต็มตั้งแต่ 1"};
    }
    p.rank = static_cast<int64_t>(place.value);
    std::string sex = sheets::cell_text(at(sex_col));
    // Only an exact match selects one sex; a blank, "ชาย/หญิง" or any other text becomes "each".
    // This runs only when a place is given, so a special prize without a place leaves sex unset.
    p.sex = sex == "ชาย" ? "male" : sex == "หญิง" ? "female" : "each";
  }

  Number pct = number_of(at(pct_col));
  if (pct.kind == Number::NotANumber) return Error{"% ต้องเป็นตัวเลข"};
  if (pct.kind != Number::Empty) {
    if (pct.value <= 0) return Error{"% ต้องมากกว่า 0"};
    // A cell formatted as a percentage holds the fraction: 0.25 shows 25 %.
    p.percent = pct.kind == Number::Plain && pct.value <= 1 ? pct.value * 100 : pct.value;
  }

  Number amount = number_of(at(amount_col));
  if (amount.kind == Number::NotANumber) return Error{"จำนวนเงินต้องเป็นตัวเลข"};
  if (amount.kind != Number::Empty) {
    // Tested before rounding, because -0.4 would otherwise round to zero and pass. Zero itself is
    // accepted.
    if (amount.value < 0) return Error{"จำนวนเงินติดลบไม่ได้"};
    double rounded = std::round(amount.value);  // halves away from zero
    if (rounded > kLargestWhole) return Error{"จำนวนเงินมากเกินไป"};
    p.amount = static_cast<int64_t>(rounded);
  }

  // The two flags are equal when both values are given or when neither is, so this one test
  // enforces exactly one of percent and amount.
  if (p.percent.has_value() == p.amount.has_value()) {
    return Error{"ใส่ % หรือ จำนวนเงิน (บาท) อย่างใดอย่างหนึ่ง"};
  }
  // A substring match, so "เงินสำรอง" selects the reserve. Any other text falls back to the prize
  // budget.
  p.source = contains(sheets::cell_text(at(source_col)), "สำรอง") ? "reserve" : "budget";
  return p;
}

// ---- the formula file ----

fs::path formulas_file(const fs::path& dir) { return dir / kFileName; }

// All three signs must agree: the name, exactly ten prizes, and "each" on every prize. A user's
// own formula under the same name is kept if it differs in the count or in any prize's sex. An
// unset sex also counts as different.
bool is_legacy_seeded_formula(const PrizeFormula& f) {
  if (f.name != kLegacyName || f.prizes.size() != 10) return false;
  for (const auto& p : f.prizes) {
    if (p.sex != "each") return false;
  }
  return true;
}

// The file's records, checked field by field; the reason names what is wrong.
Result<std::vector<PrizeFormula>> formulas_from_json(const Json& j) {
  if (!j.is_array()) return Error{"ข้อมูลต้องเป็นรายการสูตร"};
  std::vector<PrizeFormula> out;
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& f = j[i];
    std::string where = "สูตรที่ " + std::to_string(i + 1);
    // The contains calls must come before the indexing: on a const Json, operator[] with a missing
    // key is undefined behaviour. Short-circuiting keeps that order.
    if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("prizes") ||
        !f["prizes"].is_array()) {
      return Error{where + " ไม่ถูกต้อง"};
    }
    PrizeFormula formula{f["name"].get<std::string>(), {}};
    for (const Json& p : f["prizes"]) {
      // Returns a shared null for a missing key, so each check below handles "missing" and "null"
      // alike. If the entry is not an object, find yields end and every field is null; the
      // is_object test then rejects it.
      auto field = [&](const char* key) -> const Json& {
        static const Json null_value;
        auto it = p.find(key);
        return it == p.end() ? null_value : *it;
      };
      const Json &name = field("name"), &rank = field("rank"), &sex = field("sex"),
                 &percent = field("percent"), &amount = field("amount"), &source = field("source");
      bool valid =
          p.is_object() && name.is_string() && (rank.is_null() || rank.is_number_integer()) &&
          (sex.is_null() || sex.is_string()) && (percent.is_null() || percent.is_number()) &&
          (amount.is_null() || amount.is_number_integer()) &&
          (source.is_null() || source.is_string());
      if (!valid) return Error{where + " มีรายการรางวัลที่ไม่ถูกต้อง"};
      FormulaPrize prize;
      prize.name = name.get<std::string>();
      if (!rank.is_null()) prize.rank = rank.get<int64_t>();
      if (!sex.is_null()) prize.sex = sex.get<std::string>();
      if (!percent.is_null()) prize.percent = percent.get<double>();
      if (!amount.is_null()) prize.amount = amount.get<int64_t>();
      // A record without a source is read as paid from the budget, the same default that
      // prize_of_row gives.
      prize.source = source.is_null() ? "budget" : source.get<std::string>();
      formula.prizes.push_back(std::move(prize));
    }
    out.push_back(std::move(formula));
  }
  return out;
}

// The caller must hold file_mutex, because this read can also write: when legacy entries are
// dropped, the shorter list is saved back at once. If that save fails, the whole read fails with
// its error.
Result<std::vector<PrizeFormula>> read_formulas_locked() {
  auto dir = data_dir();
  if (!dir) return dir.error();
  fs::path path = formulas_file(*dir);
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) return std::vector<PrizeFormula>{};  // typically: no file yet
  auto unreadable = [](const std::string& why) {
    return Error{
        format_message("อ่านไฟล์ prize-formulas.json ไม่ได้ ({}) — ลบไฟล์นี้แล้วนำเข้าสูตรใหม่", {why})};
  };
  // Checked before the contents are loaded, so an oversized file is never pulled into memory.
  if (size > kMaxFileBytes) return unreadable("ไฟล์ใหญ่ผิดปกติ");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{std::error_code(errno, std::generic_category()).message()};
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return Error{"อ่านไฟล์ prize-formulas.json ไม่สำเร็จ"};
  // With exceptions turned off, a syntax error yields a discarded value instead of a throw.
  Json j = Json::parse(ss.str(), nullptr, false);
  if (j.is_discarded()) {
    // Parse again for the parser's own message.
    try {
      [[maybe_unused]] Json again = Json::parse(ss.str());
    } catch (const Json::parse_error& e) {
      return unreadable(e.what());
    }
    return unreadable("JSON ไม่ถูกต้อง");
  }
  auto formulas = formulas_from_json(j);
  if (!formulas) return unreadable(formulas.message());
  size_t before = formulas->size();
  std::erase_if(*formulas, is_legacy_seeded_formula);
  // Saves only when something was removed, so an ordinary read leaves the file untouched.
  if (formulas->size() != before) {
    if (auto st = write_formulas(*formulas); !st) return st.error();
  }
  return formulas;
}

// ---- the template ----

struct WorkbookCloser {
  // Frees the workbook without writing it out. It runs on early returns only, since the normal
  // path releases the pointer to workbook_close.
  void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};

Status template_failed(const std::string& why) {
  return Error{format_message("บันทึกแม่แบบไม่สำเร็จ ({}) — ถ้าไฟล์เปิดอยู่ใน Excel ให้ปิดก่อน", {why})};
}

}  // namespace

Json formula_to_json(const PrizeFormula& formula) {
  Json prizes = Json::array();
  for (const auto& p : formula.prizes) {
    prizes.push_back(Json{{"name", p.name},
                          {"rank", opt_json(p.rank)},
                          {"sex", opt_json(p.sex)},
                          {"percent", opt_json(p.percent)},
                          {"amount", opt_json(p.amount)},
                          {"source", p.source}});
  }
  return Json{{"name", formula.name}, {"prizes", std::move(prizes)}};
}

// Finds the name row and the table header by their text in the first column, not by fixed
// positions, so rows may be added above them. The first bad row ends the import with its row
// number; no partial formula is returned.
Result<PrizeFormula> parse_formula_grid(const sheets::CellGrid& grid,
                                        const std::string& fallback_name) {
  auto first_text = [&](size_t r) {
    return grid[r].empty() ? std::string() : sheets::cell_text(grid[r][0]);
  };

  std::optional<std::string> name;
  for (size_t r = 0; r < grid.size(); ++r) {
    if (first_text(r).starts_with("ชื่อสูตร")) {
      if (grid[r].size() > 1) {
        std::string given = sheets::cell_text(grid[r][1]);
        if (!given.empty()) name = given;
      }
      // Stops at the first label row even when the cell beside it is blank; the fallback name is
      // then used.
      break;
    }
  }
  if (!name) {
    if (fallback_name.empty()) return Error{"ไม่พบชื่อสูตร — กรอกช่องข้าง \"ชื่อสูตร\" ในแถวแรก"};
    name = fallback_name;
  }

  std::optional<size_t> header;
  for (size_t r = 0; r < grid.size(); ++r) {
    if (contains(first_text(r), "ชื่อรางวัล")) {
      header = r;
      break;
    }
  }
  if (!header) {
    return Error{"ไม่พบหัวตาราง \"ชื่อรางวัล\" — ใช้แม่แบบจากปุ่ม \"ดาวน์โหลดแม่แบบ Excel\""};
  }

  // Returns the leftmost header cell containing any of the words, so "% ของงบ" matches "%" and
  // columns may stand in any order. A missing column is not an error here; prize_of_row treats its
  // cells as blank.
  auto column = [&](std::initializer_list<std::string_view> words) -> std::optional<size_t> {
    const auto& cells = grid[*header];
    for (size_t c = 0; c < cells.size(); ++c) {
      std::string text = sheets::cell_text(cells[c]);
      for (std::string_view w : words) {
        if (contains(text, w)) return c;
      }
    }
    return std::nullopt;
  };
  auto place_col = column({"อันดับ"}), sex_col = column({"เพศ"}), pct_col = column({"%"}),
       amount_col = column({"บาท", "จำนวนเงิน"}), source_col = column({"จ่ายจาก"});

  PrizeFormula formula{*name, {}};
  for (size_t r = *header + 1; r < grid.size(); ++r) {
    if (grid[r].empty() || first_text(r).empty()) continue;
    auto prize = prize_of_row(grid[r], place_col, sex_col, pct_col, amount_col, source_col);
    if (!prize) {
      // Grid rows count from zero and the message from one, so grid row 3 is reported as row 4.
      return Error{format_message("แถว {} ({}): {}",
                                  {std::to_string(r + 1), first_text(r), prize.message()})};
    }
    formula.prizes.push_back(std::move(*prize));
  }
  if (formula.prizes.empty()) return Error{"ไม่พบรายการรางวัลใต้หัวตาราง"};
  return formula;
}

Result<PrizeFormula> parse_formula_workbook(sheets::Workbook& book,
                                            const std::string& fallback_name) {
  const auto& names = book.sheet_names();
  if (names.empty()) return Error{"ไฟล์ Excel ไม่มีชีต"};
  // Only the first sheet is read, which is why the template puts its instructions on the second.
  auto grid = book.read_sheet(0);
  if (!grid) {
    // Past the whole read's budget the workbook as such cannot be opened,
    // as the athlete import says of the same file.
    if (book.over_budget()) return Error{sheets::open_failed_message(grid.message())};
    return Error{sheets::sheet_failed_message(names[0], grid.message())};
  }
  return parse_formula_grid(*grid, fallback_name);
}

Result<PrizeFormula> parse_formula_xlsx(const fs::path& path) {
  auto book = sheets::open_workbook(path);
  if (!book) return Error{sheets::open_failed_message(book.message())};
  // The file name without its extension serves as the fallback, so "top4.xlsx" with no name filled
  // in becomes formula "top4".
  return parse_formula_workbook(**book, utf8_lossy(path.stem().string()));
}

Result<std::vector<PrizeFormula>> read_formulas() {
  std::lock_guard lock(file_mutex());
  return read_formulas_locked();
}

// Takes no lock itself, because its callers in this file already hold file_mutex; locking here
// would block them on their own lock. The list given replaces the whole file.
Status write_formulas(const std::vector<PrizeFormula>& formulas) {
  auto dir = data_dir();
  if (!dir) return dir.error();
  Json j = Json::array();
  for (const auto& f : formulas) j.push_back(formula_to_json(f));
  return write_file_atomically(formulas_file(*dir),
                               j.dump(2, ' ', false, Json::error_handler_t::replace));
}

Status write_formula_template(const fs::path& path) {
  // The workbook goes to a temporary file beside the target and replaces it
  // only when complete, so a failed save leaves any earlier file whole.
  fs::path tmp = temp_path_beside(path);
  lxw_workbook_options options{};
  options.constant_memory = LXW_FALSE;
  std::unique_ptr<lxw_workbook, WorkbookCloser> wb(workbook_new_opt(tmp.c_str(), &options));
  if (!wb) return template_failed("สร้างไฟล์ไม่ได้");

  lxw_format* bold = workbook_add_format(wb.get());
  format_set_bold(bold);
  lxw_format* boxed = workbook_add_format(wb.get());
  format_set_border(boxed, LXW_BORDER_THIN);
  lxw_format* header = workbook_add_format(wb.get());
  format_set_bold(header);
  format_set_bg_color(header, 0xE5E7EB);
  format_set_pattern(header, LXW_PATTERN_SOLID);
  format_set_border(header, LXW_BORDER_THIN);

  lxw_worksheet* ws = workbook_add_worksheet(wb.get(), "สูตรรางวัล");
  worksheet_write_string(ws, 0, 0, "ชื่อสูตร", bold);
  worksheet_write_string(ws, 0, 1, "Top 4 + น้ำใจนักกีฬา", boxed);
  const char* headers[] = {"ชื่อรางวัล", "อันดับ", "เพศ", "% ของงบ", "จำนวนเงิน (บาท)", "จ่ายจาก"};
  // The header sits on the third row with a blank row above it. These texts must keep the words
  // that parse_formula_grid searches for, or the template could not be imported again.
  for (lxw_col_t c = 0; c < 6; ++c) worksheet_write_string(ws, 2, c, headers[c], header);

  struct Example {
    const char* name;
    std::optional<double> rank;
    const char* sex;
    std::optional<double> percent, amount;
    const char* source;
  };
  // Each example fills either percent or amount, as the importer demands. The last has no place
  // and so shows a special prize, here paid from the reserve.
  const Example examples[] = {
      {"ชนะเลิศ", 1, "ชาย/หญิง", 35, std::nullopt, "งบรางวัล"},
      {"รองชนะเลิศอันดับ 1", 2, "ชาย/หญิง", 26, std::nullopt, "งบรางวัล"},
      {"รองชนะเลิศอันดับ 2", 3, "ชาย/หญิง", 17, std::nullopt, "งบรางวัล"},
      {"ชมเชย", 4, "ชาย/หญิง", std::nullopt, 100, "งบรางวัล"},
      {"น้ำใจนักกีฬา", std::nullopt, "", std::nullopt, 200, "เงินสำรอง"},
  };
  lxw_row_t row = 3;
  for (const auto& e : examples) {
    auto number = [&](lxw_col_t c, std::optional<double> v) {
      if (v) {
        worksheet_write_number(ws, row, c, *v, boxed);
      } else {
        // A blank cell is written with its format so that the border still appears around empty
        // fields.
        worksheet_write_blank(ws, row, c, boxed);
      }
    };
    auto text = [&](lxw_col_t c, const char* v) {
      if (*v) {
        worksheet_write_string(ws, row, c, v, boxed);
      } else {
        worksheet_write_blank(ws, row, c, boxed);
      }
    };
    text(0, e.name);
    number(1, e.rank);
    text(2, e.sex);
    number(3, e.percent);
    number(4, e.amount);
    text(5, e.source);
    ++row;
  }
  const double widths[] = {24, 8, 12, 10, 16, 12};
  for (lxw_col_t c = 0; c < 6; ++c) worksheet_set_column(ws, c, c, widths[c], nullptr);

  lxw_worksheet* help = workbook_add_worksheet(wb.get(), "วิธีกรอก");
  worksheet_write_string(help, 0, 0, "วิธีกรอกสูตรรางวัล (แก้เฉพาะชีตแรก \"สูตรรางวัล\")", bold);
  const char* lines[] = {
      "ชื่อสูตร — ชื่อที่จะขึ้นในเมนู \"สร้างจากสูตร\" (นำเข้าชื่อซ้ำ = แทนที่สูตรเดิม)",
      "ชื่อรางวัล — ห้ามว่าง แถวที่ชื่อว่างจะถูกข้าม",
      "อันดับ — ใส่เลขอันดับเพื่อให้ชื่อผู้ชนะขึ้นเองจากคะแนน / เว้นว่าง = รางวัลพิเศษ "
      "พิมพ์ชื่อผู้ได้รับเองในโปรแกรม",
      "เพศ — ชาย/หญิง (หรือเว้นว่าง) = ให้ทั้งชายและหญิง อันดับละรางวัล / ชาย = เฉพาะชาย / หญิง = "
      "เฉพาะหญิง",
      "% ของงบ — % ของงบรางวัลของเพศนั้น (ถ้าจ่ายจากเงินสำรอง = % ของเงินสำรอง) พิมพ์ 30 หรือ "
      "30% ก็ได้",
      "จำนวนเงิน (บาท) — ใช้แทน % ได้ ใส่อย่างใดอย่างหนึ่งต่อแถว",
      "จ่ายจาก — งบรางวัล หรือ เงินสำรอง (เว้นว่าง = งบรางวัล) ถ้างบรางวัลไม่พอ "
      "โปรแกรมดึงเงินสำรองมาสมทบให้",
      "Gate in One — ไม่ต้องใส่ในสูตร โปรแกรมให้รางวัลคนที่ตีได้เองจากใบคะแนน (แถวชื่อ Gate in "
      "One ในสูตรจะถูกข้าม)",
  };
  // The bound must match the number of entries in lines. They fill rows 2 to 9, and the closing
  // note goes to row 11 after a gap.
  for (lxw_row_t i = 0; i < 8; ++i) worksheet_write_string(help, 2 + i, 0, lines[i], nullptr);
  worksheet_write_string(help, 11, 0,
                         "ยอดที่คิดจาก % ถูกปัดลงเป็นเงินสดตาม cashRoundingStep ใน config.json", nullptr);
  worksheet_set_column(help, 0, 0, 110, nullptr);

  // workbook_close writes the file and frees the workbook whether or not it succeeds, so ownership
  // is released first to avoid a second free.
  lxw_error e = workbook_close(wb.release());
  if (e != LXW_NO_ERROR) {
    std::error_code ignored;
    // A failed removal is ignored so that the user sees the reason the save itself failed.
    fs::remove(tmp, ignored);
    return template_failed(e == LXW_ERROR_CREATING_XLSX_FILE || e == LXW_ERROR_CREATING_TMPFILE
                               ? std::string(std::strerror(errno))
                               : std::string(lxw_strerror(e)));
  }
  if (auto st = replace_file(tmp, path); !st) return template_failed(st.message());
  return {};
}

// ---- commands ----

namespace commands {

Result<Json> list_prize_formulas(AppState&, Args& a) {
  if (!a.ok()) return a.error();
  auto formulas = read_formulas();
  if (!formulas) return formulas.error();
  Json out = Json::array();
  for (const auto& f : *formulas) out.push_back(formula_to_json(f));
  return out;
}

Result<Json> import_prize_formula(AppState&, Args& a) {
  auto path = a.path("path");
  if (!a.ok()) return a.error();
  // The workbook is parsed before the lock is taken, so a slow or faulty file does not hold up
  // other commands.
  auto formula = parse_formula_xlsx(path);
  if (!formula) return formula.error();
  // Held from the read to the write, so that no other import or delete can slip in between and be
  // overwritten.
  std::lock_guard lock(file_mutex());
  auto stored = read_formulas_locked();
  if (!stored) return stored.error();
  // Removes every stored formula with this exact name before adding the new one, so a re-import
  // replaces the old formula and moves it to the end of the list.
  std::erase_if(*stored, [&](const PrizeFormula& f) { return f.name == formula->name; });
  stored->push_back(*formula);
  if (auto st = write_formulas(*stored); !st) return st.error();
  return formula_to_json(*formula);
}

Result<Json> delete_prize_formula(AppState&, Args& a) {
  std::string name = a.text("name");
  if (!a.ok()) return a.error();
  std::lock_guard lock(file_mutex());
  auto stored = read_formulas_locked();
  if (!stored) return stored.error();
  // A name that is not stored removes nothing, and the command still succeeds.
  std::erase_if(*stored, [&](const PrizeFormula& f) { return f.name == name; });
  if (auto st = write_formulas(*stored); !st) return st.error();
  return Json(nullptr);
}

// Needs no file_mutex, since it writes only to the chosen path and does not touch the stored
// formulas.
Result<Json> export_prize_formula_template(AppState&, Args& a) {
  auto path = a.path("path");
  if (!a.ok()) return a.error();
  if (auto st = write_formula_template(path); !st) return st.error();
  return Json(nullptr);
}

}  // namespace commands

}  // namespace kestrune
