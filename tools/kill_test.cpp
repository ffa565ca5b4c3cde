// The crash test: kestrune-server is killed with SIGKILL at a random moment
// in the middle of a burst of saves, started again, and asked for what it
// holds. Every save it acknowledged must be there with its value (a save
// that was on its way when the process died may or may not be), and every
// database file must pass SQLite's integrity check.
//
//   kestrune_kill_test [--trials N] [--saves N] [--file-saves N] [--only a,b]
//                      [--seed N] [--server PATH] [--work DIR] [--keep] [--verbose]
//
// Scenarios, each on its own data folder and its own generated tournament:
//   gates         set_gate_score as the score board sends it: four
//                 connections, each saving its own cells one after another
//   groups        save_groups, each connection its own match type
//   prizes        save_prizes, each connection its own category
//   prize_config  save_prize_config, each connection its own category
//   age_divisions save_age_divisions (config.json is replaced)
//   formulas      import_prize_formula and delete_prize_formula
//                 (prize-formulas.json is replaced)
//   restore       restore_database (the tournament file is replaced)
//   split         the start-up split of a legacy combined database
// The first burst of each scenario runs to the end unkilled and gives the
// time span the kill moment is drawn from. Exit status 0 when no trial found
// a lost save, a damaged file, an error answer or a scratch file left over.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server_process.hpp"

using namespace kestrune::tools;

namespace {

// Drives a server process through bursts of saves and kills, and compares what it holds afterwards
// with a record kept on the sending side. main gives each scenario its own folder; run_bursts lets
// a Scenario prepare its data and then repeats burst, restart and check, while run_split repeats
// launch, kill, start and check. Sending and checking meet in the save number: request() derives
// its content from worker and number, so check() can rebuild it from the numbers in a WorkerLog.
// Each check takes the stored state as the next trial's starting point, so trials run strictly in
// order. Findings collect in Totals, which decides the exit status.
struct Options {
  int trials = 100;
  int saves = 1000;      // commands per burst on a database
  int file_saves = 200;  // commands per burst that replace a whole file
  // Empty means that all scenarios run; otherwise main skips the names that are not in the set.
  std::set<std::string> only;
  uint64_t seed = 0;
  fs::path server = KESTRUNE_SERVER_PATH;
  fs::path work;
  bool keep = false;
  bool verbose = false;
};

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// ---- Checks shared by every scenario ----

struct Faults {
  std::vector<std::string> lost;      // an acknowledged save missing or wrong
  std::vector<std::string> damaged;   // a file failing its check
  std::vector<std::string> errors;    // an answer other than 200 during a burst
  std::vector<std::string> leftover;  // scratch files still there after the restart
  bool any() const {
    return !lost.empty() || !damaged.empty() || !errors.empty() || !leftover.empty();
  }
};

// Every database file passes PRAGMA integrity_check, every JSON file parses,
// and no scratch file outlives the restart's tidying.
void check_files(const fs::path& data, Faults& faults) {
  check_data_files(data, faults.damaged, faults.leftover);
}

// ---- Scenarios ----

// What one worker's burst left: the last save acknowledged, and the save that
// was on its way when the process died (none when the burst ended first).
struct WorkerLog {
  // The lower bound for checks that replay a burst: without it GatesScenario and FormulasScenario
  // would credit saves that belong to an earlier burst.
  long first = 0;  // the number of the burst's first save
  std::optional<long> acked;
  // Set just before a request goes out and cleared when an answer arrives, whatever its status. If
  // it is still set after the burst, the check accepts the stored state both with and without this
  // save.
  std::optional<long> in_flight;
};

struct Request {
  std::string command;
  Json args;
};

// The contract run_bursts relies on: prepare() runs once, request() is called from several threads
// at once during a burst, and check() runs after those threads have been joined. request() must
// therefore only read the scenario's state, and must give the same content for the same worker and
// number, because checks work it out again. Workers must write to separate data, since nothing
// records the order of saves between two connections.
class Scenario {
 public:
  virtual ~Scenario() = default;
  virtual std::string name() const = 0;
  // GroupsScenario deals out its athletes in steps of four to match this number. The scenarios
  // that replace one shared file return 1, so that the order of the saves on that file is known.
  virtual int workers() const { return 4; }
  // Makes run_bursts take the burst size from Options::file_saves instead of Options::saves.
  virtual bool replaces_files() const { return false; }
  // Once, on the fresh data folder, with the server running.
  virtual void prepare(const Server&, const fs::path& /*work*/) {}
  // The worker's save number `seq` (numbers never repeat across trials).
  virtual Request request(int worker, long seq) = 0;
  // Called after the restart with what each worker saw; adds what is wrong
  // and takes what is stored as the state the next trial starts from.
  virtual void check(const Server& server, const std::vector<WorkerLog>& logs,
                     std::vector<std::string>& lost) = 0;
  // Of the saves in flight at the kill, how many turned out stored.
  long in_flight_stored = 0;
  // Like in_flight_stored, this adds up over all trials and is information only: either outcome is
  // allowed for a save that had no answer.
  long in_flight_absent = 0;
};

// Save 251 becomes "s251". The checks get the number back by dropping one character and reading
// the rest with atol, so the prefix must stay exactly one letter.
std::string tag(long seq) { return "s" + std::to_string(seq); }

// A tournament with 40 athletes and one match day, made through the server.
struct Tournament {
  std::string id;
  // Kept in the order of creation: scenarios share out athletes by their index here, and the cell
  // keys in GatesScenario contain that index.
  std::vector<std::string> athletes;
  std::string day = "2025-01-10";

  // The server chooses the ids, so they are read from its answers, and the tournament has to come
  // first because the later commands name it.
  void make(const Server& s) {
    Json t = s.must(
        "create_tournament",
        {{"name", "ทดสอบการดับเครื่อง"}, {"eventDate", day}, {"venue", nullptr}, {"format", "hat"}});
    id = t["id"];
    for (int i = 0; i < 40; ++i) {
      Json a = s.must("add_athlete", {{"tournamentId", id},
                                      {"name", "นักกีฬา " + std::to_string(i + 1)},
                                      {"age", 30 + i},
                                      {"sex", i % 2 ? "female" : "male"},
                                      {"province", "เชียงใหม่"},
                                      {"matchType", "บุคคล"},
                                      {"medicalCondition", ""}});
      athletes.push_back(a["id"]);
    }
    s.must("create_match_date", {{"tournamentId", id}, {"matchDate", day}});
  }
};

// Scenarios whose state is one whole value per worker (a list replaced whole):
// the stored value must be the acknowledged one or the one in flight.
class WholeValueScenario : public Scenario {
 public:
  // What is stored for the worker now, as a tag ("" = nothing yet), or
  // std::nullopt with a description when the stored value is no save's whole.
  virtual std::optional<std::string> stored_tag(const Server& s, int worker,
                                                std::string& problem) = 0;
  // What is stored before the first save.
  virtual std::string initial_tag() const { return ""; }

