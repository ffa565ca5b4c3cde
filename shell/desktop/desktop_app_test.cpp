/*
 * Drives a DesktopApp against a window system held in memory, sending requests as a page would and
 * checking the answers and what the backend was asked to do. A request enters through the
 * registered handler; a command runs on the worker pool, and its answer sits in the backend's
 * posted queue until the test drains it. A complete exchange therefore needs a fixed order: send,
 * wait for the workers, drain. Each test gets its own application, backend, pool and list of
 * answers. The two port tests also connect over real loopback sockets.
 */
#include "desktop_app.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "test_support.hpp"

namespace kestrune::desktop {
namespace {

// A window system in memory: it records what the application asks of it and
// runs posted tasks only when the test drains them, like a main loop would.
class FakeBackend final : public Backend {
 public:
  void on_request(std::function<void(SchemeRequest, Reply)> h) override { handler = std::move(h); }
  void on_window_closed(std::function<void(const std::string&)> h) override {
    closed = std::move(h);
  }

  std::optional<std::string> open_window(const WindowOptions& o) override {
    // A set open_error fails the call before anything is recorded, so a refused window never shows
    // up in windows.
    if (open_error) return open_error;
    windows[o.label] = o;
    return std::nullopt;
  }
  bool has_window(const std::string& label) override { return windows.count(label) > 0; }
  bool focus_window(const std::string& label) override {
    if (!has_window(label)) return false;
    focused.push_back(label);
    return true;
  }
  bool close_window(const std::string& label) override {
    // The label is erased before the callback runs, so a callback that closes further windows
    // cannot close this one twice: the nested call finds nothing and returns false.
    if (!windows.erase(label)) return false;
    if (closed) closed(label);
    return true;
  }
  void close_all_windows() override {
    // close_window erases from windows, and so may the callback it runs, which would invalidate
    // the loop's iterator; hence the copy. A label that is already gone by its turn is simply
    // skipped.
    auto copy = windows;
    for (auto& [label, o] : copy) close_window(label);
  }
  bool set_fullscreen(const std::string& label, bool on) override {
    if (!has_window(label)) return false;
    fullscreen[label] = on;
    return true;
  }
  std::optional<bool> is_fullscreen(const std::string& label) override {
    if (!has_window(label)) return std::nullopt;
    // A window that was never switched has no entry yet; operator[] adds one as false, while an
    // unknown window was answered with nullopt above.
    return fullscreen[label];
  }
  void run_script_in_all_windows(const std::string& script) override { scripts.push_back(script); }
  void ask_for_files(const FileDialogOptions& o, const std::string& parent,
                     std::function<void(std::vector<std::string>)> done) override {
    // Only records the request and returns, like a dialog left open. The test plays the user by
    // calling dialog_done: with paths for a choice, with an empty list for a cancelled dialog.
    dialog = o;
    dialog_parent = parent;
    dialog_done = std::move(done);
  }
  void post(std::function<void()> task) override {
    // Workers call this from their own threads, so the queue is locked. The other members have no
    // lock and belong to the test's thread.
    std::lock_guard l(mutex);
    posted.push_back(std::move(task));
  }
  void run() override {}
  void quit() override { quit_called = true; }

  // Runs what the workers handed to the main loop, on the test's thread.
  void drain() {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard l(mutex);
      // Taking the whole queue first lets the tasks run without the lock. A task that posts again
      // would otherwise deadlock on the mutex; now its new task waits for the next drain.
      tasks.swap(posted);
    }
    for (auto& t : tasks) t();
  }

