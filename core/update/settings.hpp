// Where updates come from and who may sign them, and what a shell does once
// an update is installed. Built in at build time; kestrune-server may point
// a station at another server and key.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace kestrune {

using UpdatePublicKey = std::array<unsigned char, 32>;

// How the new copy is started once an update is installed: which program of
// the bundle, with which arguments and extra environment entries.
struct RelaunchSpec {
  std::string program = "kestrune";
  std::vector<std::string> arguments;
  std::vector<std::string> environment;  // "NAME=value", added to this process's own
  // The new copy waits until this process has ended before it starts, so it
  // never meets this one's window, port or data-folder lock.
  bool after_this_process_ends = true;
};

struct UpdateSettings {
  // Base address of the update server; empty when this build checks nowhere.
  std::string server;
  // The key every manifest must be signed with; none: no manifest is trusted.
  std::optional<UpdatePublicKey> public_key;
  RelaunchSpec relaunch;
  // The running program, whose bundle an update replaces; the system's
  // answer when empty. Tests point it into a bundle of their own.
  std::filesystem::path program_path;
  // Lets go of the data folder just before the new copy starts, so that the
  // new copy can take it; and takes it back when the new copy could not be
  // started, since this one then keeps running. Set by the shell that holds
  // the folder.
  std::function<void()> release_data_dir;
  std::function<void()> retake_data_dir;
  // Ends the application after the new copy has been started. Set by the
  // shell; without it an installed update leaves this process running.
  std::function<void()> quit;
};

// The settings this build was made with.
UpdateSettings built_in_update_settings();

// A public key from its standard Base64 text (32 bytes). Error text when the
// text is not one.
Result<UpdatePublicKey> decode_public_key(std::string_view base64);

}  // namespace kestrune