  // Suppose a worker had 251 acknowledged and 252 in flight. Stored "s251" counts the in-flight
  // save as absent, "s252" counts it as stored, and "s250" or nothing is a lost save. The
  // acknowledged tag is compared first, so an in-flight save with the same tag counts as absent.
  void check(const Server& s, const std::vector<WorkerLog>& logs,
             std::vector<std::string>& lost) override {
    // Done at the first check because only the logs tell how many workers there are. A constructor
    // could not do it: a virtual call there would not reach the derived class's initial_tag().
    if (baseline_.empty()) baseline_.assign(logs.size(), initial_tag());
    for (size_t w = 0; w < logs.size(); ++w) {
      // A worker that was killed before its first acknowledgement must still find the value the
      // previous check saw.
      std::string expected = logs[w].acked ? tag(*logs[w].acked) : baseline_[w];
      std::string problem;
      auto stored = stored_tag(s, static_cast<int>(w), problem);
      // A mixed value has no tag, so it is reported and the baseline stays at the last whole
      // value.
      if (!stored) {
        lost.push_back(name() + " worker " + std::to_string(w) + ": " + problem);
        continue;
      }
      if (*stored == expected) {
        if (logs[w].in_flight) ++in_flight_absent;
      } else if (logs[w].in_flight && *stored == tag(*logs[w].in_flight)) {
        ++in_flight_stored;
      } else {
        lost.push_back(name() + " worker " + std::to_string(w) + ": stored " +
                       (stored->empty() ? "nothing" : *stored) + ", acknowledged " +
                       (expected.empty() ? "nothing" : expected));
      }
      // Taking over even a wrong value keeps one loss from being reported again in each later
      // trial.
      baseline_[w] = *stored;
    }
  }

 private:
  std::vector<std::string> baseline_;
};

// ---- gates ----

class GatesScenario : public Scenario {
 public:
  std::string name() const override { return "gates"; }

  void prepare(const Server& s, const fs::path&) override {
    t_.make(s);
    // Deals the 40 * 2 * 12 = 960 cells out by athlete: athlete 5 goes to worker 5 % 4 = 1. Each
    // worker gets the 240 cells of ten athletes, and no cell has two writers, so the order of
    // saves on a cell is simply the order in which its worker sent them.
    cells_.resize(static_cast<size_t>(workers()));
    for (size_t a = 0; a < t_.athletes.size(); ++a)
      for (const char* course : {"A", "B"})
        for (int gate = 1; gate <= 12; ++gate)
          cells_[a % cells_.size()].push_back(Cell{a, course, gate});
  }

  Request request(int worker, long seq) override {
    const auto& mine = cells_[static_cast<size_t>(worker)];
    // Save numbers go round the worker's list. With 240 cells, saves 0 and 240 both write the
    // first cell, so a first burst of 250 saves per worker overwrites ten cells.
    const Cell& c = mine[static_cast<size_t>(seq) % mine.size()];
    return {"set_gate_score",
            {{"tournamentId", t_.id},
             {"athleteId", t_.athletes[c.athlete]},
             {"matchDate", t_.day},
             {"event", ""},
             {"teamId", nullptr},
             {"course", c.course},
             {"gateNumber", c.gate},
             {"strokes", strokes(seq)}}};
  }

  // Works cell by cell with three maps under the same keys: what must be stored, what may be
  // stored, and what the server reports. An expected cell may hold its acknowledged value or the
  // one in flight, and a cell in neither of the first two maps must not appear at all.
  void check(const Server& s, const std::vector<WorkerLog>& logs,
             std::vector<std::string>& lost) override {
    // What each cell must hold: the last acknowledged strokes of this burst,
    // else what the previous check found.
    std::map<std::string, long> expected = stored_;
    std::map<std::string, long> in_flight;
    for (size_t w = 0; w < logs.size(); ++w) {
      const auto& mine = cells_[w];
      if (logs[w].acked) {
        // Saves of one worker are sequential: every cell's last acknowledged
        // value is that of the last save on it up to the acknowledged one.
        long last = *logs[w].acked;
        // Going back one lap of the list touches each cell once at most. For a burst that starts
        // at 250 with 499 acknowledged, first is max(250, 260) = 260 and all 240 cells are
        // covered. With 300 acknowledged it is max(250, 61) = 250, and the cells not reached keep
        // what the previous check found.
        long first = std::max(logs[w].first, last - static_cast<long>(mine.size()) + 1);
        for (long seq = first; seq <= last; ++seq)
          expected[key(mine[static_cast<size_t>(seq) % mine.size()])] = strokes(seq);
      }
      // Kept apart from expected, because one cell can have an older acknowledged value and a
      // newer one in flight.
      if (logs[w].in_flight)
        in_flight[key(mine[static_cast<size_t>(*logs[w].in_flight) % mine.size()])] =
            strokes(*logs[w].in_flight);
    }
    std::map<std::string, long> now;
    Json cards = s.must("get_match_results", {{"tournamentId", t_.id}});
    // The answer names athletes by id while the cell keys use their index, so ids are mapped back
    // first.
    std::map<std::string, size_t> athlete_index;
    for (size_t a = 0; a < t_.athletes.size(); ++a) athlete_index[t_.athletes[a]] = a;
    for (const Json& card : cards) {
      if (card["matchDate"] != t_.day || card["event"] != Json("") || !card["teamId"].is_null())
        continue;
      auto a = athlete_index.find(card["athleteId"].get<std::string>());
      if (a == athlete_index.end()) continue;
      for (const Json& g : card["gates"])
        now[key(Cell{a->second, g["course"].get<std::string>(), g["gateNumber"].get<int>()})] =
            g["strokes"].get<long>();
    }
    for (const auto& [cell, value] : expected) {
      auto it = now.find(cell);
      if (it != now.end() && it->second == value) continue;
      // The in-flight value excuses a difference only if the cell holds exactly that value. An
      // acknowledged cell that is now missing is lost even when another save on it was in flight.
      auto f = in_flight.find(cell);
      if (f != in_flight.end() && it != now.end() && it->second == f->second) continue;
      lost.push_back("gates " + cell + ": stored " +
                     (it == now.end() ? std::string("nothing") : std::to_string(it->second)) +
                     ", acknowledged " + std::to_string(value));
    }
    // Only a value that differs from the acknowledged one shows that the in-flight save was
    // stored; if the two are equal, the save is counted as absent.
    for (const auto& [cell, value] : in_flight) {
      auto it = now.find(cell);
      if (it != now.end() && it->second == value &&
          (expected.count(cell) == 0 || expected[cell] != value))
        ++in_flight_stored;
      else
        ++in_flight_absent;
    }
    // Catches scores that turn up in the wrong place, such as under another athlete or gate, which
    // the comparison of expected cells cannot see.
    for (const auto& [cell, value] : now) {
      if (expected.count(cell) == 0 && in_flight.count(cell) == 0)
        lost.push_back("gates " + cell + ": holds " + std::to_string(value) + ", never sent");
    }
    // Cells the next burst does not reach are compared with this state, and a loss already
    // reported is not reported again.
    stored_ = now;
  }

