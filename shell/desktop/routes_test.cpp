/*
 * Feeds literal methods, paths and JSON bodies to the routing and option-reading functions and
 * compares what comes back, with no window, web view or server running. The tests share no state,
 * so they can run in any order. Where a function returns a result that can fail, a test first
 * asserts success or refusal, then reads the value or the message. Many refusals are compared with
 * their full Thai text, so rewording a message means changing the matching row here.
 */
#include "routes.hpp"

#include <gtest/gtest.h>

#include "invoke.hpp"

namespace kestrune::desktop {
namespace {

TEST(RouteFor, NamesEachServiceAndItsMethod) {
  struct Case {
    const char* method;
    const char* path;
    RouteKind kind;
  };
  // The rows separate two kinds of failure: a known path asked with the other method is
  // wrong_method, while a path that names no service is not_found. The /platform prefix is not
  // treated as a screen, so GET /platform is not_found although GET /score-board is an asset. POST
  // /invoke names no command and is not_found, not wrong_method.
  const Case cases[] = {
      {"GET", "/", RouteKind::asset},
      {"GET", "/assets/index-abc.js", RouteKind::asset},
      {"GET", "/score-board", RouteKind::asset},
      {"POST", "/", RouteKind::wrong_method},
      {"GET", "/platform/info", RouteKind::platform_info},
      {"POST", "/platform/info", RouteKind::wrong_method},
      {"GET", "/platform/unreadable-files", RouteKind::unreadable_files},
      {"POST", "/platform/dialog/open", RouteKind::dialog_open},
      {"POST", "/platform/dialog/save", RouteKind::dialog_save},
      {"GET", "/platform/dialog/save", RouteKind::wrong_method},
      {"POST", "/platform/window/open", RouteKind::window_open},
      {"POST", "/platform/window/find", RouteKind::window_find},
      {"POST", "/platform/window/focus", RouteKind::window_focus},
      {"POST", "/platform/window/close", RouteKind::window_close},
      {"POST", "/platform/window/fullscreen", RouteKind::window_fullscreen},
      {"POST", "/platform/window/is-fullscreen", RouteKind::window_is_fullscreen},
      {"POST", "/platform/event/emit", RouteKind::event_emit},
      {"POST", "/platform/live/start", RouteKind::live},
      {"GET", "/platform/live/status", RouteKind::wrong_method},
      {"POST", "/platform/stations/start", RouteKind::stations},
      {"GET", "/platform/stations/status", RouteKind::wrong_method},
      {"POST", "/platform/unknown", RouteKind::not_found},
      {"GET", "/platform", RouteKind::not_found},
      {"POST", "/invoke", RouteKind::not_found},
      {"GET", "/invoke/list_tournaments", RouteKind::wrong_method},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(route_for(c.method, c.path).kind, c.kind) << c.method << " " << c.path;
  }
}

TEST(RouteFor, InvokeCarriesTheCommandName) {
  Route r = route_for("POST", "/invoke/get_athletes");
  EXPECT_EQ(r.kind, RouteKind::invoke);
  EXPECT_EQ(r.command, "get_athletes");
  // Odd names are still handed on; the core refuses them by name.
  EXPECT_EQ(route_for("POST", "/invoke/a/b").command, "a/b");
}

TEST(BodyObject, EmptyIsNoArgumentsAndOnlyObjectsPass) {
  // A body that is empty or only white space counts as an object without keys, so a request
  // without arguments needs no body.
  EXPECT_TRUE(parse_body_object("")->empty());
  EXPECT_TRUE(parse_body_object("  \n")->empty());
  EXPECT_EQ((*parse_body_object(R"({"a":1})"))["a"], 1);
  // The literal null is refused although an empty body passes. Broken JSON ("{") and a byte that
  // is not valid UTF-8 ("\xff") give the same message as well-formed values of another type.
  for (const char* bad : {"[]", "1", "\"x\"", "{", "null", "\xff"}) {
    auto r = parse_body_object(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.message(), "ข้อผิดพลาดภายในโปรแกรม: ข้อมูลที่ส่งมาไม่ใช่ออบเจกต์");
  }
}

TEST(DialogOptions, OpenReadsTitleFiltersAndMultiple) {
  auto o = open_dialog_options(Json::parse(
      R"({"title":"นำเข้าไฟล์","filters":[{"name":"Excel","extensions":["xlsx","xls"]}],"multiple":true})"));
  ASSERT_TRUE(o) << o.message();
  EXPECT_EQ(o->kind, FileDialogOptions::Kind::open);
  EXPECT_EQ(o->title, "นำเข้าไฟล์");
  // An assertion, not an expectation: it ends the test before filters[0] is read from an empty
  // list.
  ASSERT_EQ(o->filters.size(), 1u);
  EXPECT_EQ(o->filters[0].name, "Excel");
  EXPECT_EQ(o->filters[0].extensions, (std::vector<std::string>{"xlsx", "xls"}));
  EXPECT_TRUE(o->multiple);
}

TEST(DialogOptions, AbsentAndNullKeysTakeDefaults) {
  // A page may send null for an option it leaves unset; that must read like a missing key, not
  // like a value of the wrong type.
  auto o = open_dialog_options(Json::parse(R"({"title":null,"multiple":null})"));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->title, "");
  EXPECT_TRUE(o->filters.empty());
  EXPECT_FALSE(o->multiple);
}

TEST(DialogOptions, SaveReadsTheProposedName) {
  auto o = save_dialog_options(Json::parse(
      R"({"defaultPath":"woodball-ทัวร์-2025-01-02.db","filters":[{"name":"Woodball Database","extensions":["db"]}]})"));
  ASSERT_TRUE(o) << o.message();
  EXPECT_EQ(o->kind, FileDialogOptions::Kind::save);
  EXPECT_EQ(o->default_path, "woodball-ทัวร์-2025-01-02.db");
  EXPECT_EQ(o->filters.at(0).extensions.at(0), "db");
}

TEST(DialogOptions, ExtensionsLoseTheirDotAndGlob) {
  // "*.csv" loses its star and dot, ".db" only its dot, and "*" ends up empty. The empty extension
  // is kept in the list because extension_pattern turns it back into "*", which matches every
  // file.
  auto o = open_dialog_options(
      Json::parse(R"({"filters":[{"name":"x","extensions":["*.csv",".db","*"]}]})"));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->filters[0].extensions, (std::vector<std::string>{"csv", "db", ""}));
}