  std::function<void(SchemeRequest, Reply)> handler;
  std::function<void(const std::string&)> closed;
  std::map<std::string, WindowOptions> windows;
  std::map<std::string, bool> fullscreen;
  std::vector<std::string> focused;
  std::vector<std::string> scripts;
  std::optional<std::string> open_error;
  std::optional<FileDialogOptions> dialog;
  std::string dialog_parent;
  std::function<void(std::vector<std::string>)> dialog_done;
  bool quit_called = false;
  std::mutex mutex;
  std::vector<std::function<void()>> posted;
};

// The members' order matters: backend_ and pool_ are declared before app_, so they are destroyed
// after it, as DesktopApp requires of both.
class DesktopAppTest : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    app_ = std::make_unique<DesktopApp>(state_, backend_, pool_);
    // The returned optional holds an error text, so an empty one means the window opened.
    ASSERT_FALSE(app_->open_main_window());
  }
  void TearDown() override {
    // The workers stop first, so no command is still running on the state while the base fixture
    // takes its part down.
    pool_.shutdown();
    CoreTest::TearDown();
  }

  // Sends a request as a page would and collects the answers given so far.
  void send(const std::string& method, const std::string& path, const std::string& body = "",
            const std::string& window = "main") {
    ASSERT_TRUE(backend_.handler);
    // The callback may run inside this call, for a request answered at once, or later during
    // drain; both end up in answers_.
    backend_.handler(SchemeRequest{method, path, body, window}, [this](SchemeResponse r) {
      // Answers only ever leave on the main thread.
      EXPECT_EQ(std::this_thread::get_id(), main_thread_);
      answers_.push_back(std::move(r));
    });
  }

  // One request answered completely: the workers finish, the main loop runs.
  SchemeResponse ask(const std::string& method, const std::string& path,
                     const std::string& body = "", const std::string& window = "main") {
    answers_.clear();
    send(method, path, body, window);
    // Draining before the workers are idle could miss an answer that has not been posted yet, and
    // the count below would then fail.
    pool_.wait_idle();
    backend_.drain();
    EXPECT_EQ(answers_.size(), 1u) << method << " " << path;
    // An assertion that returns early is not possible in a function with a result, so a missing
    // answer yields an empty response instead of reading front() of an empty vector.
    return answers_.empty() ? SchemeResponse{} : answers_.front();
  }

  static Json json_of(const SchemeResponse& r) { return Json::parse(r.body); }

  // Taken when the fixture is built, on the thread that later runs the test body and drain.
  std::thread::id main_thread_ = std::this_thread::get_id();
  FakeBackend backend_;
  // CommandsNeverWaitOnTheMainThread blocks exactly two workers, so this number and its loop must
  // change together.
  WorkerPool pool_{2};
  // Held by pointer so that a test can end the application early with reset() and look at what
  // remains.
  std::unique_ptr<DesktopApp> app_;
  std::vector<SchemeResponse> answers_;
};

TEST_F(DesktopAppTest, StartsWithTheMainWindow) {
  ASSERT_EQ(backend_.windows.size(), 1u);
  const WindowOptions& main = backend_.windows.at("main");
  EXPECT_EQ(main.title, "Kestrune");
  EXPECT_EQ(main.url, "kestrune://app/");
  EXPECT_EQ(main.width, 1280);
  EXPECT_EQ(main.height, 800);
  EXPECT_EQ(main.min_width, 800);
  EXPECT_EQ(main.min_height, 600);
  EXPECT_FALSE(main.x.has_value());
  EXPECT_FALSE(main.y.has_value());
}

TEST_F(DesktopAppTest, ServesTheEmbeddedInterface) {
  SchemeResponse index = ask("GET", "/");
  EXPECT_EQ(index.status, 200);
  // Only the start is compared, which leaves room for a charset after the type.
  EXPECT_EQ(index.mime.rfind("text/html", 0), 0u) << index.mime;
  ASSERT_NE(index.static_data, nullptr);
  // The document comes as a pointer and a size rather than in body, so the string is built from
  // both and does not rely on a closing NUL.
  std::string html(reinterpret_cast<const char*>(index.static_data), index.static_size);
  EXPECT_NE(html.find("<html"), std::string::npos);

  // A screen path is the same document; the interface's router takes over.
  SchemeResponse screen = ask("GET", "/help");
  // Comparing the pointers shows that both answers serve the same embedded bytes, not merely equal
  // text.
  EXPECT_EQ(screen.static_data, index.static_data);

  // A missing file under /assets/ must not fall back to the document as /help does, or the page
  // would receive HTML where it expects a script.
  EXPECT_EQ(ask("GET", "/assets/no-such-file.js").status, 404);
}

