// The GTK 3 + WebKitGTK backend: windows with web views, the app scheme that
// serves the interface from memory, native file dialogs, printing and the
// main loop. Everything native of the desktop application on Linux is here.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop_app.hpp"
#include "platform/platform.hpp"
#include "print_page.hpp"
#include "product.hpp"
#include "routes.hpp"
#include "webview.hpp"
#include "window_icons.hpp"

namespace kestrune::desktop {

namespace {

// RAII for the GObjects this file creates or keeps.
struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GRef = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
  void operator()(gpointer p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFreeDeleter>;

// Wraps window.print so that it first hands over the page's current title
// and the paper its @page rules ask for (the later rule wins, as in CSS).
constexpr const char* kPrintTitleScript = R"((() => {
  const print = window.print;
  const sides = ['top', 'right', 'bottom', 'left'];
  const forPrint = (media) =>
    !media || media.length === 0 ||
    Array.from(media).some((m) => /^(all|print)$/i.test(m.trim()));
  const pageRules = (rules, found) => {
    for (const rule of Array.from(rules)) {
      if (rule instanceof CSSPageRule) {
        if (!rule.selectorText) found.push(rule);
      } else if (rule instanceof CSSMediaRule) {
        if (forPrint(rule.media)) pageRules(rule.cssRules, found);
      }
    }
    return found;
  };
  const pageRequest = () => {
    const request = {};
    const margin = sides.map(() => null);
    for (const sheet of Array.from(document.styleSheets)) {
      if (sheet.disabled || !forPrint(sheet.media)) continue;
      let rules;
      try { rules = sheet.cssRules; } catch (e) { continue; }
      for (const rule of pageRules(rules, [])) {
        const size = rule.style.getPropertyValue('size');
        if (size) request.size = size;
        sides.forEach((side, i) => {
          const value = rule.style.getPropertyValue('margin-' + side);
          if (value) margin[i] = value;
        });
      }
    }
    if (margin.every((m) => m !== null)) request.margin = margin;
    return request;
  };
  window.print = function () {
    try {
      const message = Object.assign({ title: String(document.title) }, pageRequest());
      window.webkit.messageHandlers.kestrunePrint.postMessage(JSON.stringify(message));
    } catch (e) {}
    return print.apply(window, arguments);
  };
})();)";

// For the start-up benchmark only (bench/desktop_bench.mjs sets
// KESTRUNE_REPORT_READY): the main window says "ready" on standard output once
// the home page shows the current tournament and has painted it. The bare
// window the benchmark compares against reports the same way.
constexpr const char* kReadyScript = R"((() => {
  const report = () =>
    requestAnimationFrame(() =>
      requestAnimationFrame(() => window.webkit.messageHandlers.kestruneReady.postMessage('')),
    );
  const shown = () => document.querySelector('.banner-title') !== null;
  if (shown()) return report();
  const watch = new MutationObserver(() => {
    if (!shown()) return;
    watch.disconnect();
    report();
  });
  watch.observe(document, { childList: true, subtree: true });
})();)";

void ready_reported(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
}

std::string app_origin_prefix() { return std::string(kOrigin) + "/"; }

