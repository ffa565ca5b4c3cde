// The GTK backend with real windows and web views on a virtual screen: the
// embedded interface starts, and a probe script in its pages goes through the
// app scheme exactly as the interface does (commands, platform services,
// local storage, a second window, events between windows).
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <regex>
#include <thread>
#include <vector>

#include "desktop_app.hpp"
#include "test_support.hpp"
#include "webview.hpp"
#include "worker_pool.hpp"

namespace kestrune::desktop {
namespace {

// Runs in the main window once the interface has started.
constexpr const char* kFirstProbe = R"((async () => {
  if (location.search.includes('ranking-display')) return;
  const post = async (path, body) => {
    const r = await fetch(path, { method: 'POST', body: JSON.stringify(body), headers: { 'Content-Type': 'application/json' } });
    return { status: r.status, body: await r.text() };
  };
  const results = {};
  results.info = await (await fetch('/platform/info')).text();
  results.missing = (await fetch('/assets/no-such-file.js')).status;
  results.unknown = await post('/invoke/no_such_command', {});
  results.created = await post('/invoke/create_tournament', { name: 'ทัวร์ทดสอบ', eventDate: null, venue: null, format: 'open' });
  localStorage.setItem('probe', 'ค่าที่จำไว้');
  results.storage = localStorage.getItem('probe');
  const display = { label: 'ranking-display', url: '/?view=ranking-display', title: 'อันดับบุคคล', width: 640, height: 480, x: 40, y: 40 };
  results.opened = await post('/platform/window/open', display);
  results.openedAgain = await post('/platform/window/open', display);
  results.found = await post('/platform/window/find', { label: 'ranking-display' });
  results.notFound = await post('/platform/window/find', { label: 'ranking-display-9' });
  results.fullscreen = await post('/platform/window/fullscreen', { label: 'ranking-display', fullscreen: true });
  results.isFullscreen = await post('/platform/window/is-fullscreen', { label: 'ranking-display' });
  results.outside = await post('/platform/window/open', { label: 'x', url: 'https://example.com/' });
  await fetch('/probe/results', { method: 'POST', body: JSON.stringify(results) });
})();)";

// Runs in every window once the display window has started: each listens,
// then the main window sends one event.
constexpr const char* kEventProbe = R"((() => {
  window.addEventListener('kestrune-event', (e) =>
    fetch('/probe/event', { method: 'POST', body: JSON.stringify(e.detail) }));
  if (!location.search.includes('ranking-display')) {
    fetch('/platform/event/emit', { method: 'POST', body: JSON.stringify({
      event: 'ranking-display:show',
      payload: { tournamentId: 't-1', date: '', divisions: ['all'], note: 'ทีม "ก" </script>' } }) });
  }
})();)";

constexpr const char* kCloseProbe = R"((async () => {
  if (location.search.includes('ranking-display')) return;
  const post = async (path, body) => (await fetch(path, { method: 'POST', body: JSON.stringify(body) })).text();
  const results = {};
  results.closed = await post('/platform/window/close', { label: 'ranking-display' });
  results.foundAfter = await post('/platform/window/find', { label: 'ranking-display' });
  await fetch('/probe/closed', { method: 'POST', body: JSON.stringify(results) });
})();)";

struct Answered {
  std::string window;
  std::string path;
  int status;
};

// Runs the main loop until the test ends it, or for at most `seconds` (a
// bound for a broken build, not a measure of speed). Answers whether the
// bound was what stopped it.
bool run_bounded(Backend& backend, guint seconds) {
  bool timed_out = false;
  std::pair<bool*, Backend*> stop_context{&timed_out, &backend};
  guint limit = g_timeout_add_seconds(
      seconds,
      [](gpointer p) -> gboolean {
        auto* ctx = static_cast<std::pair<bool*, Backend*>*>(p);
        *ctx->first = true;
        ctx->second->quit();
        return G_SOURCE_REMOVE;
      },
      &stop_context);
  backend.run();
  if (!timed_out) g_source_remove(limit);
  return timed_out;
}

