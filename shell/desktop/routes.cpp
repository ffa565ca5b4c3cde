/*
 * Turns what a page sends into checked values: a method and path into a route, a JSON body into
 * dialog, window or event options, and an event or title into script text or a file name. The
 * functions keep no state and call no window system; they depend on their arguments and constants
 * alone. The body readers share the small opt_ helpers and stop at the first bad field, returning
 * its error, so a caller never receives half-filled options.
 */
#include "routes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "product.hpp"
#include "util/text.hpp"

namespace kestrune::desktop {

namespace {

// The prefixes end in a slash, so "/invoke" without a name does not match and is sent to not_found
// further down.
constexpr std::string_view kInvokePrefix = "/invoke/";
constexpr std::string_view kLivePrefix = "/platform/live/";
constexpr std::string_view kStationsPrefix = "/platform/stations/";

// Limits that keep a window on some screen and usable; larger or smaller
// values are pulled in rather than refused.
constexpr int kMinWindowSide = 200;
constexpr int kMaxWindowSide = 16384;
constexpr int kMaxPosition = 100000;
// Counted in bytes, not characters: a Thai letter takes three in UTF-8, so about 66 of them fit.
constexpr std::size_t kMaxFileNameBytes = 200;

Error bad_value(std::string_view key) { return Error{format_message("ค่า {} ไม่ถูกต้อง", {key})}; }

// An optional text: absent and null give fallback, any other non-text is refused.
Result<std::string> opt_text(const RequestJson& body, std::string_view key,
                             std::string fallback = "") {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return fallback;
  if (!it->is_string()) return bad_value(key);
  // A text that is present but empty is returned as it is, not replaced by fallback; callers that
  // need a text check for that themselves.
  return it->get<std::string>();
}

// The result has three cases: an error for a wrong type, an empty optional for absent or null, or
// the value. Callers must test the Result first and the optional inside it second.
Result<std::optional<bool>> opt_bool(const RequestJson& body, std::string_view key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::optional<bool>{};
  if (!it->is_boolean()) return bad_value(key);
  return std::optional<bool>{it->get<bool>()};
}

Result<std::optional<int>> opt_int(const RequestJson& body, std::string_view key, int lowest,
                                   int highest) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::optional<int>{};
  if (!it->is_number()) return bad_value(key);
  double v = it->get<double>();
  // NaN would pass through clamp unchanged, and converting it to int is undefined.
  if (!std::isfinite(v)) return bad_value(key);
  // Clamping before the cast keeps the value within int. For a window side, 1280.6 becomes 1281,
  // 50 becomes 200 and 1e12 becomes 16384.
  v = std::clamp(std::round(v), static_cast<double>(lowest), static_cast<double>(highest));
  return std::optional<int>{static_cast<int>(v)};
}

// ASCII only and independent of the locale. It leaves out "*", "[" and ";", which have a meaning
// in the patterns and labels built from extensions, and also ".", so "tar.gz" is refused.
bool extension_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

Result<std::vector<FileFilter>> filters_of(const RequestJson& body) {
  std::vector<FileFilter> out;
  auto it = body.find("filters");
  if (it == body.end() || it->is_null()) return out;
  if (!it->is_array()) return bad_value("filters");
  for (const RequestJson& f : *it) {
    if (!f.is_object()) return bad_value("filters");
    FileFilter filter;
    auto name = opt_text(f, "name");
    if (!name) return name.error();
    filter.name = *name;
    auto exts = f.find("extensions");
    if (exts != f.end() && !exts->is_null()) {
      if (!exts->is_array()) return bad_value("extensions");
      for (const RequestJson& e : *exts) {
        if (!e.is_string()) return bad_value("extensions");
        std::string ext = e.get<std::string>();
        // "*.xlsx" and ".xlsx" mean the same as "xlsx".
        if (ext.starts_with("*.")) ext.erase(0, 2);
        if (ext.starts_with(".")) ext.erase(0, 1);
        // An empty extension stands for any file. "*.*" gets here too: the first step leaves "*",
        // which is cleared, and all_of accepts an empty text.
        if (ext == "*") ext.clear();
        if (!std::all_of(ext.begin(), ext.end(), extension_char)) {
          // Quotes the extension as the page sent it, not the shortened form.
          return Error{format_message("นามสกุลไฟล์ไม่ถูกต้อง: {}", {e.get<std::string>()})};
        }
        filter.extensions.push_back(ext);
      }
    }
    // A filter without a name is labelled by its patterns, such as "*.xlsx; *.xls".
    if (filter.name.empty()) filter.name = filter_label(filter);
    out.push_back(std::move(filter));
  }
  return out;
}

}  // namespace