TEST_F(DesktopAppTest, TellsThePageItRunsInTheDesktopShell) {
  SchemeResponse r = ask("GET", "/platform/info");
  ASSERT_EQ(r.status, 200);
  Json info = json_of(r);
  EXPECT_EQ(info["shell"], "desktop");
  // This literal has to follow the version the application reports.
  EXPECT_EQ(info["version"], "0.7.6");
}

TEST_F(DesktopAppTest, RunsCommandsAndAnswersJson) {
  // A command without a result still answers valid JSON, so the page can parse every success
  // alike.
  EXPECT_EQ(ask("POST", "/invoke/initialize_database").body, "null");
  SchemeResponse created =
      ask("POST", "/invoke/create_tournament",
          R"({"name":"ทัวร์ทดสอบ","eventDate":null,"venue":null,"format":"open"})");
  ASSERT_EQ(created.status, 200) << created.body;
  EXPECT_EQ(json_of(created)["name"], "ทัวร์ทดสอบ");

  SchemeResponse list = ask("POST", "/invoke/list_tournaments");
  ASSERT_EQ(list.status, 200);
  ASSERT_EQ(json_of(list).size(), 1u);
  EXPECT_EQ(json_of(list)[0]["format"], "open");
  // The command really wrote to disk, and did so inside the test's own data folder.
  EXPECT_TRUE(fs::exists(data() / "tournaments"));
}

TEST_F(DesktopAppTest, CommandFailuresAreOneJsonString) {
  SchemeResponse unknown = ask("POST", "/invoke/no_such_command");
  EXPECT_NE(unknown.status, 200);
  ASSERT_TRUE(json_of(unknown).is_string());
  // The text must name what was wrong, here the unknown command and below the missing field, so
  // the page can show it as it is.
  EXPECT_NE(json_of(unknown).get<std::string>().find("no_such_command"), std::string::npos);

  SchemeResponse missing = ask("POST", "/invoke/set_tournament_format", "{}");
  EXPECT_NE(missing.status, 200);
  ASSERT_TRUE(json_of(missing).is_string());
  EXPECT_NE(json_of(missing).get<std::string>().find("tournamentId"), std::string::npos);

  // The command itself is valid, so the 400 comes from the unreadable body alone.
  SchemeResponse garbage = ask("POST", "/invoke/list_tournaments", "{not json");
  EXPECT_EQ(garbage.status, 400);
  EXPECT_TRUE(json_of(garbage).is_string());

  // The application carries on after every refusal.
  EXPECT_EQ(ask("POST", "/invoke/list_tournaments").status, 200);
}

TEST_F(DesktopAppTest, CommandsNeverWaitOnTheMainThread) {
  // Hold every worker, then ask: the request must be taken and left pending
  // without the main thread waiting for a worker.
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  int held = 0;
  for (int i = 0; i < 2; ++i) {
    // The task refers to locals of this test, so it must have ended before the test returns;
    // wait_idle below sees to that.
    pool_.submit([&] {
      std::unique_lock l(m);
      ++held;
      cv.notify_all();
      cv.wait(l, [&] { return release; });
    });
  }
  {
    std::unique_lock l(m);
    // Both workers must be inside their tasks before the request is sent; with one still free, the
    // command could run at once and the check for no answer would prove nothing.
    cv.wait(l, [&] { return held == 2; });
  }
  answers_.clear();
  send("POST", "/invoke/list_tournaments");
  backend_.drain();
  EXPECT_TRUE(answers_.empty());
  {
    std::lock_guard l(m);
    release = true;
  }
  cv.notify_all();
  pool_.wait_idle();
  EXPECT_TRUE(answers_.empty());  // the answer waits for the main loop
  backend_.drain();
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0].status, 200);
}

TEST_F(DesktopAppTest, OversizedCommandBodiesAreRefused) {
  // One byte over the command's own limit, the smallest body that must be refused.
  SchemeResponse r = ask("POST", "/invoke/list_tournaments",
                         std::string(max_request_body_for("/invoke/list_tournaments") + 1, ' '));
  EXPECT_EQ(r.status, 413);
  EXPECT_EQ(json_of(r), "ข้อมูลที่ส่งมาใหญ่เกินไป");
}