class GtkBackendTest : public testing::CoreTest {
 protected:
  // Three athletes in two individual groups (two men, one woman): enough for
  // every printed sheet to have a row in each group. Answers their ids.
  std::vector<std::string> two_groups_of_three(const std::string& tid) {
    std::vector<std::string> ids;
    for (auto [name, sex] : {std::pair{"สมชาย ใจดี", "male"}, std::pair{"สมศักดิ์ รักดี", "male"},
                             std::pair{"สมหญิง สวยงาม", "female"}}) {
      ids.push_back(ok("add_athlete", {{"tournamentId", tid},
                                       {"name", name},
                                       {"age", 40},
                                       {"sex", sex},
                                       {"address", nullptr},
                                       {"province", "ตาก"},
                                       {"phone", nullptr},
                                       {"idCard", nullptr},
                                       {"matchType", "บุคคล"},
                                       {"medicalCondition", "ไม่มี"}})
                        .value("id", ""));
    }
    auto group = [](const char* sex, Json members) {
      return Json{{"startCourse", "A"},     {"startGate", 1},  {"sex", sex},
                  {"ageDivision", nullptr}, {"name", nullptr}, {"athleteIds", std::move(members)}};
    };
    ok("save_groups",
       {{"tournamentId", tid},
        {"matchType", "บุคคล"},
        {"groups", Json::array({group("male", {ids[0], ids[1]}), group("female", {ids[2]})})}});
    return ids;
  }
};

TEST_F(GtkBackendTest, PagesReachTheCoreTheServicesAndEachOther) {
  auto made = make_backend();
  ASSERT_TRUE(made.backend) << made.error;
  Backend& backend = *made.backend;
  WorkerPool pool(2);
  DesktopApp app(state_, backend, pool);

  const auto main_thread = std::this_thread::get_id();
  enum class Phase {
    starting,
    probing,
    display_starting,
    events,
    closing,
    done
  } phase = Phase::starting;
  bool off_main_thread = false;
  Json results, closed;
  std::vector<std::pair<std::string, Json>> events;
  std::vector<Answered> answered;

  auto advance = [&](const std::string& window, const std::string& path) {
    if (phase == Phase::starting && window == "main" && path == "/invoke/get_app_config") {
      phase = Phase::probing;
      backend.run_script_in_all_windows(kFirstProbe);
    } else if (phase == Phase::display_starting && window == "ranking-display" &&
               path == "/invoke/get_app_config") {
      phase = Phase::events;
      backend.run_script_in_all_windows(kEventProbe);
    }
  };

  // Probe reports are taken here; everything else goes to the application.
  backend.on_request([&](SchemeRequest request, const Reply& reply) {
    if (request.path.starts_with("/probe/")) {
      Json body = Json::parse(request.body, nullptr, false);
      if (request.path == "/probe/results") {
        results = body;
        phase = Phase::display_starting;
      } else if (request.path == "/probe/event") {
        events.emplace_back(request.window, body);
        if (events.size() == 2) {
          phase = Phase::closing;
          backend.run_script_in_all_windows(kCloseProbe);
        }
      } else if (request.path == "/probe/closed") {
        closed = body;
        phase = Phase::done;
        backend.close_window("main");  // as if the user closed it
      }
      SchemeResponse r;
      r.body = "null";
      return reply(std::move(r));
    }
    std::string window = request.window;
    std::string path = request.path;
    app.handle(std::move(request), [&, window, path, reply](SchemeResponse r) {
      if (std::this_thread::get_id() != main_thread) off_main_thread = true;
      answered.push_back({window, path, r.status});
      reply(std::move(r));
      advance(window, path);
    });
  });

  ASSERT_FALSE(app.open_main_window());
  const bool timed_out = run_bounded(backend, 120);
  pool.shutdown();

  ASSERT_FALSE(timed_out) << "stopped while waiting, phase " << static_cast<int>(phase);
  EXPECT_EQ(phase, Phase::done);
  EXPECT_FALSE(off_main_thread);
  EXPECT_FALSE(backend.has_window("main"));

  // The interface started in both windows through the scheme.
  auto asked = [&](const std::string& window, const std::string& path) {
    for (const auto& a : answered) {
      if (a.window == window && a.path == path && a.status == 200) return true;
    }
    return false;
  };
  EXPECT_TRUE(asked("main", "/"));
  EXPECT_TRUE(asked("main", "/invoke/initialize_database"));
  EXPECT_TRUE(asked("ranking-display", "/"));
  EXPECT_TRUE(fs::exists(data() / "config.json"));

  ASSERT_TRUE(results.is_object()) << results.dump();
  EXPECT_EQ(Json::parse(results["info"].get<std::string>())["shell"], "desktop");
  EXPECT_EQ(results["missing"], 404);
  EXPECT_EQ(results["unknown"]["status"], 404);
  EXPECT_TRUE(Json::parse(results["unknown"]["body"].get<std::string>()).is_string());
  EXPECT_EQ(results["created"]["status"], 200);
  EXPECT_EQ(Json::parse(results["created"]["body"].get<std::string>())["name"], "ทัวร์ทดสอบ");
  EXPECT_EQ(results["storage"], "ค่าที่จำไว้");
  EXPECT_EQ(results["opened"]["body"], "true");
  EXPECT_EQ(results["openedAgain"]["body"], "false");
  EXPECT_EQ(results["found"]["body"], "true");
  EXPECT_EQ(results["notFound"]["body"], "false");
  EXPECT_EQ(results["fullscreen"]["body"], "true");
  EXPECT_EQ(results["isFullscreen"]["body"], "true");
  EXPECT_EQ(results["outside"]["status"], 400);

  // One event, delivered to both windows with its payload intact.
  ASSERT_EQ(events.size(), 2u);
  std::vector<std::string> windows{events[0].first, events[1].first};
  std::sort(windows.begin(), windows.end());
  EXPECT_EQ(windows, (std::vector<std::string>{"main", "ranking-display"}));
  for (const auto& [window, detail] : events) {
    EXPECT_EQ(detail["event"], "ranking-display:show") << window;
    EXPECT_EQ(detail["payload"]["note"], "ทีม \"ก\" </script>") << window;
    EXPECT_EQ(detail["payload"]["divisions"], Json::array({"all"})) << window;
  }

  EXPECT_EQ(closed["closed"], "true");
  EXPECT_EQ(closed["foundAfter"], "false");
}

