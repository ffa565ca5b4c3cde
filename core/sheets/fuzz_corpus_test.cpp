// Replays the committed fuzz corpus (fuzz/corpus/<target>/) through the same
// reading the fuzz targets do, so every file that once found a fault stays a
// test. The corpus also holds the seeds the fuzzers started from.
#include <gtest/gtest.h>

#include "commands/formulas.hpp"
#include "json.hpp"
#include "sheets/workbook_reader.hpp"
#include "test_support.hpp"

namespace kestrune::sheets {
namespace {

const fs::path kCorpus = fs::path(KESTRUNE_SOURCE_DIR) / "fuzz/corpus";

void read_everything(const std::string& bytes, const char* ext, bool formula) {
  auto book = open_workbook_bytes(bytes, ext);
  if (!book) return;
  if (formula) {
    auto f = parse_formula_workbook(**book, "สูตร");
    if (f) (void)formula_to_json(*f).dump(2);
    return;
  }
  (void)Json((*book)->sheet_names()).dump();
  for (size_t i = 0; i < (*book)->sheet_names().size(); ++i) {
    auto grid = (*book)->read_sheet(i);
    if (!grid) continue;
    for (const auto& row : *grid) {
      for (const auto& cell : row) {
        if (cell.kind == CellKind::Text) (void)Json(cell_text(cell)).dump();
      }
    }
  }
}

TEST(FuzzCorpus, EveryFileReadsWithoutFault) {
  struct Target {
    const char* dir;
    const char* ext;
    bool formula;
  };
  size_t files = 0;
  for (const Target& t : {Target{"xlsx", ".xlsx", false}, Target{"ods", ".ods", false},
                          Target{"xls", ".xls", false}, Target{"formula", ".xlsx", true}}) {
    for (const auto& entry : fs::directory_iterator(kCorpus / t.dir)) {
      SCOPED_TRACE(entry.path().string());
      read_everything(testing::read_file(entry.path()), t.ext, t.formula);
      ++files;
    }
  }
  EXPECT_GT(files, 0u);
}

}  // namespace
}  // namespace kestrune::sheets
