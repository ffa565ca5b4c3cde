// Any bytes as prize-formulas.json in the data folder: list the stored
// formulas, then delete one. A file that cannot be read must stay exactly as
// it was; one that can must list the same twice, and deleting a formula must
// keep every other one as it was listed.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "sandbox.hpp"

namespace {

using kestrune::Json;
using kestrune::fuzz::fail;

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_all(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& box = kestrune::fuzz::Sandbox::get();
  const auto path = box.data_dir() / "prize-formulas.json";
  const std::string input(reinterpret_cast<const char*>(data), size);
  write_all(path, input);

  auto listed = box.run("list_prize_formulas", "{}");
  if (listed.status != 200) {
    if (read_all(path) != input) fail("a refused prize-formulas.json was changed", listed.body);
    return 0;
  }
  if (auto again = box.run("list_prize_formulas", "{}"); again.body != listed.body)
    fail("prize-formulas.json listed twice gave two lists", listed.body + "\n" + again.body);

  Json formulas = Json::parse(listed.body);
  if (!formulas.is_array()) fail("the formula list is not a list", listed.body);
  const std::string name = formulas.empty() ? "ไม่มีสูตรนี้" : formulas[0].value("name", "");
  auto deleted = box.run("delete_prize_formula", Json{{"name", name}}.dump());
  if (deleted.status != 200) fail("deleting a formula failed", deleted.body);

  Json expected = Json::array();
  for (const auto& f : formulas)
    if (f.value("name", "") != name) expected.push_back(f);
  auto remaining = box.run("list_prize_formulas", "{}");
  if (remaining.status != 200 || Json::parse(remaining.body) != expected)
    fail("deleting one formula changed the others", remaining.body);
  return 0;
}