TEST(DialogOptions, WrongShapesAreRefusedWithTheKey) {
  struct Case {
    const char* body;
    const char* message;
  };
  // The message names the innermost key that is wrong: a filter that is no object is blamed on
  // filters, a numeric name on name. The last extension rows hold strings, so they pass the type
  // check and are refused for their characters. A slash or square brackets would change the
  // meaning of the glob built from the extension.
  const Case cases[] = {
      {R"({"title":5})", "ค่า title ไม่ถูกต้อง"},
      {R"({"filters":{}})", "ค่า filters ไม่ถูกต้อง"},
      {R"({"filters":["Excel"]})", "ค่า filters ไม่ถูกต้อง"},
      {R"({"filters":[{"name":1}]})", "ค่า name ไม่ถูกต้อง"},
      {R"({"filters":[{"name":"x","extensions":"xlsx"}]})", "ค่า extensions ไม่ถูกต้อง"},
      {R"({"filters":[{"name":"x","extensions":[1]}]})", "ค่า extensions ไม่ถูกต้อง"},
      {R"({"filters":[{"name":"x","extensions":["x/y"]}]})", "นามสกุลไฟล์ไม่ถูกต้อง: x/y"},
      {R"({"filters":[{"name":"x","extensions":["[ab]"]}]})", "นามสกุลไฟล์ไม่ถูกต้อง: [ab]"},
      {R"({"multiple":"yes"})", "ค่า multiple ไม่ถูกต้อง"},
  };
  for (const auto& c : cases) {
    auto o = open_dialog_options(Json::parse(c.body));
    ASSERT_FALSE(o) << c.body;
    EXPECT_EQ(o.message(), c.message) << c.body;
  }
  // The loop above runs only the open reader, so defaultPath is checked through the save reader.
  auto s = save_dialog_options(Json::parse(R"({"defaultPath":["a"]})"));
  ASSERT_FALSE(s);
  EXPECT_EQ(s.message(), "ค่า defaultPath ไม่ถูกต้อง");
}

