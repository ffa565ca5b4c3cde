/*
 * Builds a scratch data folder by running a fixed list of commands, keeps a copy as a template,
 * and runs fuzzed commands against the folder. A command goes through run, which swaps
 * placeholders for ids made during preparation, moves file paths under files/, dispatches the
 * command and checks that the answer is JSON. Calling reset restores both folders from the
 * template, and finish checks the locks and tournament databases. These calls share one AppState,
 * dropped before the folders are copied. A broken check ends the process through fail.
 */
#include "sandbox.hpp"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "storage/paths.hpp"

namespace kestrune::fuzz {

namespace {

// What the prepared data folder holds, made through the commands themselves
// so that it is exactly what an organiser's folder would hold. "@name" texts
// are placeholders for ids made along the way.
struct Step {
  const char* command;
  // May name placeholders that earlier steps remembered; run swaps them for real ids.
  const char* body;
  const char* remember;  // placeholder that takes the answer's "id", or nullptr
};

// Adjacent literals join into one JSON text. AGE is turned into text by #, so 45 arrives as a bare
// number; the other arguments must be string literals, which also keeps the commas in TYPES inside
// one argument.
#define ATHLETE(NAME, AGE, SEX, TYPES)                                                    \
  R"({"tournamentId":"@t","name":")" NAME R"(","age":)" #AGE R"(,"sex":")" SEX            \
  R"(","address":null,"province":"ลำปาง","phone":null,"idCard":null,"matchType":")" TYPES \
  R"(","medicalCondition":""})"

// Order matters: a placeholder used before the step that remembers it would be sent as plain text,
// and formula.xlsx must be exported before it is imported.
constexpr std::array kSteps = {
    Step{"create_tournament",
         R"({"name":"ชิงถ้วยทดสอบ","eventDate":"2026-06-01","venue":"สนามกลาง","format":"hat"})",
         "@t"},
    Step{"add_athlete", ATHLETE("สมชาย ใจดี", 45, "male", "บุคคล, ทีม"), "@a0"},
    Step{"add_athlete", ATHLETE("สมหญิง ใจงาม", 38, "female", "บุคคล, ทีม, คู่ผสม"), "@a1"},
    Step{"add_athlete", ATHLETE("ประเสริฐ ตีแม่น", 61, "male", "ทีม, คู่ผสม"), "@a2"},
    Step{"add_athlete", ATHLETE("มาลี สีสวย", 52, "female", "บุคคล"), "@a3"},
    Step{"add_athlete", ATHLETE("วิชัย ชนะ", 17, "male", "บุคคล"), "@a4"},
    Step{"add_athlete", ATHLETE("นภา ฟ้าใส", 70, "female", "บุคคล"), "@a5"},
    Step{
        "save_team",
        R"({"tournamentId":"@t","id":null,"name":"ทีมลำปาง","matchType":"ทีม","athleteIds":["@a0","@a1","@a2"]})",
        "@team"},
    Step{
        "save_groups",
        R"({"tournamentId":"@t","matchType":"บุคคล","groups":[)"
        R"({"startCourse":"A","startGate":1,"sex":null,"ageDivision":null,"name":null,"athleteIds":["@a0","@a1","@a3"]},)"
        R"({"startCourse":"B","startGate":7,"sex":"female","ageDivision":null,"name":"สาย ข","athleteIds":["@a4","@a5"]}]})",
        nullptr},
    Step{"create_match_date", R"({"tournamentId":"@t","matchDate":"2026-06-01"})", nullptr},
    Step{"create_match_date", R"({"tournamentId":"@t","matchDate":"2026-06-02"})", nullptr},
    Step{
        "set_gate_score",
        R"({"tournamentId":"@t","athleteId":"@a0","matchDate":"2026-06-01","course":"A","gateNumber":1,"strokes":3})",
        nullptr},
    Step{
        "set_gate_score",
        R"({"tournamentId":"@t","athleteId":"@a0","matchDate":"2026-06-01","course":"B","gateNumber":2,"strokes":1})",
        nullptr},
    Step{"save_match_result",
         R"({"tournamentId":"@t","athleteId":"@a1","matchDate":"2026-06-01","gates":[)"
         R"({"gateNumber":1,"course":"A","strokes":4},{"gateNumber":2,"course":"A","strokes":2},)"
         R"({"gateNumber":1,"course":"B","strokes":5}]})",
         nullptr},
    Step{
        "set_gate_score",
        R"({"tournamentId":"@t","athleteId":"@a0","matchDate":"2026-06-02","event":"ทีม","teamId":"@team","course":"A","gateNumber":3,"strokes":2})",
        nullptr},
    Step{"set_practice_score",
         R"({"tournamentId":"@t","athleteId":"@a2","roundNumber":1,"score":30})", nullptr},
    Step{
        "save_prize_config",
        R"({"tournamentId":"@t","category":"บุคคล","sponsorAmount":5000,"feePerPerson":300,"athleteCount":6,"buckets":[)"
        R"({"label":"เงินรางวัล","percentage":70,"editable":true,"removable":false},)"
        R"({"label":"สำรอง","percentage":30,"editable":true,"removable":true}]})",
        nullptr},
    Step{"save_sponsors",
         R"({"tournamentId":"@t","sponsors":[{"name":"ร้านข้าวแกง","amount":2000}]})", nullptr},
    Step{
        "save_prizes",
        R"({"tournamentId":"@t","category":"บุคคล","prizes":[{"name":"ชนะเลิศ","amount":1000,"source":"budget",)"
        R"("rankGroup":null,"rank":null,"recipient":null,"gates":null,"sheet":null}]})",
        nullptr},
    Step{"set_start_course", R"({"tournamentId":"@t","sex":"female","course":"B"})", nullptr},
    Step{"get_app_config", "{}", nullptr},
    Step{"export_prize_formula_template", R"({"path":"/formula.xlsx"})", nullptr},
    Step{"import_prize_formula", R"({"path":"/formula.xlsx"})", nullptr},
    Step{"export_xlsx",
         R"({"path":"/athletes.xlsx","sheets":[{"name":"นักกีฬา","title":[],)"
         R"("headers":["ชื่อ","อายุ","เพศ","จังหวัด","ประเภท"],)"
         R"("rows":[["ทดลอง นำเข้า",33,"ชาย","น่าน","บุคคล"],["ลอง อีกคน",29,"หญิง","แพร่","ทีม"]]}]})",
         nullptr},
    Step{"export_csv", R"({"path":"/list.csv","content":"ชื่อ,อายุ\n"})", nullptr},
    Step{"backup_database", R"({"tournamentId":"@t","destPath":"/backup.db"})", nullptr},
};

