/*
 * Serves the requests that pages in the desktop windows make and ties window closing to the life
 * of the program. The constructor registers two callbacks with the backend: each request goes to
 * handle(), which routes it, and each closed window goes to window_closed(). Assets, platform
 * information and window operations are answered within handle(); commands, live actions and
 * station actions run on the worker pool and post their answer back through the backend. File
 * dialogs answer later, from the backend's callback. Replies are built by the small helpers at the
 * top, so errors and JSON values have one form throughout.
 */
#include "desktop_app.hpp"

#include <exception>
#include <vector>

#include "assets.hpp"
#include "invoke.hpp"
#include "live_page.hpp"
#include "product.hpp"
#include "routes.hpp"
#include "station_port.hpp"
#include "util/text.hpp"

namespace kestrune::desktop {

namespace {

SchemeResponse json_response(int status, std::string body) {
  SchemeResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// Compact output with non-ASCII text left unescaped. The replace handler swaps invalid UTF-8 for
// U+FFFD; the default handler would throw, and a file path from a dialog need not be valid UTF-8.
SchemeResponse json_value(const Json& value) {
  return json_response(200, value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

SchemeResponse error_response(int status, std::string_view message) {
  auto a = error_answer(status, message);
  return json_response(a.status, std::move(a.body));
}

}  // namespace

// The limit depends on the path alone, so it can be known before a body is read. For "/invoke/abc"
// the command "abc" picks its own limit; a path matching neither prefix gets the general JSON
// limit.
std::size_t max_request_body_for(std::string_view path) {
  constexpr std::string_view kInvoke = "/invoke/";
  if (path.starts_with(kInvoke)) return max_request_body(path.substr(kInvoke.size()));
  if (path.starts_with("/platform/live/")) return live::kMaxLiveBody;
  return kMaxJsonBody;
}

WindowOptions main_window_options() {
  WindowOptions o;
  // window_closed() compares against this same label to decide when the program ends.
  o.label = std::string(kMainLabel);
  o.url = std::string(kOrigin) + "/";
  o.title = std::string(kProductName);
  o.width = 1280;
  o.height = 800;
  o.min_width = 800;
  o.min_height = 600;
  return o;
}

DesktopApp::DesktopApp(AppState& state, Backend& backend, WorkerPool& pool)
    : state_(state),
      backend_(backend),
      pool_(pool),
      live_(std::make_unique<live::LivePage>()),
      stations_(std::make_unique<live::StationPort>(state)) {
  // Both callbacks keep a raw this, so the object must stay at one address for as long as the
  // backend can call them. They are registered after the members are built, because a request may
  // need live_ or stations_.
  backend_.on_request(
      [this](SchemeRequest request, Reply reply) { handle(std::move(request), std::move(reply)); });
  backend_.on_window_closed([this](const std::string& label) { window_closed(label); });
}

// Defined here, where the included headers give the full types that the unique_ptr members must
// delete.
DesktopApp::~DesktopApp() = default;

// An empty result means the window opened; otherwise it holds the error text.
std::optional<std::string> DesktopApp::open_main_window() {
  return backend_.open_window(main_window_options());
}

void DesktopApp::window_closed(const std::string& label) {
  if (label != kMainLabel) return;
  // The display windows belong to the main window's session; none outlives it.
  backend_.close_all_windows();
  backend_.quit();
}

// Works in two stages. The first switch finishes the routes that need no parsed body or pass the
// raw one on; the others break out, have their body parsed as a JSON object, and reach the second
// switch. Each path must answer exactly once or hand the reply on.
void DesktopApp::handle(SchemeRequest request, Reply reply) {
  Route route = route_for(request.method, request.path);
  switch (route.kind) {
    case RouteKind::asset: {
      const assets::Asset* a = assets::find(request.path);
      // The route is chosen by the shape of the request, so an asset route can still name a file
      // that does not exist.
      if (!a) return reply(not_found_response());
      SchemeResponse r;
      r.mime = a->mime;
      // Only the pointer and size are passed, without copying the bytes, so the asset data must
      // stay valid until the response has been sent.
      r.static_data = a->data;
      r.static_size = a->size;
      return reply(std::move(r));
    }
    case RouteKind::platform_info:
      return reply(json_response(200, platform_info_json("desktop", state_.update.server)));
    case RouteKind::unreadable_files:
      return reply(json_response(200, unreadable_files_json(state_)));
    case RouteKind::invoke:
      // The body is moved out here, which is fine only because this case returns before the
      // parsing below.
      return invoke(route.command, std::move(request.body), std::move(reply));
    case RouteKind::live:
      return live(route.command, std::move(request.body), std::move(reply));
    case RouteKind::stations:
      return stations(route.command, std::move(request.body), std::move(reply));
    case RouteKind::not_found:
      return reply(error_response(404, "ไม่พบสิ่งที่ขอ"));
    case RouteKind::wrong_method:
      return reply(
          error_response(405, format_message("ใช้ {} กับ {} ไม่ได้", {request.method, request.path})));
    default:
      break;
  }

  // The platform services: each takes a JSON object and answers JSON.
  auto body = parse_body_object(request.body);
  if (!body) return reply(error_response(400, body.message()));

  switch (route.kind) {
    case RouteKind::dialog_open: {
      auto options = open_dialog_options(*body);
      if (!options) return reply(error_response(400, options.message()));
      return ask_for_files(*options, request.window, std::move(reply));
    }
    case RouteKind::dialog_save: {
      auto options = save_dialog_options(*body);
      if (!options) return reply(error_response(400, options.message()));
      return ask_for_files(*options, request.window, std::move(reply));
    }
    case RouteKind::window_open: {
      auto options = window_options(*body);
      if (!options) return reply(error_response(400, options.message()));
      // A label names one window: asking again brings the existing one forward.
      if (backend_.has_window(options->label)) {
        backend_.focus_window(options->label);
        return reply(json_value(false));
      }
      // A value here means failure. The caller sees true for a new window, false for one that was
      // already open, and status 500 with the text on error.
      if (auto error = backend_.open_window(*options)) return reply(error_response(500, *error));
      return reply(json_value(true));
    }
    case RouteKind::window_find:
    case RouteKind::window_focus:
    case RouteKind::window_close:
    case RouteKind::window_fullscreen:
    case RouteKind::window_is_fullscreen: {
      auto label = target_label(*body, request.window);
      if (!label) return reply(error_response(400, label.message()));
      if (route.kind == RouteKind::window_find)
        return reply(json_value(backend_.has_window(*label)));
      if (route.kind == RouteKind::window_focus)
        return reply(json_value(backend_.focus_window(*label)));
      if (route.kind == RouteKind::window_is_fullscreen) {
        auto state = backend_.is_fullscreen(*label);
        // No state gives JSON null, which the page can tell apart from false.
        return reply(state ? json_value(*state) : json_value(nullptr));
      }
      if (route.kind == RouteKind::window_fullscreen) {
        auto on = body->find("fullscreen");
        // The end check must come before the dereference. Only a real boolean passes: 1 or "true"
        // is answered with 400.
        if (on == body->end() || !on->is_boolean())
          return reply(error_response(400, "ค่า fullscreen ไม่ถูกต้อง"));
        return reply(json_value(backend_.set_fullscreen(*label, on->get<bool>())));
      }
      // Closing a window may close the one that asked; the answer goes first.
      std::string target = *label;
      // Read before the reply, so the answer says whether the window was there to close, not how
      // the closing went.
      bool exists = backend_.has_window(target);
      reply(json_value(exists));
      if (exists) backend_.close_window(target);
      return;
    }
    case RouteKind::event_emit: {
      auto event = emitted_event(*body);
      if (!event) return reply(error_response(400, event.message()));
      backend_.run_script_in_all_windows(event_script(*event));
      return reply(json_value(nullptr));
    }
    default:
      return reply(error_response(404, "ไม่พบสิ่งที่ขอ"));
  }
}

void DesktopApp::invoke(const std::string& command, std::string body, Reply reply) {
  // invoke_command refuses an unknown command and an oversized body, as it
  // does for the server; the backend reads at most one byte past the limit,
  // enough to tell.
  // The task holds what outlives the pool, not this object.
  auto task = [&state = state_, &backend = backend_, command, body = std::move(body),
               reply]() mutable {
    // Starts as a 500 so that the answer is a failure until a call or a handler replaces it.
    InvokeAnswer answer{500, ""};
    try {
      answer = invoke_command(state, command, body);
    } catch (const std::exception& e) {
      answer = error_answer(500, e.what());
    } catch (...) {
      answer = error_answer(500, "คำสั่ง " + command + " ล้มเหลวโดยไม่ทราบสาเหตุ");
    }
    // The worker never calls reply itself; it posts the call to the backend. The lambdas are
    // mutable so that the reply and body can be moved along.
    backend.post([reply = std::move(reply), answer = std::move(answer)]() mutable {
      reply(json_response(answer.status, std::move(answer.body)));
    });
  };
  // The task captured its own copy of reply, so this one is still usable when the pool refuses the
  // work.
  if (!pool_.submit(std::move(task))) reply(error_response(503, "โปรแกรมกำลังปิด"));
}

void DesktopApp::live(const std::string& action, std::string body, Reply reply) {
  // Opening and closing a port may wait a moment (closing lets a request in
  // flight finish), so it runs beside the commands, never on the main loop.
  auto task = [&page = *live_, &backend = backend_, action, body = std::move(body),
               reply]() mutable {
    InvokeAnswer answer{500, ""};
    try {
      // The body goes on unparsed, and an exception becomes a 500 answer here so that the page
      // still gets its reply.
      answer = live::live_route(page, action, body);
    } catch (const std::exception& e) {
      answer = error_answer(500, e.what());
    }
    backend.post([reply = std::move(reply), answer = std::move(answer)]() mutable {
      reply(json_response(answer.status, std::move(answer.body)));
    });
  };
  if (!pool_.submit(std::move(task))) reply(error_response(503, "โปรแกรมกำลังปิด"));
}

void DesktopApp::stations(const std::string& action, std::string body, Reply reply) {
  // Like the live port: opening and closing wait on threads, never the main loop.
  auto task = [&port = *stations_, &backend = backend_, action, body = std::move(body),
               reply]() mutable {
    InvokeAnswer answer{500, ""};
    try {
      answer = live::station_route(port, action, body);
    } catch (const std::exception& e) {
      answer = error_answer(500, e.what());
    }
    backend.post([reply = std::move(reply), answer = std::move(answer)]() mutable {
      reply(json_response(answer.status, std::move(answer.body)));
    });
  };
  if (!pool_.submit(std::move(task))) reply(error_response(503, "โปรแกรมกำลังปิด"));
}

void DesktopApp::ask_for_files(const FileDialogOptions& options, const std::string& window,
                               Reply reply) {
  // A save dialog counts as single even if its multiple flag is set.
  bool multiple = options.kind == FileDialogOptions::Kind::open && options.multiple;
  backend_.ask_for_files(options, window,
                         [multiple, reply = std::move(reply)](std::vector<std::string> paths) {
                           // An empty list becomes null. One chosen path "a" is sent as "a" from a
                           // single dialog but as ["a"] from a multiple one, so the page gets an
                           // array whenever it asked for several.
                           if (paths.empty()) return reply(json_value(nullptr));
                           if (!multiple) return reply(json_value(paths.front()));
                           Json list = Json::array();
                           for (auto& p : paths) list.push_back(std::move(p));
                           reply(json_value(list));
                         });
}

}  // namespace kestrune::desktop
