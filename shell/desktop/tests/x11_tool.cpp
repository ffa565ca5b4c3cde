// A small helper for the desktop tests on a virtual screen:
//   kestrune_x11_tool screenshot FILE.png   saves the whole screen
//   kestrune_x11_tool colours FILE.png      prints how many colours a picture has
//   kestrune_x11_tool count TITLE           prints how many windows carry TITLE
//   kestrune_x11_tool close TITLE           asks each such window to close, as
//                                           a click on its close button would
//   kestrune_x11_tool icon TITLE FILE.png   prints the window's class
//                                           (WM_CLASS) and the sizes of its
//                                           icons (_NET_WM_ICON), and saves
//                                           the largest icon
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::string window_title(Display* d, Window w) {
  Atom net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, rest;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, net_wm_name, 0, 1024, False, utf8, &type, &format, &count, &rest,
                         &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

// Top-level windows (children of the root; there is no window manager on
// the virtual screen) whose title is the given one.
std::vector<Window> windows_titled(Display* d, const std::string& title) {
  std::vector<Window> out;
  Window root_return, parent;
  Window* children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &n)) return out;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
        window_title(d, children[i]) == title) {
      out.push_back(children[i]);
    }
  }
  if (children) XFree(children);
  return out;
}

int usage() {
  std::fprintf(stderr,
               "usage: kestrune_x11_tool screenshot FILE.png | colours FILE.png | count TITLE | "
               "close TITLE | icon TITLE FILE.png\n");
  return 2;
}

// "class INSTANCE CLASS" and "icons 16x16 32x32 ..." of one window; the
// largest icon is written to png_path.
int describe_icon(Display* d, Window w, const char* png_path) {
  XClassHint hint{};
  if (XGetClassHint(d, w, &hint)) {
    std::printf("class %s %s\n", hint.res_name ? hint.res_name : "",
                hint.res_class ? hint.res_class : "");
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  } else {
    std::printf("class\n");
  }

  Atom net_wm_icon = XInternAtom(d, "_NET_WM_ICON", False);
  Atom type;
  int format;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, net_wm_icon, 0, 1L << 24, False, XA_CARDINAL, &type, &format, &count,
                         &rest, &data) != Success ||
      !data || format != 32) {
    if (data) XFree(data);
    std::printf("icons\n");
    return 0;
  }
  // Format 32 comes back as longs: width, height, then width * height ARGB pixels, repeated.
  const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
  std::string sizes;
  unsigned long best = count, best_width = 0, best_height = 0;
  for (unsigned long i = 0; i + 2 <= count;) {
    unsigned long width = values[i], height = values[i + 1];
    if (width == 0 || height == 0 || width > 4096 || height > 4096 ||
        width * height > count - i - 2)
      break;
    sizes += " " + std::to_string(width) + "x" + std::to_string(height);
    if (width * height > best_width * best_height) {
      best = i;
      best_width = width;
      best_height = height;
    }
    i += 2 + width * height;
  }
  std::printf("icons%s\n", sizes.c_str());
  if (best < count) {
    GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(best_width),
                                     static_cast<int>(best_height));
    int stride = gdk_pixbuf_get_rowstride(icon);
    guchar* pixels = gdk_pixbuf_get_pixels(icon);
    for (unsigned long y = 0; y < best_height; ++y) {
      for (unsigned long x = 0; x < best_width; ++x) {
        unsigned long argb = values[best + 2 + y * best_width + x];
        guchar* p = pixels + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(x) * 4;
        p[0] = static_cast<guchar>(argb >> 16);
        p[1] = static_cast<guchar>(argb >> 8);
        p[2] = static_cast<guchar>(argb);
        p[3] = static_cast<guchar>(argb >> 24);
      }
    }
    GError* error = nullptr;
    bool saved = gdk_pixbuf_save(icon, png_path, "png", &error, nullptr);
    g_object_unref(icon);
    if (!saved) {
      std::fprintf(stderr, "could not save %s: %s\n", png_path, error ? error->message : "");
      if (error) g_error_free(error);
      XFree(data);
      return 1;
    }
  }
  XFree(data);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string what = argv[1];
  if ((what == "icon") != (argc == 4)) return usage();
  if (what == "colours") {
    GError* error = nullptr;
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(argv[2], &error);
    if (!picture) {
      std::fprintf(stderr, "could not read %s: %s\n", argv[2], error ? error->message : "");
      if (error) g_error_free(error);
      return 1;
    }
    std::set<unsigned long> seen;
    int channels = gdk_pixbuf_get_n_channels(picture);
    int stride = gdk_pixbuf_get_rowstride(picture);
    const guchar* pixels = gdk_pixbuf_read_pixels(picture);
    for (int y = 0; y < gdk_pixbuf_get_height(picture); ++y) {
      for (int x = 0; x < gdk_pixbuf_get_width(picture); ++x) {
        const guchar* p =
            pixels + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(x) * channels;
        seen.insert((static_cast<unsigned long>(p[0]) << 16) | (p[1] << 8) | p[2]);
      }
    }
    g_object_unref(picture);
    std::printf("%zu\n", seen.size());
    return 0;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  GdkDisplay* gdk_display = gdk_display_get_default();
  if (!GDK_IS_X11_DISPLAY(gdk_display)) {
    std::fprintf(stderr, "not an X11 display\n");
    return 1;
  }
  Display* d = gdk_x11_display_get_xdisplay(gdk_display);

  if (what == "screenshot") {
    GdkWindow* root = gdk_get_default_root_window();
    int width = gdk_window_get_width(root);
    int height = gdk_window_get_height(root);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, width, height);
    if (!shot) {
      std::fprintf(stderr, "could not read the screen\n");
      return 1;
    }
    GError* error = nullptr;
    bool saved = gdk_pixbuf_save(shot, argv[2], "png", &error, nullptr);
    g_object_unref(shot);
    if (!saved) {
      std::fprintf(stderr, "could not save %s: %s\n", argv[2], error ? error->message : "");
      if (error) g_error_free(error);
      return 1;
    }
    return 0;
  }
  if (what == "count") {
    std::printf("%zu\n", windows_titled(d, argv[2]).size());
    return 0;
  }
  if (what == "icon") {
    auto found = windows_titled(d, argv[2]);
    if (found.empty()) {
      std::fprintf(stderr, "no window titled %s\n", argv[2]);
      return 1;
    }
    return describe_icon(d, found.front(), argv[3]);
  }
  if (what == "close") {
    auto found = windows_titled(d, argv[2]);
    if (found.empty()) {
      std::fprintf(stderr, "no window titled %s\n", argv[2]);
      return 1;
    }
    Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
    for (Window w : found) {
      XEvent e;
      std::memset(&e, 0, sizeof e);
      e.xclient.type = ClientMessage;
      e.xclient.window = w;
      e.xclient.message_type = protocols;
      e.xclient.format = 32;
      e.xclient.data.l[0] = static_cast<long>(delete_window);
      e.xclient.data.l[1] = CurrentTime;
      XSendEvent(d, w, False, NoEventMask, &e);
    }
    // A round trip, not a flush: an X server that finds this connection hung
    // up before it has read the requests drops them, and under load the
    // window then never hears that it should close.
    XSync(d, False);
    return 0;
  }
  return usage();
}
