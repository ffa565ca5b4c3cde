// What the pages ask of the desktop application: which route a request
// names, and the options each platform service takes, decoded and checked.
// Pure functions, no window system.
#pragma once

#include <string>
#include <string_view>

#include "json.hpp"
#include "util/result.hpp"
#include "webview.hpp"

namespace kestrune::desktop {

enum class RouteKind {
  asset,                 // GET  /, /assets/..., screen paths
  platform_info,         // GET  /platform/info
  unreadable_files,      // GET  /platform/unreadable-files
  invoke,                // POST /invoke/<command>
  dialog_open,           // POST /platform/dialog/open
  dialog_save,           // POST /platform/dialog/save
  window_open,           // POST /platform/window/open
  window_find,           // POST /platform/window/find
  window_focus,          // POST /platform/window/focus
  window_close,          // POST /platform/window/close
  window_fullscreen,     // POST /platform/window/fullscreen
  window_is_fullscreen,  // POST /platform/window/is-fullscreen
  event_emit,            // POST /platform/event/emit
  live,                  // POST /platform/live/<action>: the phones' live ranking
  stations,              // POST /platform/stations/<action>: the scoring stations' port
  not_found,
  wrong_method,
};

struct Route {
  RouteKind kind = RouteKind::not_found;
  std::string command;  // for invoke; the action for live and stations
};

Route route_for(std::string_view method, std::string_view path);

Result<FileDialogOptions> open_dialog_options(const RequestJson& body);
Result<FileDialogOptions> save_dialog_options(const RequestJson& body);

// A glob that matches the extension in any letter case: "db" -> "*.[dD][bB]".
std::string extension_pattern(std::string_view extension);
// How a filter is named in a dialog: "Excel (*.xlsx; *.xls)".
std::string filter_label(const FileFilter& filter);

// A page address of the application: "/?view=x", "index.html?view=x" or a
// full address on the app scheme. Addresses elsewhere are refused, so a
// window of the application only ever shows the application.
Result<std::string> page_url(std::string_view url);

bool valid_label(std::string_view label);

// Options of /platform/window/open, with the size and title defaults filled in.
Result<WindowOptions> window_options(const RequestJson& body);

// The window a request is about: its "label", or the asking window when absent.
Result<std::string> target_label(const RequestJson& body, const std::string& asking_window);

// The event name and payload of /platform/event/emit.
struct EmittedEvent {
  std::string event;
  RequestJson payload;  // handed on as it came
};
Result<EmittedEvent> emitted_event(const RequestJson& body);

// Script that hands an application event to a page as the DOM event
// "kestrune-event" with detail {event, payload}.
std::string event_script(const EmittedEvent& e);

// The proposed output file name for a printed page (without extension): the
// page's title with characters a file name cannot carry taken out.
std::string print_file_name(std::string_view title);

}  // namespace kestrune::desktop