// Opens a screen of the tournament once the interface is up.
constexpr const char* kOpenScreenScript = R"((() => {
  localStorage.setItem('woodball.currentTournamentId', '%TOURNAMENT%');
  location.assign('%SCREEN%');
})();)";

// Presses one of the screen's print buttons as soon as it can be pressed.
constexpr const char* kPressPrintScript = R"((async () => {
  for (let i = 0; i < 400; i++) {
    const button = Array.from(document.querySelectorAll('button')).find(
      (b) => b.textContent.includes('%BUTTON%') && !b.disabled);
    if (button) { button.click(); return; }
    await new Promise((r) => setTimeout(r, 50));
  }
  fetch('/probe/no-button', { method: 'POST', body: '"%BUTTON%"' });
})();)";

std::string with(std::string text, const std::string& key, const std::string& value) {
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

struct PdfPages {
  std::vector<std::pair<double, double>> sizes;  // width, height in millimetres
};

// The pages of a PDF written by the print system: cairo writes every page's
// media box in plain text.
PdfPages pdf_pages(const fs::path& file) {
  std::string pdf = testing::read_file(file);
  PdfPages out;
  static const std::regex box(
      R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])");
  for (std::sregex_iterator it(pdf.begin(), pdf.end(), box), end; it != end; ++it) {
    double w = std::stod((*it)[3]) - std::stod((*it)[1]);
    double h = std::stod((*it)[4]) - std::stod((*it)[2]);
    out.sizes.emplace_back(w * 25.4 / 72, h * 25.4 / 72);
  }
  return out;
}