 private:
  struct Cell {
    size_t athlete;
    std::string course;
    int gate;
  };
  // Athlete index 3, course B, gate 12 gives "3/B12". The slash and the course letter keep the two
  // numbers apart, so different cells cannot share a key.
  static std::string key(const Cell& c) {
    return std::to_string(c.athlete) + "/" + c.course + std::to_string(c.gate);
  }
  // Gives 1 to 9 strokes. The next save on the same cell comes 240 numbers later, which adds 240 *
  // 7919 + 80 = 1900640 to the sum, or 2 modulo 9, so two successive saves on a cell always
  // differ: save 0 gives 1 and save 240 gives 3. If they could be equal, a lost overwrite would
  // look like a kept one. Work this out again when the number of cells or workers changes.
  static long strokes(long seq) { return 1 + (seq * 7919 + seq / 3) % 9; }

  Tournament t_;
  std::vector<std::vector<Cell>> cells_;
  std::map<std::string, long> stored_;
};

// ---- groups ----

class GroupsScenario : public WholeValueScenario {
 public:
  std::string name() const override { return "groups"; }
  void prepare(const Server& s, const fs::path&) override { t_.make(s); }

  Json groups_of(int worker, long seq) const {
    // The worker's ten athletes, rotated by the save number, in groups of 3, 3 and 4.
    std::vector<std::string> mine;
    for (size_t a = static_cast<size_t>(worker); a < t_.athletes.size(); a += 4)
      mine.push_back(t_.athletes[a]);
    // Worker 1 owns athletes 1, 5, 9 up to 37. Save 251 rotates them by 251 % 10 = 1, which gives
    // the groups 5 9 13, then 17 21 25, then 29 33 37 1, with start course A and start gate 1 +
    // 251 % 12 = 12. Successive saves thus differ in their members as well as in their names.
    std::rotate(mine.begin(), mine.begin() + seq % static_cast<long>(mine.size()), mine.end());
    Json groups = Json::array();
    size_t at = 0;
    // The sizes must add up to the worker's ten athletes, because the index runs through the list
    // without a bounds check.
    for (size_t size : {3u, 3u, 4u}) {
      Json ids = Json::array();
      for (size_t k = 0; k < size; ++k) ids.push_back(mine[at++]);
      groups.push_back({{"startCourse", seq % 2 ? "A" : "B"},
                        {"startGate", 1 + seq % 12},
                        {"sex", nullptr},
                        {"ageDivision", nullptr},
                        {"name", tag(seq)},
                        {"athleteIds", ids}});
    }
    return groups;
  }

  Request request(int worker, long seq) override {
    return {"save_groups",
            {{"tournamentId", t_.id},
             {"matchType", "ประเภท " + std::to_string(worker)},
             {"groups", groups_of(worker, seq)}}};
  }

  std::optional<std::string> stored_tag(const Server& s, int worker,
                                        std::string& problem) override {
    Json all = s.must("get_groups", {{"tournamentId", t_.id}});
    Json mine = Json::array();
    // The answer holds the groups of all workers. The match type text must stay the same as in
    // request(), or a worker would not find its own list.
    for (const Json& g : all)
      if (g["matchType"] == "ประเภท " + std::to_string(worker)) mine.push_back(g);
    if (mine.empty()) return "";
    std::string name = mine[0]["name"].is_string() ? mine[0]["name"].get<std::string>() : "";
    long seq = name.size() > 1 ? std::atol(name.c_str() + 1) : -1;
    // The first group's name says which save this should be; the list that save sent is then built
    // again and compared. A mixture of two saves fails, since each group carries the tag of its
    // own save.
    Json want = groups_of(worker, seq);
    bool same = mine.size() == want.size();
    for (size_t i = 0; same && i < mine.size(); ++i) {
      // Position counts: the groups must come back in the order they were sent, numbered from 1.
      same = mine[i]["groupNumber"] == static_cast<long>(i + 1) &&
             mine[i]["startCourse"] == want[i]["startCourse"] &&
             mine[i]["startGate"] == want[i]["startGate"] && mine[i]["name"] == want[i]["name"] &&
             mine[i]["athleteIds"] == want[i]["athleteIds"];
    }
    if (!same) {
      problem = "the stored groups are no save's whole list: " + mine.dump();
      return std::nullopt;
    }
    return name;
  }

 private:
  Tournament t_;
};

// ---- prizes ----

class PrizesScenario : public WholeValueScenario {
 public:
  std::string name() const override { return "prizes"; }
  void prepare(const Server& s, const fs::path&) override { t_.make(s); }

  static Json prizes_of(long seq) {
    Json rows = Json::array();
    // The length changes from save to save, so rows left over from a longer list or missing from a
    // new one show up in the size comparison. Save 1503 has 1503 % 4 + 1 = 4 rows with the amounts
    // 5030 to 5033; the step of ten between saves leaves room for the row number.
    for (long k = 0; k <= seq % 4; ++k)
      rows.push_back({{"name", tag(seq) + " รางวัล " + std::to_string(k + 1)},
                      {"amount", (seq % 1000) * 10 + k},
                      {"source", k % 2 ? "reserve" : "budget"},
                      {"rankGroup", "male"},
                      {"rank", k + 1},
                      {"recipient", nullptr},
                      {"gates", nullptr},
                      {"sheet", nullptr}});
    return rows;
  }

  Request request(int worker, long seq) override {
    return {"save_prizes",
            {{"tournamentId", t_.id},
             {"category", "หมวด " + std::to_string(worker)},
             {"prizes", prizes_of(seq)}}};
  }