TEST(DialogOptions, AFilterWithoutNameIsNamedByItsPatterns) {
  // The name is made from the plain form "*.db", not from the bracketed glob that
  // extension_pattern gives.
  auto o = open_dialog_options(Json::parse(R"({"filters":[{"extensions":["db"]}]})"));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->filters[0].name, "*.db");
}

TEST(ExtensionPattern, MatchesAnyLetterCase) {
  // Each letter becomes a lower and upper case pair whatever its own case was, so "XLSX" starts
  // with [xX]. A digit has no case and is copied as it is. The empty extension gives "*" without a
  // dot, which also matches files that have no extension.
  EXPECT_EQ(extension_pattern("db"), "*.[dD][bB]");
  EXPECT_EQ(extension_pattern("XLSX"), "*.[xX][lL][sS][xX]");
  EXPECT_EQ(extension_pattern("mp3"), "*.[mM][pP]3");
  EXPECT_EQ(extension_pattern(""), "*");
}

TEST(FilterLabel, ShowsNameAndPatterns) {
  EXPECT_EQ(filter_label({"Excel", {"xlsx", "xls"}}), "Excel (*.xlsx; *.xls)");
  EXPECT_EQ(filter_label({"Woodball Database", {"db"}}), "Woodball Database (*.db)");
  EXPECT_EQ(filter_label({"ทุกไฟล์", {}}), "ทุกไฟล์");
  // Without a name the patterns stand alone, with no brackets around them.
  EXPECT_EQ(filter_label({"", {"csv"}}), "*.csv");
}

TEST(PageUrl, PathsOfTheApplicationBecomeFullAddresses) {
  // The path is appended to the application's host as it came; the percent escapes are not
  // decoded. The relative forms below, including the empty one, also gain the slash after the
  // host.
  EXPECT_EQ(*page_url("/?view=ranking-display&event=%E0%B8%9A"),
            "kestrune://app/?view=ranking-display&event=%E0%B8%9A");
  EXPECT_EQ(*page_url("index.html?view=ranking-display"),
            "kestrune://app/index.html?view=ranking-display");
  EXPECT_EQ(*page_url("?view=ranking-display"), "kestrune://app/?view=ranking-display");
  EXPECT_EQ(*page_url(""), "kestrune://app/");
  EXPECT_EQ(*page_url("kestrune://app/help"), "kestrune://app/help");
  // A colon after the path starts is part of the page address, not a scheme.
  EXPECT_EQ(*page_url("/?date=10:00"), "kestrune://app/?date=10:00");
}

TEST(PageUrl, AddressesOutsideTheApplicationAreRefused) {
  // A leading slash alone does not make a path local: "//example.com/x" names another host. The
  // application's own scheme is not enough either, since the host must be app and a slash must
  // follow it. "/a\nb" is refused for its line break.
  for (const char* bad : {"https://example.com/", "http://127.0.0.1:8080/", "file:///etc/passwd",
                          "javascript:alert(1)", "//example.com/x", "\\\\server\\share",
                          "kestrune://other/", "kestrune://app", "/a\nb"}) {
    auto r = page_url(bad);
    ASSERT_FALSE(r) << bad;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(r.message().rfind("ที่อยู่หน้าไม่ถูกต้อง: ", 0), 0u) << bad;
  }
}