TEST_F(DesktopAppTest, WrongMethodsAndUnknownServices) {
  SchemeResponse get_invoke = ask("GET", "/invoke/list_tournaments");
  EXPECT_EQ(get_invoke.status, 405);
  EXPECT_TRUE(json_of(get_invoke).is_string());
  EXPECT_EQ(ask("POST", "/platform/teleport", "{}").status, 404);
  // An array is valid JSON, but the services read named fields, so anything other than an object
  // is refused.
  SchemeResponse bad = ask("POST", "/platform/window/find", "[1]");
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(json_of(bad), "ข้อผิดพลาดภายในโปรแกรม: ข้อมูลที่ส่งมาไม่ใช่ออบเจกต์");
}

TEST_F(DesktopAppTest, TheLiveRankingPortOpensWhenAskedAndClosesWithTheApplication) {
  EXPECT_EQ(json_of(ask("POST", "/platform/live/status", "{}"))["on"], false);
  EXPECT_EQ(ask("GET", "/platform/live/status").status, 405);
  EXPECT_EQ(ask("POST", "/platform/live/everything", "{}").status, 404);

  Json on = json_of(ask("POST", "/platform/live/start", "{}"));
  ASSERT_EQ(on["on"], true) << on.dump();
  std::string url = on["urls"][0].get<std::string>();
  // The last colon is the one before the port, since the scheme has a colon too: a URL ending in
  // ":8080" gives 8080.
  int port = std::stoi(url.substr(url.rfind(':') + 1));
  // Goes through loopback whatever host the URL names, so the test does not depend on the
  // machine's network.
  httplib::Client phone("127.0.0.1", port);
  phone.set_connection_timeout(3);
  auto waiting = phone.Get("/live.json");
  ASSERT_TRUE(waiting);
  // No ranking has been handed over in this test, so the port answers that it is still waiting.
  EXPECT_EQ(waiting->body, R"({"state":"waiting"})");

  // The application quits: the port goes with it.
  app_.reset();
  // A false result means that no response came at all, unlike an error status, which would still
  // be a response.
  EXPECT_FALSE(phone.Get("/live.json"));
}

TEST_F(DesktopAppTest, TheStationPortOpensForOneTournamentAndClosesWithTheApplication) {
  EXPECT_EQ(json_of(ask("POST", "/platform/stations/status", "{}"))["on"], false);
  EXPECT_EQ(ask("GET", "/platform/stations/status").status, 405);
  EXPECT_EQ(ask("POST", "/platform/stations/everything", "{}").status, 404);
  const std::string tid = make_tournament();

  Json on = json_of(ask("POST", "/platform/stations/start", Json{{"tournamentId", tid}}.dump()));
  ASSERT_EQ(on["on"], true) << on.dump();
  EXPECT_EQ(on["tournamentId"], tid);
  std::string url = on["urls"][0].get<std::string>();
  int port = std::stoi(url.substr(url.rfind(':') + 1));
  httplib::Client device("127.0.0.1", port);
  device.set_connection_timeout(3);
  auto command = device.Post("/invoke/list_tournaments", "{}", "application/json");
  // The port did respond, so the 404 below refuses this command for stations and is not a failed
  // connection; the same command works from a page of the desktop.
  ASSERT_TRUE(command);
  EXPECT_EQ(command->status, 404);

  // The application quits: the port goes with it.
  app_.reset();
  EXPECT_FALSE(device.Get("/"));
}

TEST_F(DesktopAppTest, OpensADisplayWindowOncePerLabel) {
  std::string body =
      R"({"label":"ranking-display","url":"/?view=ranking-display&event=x","title":"อันดับบุคคล","width":1280,"height":800,"x":60,"y":60})";
  SchemeResponse first = ask("POST", "/platform/window/open", body);
  ASSERT_EQ(first.status, 200) << first.body;
  // True means a new window was created; false, further down, means the label was already open and
  // its window was brought to the front.
  EXPECT_EQ(json_of(first), true);
  const WindowOptions& w = backend_.windows.at("ranking-display");
  EXPECT_EQ(w.url, "kestrune://app/?view=ranking-display&event=x");
  EXPECT_EQ(w.title, "อันดับบุคคล");
  EXPECT_EQ(w.x, 60);

  SchemeResponse again = ask("POST", "/platform/window/open", body);
  EXPECT_EQ(json_of(again), false);
  EXPECT_EQ(backend_.focused, std::vector<std::string>{"ranking-display"});
  // Still "main" and one display window.
  EXPECT_EQ(backend_.windows.size(), 2u);
}