Route route_for(std::string_view method, std::string_view path) {
  // A known path with the wrong method becomes wrong_method rather than not_found, so the page can
  // tell the two mistakes apart.
  auto only = [&](std::string_view wanted, RouteKind kind) {
    return Route{method == wanted ? kind : RouteKind::wrong_method, {}};
  };
  if (path.starts_with(kInvokePrefix)) {
    std::string_view name = path.substr(kInvokePrefix.size());
    if (method != "POST") return {RouteKind::wrong_method, {}};
    // Any name is handed on: the core refuses an unknown one in its own words.
    return {RouteKind::invoke, std::string(name)};
  }
  if (path.starts_with(kLivePrefix)) {
    if (method != "POST") return {RouteKind::wrong_method, {}};
    // The action is passed on unchecked; whoever handles the route has to refuse an unknown one.
    return {RouteKind::live, std::string(path.substr(kLivePrefix.size()))};
  }
  if (path.starts_with(kStationsPrefix)) {
    if (method != "POST") return {RouteKind::wrong_method, {}};
    return {RouteKind::stations, std::string(path.substr(kStationsPrefix.size()))};
  }
  if (path == "/platform/info") return only("GET", RouteKind::platform_info);
  if (path == "/platform/unreadable-files") return only("GET", RouteKind::unreadable_files);
  if (path == "/platform/dialog/open") return only("POST", RouteKind::dialog_open);
  if (path == "/platform/dialog/save") return only("POST", RouteKind::dialog_save);
  if (path == "/platform/window/open") return only("POST", RouteKind::window_open);
  if (path == "/platform/window/find") return only("POST", RouteKind::window_find);
  if (path == "/platform/window/focus") return only("POST", RouteKind::window_focus);
  if (path == "/platform/window/close") return only("POST", RouteKind::window_close);
  if (path == "/platform/window/fullscreen") return only("POST", RouteKind::window_fullscreen);
  if (path == "/platform/window/is-fullscreen")
    return only("POST", RouteKind::window_is_fullscreen);
  if (path == "/platform/event/emit") return only("POST", RouteKind::event_emit);
  // Must stay below the exact paths, which it would otherwise swallow, and above the last line,
  // where a mistyped service would be taken for a file of the interface.
  if (path == "/platform" || path.starts_with("/platform/") || path == "/invoke")
    return {RouteKind::not_found, {}};
  return only("GET", RouteKind::asset);
}

Result<FileDialogOptions> open_dialog_options(const RequestJson& body) {
  FileDialogOptions o;
  o.kind = FileDialogOptions::Kind::open;
  auto title = opt_text(body, "title");
  if (!title) return title.error();
  o.title = *title;
  auto filters = filters_of(body);
  if (!filters) return filters.error();
  o.filters = std::move(*filters);
  auto multiple = opt_bool(body, "multiple");
  if (!multiple) return multiple.error();
  // Without "multiple" the dialog picks a single file.
  o.multiple = multiple->value_or(false);
  return o;
}

Result<FileDialogOptions> save_dialog_options(const RequestJson& body) {
  FileDialogOptions o;
  o.kind = FileDialogOptions::Kind::save;
  auto title = opt_text(body, "title");
  if (!title) return title.error();
  o.title = *title;
  auto path = opt_text(body, "defaultPath");
  if (!path) return path.error();
  o.default_path = *path;
  auto filters = filters_of(body);
  if (!filters) return filters.error();
  o.filters = std::move(*filters);
  return o;
}

