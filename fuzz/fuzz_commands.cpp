// Any bytes as a few commands with their arguments, run the way the shells
// run them (the JSON body decoded, the command dispatched, the answer
// encoded) against a prepared data folder. One command per line:
//   <command name> <JSON arguments>
// Every answer must be JSON, and every tournament file must still pass the
// engine's own check afterwards.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sandbox.hpp"

namespace {
constexpr int kMaxCommands = 8;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrune::fuzz::Sandbox;
  Sandbox& box = Sandbox::get();
  box.reset();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (int n = 0; n < kMaxCommands && !rest.empty(); ++n) {
    std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    auto space = line.find(' ');
    std::string_view command = line.substr(0, space);
    std::string_view body =
        space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    (void)box.run(command, body);
  }
  box.finish();
  return 0;
}