TEST(ValidLabel, AcceptsTheDisplayLabelsOnly) {
  EXPECT_TRUE(valid_label("main"));
  EXPECT_TRUE(valid_label("ranking-display"));
  EXPECT_TRUE(valid_label("ranking-display-2"));
  EXPECT_TRUE(valid_label("a_b:c"));
  EXPECT_FALSE(valid_label(""));
  EXPECT_FALSE(valid_label("two words"));
  EXPECT_FALSE(valid_label("หน้าต่าง"));
  // The letter itself is allowed, so this label is refused for its length alone.
  EXPECT_FALSE(valid_label(std::string(65, 'a')));
}

TEST(WindowOptions, ReadsEverythingTheRankingScreenSends) {
  auto o = window_options(Json::parse(
      R"({"label":"ranking-display-1","url":"/?view=ranking-display","title":"อันดับบุคคล — ทัวร์","width":1280,"height":800,"x":120,"y":120})"));
  ASSERT_TRUE(o) << o.message();
  EXPECT_EQ(o->label, "ranking-display-1");
  EXPECT_EQ(o->url, "kestrune://app/?view=ranking-display");
  EXPECT_EQ(o->title, "อันดับบุคคล — ทัวร์");
  EXPECT_EQ(o->width, 1280);
  EXPECT_EQ(o->height, 800);
  EXPECT_EQ(o->x, 120);
  EXPECT_EQ(o->y, 120);
  EXPECT_EQ(o->min_width, 0);
}

TEST(WindowOptions, DefaultsAndLimits) {
  // Sizes out of range are moved to the nearest limit instead of being refused: 10 becomes 200 and
  // 1e9 becomes 16384.
  auto o = window_options(Json::parse(R"({"label":"d","width":10,"height":1e9,"x":5})"));
  ASSERT_TRUE(o) << o.message();
  EXPECT_EQ(o->url, "kestrune://app/");
  EXPECT_EQ(o->title, "Kestrune");
  EXPECT_EQ(o->width, 200);
  EXPECT_EQ(o->height, 16384);
  // One coordinate alone places nothing.
  EXPECT_FALSE(o->x.has_value());
  EXPECT_FALSE(o->y.has_value());

  // 1279.6 must round to 1280; cutting off the fraction would give 1279. A negative x is kept, and
  // y is 0 here because zero is a real position and must not be taken for a missing one.
  auto rounded =
      window_options(Json::parse(R"({"label":"d","width":1279.6,"height":800,"x":-30,"y":0})"));
  ASSERT_TRUE(rounded);
  EXPECT_EQ(rounded->width, 1280);
  EXPECT_EQ(rounded->x, -30);
  EXPECT_EQ(rounded->y, 0);
}