// Text as it can be compared with what pdftotext reads back: the PDF's fonts
// draw stacked Thai marks with glyphs that map to no character, and extracted
// text has stray spaces inside words, so spaces, line ends and the marks above
// and below the letters (U+0E31, U+0E34 to U+0E3A, U+0E47 to U+0E4E) are
// dropped on both sides. Form feeds, which end pages, stay.
std::string comparable(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\n') continue;
    if (c == '\xE0' && i + 2 < text.size()) {
      const auto second = static_cast<unsigned char>(text[i + 1]);
      const auto third = static_cast<unsigned char>(text[i + 2]);
      const bool mark = (second == 0xB8 && (third == 0xB1 || (third >= 0xB4 && third <= 0xBA))) ||
                        (second == 0xB9 && third >= 0x87 && third <= 0x8E);
      if (mark) {
        i += 2;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// What pdftotext (poppler-utils) prints for a PDF, with the given options.
std::string pdftotext(const fs::path& file, const std::string& options) {
  std::string command = "pdftotext " + options + " '" + file.string() + "' - 2>/dev/null";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// The text of a PDF, made comparable.
std::string pdf_text(const fs::path& file) { return comparable(pdftotext(file, "")); }

struct WordBox {
  double x0, y0, x1, y1;  // millimetres from the page's top left corner
};

// The boxes of the words of one page that read exactly `word`.
std::vector<WordBox> word_boxes(const fs::path& file, int page, const std::string& word) {
  std::string boxes =
      pdftotext(file, "-bbox -f " + std::to_string(page) + " -l " + std::to_string(page));
  static const std::regex box(
      R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
  std::vector<WordBox> out;
  const double mm = 25.4 / 72;
  for (std::sregex_iterator it(boxes.begin(), boxes.end(), box), end; it != end; ++it) {
    if ((*it)[5] != word) continue;
    out.push_back({std::stod((*it)[1]) * mm, std::stod((*it)[2]) * mm, std::stod((*it)[3]) * mm,
                   std::stod((*it)[4]) * mm});
  }
  return out;
}

// The desktop prints the screen's sheets through its own print path, on the
// paper the page asks for: score cards on A4 landscape, the sign-in sheet on
// A4 portrait (the web view would otherwise use the dialog's default paper).
TEST_F(GtkBackendTest, PrintsOnThePaperThePageAsksFor) {
  const std::string tid = make_tournament("พิมพ์ทดสอบ");
  const std::vector<std::string> ids = two_groups_of_three(tid);

  auto made = make_backend();
  ASSERT_TRUE(made.backend) << made.error;
  Backend& backend = *made.backend;
  WorkerPool pool(2);
  DesktopApp app(state_, backend, pool);

  const fs::path cards = data() / "cards.pdf";
  const fs::path signin = data() / "signin.pdf";
  enum class Phase { starting, opening, cards, signin, done } phase = Phase::starting;
  std::vector<std::string> print_errors;
  std::string missing_button;

  auto press = [&](const char* button) {
    backend.run_script_in_all_windows(with(kPressPrintScript, "%BUTTON%", button));
  };
  auto printed = [&](const std::string& error) {
    print_errors.push_back(error);
    if (phase == Phase::cards) {
      phase = Phase::signin;
      print_to_file_for_tests(backend, signin.string(), [&](const std::string& e) {
        print_errors.push_back(e);
        phase = Phase::done;
        backend.close_window("main");
      });
      press("ใบลงทะเบียนผู้มาแข่งขัน");
    }
  };
  print_to_file_for_tests(backend, cards.string(), printed);

  backend.on_request([&](SchemeRequest request, const Reply& reply) {
    if (request.path.starts_with("/probe/")) {
      missing_button = request.body;
      backend.close_window("main");
      SchemeResponse r;
      r.body = "null";
      return reply(std::move(r));
    }
    std::string path = request.path;
    app.handle(std::move(request), [&, path, reply](SchemeResponse r) {
      reply(std::move(r));
      if (path != "/invoke/get_app_config") return;
      if (phase == Phase::starting) {
        phase = Phase::opening;
        std::string script = with(kOpenScreenScript, "%TOURNAMENT%", tid);
        backend.run_script_in_all_windows(with(script, "%SCREEN%", "/groups"));
      } else if (phase == Phase::opening) {
        phase = Phase::cards;
        press("ใบบันทึกคะแนน");
      }
    });
  });

  ASSERT_FALSE(app.open_main_window());
  const bool timed_out = run_bounded(backend, 180);
  pool.shutdown();

  ASSERT_FALSE(timed_out) << "stopped while waiting, phase " << static_cast<int>(phase);
  EXPECT_EQ(missing_button, "");
  EXPECT_EQ(print_errors, (std::vector<std::string>{"", ""}));

  // Kept for a person to look at when a run asks for it.
  std::error_code ec;
  if (const char* keep = std::getenv("KESTRUNE_KEEP_PRINTS")) {
    fs::copy_file(cards, fs::path(keep) / "desktop-cards.pdf", fs::copy_options::overwrite_existing,
                  ec);
    fs::copy_file(signin, fs::path(keep) / "desktop-signin.pdf",
                  fs::copy_options::overwrite_existing, ec);
  }

  // Two sheets per group, each an A4 page lying on its side.
  auto card_pages = pdf_pages(cards);
  ASSERT_EQ(card_pages.sizes.size(), 4u) << testing::read_file(cards).size();
  for (auto [w, h] : card_pages.sizes) {
    EXPECT_NEAR(w, 297, 0.5);
    EXPECT_NEAR(h, 210, 0.5);
  }
  // The men's block and the women's block, each on upright A4.
  auto signin_pages = pdf_pages(signin);
  ASSERT_EQ(signin_pages.sizes.size(), 2u);
  for (auto [w, h] : signin_pages.sizes) {
    EXPECT_NEAR(w, 210, 0.5);
    EXPECT_NEAR(h, 297, 0.5);
  }

  // Each file holds its own document, not the screen's ordinary print-out.
  std::string cards_text = pdf_text(cards);
  ASSERT_FALSE(cards_text.empty()) << "pdftotext (poppler-utils) is needed to read the PDF";
  EXPECT_NE(cards_text.find(comparable("ใบบันทึกคะแนนการแข่งขันวู้ดบอลพิมพ์ทดสอบ")), std::string::npos)
      << cards_text;
  EXPECT_NE(cards_text.find(comparable("รวม2คอร์ส")), std::string::npos);
  std::string signin_text = pdf_text(signin);
  auto men = signin_text.find(comparable("ใบลงทะเบียนผู้มาแข่งขัน—บุคคลชาย"));
  auto women = signin_text.find(comparable("ใบลงทะเบียนผู้มาแข่งขัน—บุคคลหญิง"));
  ASSERT_NE(men, std::string::npos) << signin_text;
  ASSERT_NE(women, std::string::npos) << signin_text;
  // The women's block starts a page of its own.
  auto page_break = signin_text.find('\f', men);
  EXPECT_LT(page_break, women);
  EXPECT_NE(signin_text.find(comparable("สมหญิงสวยงาม"), women), std::string::npos);

  // At its true size: the men's two rows, 9 mm each, are 9 mm apart on paper
  // (the web view would otherwise stretch the sheet by a fifteenth).
  auto provinces = word_boxes(signin, 1, "ตาก");
  ASSERT_EQ(provinces.size(), 2u) << pdftotext(signin, "-bbox -f 1 -l 1");
  EXPECT_NEAR(provinces[1].y0 - provinces[0].y0, 9.0, 0.15);
}

// ---- The print dialog, answered as the organiser answers it ----

// How the organiser answers one print dialog.
struct DialogAnswer {
  int pause_ms = 300;              // time in the dialog before pressing Print
  std::optional<fs::path> folder;  // another folder for the proposed name
};

// What one dialog proposed and what it was told.
struct DialogSeen {
  std::string proposed;  // the file proposed once "Print to File" is chosen
  std::string written;   // the file when Print was pressed
  bool landscape = false;
  std::string paper;
  double scale = 0;
};

void widgets_under(GtkWidget* widget, std::vector<GtkWidget*>& out) {
  out.push_back(widget);
  if (!GTK_IS_CONTAINER(widget)) return;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer list) {
        widgets_under(child, *static_cast<std::vector<GtkWidget*>*>(list));
      },
      &out);
}

template <class Test>
GtkWidget* shown_toplevel(Test test) {
  GList* list = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = list; l && !found; l = l->next) {
    auto* w = GTK_WIDGET(l->data);
    if (gtk_widget_get_mapped(w) && test(w)) found = w;
  }
  g_list_free(list);
  return found;
}

bool is_file_printer(GtkPrinter* printer) {
  return printer && std::string_view(G_OBJECT_TYPE_NAME(gtk_printer_get_backend(printer))) ==
                        "GtkPrintBackendFile";
}

// Selects "Print to File" in the dialog's list of printers, as a click would.
void select_file_printer(GtkWidget* dialog) {
  std::vector<GtkWidget*> all;
  widgets_under(dialog, all);
  for (GtkWidget* w : all) {
    if (!GTK_IS_TREE_VIEW(w)) continue;
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(w));
    if (!model) continue;
    GtkTreeIter row;
    for (bool ok = gtk_tree_model_get_iter_first(model, &row); ok;
         ok = gtk_tree_model_iter_next(model, &row)) {
      for (int c = 0; c < gtk_tree_model_get_n_columns(model); ++c) {
        if (gtk_tree_model_get_column_type(model, c) != G_TYPE_OBJECT) continue;
        GObject* value = nullptr;
        gtk_tree_model_get(model, &row, c, &value, -1);
        bool file = value && GTK_IS_PRINTER(value) && is_file_printer(GTK_PRINTER(value));
        if (value) g_object_unref(value);
        if (file) {
          gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(w)), &row);
          return;
        }
      }
    }
  }
}