  std::optional<std::string> stored_tag(const Server& s, int worker,
                                        std::string& problem) override {
    Json all = s.must("get_prizes", {{"tournamentId", t_.id}});
    Json mine = Json::array();
    for (const Json& p : all)
      if (p["category"] == "หมวด " + std::to_string(worker)) mine.push_back(p);
    if (mine.empty()) return "";
    std::string first = mine[0]["name"];
    // A prize name starts with the tag and a space, so the text before the first space is the tag.
    // The number in it is enough to rebuild the whole list.
    std::string t = first.substr(0, first.find(' '));
    Json want = prizes_of(std::atol(t.c_str() + 1));
    bool same = mine.size() == want.size();
    for (size_t i = 0; same && i < mine.size(); ++i)
      same = mine[i]["name"] == want[i]["name"] && mine[i]["amount"] == want[i]["amount"] &&
             mine[i]["source"] == want[i]["source"] && mine[i]["rank"] == want[i]["rank"];
    if (!same) {
      problem = "the stored prizes are no save's whole list: " + mine.dump();
      return std::nullopt;
    }
    return t;
  }

 private:
  Tournament t_;
};

// ---- prize_config ----

class PrizeConfigScenario : public WholeValueScenario {
 public:
  std::string name() const override { return "prize_config"; }
  void prepare(const Server& s, const fs::path&) override { t_.make(s); }

  static Json buckets_of(long seq) {
    Json list = Json::array();
    // One to three buckets, depending on the save number, so that a list made of two saves'
    // buckets differs in length or in labels.
    for (long k = 0; k <= seq % 3; ++k)
      list.push_back({{"label", tag(seq) + " ส่วนที่ " + std::to_string(k + 1)},
                      {"percentage", 10.0 + static_cast<double>(k)},
                      {"editable", true},
                      {"removable", k > 0}});
    return list;
  }

  Request request(int worker, long seq) override {
    return {"save_prize_config",
            {{"tournamentId", t_.id},
             {"category", "หมวด " + std::to_string(worker)},
             {"sponsorAmount", seq},
             {"feePerPerson", seq % 500},
             {"athleteCount", 40},
             {"buckets", buckets_of(seq)}}};
  }

  std::optional<std::string> stored_tag(const Server& s, int worker,
                                        std::string& problem) override {
    Json c = s.must("get_prize_config",
                    {{"tournamentId", t_.id}, {"category", "หมวด " + std::to_string(worker)}});
    if (c.is_null()) return "";
    // The sponsor amount is the save number itself, and the other fields follow from it. For save
    // 1234 the fee is 1234 % 500 = 234, the registration total 234 * 40 = 9360, and there are 1234
    // % 3 + 1 = 2 buckets at 10 and 11 percent. The total is not part of the request, so comparing
    // it also covers the athlete count; the 40 must match the one in request().
    long seq = c["sponsorAmount"];
    Json want = buckets_of(seq);
    bool same = c["feePerPerson"] == seq % 500 && c["registrationFeeTotal"] == (seq % 500) * 40 &&
                c["buckets"].size() == want.size();
    for (size_t i = 0; same && i < want.size(); ++i)
      same = c["buckets"][i]["label"] == want[i]["label"] &&
             c["buckets"][i]["percentage"] == want[i]["percentage"];
    if (!same) {
      problem = "the stored configuration is no save's whole: " + c.dump();
      return std::nullopt;
    }
    return tag(seq);
  }

 private:
  Tournament t_;
};

// ---- age_divisions: config.json ----

class AgeDivisionsScenario : public WholeValueScenario {
 public:
  std::string name() const override { return "age_divisions"; }
  int workers() const override { return 1; }
  bool replaces_files() const override { return true; }

  // The first division carries the save's tag as its key and a changing lower age, such as 215 %
  // 60 = 35 for save 215. The second is the same in each save.
  static Json divisions_of(long seq) {
    return Json::array({{{"key", tag(seq)},
                         {"label", "รุ่น " + tag(seq)},
                         {"minAge", seq % 60},
                         {"maxAge", nullptr}},
                        {{"key", "open"}, {"label", "ทั่วไป"}, {"minAge", 0}, {"maxAge", 150}}});
  }

  Request request(int, long seq) override {
    return {"save_age_divisions", {{"divisions", divisions_of(seq)}}};
  }

  std::optional<std::string> stored_tag(const Server& s, int, std::string& problem) override {
    const Json d = s.must("get_app_config")["ageDivisions"];
    std::string first = !d.empty() && d[0]["key"].is_string() ? d[0]["key"].get<std::string>() : "";
    // Only an "s" followed by a digit is taken for a tag, so a default key that merely begins with
    // "s" is not misread. The length is tested first so that first[1] exists, and the cast is
    // needed because isdigit is undefined for negative char values.
    if (first.size() < 2 || first[0] != 's' || !std::isdigit(static_cast<unsigned char>(first[1])))
      return "";  // the defaults, as before the first save
    // Compares the complete list, so a changed field in either division is enough to fail.
    if (d == divisions_of(std::atol(first.c_str() + 1))) return first;
    problem = "config.json holds divisions of no save: " + d.dump();
    return std::nullopt;
  }
};

// ---- formulas: prize-formulas.json ----

class FormulasScenario : public Scenario {
 public:
  std::string name() const override { return "formulas"; }
  int workers() const override { return 1; }
  bool replaces_files() const override { return true; }

  void prepare(const Server&, const fs::path& work) override {
    // Six small formula workbooks with their own names.
    fs::create_directories(work / "formulas");
    // The workbooks differ in the formula name in cell B1 and in the percentage, 10 to 15. They
    // are written once, before the first burst, because the import requests only pass their paths.
    for (int k = 0; k < kFormulas; ++k) {
      fs::path p = work / "formulas" / ("f" + std::to_string(k) + ".xlsx");
      lxw_workbook* wb = workbook_new(p.c_str());
      lxw_worksheet* ws = workbook_add_worksheet(wb, "สูตรรางวัล");
      worksheet_write_string(ws, 0, 0, "ชื่อสูตร", nullptr);
      worksheet_write_string(ws, 0, 1, formula_name(k).c_str(), nullptr);
      const char* head[] = {"ชื่อรางวัล", "อันดับ", "เพศ", "% ของงบ", "จำนวนเงิน (บาท)", "จ่ายจาก"};
      for (lxw_col_t c = 0; c < 6; ++c) worksheet_write_string(ws, 2, c, head[c], nullptr);
      worksheet_write_string(ws, 3, 0, "ชนะเลิศ", nullptr);
      worksheet_write_number(ws, 3, 1, 1, nullptr);
      worksheet_write_number(ws, 3, 3, 10 + k, nullptr);
      worksheet_write_string(ws, 3, 5, "งบรางวัล", nullptr);
      // libxlsxwriter assembles the file and frees the workbook in this call, so a path that
      // cannot be written is noticed only here.
      if (workbook_close(wb) != LXW_NO_ERROR) die("writing " + p.string());
      files_.push_back(p);
    }
  }

