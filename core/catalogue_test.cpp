// core/commands/catalogue.json lists every command with the argument keys its
// handler reads. The interface's typed commands (ui/src/platform/commands.ts)
// are held to the same file by a Vitest, so a command or key renamed on one
// side fails a test until the file and the other side follow.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bridge.hpp"
#include "test_support.hpp"

namespace kestrune {
namespace {

using Keys = std::map<std::string, std::string>;

std::map<std::string, Keys> listed_catalogue() {
  Json file = Json::parse(
      testing::read_file(fs::path(KESTRUNE_SOURCE_DIR) / "core" / "commands" / "catalogue.json"));
  std::map<std::string, Keys> out;
  for (const auto& [command, keys] : file.items()) {
    Keys& listed = out[command];
    for (const auto& [key, kind] : keys.items()) listed[key] = kind.get<std::string>();
  }
  return out;
}

std::string as_json(const Keys& keys) {
  Json out = Json::object();
  for (const auto& [key, kind] : keys) out[key] = kind;
  return out.dump();
}

class Catalogue : public testing::CoreTest {};

// Every handler reads all its keys before it checks ok(), so a call without
// arguments names each of them (and fails before it touches any tournament).
TEST_F(Catalogue, TheListedKeysAreTheKeysEachHandlerReads) {
  std::map<std::string, Keys> listed = listed_catalogue();
  const RequestJson no_arguments = RequestJson::object();
  for (const Command& command : command_catalogue()) {
    const std::string name(command.name);
    std::vector<Args::KeyRead> reads;
    Args args(command.name, no_arguments);
    args.record_reads(&reads);
    (void)command.handler(state_, args);
    Keys read;
    for (const auto& r : reads) read[r.key] = r.kind;

    auto found = listed.find(name);
    if (found == listed.end()) {
      ADD_FAILURE() << "catalogue.json does not list " << name << "; its keys: " << as_json(read);
      continue;
    }
    EXPECT_EQ(as_json(found->second), as_json(read))
        << "catalogue.json lists other keys than " << name << " reads";
    listed.erase(found);
  }
  for (const auto& [name, keys] : listed)
    ADD_FAILURE() << "catalogue.json lists " << name << ", which the bridge does not know";
}

}  // namespace
}  // namespace kestrune
