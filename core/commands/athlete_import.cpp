// Reading athlete workbooks and registering many athletes at once.
#include "commands/commands.hpp"
#include "sheets/workbook_reader.hpp"

namespace kestrune::commands {

// Every sheet as cell texts. Touches no tournament, so it takes no lock.
Result<Json> read_xlsx_sheets(AppState&, Args& a) {
  std::string path = a.text("path");
  if (!a.ok()) return a.error();
  auto grids = sheets::read_sheet_grids(path);
  if (!grids) return grids.error();
  Json out = Json::array();
  for (auto& g : *grids) {
    out.push_back(Json{{"name", std::move(g.name)}, {"rows", std::move(g.rows)}});
  }
  return out;
}

Result<Json> import_athletes(AppState&, Args&) { return not_ready("import_athletes"); }

}  // namespace kestrune::commands
