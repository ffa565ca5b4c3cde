// The floor for the desktop application's start-up and memory: a bare
// WebKitGTK window of the same size loading a blank page, nothing else. It
// says "ready" on standard output once the page has loaded and painted, the
// way the application does with KESTRUNE_REPORT_READY set, and stays open
// until it is ended.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

constexpr const char* kReadyScript = R"((() => {
  requestAnimationFrame(() =>
    requestAnimationFrame(() => window.webkit.messageHandlers.kestruneReady.postMessage('')),
  );
})();)";

void ready_reported(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::kestruneReady", G_CALLBACK(&ready_reported),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "kestruneReady");
  WebKitUserScript* ready =
      webkit_user_script_new(kReadyScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, ready);
  webkit_user_script_unref(ready);

  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  g_object_unref(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><html><body></body></html>",
                            "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