// The body of a request, up to limit + 1 bytes (so a caller can tell that
// it was too large without holding all of it).
std::string read_body(GInputStream* stream, std::size_t limit) {
  std::string out;
  if (!stream) return out;
  char buffer[64 * 1024];
  while (out.size() <= limit) {
    gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  if (out.size() > limit + 1) out.resize(limit + 1);
  return out;
}

void finish_request(WebKitURISchemeRequest* request, SchemeResponse r) {
  GBytes* bytes;
  if (r.static_data) {
    bytes = g_bytes_new_static(r.static_data, r.static_size);
  } else {
    auto* owned = new std::string(std::move(r.body));
    bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
        owned);
  }
  gsize size = g_bytes_get_size(bytes);
  GRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);

  GRef<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(r.status), nullptr);
  // The web view wants the bare media type here; the charset travels in the header.
  std::string media_type = r.mime.substr(0, r.mime.find(';'));
  webkit_uri_scheme_response_set_content_type(response.get(), media_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", r.mime.c_str());
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

bool is_app_address(const char* uri) {
  return uri && std::string_view(uri).starts_with(app_origin_prefix());
}

bool opens_outside(const char* uri) {
  if (!uri) return false;
  std::string_view u(uri);
  return u.starts_with("https://") || u.starts_with("http://") || u.starts_with("mailto:");
}

constexpr const char* kPrintFaultTitle = "พิมพ์ไม่สำเร็จ";
constexpr const char* kPrintFailed =
    "พิมพ์ไม่สำเร็จ: เครื่องพิมพ์หรือไฟล์ที่เลือกรับงานพิมพ์นี้ไม่ได้ "
    "ลองเลือกเครื่องพิมพ์หรือชื่อไฟล์ใหม่แล้วพิมพ์อีกครั้ง";
constexpr const char* kPrintNoFile = "พิมพ์ไม่สำเร็จ: ไม่ได้เขียนไฟล์ ";

class GtkBackend;

// One print sent from the dialog, watched until the operation reports.
struct PrintWatch {
  GtkBackend* backend;
  std::string label;                     // the window that printed
  GRef<WebKitPrintOperation> operation;  // kept until it has reported
  std::string file;                      // the file it writes, when printing to one
  std::string error;
};

class GtkBackend final : public Backend {
 public:
  GtkBackend();
  ~GtkBackend() override;

  void on_request(std::function<void(SchemeRequest, Reply)> handler) override {
    request_handler_ = std::move(handler);
  }
  void on_window_closed(std::function<void(const std::string&)> handler) override {
    closed_handler_ = std::move(handler);
  }

  std::optional<std::string> open_window(const WindowOptions& options) override;
  bool has_window(const std::string& label) override { return windows_.count(label) > 0; }
  bool focus_window(const std::string& label) override;
  bool close_window(const std::string& label) override;
  void close_all_windows() override;
  bool set_fullscreen(const std::string& label, bool fullscreen) override;
  std::optional<bool> is_fullscreen(const std::string& label) override;
  void run_script_in_all_windows(const std::string& script) override;
  void ask_for_files(const FileDialogOptions& options, const std::string& parent_label,
                     std::function<void(std::vector<std::string>)> done) override;
  void post(std::function<void()> task) override;
  void run() override { gtk_main(); }
  void quit() override {
    if (gtk_main_level() > 0) gtk_main_quit();
  }

 private:
  struct Window {
    GtkBackend* backend;
    std::string label;
    GtkWidget* window;  // owned by GTK's list of toplevels until destroyed
    WebKitWebView* view;
    GRef<WebKitUserContentManager> content;
    bool fullscreen = false;
    PrintRequest print_request;  // what the page handed over as it asked to print
    bool print_request_arrived = false;
    int reloads = 0;  // after a lost page process
  };

  static void scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static void window_destroyed(GtkWidget*, gpointer window);
  static gboolean window_state_changed(GtkWidget*, GdkEventWindowState* event, gpointer window);
  static void title_changed(GObject*, GParamSpec*, gpointer window);
  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                WebKitPolicyDecisionType type, gpointer window);
  static gboolean print_requested(WebKitWebView*, WebKitPrintOperation* operation, gpointer window);
  static void web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                     gpointer window);
  static void print_title_received(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                   gpointer window);

  Window* window_of_view(WebKitWebView* view);
  void handle_scheme_request(WebKitURISchemeRequest* request);
  void print(Window& window, WebKitPrintOperation* operation);
  void print_without_dialog(WebKitPrintOperation* operation, GtkPrintSettings* settings);
  std::string print_folder() const;
  void report_print_fault(const std::string& label, const std::string& message);
  static void dialog_print_failed(WebKitPrintOperation*, GError* error, gpointer watch);
  static void dialog_print_finished(WebKitPrintOperation* operation, gpointer watch);
  static void file_print_failed(WebKitPrintOperation*, GError* error, gpointer self);
  static void file_print_finished(WebKitPrintOperation* operation, gpointer self);

  friend void kestrune::desktop::print_to_file_for_tests(
      Backend& backend, const std::string& path, std::function<void(const std::string&)> done);
  struct FilePrint {
    std::string path;
    std::function<void(const std::string&)> done;
  };
  std::optional<FilePrint> print_to_file_;  // tests only: print without a dialog
  std::string file_print_error_;

  GRef<WebKitWebContext> context_;
  GRef<WebKitSettings> settings_;
  GRef<GtkPrintSettings> print_settings_;  // the last used, proposed again
  std::string last_print_folder_;          // where the last print to a file went
  std::string last_folder_;                // where the last file dialog ended
  std::map<std::string, std::unique_ptr<Window>> windows_;
  bool shutting_down_ = false;
  std::function<void(SchemeRequest, Reply)> request_handler_;
  std::function<void(const std::string&)> closed_handler_;
};