// Builds a glob that ignores case by listing both forms of each letter: "xlsx" becomes
// "*.[xX][lL][sS][xX]" and "mp3" becomes "*.[mM][pP]3". An empty extension matches every file.
std::string extension_pattern(std::string_view extension) {
  if (extension.empty()) return "*";
  std::string out = "*.";
  for (char c : extension) {
    char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (lower != upper) {
      out += '[';
      out += lower;
      out += upper;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

// Joins name and patterns: "Excel" with xlsx and xls gives "Excel (*.xlsx; *.xls)". If either part
// is empty, the other stands alone without brackets.
std::string filter_label(const FileFilter& filter) {
  std::string patterns;
  for (const auto& ext : filter.extensions) {
    if (!patterns.empty()) patterns += "; ";
    patterns += ext.empty() ? "*" : "*." + ext;
  }
  if (filter.name.empty()) return patterns;
  if (patterns.empty()) return filter.name;
  return filter.name + " (" + patterns + ")";
}

Result<std::string> page_url(std::string_view url) {
  auto refuse = [&] { return Error{format_message("ที่อยู่หน้าไม่ถูกต้อง: {}", {url})}; };
  // The cast to unsigned matters: where char is signed, the bytes of a Thai letter are negative
  // and would count as control characters.
  if (std::any_of(url.begin(), url.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
    return refuse();
  }
  const std::string origin(kOrigin);
  // The slash belongs to the test; without it, a longer host that merely begins with the same
  // letters would pass as this origin.
  if (url.starts_with(origin + "/")) return std::string(url);
  if (url.empty()) return origin + "/";
  // By URL rules a leading "//" names another host, not a path; a leading backslash is refused
  // along with it.
  if (url.starts_with("//") || url.starts_with("\\")) return refuse();
  if (url.starts_with("/")) return origin + std::string(url);
  // A scheme ("https:", "file:", "javascript:") comes before any "/", "?" or "#".
  auto colon = url.find(':');
  auto first_delim = url.find_first_of("/?#");
  // A colon after one of the delimiters is ordinary text: "help?at=10:30" is accepted and gets the
  // origin in front, while "file:x" is refused.
  if (colon != std::string_view::npos &&
      (first_delim == std::string_view::npos || colon < first_delim)) {
    return refuse();
  }
  return origin + "/" + std::string(url);
}

bool valid_label(std::string_view label) {
  // An absent label arrives here as an empty text from window_options, so opening a window always
  // needs a label.
  if (label.empty() || label.size() > 64) return false;
  return std::all_of(label.begin(), label.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':';
  });
}

Result<WindowOptions> window_options(const RequestJson& body) {
  WindowOptions o;
  auto label = opt_text(body, "label");
  if (!label) return label.error();
  if (!valid_label(*label)) return Error{format_message("ชื่อหน้าต่างไม่ถูกต้อง: {}", {*label})};
  o.label = *label;

  // Without a url the text is empty, and page_url turns that into the start page.
  auto url = opt_text(body, "url");
  if (!url) return url.error();
  auto full = page_url(*url);
  if (!full) return full.error();
  o.url = *full;

  auto title = opt_text(body, "title", std::string(kProductName));
  if (!title) return title.error();
  // The fallback above covers only an absent or null title; this covers one sent as an empty text.
  o.title = title->empty() ? std::string(kProductName) : *title;

  auto width = opt_int(body, "width", kMinWindowSide, kMaxWindowSide);
  if (!width) return width.error();
  auto height = opt_int(body, "height", kMinWindowSide, kMaxWindowSide);
  if (!height) return height.error();
  // A side the page left out keeps the default of WindowOptions.
  o.width = width->value_or(o.width);
  o.height = height->value_or(o.height);

  // Negative positions are allowed, since a screen to the left of or above the main one has them.
  auto x = opt_int(body, "x", -kMaxPosition, kMaxPosition);
  if (!x) return x.error();
  auto y = opt_int(body, "y", -kMaxPosition, kMaxPosition);
  if (!y) return y.error();
  // A position needs both coordinates; one alone is left to the window system.
  if (x->has_value() && y->has_value()) {
    o.x = *x;
    o.y = *y;
  }
  return o;
}

Result<std::string> target_label(const RequestJson& body, const std::string& asking_window) {
  // The asking window stands in only when the label is absent or null; an empty label is refused
  // below.
  auto label = opt_text(body, "label", asking_window);
  if (!label) return label.error();
  if (!valid_label(*label)) return Error{format_message("ชื่อหน้าต่างไม่ถูกต้อง: {}", {*label})};
  return *label;
}

Result<EmittedEvent> emitted_event(const RequestJson& body) {
  auto event = opt_text(body, "event");
  if (!event) return event.error();
  if (event->empty()) return Error{"ไม่ได้ระบุชื่อเหตุการณ์ (event)"};
  auto payload = body.find("payload");
  // A missing payload becomes null, so listeners find the field in every event.
  return EmittedEvent{*event, payload == body.end() ? RequestJson(nullptr) : *payload};
}

std::string event_script(const EmittedEvent& e) {
  // Building the detail as JSON leaves the quoting of names and payloads to dump, whose replace
  // handler swaps invalid UTF-8 for a substitute character where the default would throw.
  RequestJson detail = RequestJson::object();
  detail["event"] = e.event;
  detail["payload"] = e.payload;
  // Every character outside ASCII is escaped, so the text is a valid script
  // literal whatever the payload holds.
  std::string literal =
      detail.dump(-1, ' ', /*ensure_ascii=*/true, RequestJson::error_handler_t::replace);
  // Every event travels under this one DOM name; listeners tell them apart by detail.event.
  return "window.dispatchEvent(new CustomEvent(\"kestrune-event\", {detail: " + literal + "}));";
}

std::string print_file_name(std::string_view title) {
  // Comes first because the cut further down relies on valid UTF-8 to find where a character
  // starts.
  std::string name = utf8_lossy(title);
  for (char& c : name) {
    auto u = static_cast<unsigned char>(c);
    // Separators become spaces so that the title stays one file name: "A/B" gives "A B".
    if (u < 0x20 || u == 0x7f || c == '/' || c == '\\') c = ' ';
  }
  name = trim(name);
  while (!name.empty() && name.front() == '.') name.erase(0, 1);
  // Removing the dots can uncover spaces, so the name is trimmed again: ". draft" first becomes "
  // draft", then "draft".
  name = trim(name);
  if (name.size() > kMaxFileNameBytes) {
    std::size_t cut = kMaxFileNameBytes;
    // Never cut a character of several bytes in half.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    // With 67 Thai letters, 201 bytes, byte 200 lies inside the last letter; the loop steps back
    // to 198 and 66 whole letters remain. Trimming again drops a space left at the cut.
    name = trim(name.substr(0, cut));
  }
  // A title made only of dots, spaces or separators leaves nothing, and the product name is used.
  return name.empty() ? std::string(kProductName) : name;
}

}  // namespace kestrune::desktop
