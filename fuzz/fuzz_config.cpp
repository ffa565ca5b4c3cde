// Any bytes as config.json in the data folder: read it the way the interface
// asks for it, then save the age divisions into it. A file that cannot be
// read must stay exactly as it was; one that can must read the same twice,
// and saving the divisions must keep every other member as it was.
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

constexpr const char* kDivisions =
    R"({"divisions":[{"key":"open","label":"ทั่วไป","minAge":18,"maxAge":59},)"
    R"({"key":"senior","label":"อาวุโส","minAge":60,"maxAge":null}]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& box = kestrune::fuzz::Sandbox::get();
  const auto path = box.data_dir() / "config.json";
  const std::string input(reinterpret_cast<const char*>(data), size);
  write_all(path, input);

  auto first = box.run("get_app_config", "{}");
  if (first.status != 200) {
    if (read_all(path) != input) fail("a refused config.json was changed", first.body);
  } else if (auto again = box.run("get_app_config", "{}"); again.body != first.body) {
    fail("config.json read twice gave two answers", first.body + "\n" + again.body);
  }

  const std::string before = read_all(path);
  auto saved = box.run("save_age_divisions", kDivisions);
  const std::string after = read_all(path);
  if (saved.status != 200) {
    if (after != before) fail("a refused division save changed config.json", saved.body);
    return 0;
  }
  Json old_config = Json::parse(before, nullptr, false);
  Json new_config = Json::parse(after, nullptr, false);
  if (!new_config.is_object()) fail("the saved config.json is not a JSON object", after);
  if (new_config["ageDivisions"] != Json::parse(kDivisions)["divisions"])
    fail("the saved divisions differ", after);
  if (old_config.is_object()) {
    for (const auto& [key, value] : old_config.items()) {
      if (key != "ageDivisions" && (!new_config.contains(key) || new_config[key] != value))
        fail("saving the divisions changed another member", key);
    }
  }
  return 0;
}