void unselect_printers(GtkWidget* dialog) {
  std::vector<GtkWidget*> all;
  widgets_under(dialog, all);
  for (GtkWidget* w : all) {
    if (GTK_IS_TREE_VIEW(w))
      gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(w)));
  }
}

std::string path_of_uri(const char* uri) {
  if (!uri || !*uri) return "";
  char* path = g_filename_from_uri(uri, nullptr, nullptr);
  std::string out = path ? path : "";
  g_free(path);
  return out;
}

// Watches the application's windows for print dialogs and answers each with
// the next answer: "Print to File", a pause, optionally another folder for
// the proposed name, then Print. (The File button's own chooser is not used:
// the toolkit's answer to it crashes when driven from a test.)
class PrintDialogAnswerer {
 public:
  explicit PrintDialogAnswerer(std::vector<DialogAnswer> answers) : answers_(std::move(answers)) {
    source_ = g_timeout_add(100, &PrintDialogAnswerer::tick, this);
  }
  ~PrintDialogAnswerer() {
    g_source_remove(source_);
    if (dialog_) g_object_unref(dialog_);
  }
  PrintDialogAnswerer(const PrintDialogAnswerer&) = delete;
  PrintDialogAnswerer& operator=(const PrintDialogAnswerer&) = delete;

  const std::vector<DialogSeen>& seen() const { return seen_; }

