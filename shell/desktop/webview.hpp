// The small API between the desktop application and the native window
// system. Everything native (windows, web views, the app scheme, dialogs,
// printing, the main loop) lives in one backend file per system; the rest of
// the application only sees this header.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::desktop {

// The scheme and host the interface is served from: kestrune://app/
inline constexpr std::string_view kScheme = "kestrune";
inline constexpr std::string_view kOrigin = "kestrune://app";

// The label of the window that starts with the application; closing it quits.
inline constexpr std::string_view kMainLabel = "main";

struct WindowOptions {
  std::string label;
  std::string url;  // an address on the app scheme
  std::string title;
  int width = 1280;
  int height = 800;
  int min_width = 0;  // 0: no minimum
  int min_height = 0;
  std::optional<int> x;  // no position: the window system places the window
  std::optional<int> y;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot: "xlsx"
};

struct FileDialogOptions {
  enum class Kind { open, save };
  Kind kind = Kind::open;
  std::string title;
  std::string default_path;  // save: the proposed file name, or a full path
  std::vector<FileFilter> filters;
  bool multiple = false;  // open: several files may be chosen
};

// One request of a page to the app scheme.
struct SchemeRequest {
  std::string method;  // "GET", "POST"
  std::string path;    // "/invoke/list_tournaments", without the query
  std::string body;
  std::string window;  // label of the window whose page asked
};

struct SchemeResponse {
  int status = 200;
  std::string mime = "application/json; charset=utf-8";
  std::string body;
  // Embedded files are answered without a copy: when set, these bytes are
  // sent instead of body. They must live as long as the program.
  const unsigned char* static_data = nullptr;
  std::size_t static_size = 0;
};

// The answer for an address that names nothing of the application.
inline SchemeResponse not_found_response() {
  SchemeResponse r;
  r.status = 404;
  r.mime = "text/plain; charset=utf-8";
  r.body = "ไม่พบไฟล์";
  return r;
}

// Answers one request. Called exactly once, on the main thread.
using Reply = std::function<void(SchemeResponse)>;

class Backend {
 public:
  virtual ~Backend() = default;

  // Every request of every window to the app scheme, on the main thread.
  virtual void on_request(std::function<void(SchemeRequest, Reply)> handler) = 0;
  // A window went away (closed by the user or by close_window), on the main thread.
  virtual void on_window_closed(std::function<void(const std::string& label)> handler) = 0;

  // Opens a window showing url. Error text when it cannot be created.
  virtual std::optional<std::string> open_window(const WindowOptions& options) = 0;
  virtual bool has_window(const std::string& label) = 0;
  // Each answers false when no window has that label.
  virtual bool focus_window(const std::string& label) = 0;
  virtual bool close_window(const std::string& label) = 0;
  virtual void close_all_windows() = 0;
  virtual bool set_fullscreen(const std::string& label, bool fullscreen) = 0;
  virtual std::optional<bool> is_fullscreen(const std::string& label) = 0;

  // Runs a script in the page of every open window.
  virtual void run_script_in_all_windows(const std::string& script) = 0;

  // Shows the native file dialog over the given window; done receives the
  // chosen paths, none when the user cancelled. done runs on the main thread.
  virtual void ask_for_files(const FileDialogOptions& options, const std::string& parent_label,
                             std::function<void(std::vector<std::string>)> done) = 0;

  // Hands a task to the main loop; callable from any thread.
  virtual void post(std::function<void()> task) = 0;

  // Runs the main loop until quit().
  virtual void run() = 0;
  virtual void quit() = 0;
};

// The backend of the system this program is built for. Error text when the
// window system cannot be reached.
struct BackendOrError {
  std::unique_ptr<Backend> backend;
  std::string error;
};
BackendOrError make_backend();

// The title of the dialog that explains why the application cannot start.
inline constexpr const char* kStartupErrorTitle = "Kestrune — เปิดโปรแกรมไม่ได้";

// Shows why the application cannot start in a native dialog and waits until
// the user closes it. Without a screen it shows nothing.
void show_startup_error(const std::string& message);

// Tests only, never called by the application: from now on every print of
// the backend's windows goes without a dialog to the PDF file at path, with
// the same page setup a dialog would have been given; done receives the
// error text, or nothing, once the file is written.
void print_to_file_for_tests(Backend& backend, const std::string& path,
                             std::function<void(const std::string&)> done);

}  // namespace kestrune::desktop
