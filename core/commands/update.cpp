// Self-update commands: checking a manifest and installing a package.
#include "update/update.hpp"

#include "commands/commands.hpp"
#include "platform/platform.hpp"
#include "product.hpp"
#include "update/install.hpp"
#include "util/text.hpp"

namespace kestrune::commands {

namespace {

// The package travels as the request body itself. A body that reads as JSON
// is a call with arguments, which this command does not take. An empty body
// is a download that brought nothing: the package check refuses it as
// incomplete.
bool is_raw_package(std::string_view body) { return body.empty() || !Json::accept(body); }

}  // namespace

Result<Json> check_update(AppState& state, Args& a) {
  std::string manifest = a.text("manifest");
  if (!a.ok()) return a.error();
  auto found = check(manifest, kVersion, state.update.public_key, platform::update_platform());
  if (!found) return found.error();
  auto pending = state.pending_update.lock();
  if (!pending) return pending.error();
  if (!*found) {
    **pending = std::nullopt;
    return Json(nullptr);
  }
  **pending = (*found)->asset;
  return to_json((*found)->info);
}

Result<Json> install_update(AppState&, Args&) { return Error{std::string(kNotRawBytes)}; }

Result<Json> install_update_package(AppState& state, std::string_view body) {
  if (!is_raw_package(body)) return Error{std::string(kNotRawBytes)};
  std::optional<UpdateAsset> asset;
  {
    auto pending = state.pending_update.lock();
    if (!pending) return pending.error();
    asset = **pending;
  }
  if (!asset) return Error{std::string(kNotChecked)};
  if (auto ok = verify_download(*asset, body); !ok) return ok.error();
  {
    // Every tournament file is closed before its program is replaced.
    auto cache = state.connection_cache.lock();
    if (!cache) return cache.error();
    (*cache)->clear();
  }
  auto bundle = state.update.program_path.empty() ? install(body)
                                                  : install_for(state.update.program_path, body);
  if (!bundle) return bundle.error();
  if (state.update.release_data_dir) state.update.release_data_dir();
  if (auto started = platform::start_new_copy(*bundle, state.update.relaunch); !started) {
    if (state.update.retake_data_dir) state.update.retake_data_dir();
    return Error{
        format_message("เปิดโปรแกรมใหม่ไม่ได้ ({}) — เปิดเองได้เลย อัปเดตเสร็จแล้ว", {started.message()})};
  }
  if (state.update.quit) state.update.quit();
  return Json(nullptr);
}

}  // namespace kestrune::commands