#undef ATHLETE

// /dev/shm when there is one: the commands flush every write to disk, which
// costs nothing in memory and would otherwise bound the fuzzer's speed.
fs::path scratch_parent() {
  std::error_code ec;
  // Being a folder is not enough, it must be writable too; the error code form answers false
  // instead of throwing when the folder is missing.
  if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

// Matches "path" anywhere in the key, in any ASCII case, so "destPath" counts as well as "path".
bool is_path_key(const std::string& key) {
  std::string lower(key);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("path") != std::string::npos;
}

void copy_tree(const fs::path& from, const fs::path& to) {
  // Creates the missing parents too: template/ does not exist at the first copy, and fs::copy
  // would not make it.
  fs::create_directories(to);
  // libFuzzer's timer signal can cut a file copy short; that is the harness's
  // problem, not a finding, so the copy is simply made again.
  for (int attempt = 0;; ++attempt) {
    std::error_code ec;
    // A repeated attempt meets files the cut-short one already copied; without overwrite_existing
    // they would be errors.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (!ec) return;
    if (ec != std::errc::interrupted || attempt == 100)
      throw fs::filesystem_error("copy", from, to, ec);
  }
}

}  // namespace

void fail(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "\n== fuzz check failed: %.*s\n%.*s\n", static_cast<int>(what.size()),
               what.data(), static_cast<int>(detail.size()), detail.data());
  // Aborting makes the fuzzer record the current input as a crash. It also skips destructors, so
  // the scratch folder stays on disk.
  std::abort();
}

Sandbox& Sandbox::get() {
  // Built and prepared on the first call, then kept until the process exits normally.
  static Sandbox sandbox;
  return sandbox;
}