GtkBackend::GtkBackend() {
  // Remembered screen settings (local storage) are per user, like the web
  // view's own storage on every system; the cache may be thrown away.
  GRef<WebKitWebsiteDataManager> data;
  if (auto user = platform::user_data_dir()) {
    std::string web_data = (*user / "webview").string();
    std::string web_cache =
        (std::filesystem::path(g_get_user_cache_dir()) / kAppIdentifier).string();
    data.reset(webkit_website_data_manager_new("base-data-directory", web_data.c_str(),
                                               "base-cache-directory", web_cache.c_str(), nullptr));
  } else {
    data.reset(webkit_website_data_manager_new_ephemeral());
  }
  context_.reset(webkit_web_context_new_with_website_data_manager(data.get()));
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  std::string scheme(kScheme);
  webkit_web_context_register_uri_scheme(context_.get(), scheme.c_str(),
                                         &GtkBackend::scheme_request, this, nullptr);
  // Secure and CORS-enabled: the interface's fetch POSTs and local storage
  // work on this scheme as they do on an ordinary https origin.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  settings_.reset(webkit_settings_new());
  webkit_settings_set_enable_html5_local_storage(settings_.get(), TRUE);
  webkit_settings_set_enable_developer_extras(settings_.get(), FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings_.get(), FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings_.get(), FALSE);

  // A polite stop from the session or a terminal closes the windows like a click would.
  auto stop = [](gpointer self) -> gboolean {
    auto* backend = static_cast<GtkBackend*>(self);
    if (!backend->close_window(std::string(kMainLabel))) backend->quit();
    return G_SOURCE_CONTINUE;
  };
  g_unix_signal_add(SIGTERM, stop, this);
  g_unix_signal_add(SIGINT, stop, this);
}

GtkBackend::~GtkBackend() {
  shutting_down_ = true;
  while (!windows_.empty()) gtk_widget_destroy(windows_.begin()->second->window);
}

GtkBackend::Window* GtkBackend::window_of_view(WebKitWebView* view) {
  for (auto& [label, w] : windows_) {
    if (w->view == view) return w.get();
  }
  return nullptr;
}

