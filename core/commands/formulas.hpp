// Prize formulas: reusable prize lists kept in "prize-formulas.json" in the
// data directory, imported from workbooks that follow the template we write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "json.hpp"
#include "sheets/workbook_reader.hpp"
#include "util/result.hpp"

namespace kestrune {

struct FormulaPrize {
  std::string name;
  std::optional<int64_t> rank;
  std::optional<std::string> sex;  // "male", "female" or "each"; only with a rank
  std::optional<double> percent;
  std::optional<int64_t> amount;
  std::string source;  // "budget" or "reserve"
};

struct PrizeFormula {
  std::string name;
  std::vector<FormulaPrize> prizes;
};

Json formula_to_json(const PrizeFormula& formula);

// The formula of one sheet's used range. fallback_name is the file name
// without its extension, used when no row names the formula.
Result<PrizeFormula> parse_formula_grid(const sheets::CellGrid& grid,
                                        const std::string& fallback_name);

// The first sheet of an open workbook, with the workbook messages.
Result<PrizeFormula> parse_formula_workbook(sheets::Workbook& book,
                                            const std::string& fallback_name);

// A workbook file, opened by its extension.
Result<PrizeFormula> parse_formula_xlsx(const std::filesystem::path& path);

// The stored formulas; the legacy seeded formula is dropped (and the file
// rewritten without it).
Result<std::vector<PrizeFormula>> read_formulas();

// Replaces the formula file with the list, atomically.
Status write_formulas(const std::vector<PrizeFormula>& formulas);

// The template workbook a club fills in.
Status write_formula_template(const std::filesystem::path& path);

}  // namespace kestrune