  Request request(int, long seq) override {
    int k = static_cast<int>(seq % kFormulas);
    // Saves go in rounds of six: 0 to 5 import each formula, 6 to 11 delete them, 12 to 17 import
    // them again. Save 200 has 200 / 6 = 33, an odd round, and 200 % 6 = 2, so it deletes the
    // third formula.
    if ((seq / kFormulas) % 2 == 0) return {"import_prize_formula", {{"path", files_[k].string()}}};
    return {"delete_prize_formula", {{"name", formula_name(k)}}};
  }

  void check(const Server& s, const std::vector<WorkerLog>& logs,
             std::vector<std::string>& lost) override {
    const WorkerLog& log = logs[0];
    std::set<std::string> expected = stored_;
    // Replays the acknowledged saves of this burst on the names the previous check found. Without
    // an acknowledgement the loop does not run and the old names stay expected.
    for (long seq = log.first; log.acked && seq <= *log.acked; ++seq) apply(expected, seq);
    std::set<std::string> alternative = expected;
    // The second allowed outcome. If the in-flight command changes nothing, such as importing a
    // name already present, both sets are equal and the save counts as absent.
    if (log.in_flight) apply(alternative, *log.in_flight);
    std::set<std::string> now;
    for (const Json& f : s.must("list_prize_formulas")) now.insert(f["name"].get<std::string>());
    if (now == expected) {
      if (log.in_flight) ++in_flight_absent;
    } else if (now == alternative) {
      ++in_flight_stored;
    } else {
      std::string have, want;
      for (const auto& n : now) have += n + ", ";
      for (const auto& n : expected) want += n + ", ";
      lost.push_back("formulas: stored [" + have + "], acknowledged [" + want + "]");
    }
    stored_ = now;
  }

 private:
  static constexpr int kFormulas = 6;
  static std::string formula_name(int k) { return "สูตรทดสอบ " + std::to_string(k + 1); }
  // Mirrors the choice made in request(); the two must change together, or the replay would expect
  // something other than what was sent.
  void apply(std::set<std::string>& names, long seq) const {
    int k = static_cast<int>(seq % kFormulas);
    if ((seq / kFormulas) % 2 == 0)
      names.insert(formula_name(k));
    else
      names.erase(formula_name(k));
  }

  std::vector<fs::path> files_;
  std::set<std::string> stored_;
};

// ---- restore: the tournament file replaced by a backup ----

class RestoreScenario : public WholeValueScenario {
 public:
  std::string name() const override { return "restore"; }
  int workers() const override { return 1; }
  bool replaces_files() const override { return true; }

  void prepare(const Server& s, const fs::path& work) override {
    t_.make(s);
    fs::create_directories(work / "backups");
    // Four backups of the one tournament, told apart by its name and one gate.
    for (int k = 0; k < kBackups; ++k) {
      // Name and score are both set before each backup is taken, so backup k holds name number k +
      // 1 and k + 2 strokes. Two marks in different tables let stored_tag() notice a file put
      // together from two backups.
      s.must("update_tournament", {{"tournamentId", t_.id},
                                   {"name", backup_name(k)},
                                   {"eventDate", t_.day},
                                   {"venue", nullptr}});
      s.must("set_gate_score", {{"tournamentId", t_.id},
                                {"athleteId", t_.athletes[0]},
                                {"matchDate", t_.day},
                                {"event", ""},
                                {"teamId", nullptr},
                                {"course", "A"},
                                {"gateNumber", 1},
                                {"strokes", k + 2}});
      fs::path p = work / "backups" / ("b" + std::to_string(k) + ".db");
      s.must("backup_database", {{"tournamentId", t_.id}, {"destPath", p.string()}});
      backups_.push_back(p);
    }
  }

  Request request(int, long seq) override {
    return {"restore_database",
            {{"srcPath", backups_[static_cast<size_t>(seq % kBackups)].string()}}};
  }

  // A restore's tag names the backup it brought back ("s<k>"), so the
  // whole-value check compares backups.
  std::string initial_tag() const override { return tag(kBackups - 1); }

  std::optional<std::string> stored_tag(const Server& s, int, std::string& problem) override {
    Json list = s.must("list_tournaments");
    Json unreadable = Json::parse(s.get("/platform/unreadable-files"));
    // Replacing the file must leave exactly one tournament with the same id. A second entry, a
    // missing one or a file the server cannot read is reported even if the name would match.
    if (list.size() != 1 || list[0]["id"] != t_.id || !unreadable.empty()) {
      problem = "the listing holds " + list.dump() + ", unreadable " + unreadable.dump();
      return std::nullopt;
    }
    std::string name = list[0]["name"];
    Json cards = s.must("get_match_results", {{"tournamentId", t_.id}});
    for (int k = 0; k < kBackups; ++k) {
      if (name != backup_name(k)) continue;
      // Each backup was made with one card holding a single gate, so extra cards or gates are as
      // wrong as other strokes.
      bool gate_matches = cards.size() == 1 && cards[0]["gates"].size() == 1 &&
                          cards[0]["gates"][0]["strokes"] == k + 2;
      if (!gate_matches) {
        problem = "backup " + std::to_string(k) + "'s name with other scores: " + cards.dump();
        return std::nullopt;
      }
      return tag(k);
    }
    problem = "a tournament name of no backup: " + name;
    return std::nullopt;
  }

  void check(const Server& s, const std::vector<WorkerLog>& logs,
             std::vector<std::string>& lost) override {
    std::vector<WorkerLog> by_backup = logs;
    for (auto& l : by_backup) {
      // Turns save numbers into backup numbers, because the stored state can only tell which
      // backup it came from. With save 205 acknowledged and 206 in flight, the base check compares
      // "s1" and "s2". Neighbouring saves never use the same backup, so those two can be told
      // apart.
      if (l.acked) l.acked = *l.acked % kBackups;
      if (l.in_flight) l.in_flight = *l.in_flight % kBackups;
    }
    WholeValueScenario::check(s, by_backup, lost);
  }

 private:
  static constexpr int kBackups = 4;
  static std::string backup_name(int k) { return "สำรองชุดที่ " + std::to_string(k + 1); }