Sandbox::Sandbox() {
  std::string pattern = (scratch_parent() / "kestrune-fuzz-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so pattern then holds the real folder name.
  if (!::mkdtemp(pattern.data())) fail("no scratch folder", pattern);
  root_ = pattern;
  data_ = root_ / "data";
  files_ = root_ / "files";
  template_ = root_ / "template";
  fs::create_directories(data_);
  fs::create_directories(files_);
  // Must come before the first AppState and the first command, so that both find the scratch
  // folder.
  set_data_dir_override(data_);
  state_ = std::make_unique<AppState>();
  prepare();
}

Sandbox::~Sandbox() {
  state_.reset();
  std::error_code ec;
  // The error code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ec);
}

bool Sandbox::excluded(std::string_view command) {
  // One asks a server on the internet, the other replaces the program itself.
  return command == "check_update" || command == "install_update";
}

// Rebuilds the arguments recursively. A string is swapped only when the whole of it is a
// placeholder: "@a0" becomes an id, "x@a0" stays.
RequestJson Sandbox::sandboxed(const RequestJson& args) const {
  if (args.is_string()) {
    auto it = placeholders_.find(args.get<std::string>());
    return it == placeholders_.end() ? args : RequestJson(it->second);
  }
  if (args.is_array()) {
    RequestJson out = RequestJson::array();
    for (const auto& v : args) out.push_back(sandboxed(v));
    return out;
  }
  if (!args.is_object()) return args;
  RequestJson out = RequestJson::object();
  for (const auto& [key, value] : args.items()) {
    // Keys can be placeholders too, but the path test below looks at the key as it was sent.
    auto k = placeholders_.find(key);
    const std::string& name = k == placeholders_.end() ? key : k->second;
    if (is_path_key(key) && value.is_string() && !value.get<std::string>().empty()) {
      // Only the last part of the name survives, under files/.
      std::string text = value.get<std::string>();
      // Without a slash, npos + 1 wraps to 0 and the whole text is kept. "/a/../b.db" gives
      // "b.db", while "/tmp/" gives "" and so becomes "x".
      std::string base = text.substr(text.find_last_of('/') + 1);
      if (base.empty() || base == "." || base == "..") base = "x";
      out[name] = (files_ / base).string();
    } else {
      out[name] = sandboxed(value);
    }
  }
  return out;
}

InvokeAnswer Sandbox::run(std::string_view command, std::string_view body) {
  if (excluded(command)) return error_answer(403, "not run while fuzzing");
  // Declared out here because body may point into it until the command has run.
  std::string changed;
  // A body that does not parse as an object goes on untouched, so the command's own handling of
  // bad input is exercised.
  if (auto args = parse_body_object(body); args.ok()) {
    RequestJson safe = sandboxed(*args);
    // Written out again only if something was swapped; otherwise the command gets the fuzzer's
    // exact bytes, spacing and escapes included.
    if (safe != *args) {
      // With the replace handler, invalid UTF-8 becomes U+FFFD; the default one would throw.
      changed = safe.dump(-1, ' ', false, Json::error_handler_t::replace);
      body = changed;
    }
  }
  InvokeAnswer answer = invoke_command(*state_, command, body);
  // KESTRUNE_FUZZ_SHOW=1 prints every command and answer, for writing seeds.
  static const bool show = std::getenv("KESTRUNE_FUZZ_SHOW") != nullptr;
  if (show) {
    std::fprintf(stderr, "%.*s %.*s\n  -> %d %.*s\n", static_cast<int>(command.size()),
                 command.data(), static_cast<int>(body.size()), body.data(), answer.status,
                 static_cast<int>(answer.body.size()), answer.body.data());
  }
  // Both shells hand this text to the interface's JSON.parse.
  if (!Json::accept(answer.body)) fail("an answer that is not JSON", answer.body);
  return answer;
}

Json Sandbox::prepare_call(std::string_view command, const std::string& body) {
  InvokeAnswer a = run(command, body);
  // A refused step would leave later inputs running against a half-filled folder, so it stops the
  // run at once.
  if (a.status != 200) fail("preparing the data folder", std::string(command) + ": " + a.body);
  return Json::parse(a.body);
}

void Sandbox::prepare() {
  for (const Step& s : kSteps) {
    Json answer = prepare_call(s.command, s.body);
    // The ids stay valid after each reset, because the template holds the same records.
    if (s.remember) placeholders_[s.remember] = answer.value("id", "");
  }
  state_.reset();  // closes every connection, so the files alone hold everything
  copy_tree(data_, template_ / "data");
  copy_tree(files_, template_ / "files");
  state_ = std::make_unique<AppState>();
}

// The returned reference lasts until the next reset or finish, as both replace the state.
AppState& Sandbox::reset() {
  state_.reset();
  // Removed rather than overwritten, since copying alone would leave behind files that an earlier
  // input created.
  fs::remove_all(data_);
  fs::remove_all(files_);
  copy_tree(template_ / "data", data_);
  copy_tree(template_ / "files", files_);
  state_ = std::make_unique<AppState>();
  return *state_;
}

void Sandbox::finish() {
  {
    // Both guards end with this block, before the state that owns the locks is replaced.
    auto cache = state_->connection_cache.lock();
    if (!cache) fail("a command left the connection cache poisoned");
    auto update = state_->pending_update.lock();
    if (!update) fail("a command left the pending update poisoned");
  }
  // Dropping the old state closes its connections before the files are opened for checking.
  state_ = std::make_unique<AppState>();
  std::error_code ec;
  // With the error code, a missing tournaments folder means an empty loop, not a failure.
  for (const auto& e : fs::directory_iterator(data_ / "tournaments", ec)) {
    // Also skips SQLite's side files: the extension of "x.db-wal" is ".db-wal".
    if (e.path().extension() != ".db") continue;
    try {
      SQLite::Database db(e.path().string(), SQLite::OPEN_READONLY);
      // A sound file gives the single row "ok", and a damaged one lists its problems, so the first
      // row decides.
      SQLite::Statement q(db, "PRAGMA quick_check");
      if (!q.executeStep() || q.getColumn(0).getString() != "ok")
        fail("a damaged tournament file", e.path().string());
    } catch (const SQLite::Exception& x) {
      fail("an unreadable tournament file", e.path().string() + ": " + x.what());
    }
  }
}

}  // namespace kestrune::fuzz
