// The desktop application above the native backend: it answers every
// request of the pages (the interface, the commands, the platform services)
// and decides what closing a window means. Nothing native in here.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "webview.hpp"
#include "worker_pool.hpp"

namespace kestrune {
struct AppState;
namespace live {
class LivePage;
class StationPort;
}  // namespace live
}  // namespace kestrune

namespace kestrune::desktop {

// The largest body a request to path may carry: a command's own limit (the
// update package is large, every JSON command small), a few MiB for the
// platform services. The backend reads no more than this.
std::size_t max_request_body_for(std::string_view path);

class DesktopApp {
 public:
  // Registers itself with the backend; state, backend and pool must outlive it.
  DesktopApp(AppState& state, Backend& backend, WorkerPool& pool);
  // Closes the phones' live ranking port and the stations' port, if open.
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // Opens the window "main" with the interface; error text when it cannot.
  std::optional<std::string> open_main_window();

  // One request of a page. Commands go to the worker pool; their answer
  // comes back through the backend's main loop.
  void handle(SchemeRequest request, Reply reply);

  // What a closed window means: closing "main" closes the others and quits.
  void window_closed(const std::string& label);

 private:
  void invoke(const std::string& command, std::string body, Reply reply);
  void live(const std::string& action, std::string body, Reply reply);
  void stations(const std::string& action, std::string body, Reply reply);
  void ask_for_files(const FileDialogOptions& options, const std::string& window, Reply reply);

  AppState& state_;
  Backend& backend_;
  WorkerPool& pool_;
  // The phones' live ranking: off until the interface switches it on, and
  // gone with the application.
  std::unique_ptr<live::LivePage> live_;
  // The scoring stations' port: the same, for one tournament at a time.
  std::unique_ptr<live::StationPort> stations_;
};

// The main window's options: "main", "Kestrune", 1280 x 800, at least 800 x 600.
WindowOptions main_window_options();

}  // namespace kestrune::desktop