std::optional<std::string> GtkBackend::open_window(const WindowOptions& options) {
  if (windows_.count(options.label)) return "มีหน้าต่างชื่อ " + options.label + " เปิดอยู่แล้ว";
  if (!is_app_address(options.url.c_str())) return "ที่อยู่หน้าไม่ถูกต้อง: " + options.url;

  // A tooltip left on a page would stay drawn over the new window.
  for (auto& [label, open] : windows_) gtk_widget_set_tooltip_text(GTK_WIDGET(open->view), nullptr);

  auto w = std::make_unique<Window>();
  w->backend = this;
  w->label = options.label;
  w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!w->window) return std::string("สร้างหน้าต่างไม่ได้");
  GtkWindow* win = GTK_WINDOW(w->window);
  gtk_window_set_title(win, options.title.c_str());
  gtk_window_set_default_size(win, options.width, options.height);
  if (options.min_width > 0 || options.min_height > 0) {
    GdkGeometry geometry{};
    geometry.min_width = options.min_width;
    geometry.min_height = options.min_height;
    gtk_window_set_geometry_hints(win, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  if (options.x && options.y) gtk_window_move(win, *options.x, *options.y);

  // A page changes its title just before it prints (the title is the
  // proposed file name), but the web view learns of a new title only after
  // the page's script has moved on. So the page hands over its title itself,
  // in the same breath as it asks to print.
  w->content.reset(webkit_user_content_manager_new());
  g_signal_connect(w->content.get(), "script-message-received::kestrunePrint",
                   G_CALLBACK(&GtkBackend::print_title_received), w.get());
  webkit_user_content_manager_register_script_message_handler(w->content.get(), "kestrunePrint");
  WebKitUserScript* hand_over_title =
      webkit_user_script_new(kPrintTitleScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(w->content.get(), hand_over_title);
  webkit_user_script_unref(hand_over_title);  // a boxed value, not a GObject
  if (options.label == kMainLabel && g_getenv("KESTRUNE_REPORT_READY") != nullptr) {
    g_signal_connect(w->content.get(), "script-message-received::kestruneReady",
                     G_CALLBACK(&ready_reported), nullptr);
    webkit_user_content_manager_register_script_message_handler(w->content.get(), "kestruneReady");
    WebKitUserScript* ready =
        webkit_user_script_new(kReadyScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit_user_content_manager_add_script(w->content.get(), ready);
    webkit_user_script_unref(ready);
  }

  w->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                         "settings", settings_.get(), "user-content-manager",
                                         w->content.get(), nullptr));
  gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(w->view));

  Window* raw = w.get();
  g_signal_connect(w->window, "destroy", G_CALLBACK(&GtkBackend::window_destroyed), raw);
  g_signal_connect(w->window, "window-state-event", G_CALLBACK(&GtkBackend::window_state_changed),
                   raw);
  g_signal_connect(w->view, "decide-policy", G_CALLBACK(&GtkBackend::decide_policy), raw);
  g_signal_connect(w->view, "print", G_CALLBACK(&GtkBackend::print_requested), raw);
  g_signal_connect(w->view, "web-process-terminated",
                   G_CALLBACK(&GtkBackend::web_process_terminated), raw);
  // The display windows name themselves after what they show; the main
  // window keeps the product's name even while a page is being printed.
  if (options.label != kMainLabel)
    g_signal_connect(w->view, "notify::title", G_CALLBACK(&GtkBackend::title_changed), raw);

  windows_.emplace(options.label, std::move(w));
  webkit_web_view_load_uri(raw->view, options.url.c_str());
  gtk_widget_show_all(raw->window);
  gtk_widget_grab_focus(GTK_WIDGET(raw->view));
  return std::nullopt;
}

bool GtkBackend::focus_window(const std::string& label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return false;
  gtk_window_present(GTK_WINDOW(it->second->window));
  return true;
}

bool GtkBackend::close_window(const std::string& label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return false;
  gtk_widget_destroy(it->second->window);  // "destroy" removes it from windows_
  return true;
}

void GtkBackend::close_all_windows() {
  std::vector<std::string> labels;
  for (auto& [label, w] : windows_) labels.push_back(label);
  for (auto& label : labels) close_window(label);
}

bool GtkBackend::set_fullscreen(const std::string& label, bool fullscreen) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return false;
  if (fullscreen) {
    gtk_window_fullscreen(GTK_WINDOW(it->second->window));
  } else {
    gtk_window_unfullscreen(GTK_WINDOW(it->second->window));
  }
  // The window system confirms later; until then the asked state is the answer.
  it->second->fullscreen = fullscreen;
  return true;
}

std::optional<bool> GtkBackend::is_fullscreen(const std::string& label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second->fullscreen;
}