 private:
  static gboolean tick(gpointer self) {
    static_cast<PrintDialogAnswerer*>(self)->step();
    return G_SOURCE_CONTINUE;
  }

  static std::string current_file(GtkPrintUnixDialog* dialog) {
    GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
    std::string file = path_of_uri(gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI));
    g_object_unref(settings);
    return file;
  }

  void step() {
    if (!dialog_) {
      dialog_ = shown_toplevel([](GtkWidget* w) {
        return GTK_IS_PRINT_UNIX_DIALOG(w) && !g_object_get_data(G_OBJECT(w), "answered");
      });
      if (!dialog_) return;
      g_object_ref(dialog_);
      opened_ = g_get_monotonic_time();
      selected_ = opened_;
      moved_ = false;
      seen_.emplace_back();
      return;
    }
    auto* dialog = GTK_PRINT_UNIX_DIALOG(dialog_);
    DialogSeen& seen = seen_.back();
    const DialogAnswer answer =
        seen_.size() <= answers_.size() ? answers_[seen_.size() - 1] : DialogAnswer{};

    if (!is_file_printer(gtk_print_unix_dialog_get_selected_printer(dialog))) {
      // Choosing a printer while the dialog still builds its list can crash
      // the toolkit; a person takes longer than this anyway.
      if (g_get_monotonic_time() - opened_ < 1500 * G_TIME_SPAN_MILLISECOND) return;
      select_file_printer(dialog_);
      selected_ = g_get_monotonic_time();
      return;
    }
    // The printer's options are built anew a moment after it is chosen; a
    // person does not reach for them sooner.
    const gint64 now = g_get_monotonic_time();
    if (now - opened_ < answer.pause_ms * G_TIME_SPAN_MILLISECOND ||
        now - selected_ < 700 * G_TIME_SPAN_MILLISECOND)
      return;
    if (seen.proposed.empty()) seen.proposed = current_file(dialog);
    if (answer.folder && !moved_) {
      // Another folder for the proposed name, as the File button would give;
      // the printer's options are read anew when it is chosen again.
      GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
      const fs::path moved = *answer.folder / fs::path(seen.proposed).filename();
      char* uri = g_filename_to_uri(moved.c_str(), nullptr, nullptr);
      gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
      g_free(uri);
      gtk_print_unix_dialog_set_settings(dialog, settings);
      g_object_unref(settings);
      moved_ = true;
      unselect_printers(dialog_);
      return;
    }
    moved_ = false;
    seen.written = current_file(dialog);
    GtkPageSetup* setup = gtk_print_unix_dialog_get_page_setup(dialog);
    seen.landscape = gtk_page_setup_get_orientation(setup) == GTK_PAGE_ORIENTATION_LANDSCAPE;
    seen.paper = gtk_paper_size_get_name(gtk_page_setup_get_paper_size(setup));
    GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
    seen.scale = gtk_print_settings_get_scale(settings);
    g_object_unref(settings);
    g_object_set_data(G_OBJECT(dialog_), "answered", GINT_TO_POINTER(1));
    GtkWidget* answered = dialog_;
    dialog_ = nullptr;
    gtk_dialog_response(GTK_DIALOG(answered), GTK_RESPONSE_OK);
    g_object_unref(answered);
  }

  std::vector<DialogAnswer> answers_;
  std::vector<DialogSeen> seen_;
  guint source_ = 0;
  GtkWidget* dialog_ = nullptr;
  gint64 opened_ = 0;
  gint64 selected_ = 0;
  bool moved_ = false;
};

// Presses a print button (and the menu entry it opens, when one is named) and
// reports the end of printing the page sees.
constexpr const char* kPrintFromScreenScript = R"((async () => {
  const find = (selector, text) => Array.from(document.querySelectorAll(selector)).find(
    (b) => b.textContent.includes(text) && !b.disabled);
  for (let i = 0; i < 400; i++) {
    const button = find('button', '%BUTTON%');
    // As an organiser does, print once the screen shows what it is to print.
    if (button && document.body.innerText.includes('%SHOWN%')) {
      window.addEventListener('afterprint',
        () => fetch('/probe/printed', { method: 'POST', body: JSON.stringify(document.title) }),
        { once: true });
      button.click();
      if ('%ITEM%' === '') return;
      for (let j = 0; j < 100; j++) {
        await new Promise((r) => setTimeout(r, 50));
        const item = find('[role="menuitem"]', '%ITEM%');
        if (item) { item.click(); return; }
      }
      break;
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  fetch('/probe/no-button', { method: 'POST', body: JSON.stringify('%BUTTON% %ITEM%') });
})();)";

