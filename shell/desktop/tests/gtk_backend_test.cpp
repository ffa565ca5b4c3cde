// The GTK backend with real windows and web views on a virtual screen: the
// embedded interface starts, and a probe script in its pages goes through the
// app scheme exactly as the interface does (commands, platform services,
// local storage, a second window, events between windows).
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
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

class GtkBackendTest : public testing::CoreTest {};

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
  bool timed_out = false;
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
  // A bound for a broken build, not a measure of speed.
  std::pair<bool*, Backend*> stop_context{&timed_out, &backend};
  guint limit = g_timeout_add_seconds(
      120,
      [](gpointer p) -> gboolean {
        auto* ctx = static_cast<std::pair<bool*, Backend*>*>(p);
        *ctx->first = true;
        ctx->second->quit();
        return G_SOURCE_REMOVE;
      },
      &stop_context);
  backend.run();
  if (!timed_out) g_source_remove(limit);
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

}  // namespace
}  // namespace kestrune::desktop