void GtkBackend::run_script_in_all_windows(const std::string& script) {
  for (auto& [label, w] : windows_) {
    webkit_web_view_evaluate_javascript(w->view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

void GtkBackend::post(std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

void GtkBackend::ask_for_files(const FileDialogOptions& options, const std::string& parent_label,
                               std::function<void(std::vector<std::string>)> done) {
  bool save = options.kind == FileDialogOptions::Kind::save;
  GtkWindow* parent = nullptr;
  if (auto it = windows_.find(parent_label); it != windows_.end())
    parent = GTK_WINDOW(it->second->window);

  std::string title = !options.title.empty() ? options.title : save ? "บันทึกไฟล์" : "เปิดไฟล์";
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      title.c_str(), parent, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      "ยกเลิก", GTK_RESPONSE_CANCEL, save ? "บันทึก" : "เปิด", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_file_chooser_set_local_only(chooser, TRUE);

  for (const FileFilter& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();  // floating; the chooser takes it
    gtk_file_filter_set_name(filter, filter_label(f).c_str());
    if (f.extensions.empty()) gtk_file_filter_add_pattern(filter, "*");
    for (const auto& ext : f.extensions)
      gtk_file_filter_add_pattern(filter, extension_pattern(ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }

  std::string folder = last_folder_.empty() ? g_get_home_dir() : last_folder_;
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    std::filesystem::path proposed(options.default_path);
    if (proposed.is_absolute()) {
      folder = proposed.parent_path().string();
      gtk_file_chooser_set_current_folder(chooser, folder.c_str());
      gtk_file_chooser_set_current_name(chooser, proposed.filename().string().c_str());
    } else {
      gtk_file_chooser_set_current_folder(chooser, folder.c_str());
      gtk_file_chooser_set_current_name(chooser, options.default_path.c_str());
    }
  } else {
    gtk_file_chooser_set_select_multiple(chooser, options.multiple ? TRUE : FALSE);
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  }

  struct Pending {
    GtkBackend* backend;
    std::function<void(std::vector<std::string>)> done;
    bool answered = false;
  };
  auto* pending = new Pending{this, std::move(done)};
  auto on_response = [](GtkDialog* d, gint response, gpointer p) {
    auto* pending = static_cast<Pending*>(p);
    std::vector<std::string> paths;
    if (response == GTK_RESPONSE_ACCEPT) {
      GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
      for (GSList* n = names; n; n = n->next) {
        paths.emplace_back(static_cast<char*>(n->data));
        g_free(n->data);
      }
      g_slist_free(names);
      if (!paths.empty())
        pending->backend->last_folder_ =
            std::filesystem::path(paths.front()).parent_path().string();
    }
    pending->answered = true;
    auto done = std::move(pending->done);
    gtk_widget_destroy(GTK_WIDGET(d));
    done(std::move(paths));
  };
  // The pending answer lives as long as the dialog; a dialog that goes away
  // with its window without an answer still answers "cancelled".
  auto on_gone = [](gpointer p, GClosure*) {
    auto* pending = static_cast<Pending*>(p);
    if (!pending->answered && pending->done) pending->done({});
    delete pending;
  };
  g_signal_connect_data(dialog, "response", G_CALLBACK(+on_response), pending, +on_gone,
                        GConnectFlags(0));
  gtk_widget_show(dialog);
}

void GtkBackend::scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<GtkBackend*>(self)->handle_scheme_request(request);
}

void GtkBackend::handle_scheme_request(WebKitURISchemeRequest* request) {
  g_object_ref(request);
  std::shared_ptr<WebKitURISchemeRequest> held(
      request, [](WebKitURISchemeRequest* r) { g_object_unref(r); });
  Reply reply = [held](SchemeResponse r) { finish_request(held.get(), std::move(r)); };

  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_app_address(uri) || !request_handler_) {
    return reply(not_found_response());
  }
  SchemeRequest req;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  req.method = method ? method : "GET";
  const char* path = webkit_uri_scheme_request_get_path(request);
  req.path = path && *path ? path : "/";
  req.body =
      read_body(webkit_uri_scheme_request_get_http_body(request), max_request_body_for(req.path));
  if (Window* w = window_of_view(webkit_uri_scheme_request_get_web_view(request)))
    req.window = w->label;
  request_handler_(std::move(req), std::move(reply));
}

void GtkBackend::window_destroyed(GtkWidget*, gpointer window) {
  auto* w = static_cast<Window*>(window);
  GtkBackend* self = w->backend;
  std::string label = w->label;
  // The view still emits signals while it is torn down; none may reach w.
  g_signal_handlers_disconnect_by_data(w->view, w);
  g_signal_handlers_disconnect_by_data(w->window, w);
  g_signal_handlers_disconnect_by_data(w->content.get(), w);
  self->windows_.erase(label);  // w is gone from here on
  if (!self->shutting_down_ && self->closed_handler_) self->closed_handler_(label);
}

gboolean GtkBackend::window_state_changed(GtkWidget*, GdkEventWindowState* event, gpointer window) {
  if (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) {
    static_cast<Window*>(window)->fullscreen =
        (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  }
  return FALSE;
}

void GtkBackend::title_changed(GObject*, GParamSpec*, gpointer window) {
  auto* w = static_cast<Window*>(window);
  const char* title = webkit_web_view_get_title(w->view);
  if (title && *title) gtk_window_set_title(GTK_WINDOW(w->window), title);
}

gboolean GtkBackend::decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer window) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (is_app_address(uri) || g_strcmp0(uri, "about:blank") == 0)) {
    return FALSE;
  }
  // The application's windows only ever show the application: a link to a
  // web page the user clicked opens in the browser, anything else is ignored.
  if (opens_outside(uri) && webkit_navigation_action_is_user_gesture(action)) {
    auto* w = static_cast<Window*>(window);
    gtk_show_uri_on_window(GTK_WINDOW(w->window), uri, GDK_CURRENT_TIME, nullptr);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean GtkBackend::print_requested(WebKitWebView*, WebKitPrintOperation* operation,
                                     gpointer window) {
  auto* w = static_cast<Window*>(window);
  GtkBackend* self = w->backend;
  // The page posts its title and paper just before it asks to print, but the
  // two travel separately and the request to print can overtake the message
  // (seen under load: score cards laid out upright). The page is held inside
  // window.print meanwhile, so wait a little for the message before printing;
  // a print that was not asked for through window.print gets the defaults.
  if (!w->print_request_arrived) {
    const std::string label = w->label;
    bool waited_enough = false;
    guint limit = g_timeout_add(
        1000,
        [](gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &waited_enough);
    auto still_open = [&] {
      auto it = self->windows_.find(label);
      return it != self->windows_.end() && it->second.get() == w;
    };
    while (!waited_enough && still_open() && !w->print_request_arrived)
      g_main_context_iteration(nullptr, TRUE);
    if (!waited_enough) g_source_remove(limit);
    if (!still_open()) return TRUE;
  }
  self->print(*w, operation);
  return TRUE;
}

// The A4 sheet the page was laid out for, as the print operation's page setup.
GRef<GtkPageSetup> page_setup_for(const PageRequest& page) {
  GRef<GtkPageSetup> setup(gtk_page_setup_new());
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size(setup.get(), a4);
  gtk_paper_size_free(a4);
  gtk_page_setup_set_orientation(
      setup.get(), page.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
  if (page.margins) {
    const PageMargins& m = *page.margins;
    gtk_page_setup_set_top_margin(setup.get(), m.top, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup.get(), m.right, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup.get(), m.bottom, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup.get(), m.left, GTK_UNIT_MM);
  }
  return setup;
}

void GtkBackend::print(Window& window, WebKitPrintOperation* operation) {
  PrintRequest request = std::move(window.print_request);
  window.print_request = {};
  window.print_request_arrived = false;

  // The page's title is the proposed file name when printing to a file; the
  // folder is the one used last time. The file printer builds its file from
  // a folder given as a local path and a base name; the whole file kept from
  // the last print must go, or every later dialog would propose that one file
  // again (and a folder given as a URI leaves it with no file at all).
  GRef<GtkPrintSettings> settings(print_settings_ ? gtk_print_settings_copy(print_settings_.get())
                                                  : gtk_print_settings_new());
  gtk_print_settings_unset(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI);
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_DIR, print_folder().c_str());
  const char* title = webkit_web_view_get_title(window.view);
  std::string name = print_file_name(!request.title.empty() ? request.title : title ? title : "");
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_BASENAME, name.c_str());

  // The web view lays the page out on the operation's page setup, whatever
  // the page's CSS says, so the paper the page asked for is proposed here.
  // A page that asks for none gets what the dialog used last.
  if (request.page) {
    GRef<GtkPageSetup> setup = page_setup_for(*request.page);
    gtk_print_settings_set_paper_size(settings.get(), gtk_page_setup_get_paper_size(setup.get()));
    gtk_print_settings_set_orientation(settings.get(), gtk_page_setup_get_orientation(setup.get()));
    webkit_print_operation_set_page_setup(operation, setup.get());
  }

  if (print_to_file_) {
    print_without_dialog(operation, settings.get());
    return;
  }

  // A tooltip the pointer left on the page would stay drawn over the dialog.
  gtk_widget_set_tooltip_text(GTK_WIDGET(window.view), nullptr);

  // The dialog is this backend's own rather than the web view's: the web
  // view's dialog hands on a page setup lying on its side without saying so
  // in the print settings, and the sheets then come out blank. The web view
  // does the copies, the pages per sheet and the scale itself.
  GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, GTK_WINDOW(window.window));
  GtkPrintUnixDialog* chooser = GTK_PRINT_UNIX_DIALOG(dialog);
  gtk_print_unix_dialog_set_manual_capabilities(
      chooser,
      static_cast<GtkPrintCapabilities>(
          GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT |
          GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE |
          GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_SCALE));
  gtk_print_unix_dialog_set_settings(chooser, settings.get());
  if (GtkPageSetup* setup = webkit_print_operation_get_page_setup(operation))
    gtk_print_unix_dialog_set_page_setup(chooser, setup);
  gtk_print_unix_dialog_set_embed_page_setup(chooser, TRUE);
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(chooser);
  if (response != GTK_RESPONSE_OK || !printer) {
    gtk_widget_destroy(dialog);
    return;
  }
  GRef<GtkPrintSettings> chosen(gtk_print_unix_dialog_get_settings(chooser));
  GRef<GtkPageSetup> page(gtk_page_setup_copy(gtk_print_unix_dialog_get_page_setup(chooser)));
  gtk_print_settings_set_printer(chosen.get(), gtk_printer_get_name(printer));
  gtk_print_settings_set_orientation(chosen.get(), gtk_page_setup_get_orientation(page.get()));
  gtk_print_settings_set_paper_size(chosen.get(), gtk_page_setup_get_paper_size(page.get()));
  gtk_widget_destroy(dialog);

  // The pages are drawn after this returns; whatever becomes of them is
  // reported by the operation itself, which lives until then.
  auto* watch =
      new PrintWatch{this,
                     window.label,
                     GRef<WebKitPrintOperation>(WEBKIT_PRINT_OPERATION(g_object_ref(operation))),
                     {},
                     {}};
  if (const char* uri = gtk_print_settings_get(chosen.get(), GTK_PRINT_SETTINGS_OUTPUT_URI)) {
    GString_ path(g_filename_from_uri(uri, nullptr, nullptr));
    if (path) {
      watch->file = path.get();
      last_print_folder_ = std::filesystem::path(path.get()).parent_path().string();
    }
  }
  print_settings_.reset(gtk_print_settings_copy(chosen.get()));
  webkit_print_operation_set_page_setup(operation, page.get());
  webkit_print_operation_set_print_settings(operation, chosen.get());
  g_signal_connect(operation, "failed", G_CALLBACK(&GtkBackend::dialog_print_failed), watch);
  g_signal_connect(operation, "finished", G_CALLBACK(&GtkBackend::dialog_print_finished), watch);
  webkit_print_operation_print(operation);
}

std::string GtkBackend::print_folder() const {
  if (!last_print_folder_.empty()) return last_print_folder_;
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (documents && g_file_test(documents, G_FILE_TEST_IS_DIR)) return documents;
  return g_get_home_dir();
}

// A print that ends without its pages is never silent: the organiser gets
// a message over the window that printed, the detail goes to the log.
void GtkBackend::report_print_fault(const std::string& label, const std::string& message) {
  auto it = windows_.find(label);
  GtkWindow* parent = it != windows_.end() ? GTK_WINDOW(it->second->window) : nullptr;
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                             GTK_BUTTONS_NONE, "%s", message.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), "ตกลง", GTK_RESPONSE_CLOSE);
  gtk_window_set_title(GTK_WINDOW(dialog), kPrintFaultTitle);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

void GtkBackend::dialog_print_failed(WebKitPrintOperation*, GError* error, gpointer watch) {
  auto* w = static_cast<PrintWatch*>(watch);
  w->error = error && error->message ? error->message : "unknown error";
}

void GtkBackend::dialog_print_finished(WebKitPrintOperation* operation, gpointer watch) {
  std::unique_ptr<PrintWatch> w(static_cast<PrintWatch*>(watch));
  g_signal_handlers_disconnect_by_data(operation, watch);
  std::string message;
  if (!w->error.empty()) {
    std::fprintf(stderr, "kestrune: printing failed: %s\n", w->error.c_str());
    message = kPrintFailed;
  } else if (!w->file.empty()) {
    std::error_code ec;
    if (!std::filesystem::exists(w->file, ec) || std::filesystem::file_size(w->file, ec) == 0) {
      std::fprintf(stderr, "kestrune: printing wrote no file at %s\n", w->file.c_str());
      message = std::string(kPrintNoFile) + std::filesystem::path(w->file).filename().string();
    }
  }
  if (!message.empty()) w->backend->report_print_fault(w->label, message);
}

void GtkBackend::print_without_dialog(WebKitPrintOperation* operation, GtkPrintSettings* settings) {
  GString_ uri(g_filename_to_uri(print_to_file_->path.c_str(), nullptr, nullptr));
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri ? uri.get() : "");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  webkit_print_operation_set_print_settings(operation, settings);
  // The operation outlives this signal: it is released when it reports.
  g_object_ref(operation);
  g_signal_connect(operation, "failed", G_CALLBACK(&GtkBackend::file_print_failed), this);
  g_signal_connect(operation, "finished", G_CALLBACK(&GtkBackend::file_print_finished), this);
  webkit_print_operation_print(operation);
}