// One print of the organiser's day: the screen, its print button, the answer
// in the dialog, and what the file must hold.
struct DayPrint {
  const char* screen;
  const char* button;
  const char* item;  // the entry of the menu the button opens, or ""
  DialogAnswer answer;
  const char* document;  // a part of the proposed file name
  std::size_t pages;
  bool landscape;
  std::vector<std::string> texts;
  const char* shown = "";  // a text the screen shows once its data is in
};

// The path an organiser takes on match day, through the print dialog: the
// sign-in sheet (printed into a folder chosen in the dialog), the score sheets
// after a long look at the dialog, the award announcement, the budget and the
// athlete list, each proposed under its own name in the folder used last and
// written there, on A4 at its true size.
TEST_F(GtkBackendTest, PrintsThroughTheDialogAsTheOrganiserDoes) {
  const std::string tid = make_tournament("วันแข่งทดสอบ", "2026-03-01");
  const std::vector<std::string> ids = two_groups_of_three(tid);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    Json gates = Json::array();
    for (int g = 1; g <= 12; ++g) {
      for (const char* course : {"A", "B"})
        gates.push_back({{"gateNumber", g}, {"course", course}, {"strokes", 3 + int(i)}});
    }
    ok("save_match_result", {{"tournamentId", tid},
                             {"athleteId", ids[i]},
                             {"matchDate", "2026-03-01"},
                             {"event", ""},
                             {"teamId", nullptr},
                             {"gates", gates}});
  }

  const fs::path prints = data() / "prints";
  fs::create_directories(prints);
  const std::vector<DayPrint> day{
      {"/groups",
       "ใบลงทะเบียนผู้มาแข่งขัน",
       "",
       {300, prints},
       "ใบลงทะเบียนผู้มาแข่งขัน",
       2,
       false,
       {"ใบลงทะเบียนผู้มาแข่งขัน—บุคคลชาย", "สมหญิงสวยงาม"}},
      {"/groups",
       "ใบบันทึกคะแนน",
       "",
       {4000, {}},
       "ใบบันทึกคะแนน",
       4,
       true,
       {"ใบบันทึกคะแนนการแข่งขันวู้ดบอลวันแข่งทดสอบ", "สมชายใจดี", "สมหญิงสวยงาม"}},
      {"/awards",
       "พิมพ์ประกาศผล",
       "",
       {300, {}},
       "ประกาศผล",
       1,
       false,
       {"ประกาศผลการแข่งขัน—บุคคล", "หญิง"}},
      {"/budget", "Export", "PDF", {300, {}}, "งบประมาณ", 2, false, {"งบประมาณ—บุคคล"}},
      {"/register",
       "Export",
       "PDF",
       {300, {}},
       "รายชื่อนักกีฬา",
       1,
       false,
       {"รายชื่อนักกีฬา—บุคคล", "สมศักดิ์รักดี"},
       "สมศักดิ์ รักดี"},
  };

  auto made = make_backend();
  ASSERT_TRUE(made.backend) << made.error;
  Backend& backend = *made.backend;
  WorkerPool pool(2);
  DesktopApp app(state_, backend, pool);
  std::vector<DialogAnswer> answers;
  for (const auto& p : day) answers.push_back(p.answer);
  PrintDialogAnswerer answerer(answers);

  std::size_t step = 0;
  bool start_page = true;
  bool opening = true;  // the next page load is the screen of `step`
  std::string missing_button;
  std::vector<std::string> printed_titles;

  auto print_step = [&] {
    std::string script = with(kPrintFromScreenScript, "%BUTTON%", day[step].button);
    script = with(script, "%SHOWN%", day[step].shown);
    backend.run_script_in_all_windows(with(script, "%ITEM%", day[step].item));
  };
  auto open_step = [&] {
    opening = true;
    std::string script = with(kOpenScreenScript, "%TOURNAMENT%", tid);
    backend.run_script_in_all_windows(with(script, "%SCREEN%", day[step].screen));
  };

  backend.on_request([&](SchemeRequest request, const Reply& reply) {
    if (request.path.starts_with("/probe/")) {
      if (request.path == "/probe/printed") {
        printed_titles.push_back(Json::parse(request.body, nullptr, false).get<std::string>());
        if (++step == day.size()) {
          backend.close_window("main");
        } else if (std::string_view(day[step].screen) == day[step - 1].screen) {
          print_step();
        } else {
          open_step();
        }
      } else {
        missing_button = request.body;
        backend.close_window("main");
      }
      SchemeResponse r;
      r.body = "null";
      return reply(std::move(r));
    }
    std::string path = request.path;
    app.handle(std::move(request), [&, path, reply](SchemeResponse r) {
      reply(std::move(r));
      if (path != "/invoke/get_app_config" || !opening) return;
      if (start_page) {  // the page the window opens on, before the first screen
        start_page = false;
        open_step();
        return;
      }
      opening = false;
      print_step();
    });
  });

  ASSERT_FALSE(app.open_main_window());
  const bool timed_out = run_bounded(backend, 150);
  pool.shutdown();

  ASSERT_FALSE(timed_out) << "stopped while waiting at print " << step;
  EXPECT_EQ(missing_button, "");
  const auto& seen = answerer.seen();
  ASSERT_EQ(seen.size(), day.size());
  ASSERT_EQ(printed_titles.size(), day.size());

  std::error_code ec;
  const char* keep = std::getenv("KESTRUNE_KEEP_PRINTS");
  std::optional<double> header_height;  // "Kestrune" of the print header, on the sign-in sheet
  for (std::size_t i = 0; i < day.size(); ++i) {
    const DayPrint& p = day[i];
    const DialogSeen& s = seen[i];
    SCOPED_TRACE(std::string(p.document) + " (print " + std::to_string(i + 1) + ")");
    // Proposed under the page's title, in the folder used last; the first
    // print is moved into the test's folder through the dialog's File button.
    const fs::path proposed(s.proposed);
    EXPECT_EQ(proposed.extension(), ".pdf") << s.proposed;
    EXPECT_NE(proposed.filename().string().find(p.document), std::string::npos) << s.proposed;
    EXPECT_NE(proposed.filename().string().find("วันแข่งทดสอบ"), std::string::npos) << s.proposed;
    if (i > 0) {
      EXPECT_EQ(proposed.parent_path(), prints);
      EXPECT_EQ(s.written, s.proposed);
    }
    const fs::path written(s.written);
    EXPECT_EQ(written.parent_path(), prints);
    EXPECT_EQ(written.filename(), proposed.filename());
    EXPECT_EQ(s.paper, GTK_PAPER_NAME_A4);
    EXPECT_EQ(s.landscape, p.landscape);
    EXPECT_EQ(s.scale, 100);
    ASSERT_TRUE(fs::exists(written)) << s.written;
    if (keep) {
      fs::copy_file(written, fs::path(keep) / ("dialog-" + std::to_string(i + 1) + ".pdf"),
                    fs::copy_options::overwrite_existing, ec);
    }

    auto pages = pdf_pages(written);
    EXPECT_EQ(pages.sizes.size(), p.pages);
    for (auto [w, h] : pages.sizes) {
      EXPECT_NEAR(w, p.landscape ? 297 : 210, 0.5);
      EXPECT_NEAR(h, p.landscape ? 210 : 297, 0.5);
    }
    std::string text = pdf_text(written);
    for (const auto& t : p.texts) EXPECT_NE(text.find(comparable(t)), std::string::npos) << t;
    // Printed at true size, that is as many millimetres as the CSS gives.
    auto kestrune = word_boxes(written, 1, "Kestru");
    if (i == 0) {
      auto rows = word_boxes(written, 1, "ตาก");
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_NEAR(rows[1].y0 - rows[0].y0, 9.0, 0.09);
      ASSERT_EQ(kestrune.size(), 1u);
      header_height = kestrune[0].y1 - kestrune[0].y0;
    } else if (p.landscape) {
      // The line numbers of the first sheet stand one line height apart.
      std::vector<WordBox> numbers;
      for (const char* n : {"1", "2", "3"}) {
        for (const auto& b : word_boxes(written, 1, n))
          if (b.x1 < 6 + 7) numbers.push_back(b);
      }
      ASSERT_GE(numbers.size(), 2u);
      std::sort(numbers.begin(), numbers.end(),
                [](const WordBox& a, const WordBox& b) { return a.y0 < b.y0; });
      const double lines = std::floor(153 / (numbers[1].y0 - numbers[0].y0) + 0.5);
      EXPECT_NEAR(numbers[1].y0 - numbers[0].y0, std::min(32.5, 153 / lines), 0.01 * 153 / lines);
    } else {
      ASSERT_EQ(kestrune.size(), 1u);
      ASSERT_TRUE(header_height);
      EXPECT_NEAR(kestrune[0].y1 - kestrune[0].y0, *header_height, 0.01 * *header_height);
    }
  }
}

}  // namespace
}  // namespace kestrune::desktop
