// kestrune: the desktop application. The core's set-up runs first, on this
// thread and before any window; then the window "main" shows the interface.
#include <sodium.h>

#include <iostream>

#include "desktop_app.hpp"
#include "setup.hpp"
#include "storage/paths.hpp"
#include "util/allocator.hpp"
#include "webview.hpp"
#include "worker_pool.hpp"

namespace {

// Enough threads for a few commands at once; database work is serialised by
// the core anyway, so more would only wait.
constexpr std::size_t kWorkers = 4;

}  // namespace

int main() {
  kestrune::tune_allocator();
  if (sodium_init() < 0) {
    std::cerr << "libsodium failed to start\n";
    return 1;
  }
  // One process per data folder: a second one says so and stops, before any
  // window of its own and before it touches a file.
  kestrune::DataDirLock lock;
  if (auto dir = kestrune::data_dir()) {
    auto taken = kestrune::lock_data_dir(*dir);
    if (!taken) {
      std::cerr << taken.message() << "\n";
      kestrune::desktop::show_startup_error(taken.message());
      return 1;
    }
    lock = std::move(*taken);
  }

  // A legacy database that cannot be split stops here, before any window.
  auto state = kestrune::setup();
  if (!state) {
    std::cerr << state.message() << "\n";
    return 1;
  }

  auto made = kestrune::desktop::make_backend();
  if (!made.backend) {
    std::cerr << made.error << "\n";
    return 1;
  }
  kestrune::desktop::Backend& backend = *made.backend;
  // An installed update ends this copy once the new one has been started;
  // the new one waits for that before it opens its window.
  (*state)->update.relaunch.program = "kestrune";
  (*state)->update.release_data_dir = [&lock] { lock.release(); };
  (*state)->update.retake_data_dir = [&lock] {
    if (auto dir = kestrune::data_dir()) {
      if (auto taken = kestrune::lock_data_dir(*dir)) lock = std::move(*taken);
    }
  };
  (*state)->update.quit = [&backend] {
    backend.post([&backend] {
      backend.close_all_windows();
      backend.quit();
    });
  };
  kestrune::desktop::WorkerPool pool(kWorkers);
  kestrune::desktop::DesktopApp app(**state, *made.backend, pool);
  if (auto error = app.open_main_window()) {
    std::cerr << *error << "\n";
    return 1;
  }
  made.backend->run();

  // Commands already asked for still finish (their answers have no window
  // left to go to), so nothing the user saved is cut off halfway.
  pool.shutdown();
  return 0;
}