void GtkBackend::file_print_failed(WebKitPrintOperation*, GError* error, gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  backend->file_print_error_ = error && error->message ? error->message : "print failed";
}

void GtkBackend::file_print_finished(WebKitPrintOperation* operation, gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  std::string error = std::move(backend->file_print_error_);
  backend->file_print_error_.clear();
  g_object_unref(operation);
  if (backend->print_to_file_ && backend->print_to_file_->done)
    backend->print_to_file_->done(error);
}

void GtkBackend::print_title_received(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                      gpointer window) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!value || !jsc_value_is_string(value)) return;
  GString_ text(jsc_value_to_string(value));
  auto* w = static_cast<Window*>(window);
  w->print_request = print_request(text ? text.get() : "");
  w->print_request_arrived = true;
}

void GtkBackend::web_process_terminated(WebKitWebView* view,
                                        WebKitWebProcessTerminationReason reason, gpointer window) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  // The page's process went away (out of memory, a crash): show the page
  // again rather than leave an empty window; stored data is in the core. A
  // page that keeps failing is left alone instead of retried for ever.
  auto* w = static_cast<Window*>(window);
  if (w->reloads++ < 3) webkit_web_view_reload(view);
}

// Before GTK starts: the program's name is the application id, so the window
// system's name of every window (the app id on Wayland, WM_CLASS on X11) is
// the name of the launcher's desktop entry and the windows group under it.
void name_the_program() {
  g_set_prgname(std::string(kAppIdentifier).c_str());
  g_set_application_name(std::string(kProductName).c_str());
}