  Tournament t_;
  std::vector<fs::path> backups_;
};

// ---- split: the legacy combined database split at start-up ----

// Counts of one tournament's rows, as the split must bring them over.
using RowCounts = std::map<std::string, long>;

// Both the counts made in write_legacy() and the queries in run_split() go by these names; a table
// added here without a count there is expected to be empty.
constexpr const char* kCountedTables[] = {"athletes", "match_results", "gate_scores",
                                          "prize_config", "prize_buckets"};

// A combined file of the single-database era: 20 tournaments with 50
// athletes and two days of full cards each.
std::map<std::string, RowCounts> write_legacy(const fs::path& path) {
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec(R"SQL(
    CREATE TABLE tournaments (id TEXT PRIMARY KEY, name TEXT NOT NULL, event_date TEXT, venue TEXT,
      created_at DATETIME DEFAULT CURRENT_TIMESTAMP);
    CREATE TABLE athletes (id TEXT PRIMARY KEY, name TEXT NOT NULL, gender TEXT NOT NULL, team TEXT NOT NULL,
      pair TEXT, created_at DATETIME DEFAULT CURRENT_TIMESTAMP, age INTEGER, sex TEXT, tournament_id TEXT);
    CREATE TABLE match_results (id TEXT PRIMARY KEY, athlete_id TEXT NOT NULL, match_date TEXT NOT NULL,
      course_a_total INTEGER, course_b_total INTEGER, total INTEGER, net_score INTEGER,
      created_at DATETIME DEFAULT CURRENT_TIMESTAMP, tournament_id TEXT);
    CREATE TABLE gate_scores (id TEXT PRIMARY KEY, match_result_id TEXT NOT NULL, gate_number INTEGER NOT NULL,
      course TEXT NOT NULL, strokes INTEGER NOT NULL, gate_in_one BOOLEAN DEFAULT 0);
    CREATE TABLE prize_config (id TEXT PRIMARY KEY, tournament_id TEXT, category TEXT NOT NULL,
      sponsor_amount INTEGER NOT NULL, created_at DATETIME DEFAULT CURRENT_TIMESTAMP);
    CREATE TABLE prize_buckets (id TEXT PRIMARY KEY, config_id TEXT NOT NULL, label TEXT NOT NULL,
      percentage REAL NOT NULL, editable BOOLEAN DEFAULT 1, removable BOOLEAN DEFAULT 1);
  )SQL");
  std::map<std::string, RowCounts> expected;
  // One transaction for all rows; otherwise SQLite would commit each of the roughly 51,000 inserts
  // on its own, which is far slower.
  db.exec("BEGIN");
  for (int t = 0; t < 20; ++t) {
    // Ids as the old version made them: UUID text.
    char id[40];
    // Twelve padded digits make the text 36 characters long, which fits the buffer with its
    // terminator. The same text later names the tournament's own file in run_split().
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", t + 1);
    // The reference stays valid while more tournaments are added, because inserting into a
    // std::map does not move its elements. Each tournament ends up with 50 athletes, 100 cards,
    // 2400 gate scores, one prize configuration and one bucket.
    RowCounts& counts = expected[id];
    SQLite::Statement tour(db,
                           "INSERT INTO tournaments (id, name, event_date) VALUES (?1, ?2, ?3)");
    tour.bind(1, id);
    tour.bind(2, "ทัวร์เก่า " + std::to_string(t + 1));
    // The remainder keeps the month between 1 and 9, so the fixed zero in front always gives a
    // two-digit month.
    tour.bind(3, "2023-0" + std::to_string(1 + t % 9) + "-01");
    tour.exec();
    SQLite::Statement athlete(db,
                              "INSERT INTO athletes (id, name, gender, team, tournament_id, sex) "
                              "VALUES (?1, ?2, ?3, '', ?4, ?3)");
    SQLite::Statement card(db,
                           "INSERT INTO match_results (id, athlete_id, match_date, tournament_id) "
                           "VALUES (?1, ?2, ?3, ?4)");
    SQLite::Statement gate(db,
                           "INSERT INTO gate_scores (id, match_result_id, gate_number, course, "
                           "strokes) VALUES (?1, ?2, ?3, ?4, ?5)");
    for (int a = 0; a < 50; ++a) {
      std::string aid = std::string(id) + "-a" + std::to_string(a);
      // A statement that has run must be reset before SQLite accepts new bindings, which is why
      // the prepared athlete, card and gate statements are each reset before reuse.
      athlete.reset();
      athlete.bind(1, aid);
      athlete.bind(2, "นักกีฬา " + std::to_string(a + 1));
      athlete.bind(3, a % 2 ? "female" : "male");
      athlete.bind(4, id);
      athlete.exec();
      ++counts["athletes"];
      for (const char* day : {"2023-05-01", "2023-05-02"}) {
        std::string cid = aid + "-" + day;
        card.reset();
        card.bind(1, cid);
        card.bind(2, aid);
        card.bind(3, day);
        card.bind(4, id);
        card.exec();
        ++counts["match_results"];
        for (const char* course : {"A", "B"}) {
          for (int g = 1; g <= 12; ++g) {
            gate.reset();
            // Ids grow from parent to child: athlete id, then day, then course and gate. That
            // makes them unique across all tournaments, as the primary keys of the combined file
            // require.
            gate.bind(1, cid + course + std::to_string(g));
            gate.bind(2, cid);
            gate.bind(3, g);
            gate.bind(4, course);
            gate.bind(5, 1 + (a + g) % 6);
            gate.exec();
            ++counts["gate_scores"];
          }
        }
      }
    }
    SQLite::Statement config(db,
                             "INSERT INTO prize_config (id, tournament_id, category, "
                             "sponsor_amount) VALUES (?1, ?2, 'individual', 5000)");
    config.bind(1, std::string(id) + "-c");
    config.bind(2, id);
    config.exec();
    ++counts["prize_config"];
    SQLite::Statement bucket(db,
                             "INSERT INTO prize_buckets (id, config_id, label, percentage) "
                             "VALUES (?1, ?2, 'รางวัล', 60)");
    bucket.bind(1, std::string(id) + "-b");
    bucket.bind(2, std::string(id) + "-c");
    bucket.exec();
    ++counts["prize_buckets"];
  }
  db.exec("COMMIT");
  return expected;
}

// ---- Running the trials ----

struct Totals {
  std::string name;
  int trials = 0;
  int per_burst = 0;
  int workers = 0;
  long acknowledged = 0;
  long in_flight_stored = 0;
  long in_flight_absent = 0;
  std::vector<double> kill_moments;  // seconds after the burst (or start-up) began
  double span = 0;                   // the unkilled burst's length
  Faults faults;
};

void print_totals(const Totals& t) {
  std::vector<double> k = t.kill_moments;
  std::sort(k.begin(), k.end());
  auto at = [&](double q) {
    // Picks from the sorted list by rounding the position down: with 100 kills the median is index
    // 49, from 0.5 * 99 = 49.5. An empty list gives 0, which also avoids the wrap-around of size()
    // - 1.
    return k.empty() ? 0.0 : k[static_cast<size_t>(q * static_cast<double>(k.size() - 1))];
  };
  std::printf(
      "%-13s trials %3d | %4d per burst over %d connection(s), unkilled burst %.2f s | killed at "
      "%.2f / %.2f / %.2f s (min / median / max) | acknowledged %6ld | in flight: stored %3ld, "
      "not %3ld | lost %zu | damaged files %zu | error answers %zu | scratch left %zu\n",
      t.name.c_str(), t.trials, t.per_burst, t.workers, t.span, at(0), at(0.5), at(1),
      t.acknowledged, t.in_flight_stored, t.in_flight_absent, t.faults.lost.size(),
      t.faults.damaged.size(), t.faults.errors.size(), t.faults.leftover.size());
  auto list = [](const char* what, const std::vector<std::string>& v) {
    // Shows at most ten entries of each kind; the line above has the full counts.
    for (size_t i = 0; i < v.size() && i < 10; ++i) std::printf("    %s: %s\n", what, v[i].c_str());
  };
  list("lost", t.faults.lost);
  list("damaged", t.faults.damaged);
  list("error", t.faults.errors);
  list("scratch", t.faults.leftover);
  std::fflush(stdout);
}

// One burst: every worker sends its saves one after another until the end or
// until the process dies. With kill_after, the process is killed then.
std::vector<WorkerLog> burst(Server& server, Scenario& sc, long first, int per_worker,
                             std::optional<double> kill_after, Totals& totals) {
  const int workers = sc.workers();
  // Sized before the threads start, so each worker writes to its own element without a lock and
  // the vector never moves under them. The logs are read only after the join.
  std::vector<WorkerLog> logs(static_cast<size_t>(workers));
  std::mutex errors_mutex;
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(workers));
  std::atomic<long> acked{0};
  std::atomic<bool> killed{false};
  for (int w = 0; w < workers; ++w) {
    // The worker number is captured by value because the loop changes it while threads are
    // running. The other captures are references to locals, which is sound only because all
    // threads are joined before the function returns.
    threads.emplace_back([&, w] {
      WorkerLog& log = logs[static_cast<size_t>(w)];
      log.first = first;
      auto client = server.client();
      for (long seq = first; seq < first + per_worker; ++seq) {
        Request r = sc.request(w, seq);
        // Noted before the call, since the server may store the save and die before its answer
        // gets back.
        log.in_flight = seq;
        Reply rep = server.call(*client, r.command, r.args);
        if (!rep.delivered) {
          // Once the process is gone this save stays in flight; before, a
          // request without an answer is a fault of its own.
          if (!killed) {
            std::lock_guard lock(errors_mutex);
            totals.faults.errors.push_back(sc.name() + " " + r.command + ": no answer");
          }
          return;
        }
        log.in_flight.reset();
        // An error answer is a fault, but the server did reply, so the save is neither
        // acknowledged nor in flight and the worker goes on with the next number.
        if (rep.status != 200) {
          std::lock_guard lock(errors_mutex);
          totals.faults.errors.push_back(sc.name() + " " + r.command + ": " + rep.body.dump());
          continue;
        }
        log.acked = seq;
        ++acked;
      }
    });
  }
  if (kill_after) {
    std::this_thread::sleep_for(std::chrono::duration<double>(*kill_after));
    // The flag must be set before the kill. The other way round, a worker could lose its
    // connection to the kill, still read false and report a missing answer as a fault.
    killed = true;
    server.kill9();
  }
  // Also ends the burst when the kill comes after the last save: then no save is in flight and
  // each acknowledged one must be found.
  for (auto& t : threads) t.join();
  totals.acknowledged += acked.load();
  return logs;
}