TEST(WindowOptions, RefusesWhatCannotBeAWindow) {
  struct Case {
    const char* body;
    const char* message;
  };
  // A missing label is read as empty and fails the label check, so the first message ends after
  // its colon. A label of the wrong type fails earlier, with the message that names the key. The x
  // row also sends y, so the pair is complete and only the type of x is wrong.
  const Case cases[] = {
      {R"({})", "ชื่อหน้าต่างไม่ถูกต้อง: "},
      {R"({"label":"a b"})", "ชื่อหน้าต่างไม่ถูกต้อง: a b"},
      {R"({"label":3})", "ค่า label ไม่ถูกต้อง"},
      {R"({"label":"d","url":"https://example.com"})", "ที่อยู่หน้าไม่ถูกต้อง: https://example.com"},
      {R"({"label":"d","width":"wide"})", "ค่า width ไม่ถูกต้อง"},
      {R"({"label":"d","x":true,"y":1})", "ค่า x ไม่ถูกต้อง"},
      {R"({"label":"d","title":{}})", "ค่า title ไม่ถูกต้อง"},
  };
  for (const auto& c : cases) {
    auto o = window_options(Json::parse(c.body));
    ASSERT_FALSE(o) << c.body;
    EXPECT_EQ(o.message(), c.message) << c.body;
  }
}

TEST(TargetLabel, DefaultsToTheAskingWindow) {
  EXPECT_EQ(*target_label(Json::object(), "ranking-display"), "ranking-display");
  EXPECT_EQ(*target_label(Json::parse(R"({"label":null})"), "main"), "main");
  EXPECT_EQ(*target_label(Json::parse(R"({"label":"x"})"), "main"), "x");
  // A label that is present but malformed is refused; it does not fall back to the asking window.
  EXPECT_FALSE(target_label(Json::parse(R"({"label":"a b"})"), "main"));
  // A request from no known window has nothing to default to.
  EXPECT_FALSE(target_label(Json::object(), ""));
}

TEST(EmittedEvent, NeedsANameAndKeepsThePayload) {
  auto e = emitted_event(
      Json::parse(R"({"event":"ranking-display:show","payload":{"tournamentId":"t","date":""}})"));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->event, "ranking-display:show");
  EXPECT_EQ(e->payload["tournamentId"], "t");
  // The payload is optional and reads as null when absent, whereas the event name must be a string
  // that is not empty.
  EXPECT_TRUE(emitted_event(Json::parse(R"({"event":"x"})"))->payload.is_null());
  EXPECT_FALSE(emitted_event(Json::object()));
  EXPECT_FALSE(emitted_event(Json::parse(R"({"event":""})")));
  EXPECT_FALSE(emitted_event(Json::parse(R"({"event":1})")));
}

TEST(EventScript, DispatchesTheDomEventWithEscapedDetail) {
  EmittedEvent e{"ranking-display:show", Json::parse(R"({"name":"ทีม \"A\"</script>\u2028"})")};
  std::string script = event_script(e);
  EXPECT_EQ(script.rfind("window.dispatchEvent(new CustomEvent(\"kestrune-event\", {detail: ", 0),
            0u);
  EXPECT_NE(script.find(R"("event":"ranking-display:show")"), std::string::npos);
  // Nothing outside ASCII reaches the script text; quotes stay escaped.
  for (char c : script) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  EXPECT_NE(script.find(R"(\"A\")"), std::string::npos);
  EXPECT_NE(script.find(R"(\u2028)"), std::string::npos);
  // These four characters close the detail object, the CustomEvent call and the dispatchEvent
  // call, and end the statement.
  EXPECT_EQ(script.substr(script.size() - 4), "}));");
}

TEST(PrintFileName, KeepsTheTitleAsAFileName) {
  EXPECT_EQ(print_file_name("ทัวร์ A - อันดับ - 2025-01-02"), "ทัวร์ A - อันดับ - 2025-01-02");
  // Separators become spaces instead of vanishing, so the words around them stay apart.
  EXPECT_EQ(print_file_name("a/b\\c"), "a b c");
  // Spaces and dots go from the front and the tab from the end; a leading dot would make the file
  // hidden on Unix systems.
  EXPECT_EQ(print_file_name("  ..hidden\t"), "hidden");
  EXPECT_EQ(print_file_name(""), "Kestrune");
  // The slash becomes a space, trimming then leaves nothing, and the name falls back as it does
  // for an empty title.
  EXPECT_EQ(print_file_name(" / "), "Kestrune");
  // Long Thai titles are cut at a character boundary.
  std::string thai;
  for (int i = 0; i < 100; ++i) thai += "ก";  // 3 bytes each
  std::string cut = print_file_name(thai);
  // The title is 300 bytes long, so it has to be cut. With 3 bytes to a letter at most 66 letters,
  // 198 bytes, fit; a cut at exactly 200 would split a letter and leave a remainder of 2 below.
  EXPECT_LE(cut.size(), 200u);
  EXPECT_EQ(cut.size() % 3, 0u);
}

}  // namespace
}  // namespace kestrune::desktop