// Once GTK has started (it sets the class from the program's name, with a
// capital first letter): the class the launcher's StartupWMClass names, and
// on every window, the display windows and dialogs included, the
// application's icon from the PNGs built into the program, whether or not
// an icon theme has it.
void dress_the_windows() {
  gdk_set_program_class(std::string(kAppIdentifier).c_str());
  GList* icons = nullptr;
  for (const WindowIcon& icon : window_icons()) {
    GRef<GInputStream> stream(
        g_memory_input_stream_new_from_data(icon.png, static_cast<gssize>(icon.size), nullptr));
    if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(stream.get(), nullptr, nullptr))
      icons = g_list_append(icons, pixbuf);
  }
  gtk_window_set_default_icon_list(icons);  // takes its own references
  g_list_free_full(icons, g_object_unref);
}

}  // namespace

void show_startup_error(const std::string& message) {
  name_the_program();
  if (!gtk_init_check(nullptr, nullptr)) return;
  dress_the_windows();
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_NONE, "%s", message.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), "ปิด", GTK_RESPONSE_CLOSE);
  gtk_window_set_title(GTK_WINDOW(dialog), kStartupErrorTitle);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
}

BackendOrError make_backend() {
  name_the_program();
  if (!gtk_init_check(nullptr, nullptr)) {
    return {nullptr, "เปิดหน้าต่างไม่ได้: ไม่พบจอแสดงผล (DISPLAY)"};
  }
  dress_the_windows();
  return {std::make_unique<GtkBackend>(), ""};
}

void print_to_file_for_tests(Backend& backend, const std::string& path,
                             std::function<void(const std::string&)> done) {
  static_cast<GtkBackend&>(backend).print_to_file_ = GtkBackend::FilePrint{path, std::move(done)};
}

}  // namespace kestrune::desktop