TEST_F(DesktopAppTest, AWindowThatCannotBeCreatedAnswersTheReason) {
  // Set only now, because the main window had to open during SetUp.
  backend_.open_error = "no screen";
  SchemeResponse r = ask("POST", "/platform/window/open", R"({"label":"ranking-display"})");
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(json_of(r), "no screen");

  SchemeResponse outside =
      ask("POST", "/platform/window/open", R"({"label":"x","url":"https://example.com/"})");
  // The address is refused before the backend is asked; otherwise the open_error still set would
  // have given 500 here too.
  EXPECT_EQ(outside.status, 400);
}

TEST_F(DesktopAppTest, FindsFocusesFullScreensAndClosesWindows) {
  ask("POST", "/platform/window/open", R"({"label":"ranking-display-1"})");
  EXPECT_EQ(json_of(ask("POST", "/platform/window/find", R"({"label":"ranking-display-1"})")),
            true);
  EXPECT_EQ(json_of(ask("POST", "/platform/window/find", R"({"label":"ranking-display-2"})")),
            false);
  EXPECT_EQ(json_of(ask("POST", "/platform/window/focus", R"({"label":"ranking-display-1"})")),
            true);
  EXPECT_EQ(json_of(ask("POST", "/platform/window/focus", R"({"label":"ranking-display-2"})")),
            false);

  // Without a label the asking window means itself.
  EXPECT_EQ(json_of(ask("POST", "/platform/window/fullscreen", R"({"fullscreen":true})",
                        "ranking-display-1")),
            true);
  EXPECT_TRUE(backend_.fullscreen["ranking-display-1"]);
  EXPECT_EQ(json_of(ask("POST", "/platform/window/is-fullscreen", "{}", "ranking-display-1")),
            true);
  // A window that does not exist answers null, which the page can tell from false for a window
  // that is not full screen.
  EXPECT_EQ(json_of(ask("POST", "/platform/window/is-fullscreen", R"({"label":"nope"})")), nullptr);
  // The window exists, so the 400 is for the missing "fullscreen" value.
  EXPECT_EQ(ask("POST", "/platform/window/fullscreen", R"({"label":"ranking-display-1"})").status,
            400);

  EXPECT_EQ(json_of(ask("POST", "/platform/window/close", R"({"label":"ranking-display-1"})")),
            true);
  EXPECT_FALSE(backend_.windows.count("ranking-display-1"));
  EXPECT_EQ(json_of(ask("POST", "/platform/window/close", R"({"label":"ranking-display-1"})")),
            false);
  EXPECT_FALSE(backend_.quit_called);
}

TEST_F(DesktopAppTest, ClosingTheMainWindowClosesEverythingAndQuits) {
  ask("POST", "/platform/window/open", R"({"label":"ranking-display"})");
  ask("POST", "/platform/window/open", R"({"label":"ranking-display-1"})");
  // One display window is closed by hand to show that this does not quit; the other stays open so
  // that closing "main" has something left to close.
  backend_.close_window("ranking-display");
  EXPECT_FALSE(backend_.quit_called);
  backend_.close_window("main");
  EXPECT_TRUE(backend_.quit_called);
  EXPECT_TRUE(backend_.windows.empty());
}

TEST_F(DesktopAppTest, EventsReachEveryWindowAsADomEvent) {
  SchemeResponse r = ask(
      "POST", "/platform/event/emit",
      R"({"event":"ranking-display:show","payload":{"tournamentId":"t1","divisions":["all"]}})");
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, "null");
  // The fake records one script per call, however many windows are open.
  ASSERT_EQ(backend_.scripts.size(), 1u);
  EXPECT_NE(backend_.scripts[0].find("kestrune-event"), std::string::npos);
  EXPECT_NE(backend_.scripts[0].find(R"("tournamentId":"t1")"), std::string::npos);

  EXPECT_EQ(ask("POST", "/platform/event/emit", R"({"payload":1})").status, 400);
  // The refused event must not have reached any window, so the count stays at one.
  EXPECT_EQ(backend_.scripts.size(), 1u);
}