Totals run_bursts(Scenario& sc, const Options& o, std::mt19937_64& rng, const fs::path& dir) {
  Totals totals;
  totals.name = sc.name();
  totals.workers = sc.workers();
  // Rounds down to equal shares: 1002 saves over four workers are 250 each, and per_burst then
  // says 1000, the number really sent.
  const int per_worker = (sc.replaces_files() ? o.file_saves : o.saves) / sc.workers();
  totals.per_burst = per_worker * sc.workers();
  const fs::path data = dir / "data";
  fs::create_directories(data);
  Server server(o.server, data, dir / "server.log");
  server.start();
  sc.prepare(server, dir);

  auto finish_trial = [&](const std::vector<WorkerLog>& logs, bool restarted) {
    // Only a killed server is started again; after the unkilled burst the same process answers the
    // check.
    if (restarted) server.start();
    size_t lost_before = totals.faults.lost.size();
    sc.check(server, logs, totals.faults.lost);
    check_files(data, totals.faults);
    if (o.verbose && totals.faults.lost.size() != lost_before)
      std::printf("  trial %d: %zu lost\n", totals.trials, totals.faults.lost.size() - lost_before);
  };

  // The unkilled burst: its length is the span kill moments are drawn from.
  auto t0 = Clock::now();
  auto logs = burst(server, sc, 0, per_worker, std::nullopt, totals);
  totals.span = seconds_since(t0);
  finish_trial(logs, false);

  // The upper limit is measured on this machine, so the same seed repeats the random draws but not
  // the exact moments in seconds.
  std::uniform_real_distribution<double> moment(0.0, totals.span);
  for (int trial = 1; trial <= o.trials; ++trial) {
    double kill_after = moment(rng);
    // Each trial gets its own block of numbers: with 250 saves per worker, trial 3 sends 750 to
    // 999, even if trial 2 was killed early. A value found later can thus be traced to one save.
    logs = burst(server, sc, static_cast<long>(trial) * per_worker, per_worker, kill_after, totals);
    totals.kill_moments.push_back(kill_after);
    // Counted before the check, because finish_trial() prints this number as the trial's own.
    ++totals.trials;
    finish_trial(logs, true);
    if (o.verbose) print_totals(totals);
  }
  totals.in_flight_stored = sc.in_flight_stored;
  totals.in_flight_absent = sc.in_flight_absent;
  server.stop();
  return totals;
}