TEST_F(DesktopAppTest, OpenDialogAnswersThePathOrNull) {
  answers_.clear();
  // Uses send rather than ask, because ask expects the answer straight away and this one comes
  // only when the dialog ends.
  send("POST", "/platform/dialog/open",
       R"({"filters":[{"name":"Woodball Database","extensions":["db"]}]})");
  ASSERT_TRUE(backend_.dialog);
  EXPECT_EQ(backend_.dialog->kind, FileDialogOptions::Kind::open);
  EXPECT_EQ(backend_.dialog->filters.at(0).name, "Woodball Database");
  EXPECT_EQ(backend_.dialog_parent, "main");
  EXPECT_TRUE(answers_.empty());  // the dialog is still open
  backend_.dialog_done({"/home/u/สำรอง.db"});
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(json_of(answers_[0]), "/home/u/สำรอง.db");

  answers_.clear();
  send("POST", "/platform/dialog/open", "{}");
  // An empty list is a cancelled dialog, answered with null and not with an error.
  backend_.dialog_done({});
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0].body, "null");
}

TEST_F(DesktopAppTest, OpenDialogWithSeveralFilesAnswersAList) {
  answers_.clear();
  send("POST", "/platform/dialog/open", R"({"multiple":true})");
  backend_.dialog_done({"/a.xlsx", "/b.xlsx"});
  ASSERT_EQ(answers_.size(), 1u);
  // With "multiple" the answer is an array; without it, the chosen path is a plain string as in
  // the test above.
  EXPECT_EQ(json_of(answers_[0]), Json::parse(R"(["/a.xlsx","/b.xlsx"])"));
}

TEST_F(DesktopAppTest, SaveDialogProposesTheName) {
  answers_.clear();
  send(
      "POST", "/platform/dialog/save",
      R"({"title":"บันทึก","defaultPath":"แม่แบบสูตรรางวัล.xlsx","filters":[{"name":"Excel","extensions":["xlsx"]}]})",
      "ranking-display");
  ASSERT_TRUE(backend_.dialog);
  EXPECT_EQ(backend_.dialog->kind, FileDialogOptions::Kind::save);
  EXPECT_EQ(backend_.dialog->default_path, "แม่แบบสูตรรางวัล.xlsx");
  // The dialog belongs to the window that asked, not always to "main".
  EXPECT_EQ(backend_.dialog_parent, "ranking-display");
  backend_.dialog_done({"/tmp/x.xlsx"});
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(json_of(answers_[0]), "/tmp/x.xlsx");

  // Here ask does work: the space in "a b" is refused before any dialog opens, so the answer comes
  // at once.
  SchemeResponse bad =
      ask("POST", "/platform/dialog/save", R"({"filters":[{"extensions":["a b"]}]})");
  EXPECT_EQ(bad.status, 400);
}

TEST_F(DesktopAppTest, TheUpdatePackageTravelsAsTheRawBody) {
  state_.update.server = "https://updates.example.org";
  // The application was built before the server was set, so the value is read from the state at
  // the time of the request.
  EXPECT_EQ(json_of(ask("GET", "/platform/info"))["updateServer"], "https://updates.example.org");

  // A JSON body is not a package; raw bytes reach the core's own checks.
  SchemeResponse json_body = ask("POST", "/invoke/install_update", "{}");
  EXPECT_EQ(json_body.status, 400);
  EXPECT_EQ(json_of(json_body), "ข้อมูลไฟล์อัปเดตไม่ถูกต้อง");
  // The length is given because the bytes contain a NUL; without it the string would end after
  // four of the six.
  SchemeResponse raw = ask("POST", "/invoke/install_update", std::string("PK\x03\x04\0\xff", 6));
  EXPECT_EQ(raw.status, 400);
  // Both bodies get 400, so only the message shows that these bytes passed the first check and
  // were refused later, because no check for a new version had been made.
  EXPECT_EQ(json_of(raw), "ยังไม่ได้ตรวจหาเวอร์ชันใหม่");
}

}  // namespace
}  // namespace kestrune::desktop