Totals run_split(const Options& o, std::mt19937_64& rng, const fs::path& dir) {
  Totals totals;
  totals.name = "split";
  totals.workers = 0;
  const fs::path legacy = dir / "legacy.db";
  const auto expected = write_legacy(legacy);
  totals.per_burst = static_cast<int>(expected.size());
  const fs::path data = dir / "data";

  auto fresh = [&] {
    // The split changes the data folder, so each trial starts again from an untouched copy of the
    // combined file. Traces of the previous trial would hide a split that did not finish.
    fs::remove_all(data);
    fs::create_directories(data);
    fs::copy_file(legacy, data / "woodball.db");
  };
  auto check = [&](Server& server) {
    Json list = server.must("list_tournaments");
    if (list.size() != expected.size())
      totals.faults.lost.push_back("split: " + std::to_string(list.size()) + " tournaments listed");
    std::error_code ec;
    // A finished split leaves the combined file under its other name only. If both names exist or
    // neither does, the split stopped halfway or lost the source.
    if (fs::exists(data / "woodball.db", ec) || !fs::exists(data / "woodball-old-combined.db", ec))
      totals.faults.lost.emplace_back("split: the combined file was not set aside");
    for (const auto& [id, counts] : expected) {
      const fs::path file = data / "tournaments" / (id + ".db");
      try {
        // Opened read-only and without the create flag, so a missing tournament file throws and is
        // recorded as lost instead of being made empty by the check itself. A missing table ends
        // up in the same handler.
        SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
        for (const char* table : kCountedTables) {
          SQLite::Statement q(db, std::string("SELECT COUNT(*) FROM ") + table);
          q.executeStep();
          long have = q.getColumn(0).getInt64();
          auto want = counts.find(table);
          if (have != (want == counts.end() ? 0 : want->second))
            totals.faults.lost.push_back("split " + id + " " + table + ": " + std::to_string(have) +
                                         " rows");
        }
      } catch (const std::exception& e) {
        totals.faults.lost.push_back("split " + id + ": " + e.what());
      }
    }
    check_files(data, totals.faults);
  };

  // The unkilled start-up: its length is the span kill moments are drawn from.
  fresh();
  {
    // The braces end this server object's life before the first trial calls fresh(), which deletes
    // the folder it works in.
    Server server(o.server, data, dir / "server.log");
    auto t0 = Clock::now();
    server.start();
    totals.span = seconds_since(t0);
    check(server);
  }
  std::uniform_real_distribution<double> moment(0.0, totals.span);
  for (int trial = 1; trial <= o.trials; ++trial) {
    fresh();
    Server server(o.server, data, dir / "server.log");
    double kill_after = moment(rng);
    server.launch();
    std::this_thread::sleep_for(std::chrono::duration<double>(kill_after));
    server.kill9();
    totals.kill_moments.push_back(kill_after);
    // The start after the kill has to complete whatever the interrupted split left behind; only
    // then are the rows counted.
    server.start();
    ++totals.trials;
    // Nothing is acknowledged in this scenario, so the number of tournaments that must survive, 20
    // per trial, stands in for it.
    totals.acknowledged += static_cast<long>(expected.size());
    check(server);
    if (o.verbose) print_totals(totals);
  }
  return totals;
}

// Returns null for a name without a branch, which includes "split". main uses the result without a
// test, so each name in its list needs a branch here or its own case there.
std::unique_ptr<Scenario> make_scenario(const std::string& name) {
  if (name == "gates") return std::make_unique<GatesScenario>();
  if (name == "groups") return std::make_unique<GroupsScenario>();
  if (name == "prizes") return std::make_unique<PrizesScenario>();
  if (name == "prize_config") return std::make_unique<PrizeConfigScenario>();
  if (name == "age_divisions") return std::make_unique<AgeDivisionsScenario>();
  if (name == "formulas") return std::make_unique<FormulasScenario>();
  if (name == "restore") return std::make_unique<RestoreScenario>();
  return nullptr;
}

int usage() {
  std::fprintf(stderr,
               "usage: kestrune_kill_test [--trials N] [--saves N] [--file-saves N] "
               "[--only a,b] [--seed N] [--server PATH] [--work DIR] [--keep] [--verbose]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // The default seed comes from the clock and is printed at the start, so the same random draws
  // can be asked for again with --seed.
  o.seed = static_cast<uint64_t>(Clock::now().time_since_epoch().count());
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves the loop's index past the value it returns, and leaves with the usage text when the
    // option is the last argument.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) std::exit(usage());
      return argv[++i];
    };
    if (a == "--trials") {
      o.trials = std::stoi(value());
    } else if (a == "--saves") {
      o.saves = std::stoi(value());
    } else if (a == "--file-saves") {
      o.file_saves = std::stoi(value());
    } else if (a == "--only") {
      std::string list = value();
      // For "gates,split" the pieces are 0 to 5 and 6 to 11; start then becomes 12, beyond the
      // length of 11, and the loop ends. Empty pieces, as in "a,,b", are left out.
      for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) o.only.insert(list.substr(start, end - start));
        start = end + 1;
      }
    } else if (a == "--seed") {
      o.seed = std::stoull(value());
    } else if (a == "--server") {
      o.server = value();
    } else if (a == "--work") {
      o.work = value();
    } else if (a == "--keep") {
      o.keep = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else {
      return usage();
    }
  }
  // Writing to a connection whose server has just been killed raises SIGPIPE, which would end this
  // test by default. Ignored, it becomes an ordinary write error.
  std::signal(SIGPIPE, SIG_IGN);
  const bool own_work = o.work.empty();
  if (own_work)
    o.work = fs::temp_directory_path() / ("kestrune-kill-" + std::to_string(::getpid()));
  // Everything already in the work folder is deleted, also when it was given with --work, so that
  // no data from another run is mistaken for this one's.
  fs::remove_all(o.work);
  fs::create_directories(o.work);
  std::printf("kill test: %d trials per scenario, seed %llu, server %s\n", o.trials,
              static_cast<unsigned long long>(o.seed), o.server.c_str());
  // One generator serves all scenarios in turn, so leaving some out with --only changes the draws
  // of those that follow, even with the same seed.
  std::mt19937_64 rng(o.seed);

  const std::vector<std::string> names = {"gates",         "groups",   "prizes",  "prize_config",
                                          "age_divisions", "formulas", "restore", "split"};
  bool failed = false;
  for (const auto& name : names) {
    if (!o.only.empty() && o.only.count(name) == 0) continue;
    const fs::path dir = o.work / name;
    fs::create_directories(dir);
    Totals t;
    if (name == "split") {
      t = run_split(o, rng, dir);
    } else {
      auto sc = make_scenario(name);
      t = run_bursts(*sc, o, rng, dir);
    }
    print_totals(t);
    failed = failed || t.faults.any();
  }
  // Only a folder made by this run is removed, and only after a run without faults, so the
  // databases and logs of a failed one remain.
  if (own_work && !o.keep && !failed) fs::remove_all(o.work);
  if (failed) std::printf("kept for a look: %s\n", o.work.c_str());
  return failed ? 1 : 0;
}
