// The concurrency test: several clients at once on one kestrune-server, each
// adding, changing and deleting its own athletes, saving and clearing its own
// score cells, saving its own play groups (one of them also the age
// divisions of config.json), making and deleting tournaments of its own and
// reading everything back, as
// score boards and registration desks on several machines would. Every
// answer must be a success, and everything a client reads of its own must be
// exactly what it last wrote: another client's save landing in its records,
// or a read catching half of a save, is a fault. At the end every file must
// pass SQLite's integrity check, and a restart must bring back the same.
//
//   kestrune_concurrency_test [--clients N] [--commands N] [--seed N]
//                             [--server PATH] [--work DIR] [--keep]
//
// The clients share two tournaments (odd and even clients), so each file has
// several writers at once. Exit status 0 when no fault was found.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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

struct Options {
  int clients = 8;
  int commands = 1000;  // per client
  uint64_t seed = 0;
  fs::path server = KESTRUNE_SERVER_PATH;
  fs::path work;
  bool keep = false;
};

constexpr int kTournaments = 2;
constexpr int kMaxAthletes = 24;  // per client
const std::string kDay = "2025-03-01";

// What one client has written and not changed since: its model of its own
// records, which the server must give back exactly.
struct Model {
  std::string tournament;
  std::string match_type;                // its play groups' match type
  std::map<std::string, Json> athletes;  // id -> the fields it sent
  std::map<std::string, long> cells;     // "athleteId/course/gate" -> strokes
  Json groups = Json::array();           // as sent, in order
  Json divisions;                        // config.json's age divisions (client 0 only)
  std::optional<std::string> own;        // a tournament of its own, made and deleted again
  std::set<std::string> deleted;         // its own tournaments deleted so far
  int added = 0;                         // names never repeat
};

struct Tally {
  std::map<std::string, long> commands;  // by name
  std::vector<std::string> errors;       // answers other than 200, or none
  std::vector<std::string> interleaved;  // a read that differs from the client's own writes
  std::mutex mutex;
  void error(const std::string& what) {
    std::lock_guard lock(mutex);
    errors.push_back(what);
  }
  void mismatch(const std::string& what) {
    std::lock_guard lock(mutex);
    interleaved.push_back(what);
  }
};

std::string cell_key(const std::string& athlete, const std::string& course, long gate) {
  return athlete + "/" + course + "/" + std::to_string(gate);
}

// ---- Reading back what is stored, for one client or for all ----

// The athletes among `listed` whose ids are in `ids`, by id, with the fields
// a client sends.
std::map<std::string, Json> athletes_of(const Json& listed, const std::set<std::string>& ids) {
  std::map<std::string, Json> out;
  for (const Json& a : listed) {
    const std::string id = a["id"];
    if (ids.count(id) == 0) continue;
    out[id] = Json{{"name", a["name"]},
                   {"age", a["age"]},
                   {"sex", a["sex"]},
                   {"province", a["province"]},
                   {"matchType", a["matchType"]},
                   {"medicalCondition", a["medicalCondition"]},
                   {"phone", a["phone"]}};
  }
  return out;
}

std::map<std::string, long> cells_of(const Json& cards, const std::set<std::string>& ids) {
  std::map<std::string, long> out;
  for (const Json& card : cards) {
    const std::string athlete = card["athleteId"];
    if (ids.count(athlete) == 0 || card["matchDate"] != kDay || card["event"] != Json("") ||
        !card["teamId"].is_null())
      continue;
    for (const Json& g : card["gates"])
      out[cell_key(athlete, g["course"], g["gateNumber"])] = g["strokes"].get<long>();
  }
  return out;
}

Json groups_of(const Json& listed, const std::string& match_type) {
  Json out = Json::array();
  for (const Json& g : listed) {
    if (g["matchType"] != match_type) continue;
    out.push_back(Json{{"startCourse", g["startCourse"]},
                       {"startGate", g["startGate"]},
                       {"sex", g["sex"]},
                       {"ageDivision", g["ageDivision"]},
                       {"name", g["name"]},
                       {"athleteIds", g["athleteIds"]}});
  }
  return out;
}

std::set<std::string> ids_of(const Model& m) {
  std::set<std::string> ids;
  for (const auto& [id, fields] : m.athletes) ids.insert(id);
  return ids;
}

// ---- One client ----

class Client {
 public:
  Client(const Server& server, Model& model, Tally& tally, uint64_t seed, int number)
      : server_(server),
        http_(server.client()),
        m_(model),
        tally_(tally),
        rng_(seed),
        number_(number) {}

  void run(int commands) {
    for (step_ = 0; step_ < commands; ++step_) {
      int r = roll(100);
      if (m_.athletes.empty() || (r < 8 && static_cast<int>(m_.athletes.size()) < kMaxAthletes))
        add_athlete();
      else if (r < 16)
        update_athlete();
      else if (r < 19 && m_.athletes.size() > 4)
        delete_athlete();
      else if (r < 42)
        set_gate();
      else if (r < 47)
        clear_gate();
      else if (r < 57)
        save_groups();
      else if (r < 67)
        read_athletes();
      else if (r < 77)
        read_cells();
      else if (r < 85)
        read_groups();
      else if (r < 88 && number_ == 0)
        save_divisions();
      else if (r < 90)
        read_config();
      else if (r < 97)
        read_tournaments();
      else
        make_or_delete_tournament();
    }
  }

 private:
  int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  const std::string& some_athlete() {
    auto it = m_.athletes.begin();
    std::advance(it, roll(static_cast<int>(m_.athletes.size())));
    return it->first;
  }

  std::optional<Json> call(const std::string& command, const Json& args) {
    {
      std::lock_guard lock(tally_.mutex);
      ++tally_.commands[command];
    }
    Reply r = server_.call(*http_, command, args);
    if (!r.delivered || r.status != 200) {
      tally_.error("client " + std::to_string(number_) + " " + command + ": " +
                   (r.delivered ? std::to_string(r.status) + " " + r.body.dump() : "no answer"));
      return std::nullopt;
    }
    return r.body;
  }

  void check(const std::string& what, const Json& stored, const Json& written) {
    if (stored != written)
      tally_.mismatch("client " + std::to_string(number_) + " step " + std::to_string(step_) + " " +
                      what + ": stored " + stored.dump() + ", written " + written.dump());
  }

  Json fields(const std::string& name) {
    return Json{{"name", name},
                {"age", 18 + roll(60)},
                {"sex", roll(2) ? "female" : "male"},
                {"province", "จังหวัด " + std::to_string(roll(77))},
                {"matchType", "บุคคล"},
                {"medicalCondition", "ครั้งที่ " + std::to_string(step_)},
                {"phone", "08" + std::to_string(10000000 + roll(89999999))}};
  }

  Json with_ids(Json args) const {
    args["tournamentId"] = m_.tournament;
    return args;
  }

  void add_athlete() {
    Json f = fields("ผู้เล่น " + std::to_string(number_) + "-" + std::to_string(m_.added++));
    auto r = call("add_athlete", with_ids(f));
    if (!r) return;
    m_.athletes[(*r)["id"]] = f;
  }

  void update_athlete() {
    const std::string id = some_athlete();
    // A new name now and then, still this client's own.
    std::string name = m_.athletes[id]["name"];
    if (roll(3) == 0) name = "ผู้เล่น " + std::to_string(number_) + "-" + std::to_string(m_.added++);
    Json f = fields(name);
    Json args = with_ids(f);
    args["id"] = id;
    if (call("update_athlete", args)) m_.athletes[id] = f;
  }

  void delete_athlete() {
    const std::string id = some_athlete();
    if (!call("delete_athlete", with_ids({{"id", id}}))) return;
    // The athlete's cards and group places go with it; the groups stay.
    m_.athletes.erase(id);
    std::erase_if(m_.cells, [&](const auto& c) { return c.first.starts_with(id + "/"); });
    for (Json& g : m_.groups) {
      Json kept = Json::array();
      for (const Json& a : g["athleteIds"])
        if (a != id) kept.push_back(a);
      g["athleteIds"] = kept;
    }
  }

  Json card_args(const std::string& athlete, const std::string& course, long gate) const {
    return with_ids({{"athleteId", athlete},
                     {"matchDate", kDay},
                     {"event", ""},
                     {"teamId", nullptr},
                     {"course", course},
                     {"gateNumber", gate}});
  }

  void set_gate() {
    const std::string athlete = some_athlete();
    const std::string course = roll(2) ? "A" : "B";
    const long gate = 1 + roll(12);
    const long strokes = 1 + roll(9);
    Json args = card_args(athlete, course, gate);
    args["strokes"] = strokes;
    if (call("set_gate_score", args)) m_.cells[cell_key(athlete, course, gate)] = strokes;
  }

  void clear_gate() {
    if (m_.cells.empty()) return set_gate();
    auto it = m_.cells.begin();
    std::advance(it, roll(static_cast<int>(m_.cells.size())));
    const std::string key = it->first;
    const size_t a = key.find('/'), c = key.find('/', a + 1);
    const std::string athlete = key.substr(0, a), course = key.substr(a + 1, c - a - 1);
    const long gate = std::stol(key.substr(c + 1));
    if (call("delete_gate_score", card_args(athlete, course, gate))) m_.cells.erase(key);
  }

  void save_groups() {
    std::vector<std::string> ids;
    for (const auto& [id, f] : m_.athletes) ids.push_back(id);
    std::shuffle(ids.begin(), ids.end(), rng_);
    Json groups = Json::array();
    for (size_t at = 0; at < ids.size();) {
      Json members = Json::array();
      for (size_t k = 0, size = 2 + static_cast<size_t>(roll(3)); k < size && at < ids.size(); ++k)
        members.push_back(ids[at++]);
      groups.push_back({{"startCourse", roll(2) ? "A" : "B"},
                        {"startGate", 1 + roll(12)},
                        {"sex", nullptr},
                        {"ageDivision", nullptr},
                        {"name", "กลุ่ม " + std::to_string(number_) + "/" + std::to_string(step_)},
                        {"athleteIds", members}});
    }
    if (call("save_groups", with_ids({{"matchType", m_.match_type}, {"groups", groups}})))
      m_.groups = groups;
  }

  void read_athletes() {
    if (auto r = call("get_athletes", with_ids({})))
      check("athletes", Json(athletes_of(*r, ids_of(m_))), Json(m_.athletes));
  }

  void read_cells() {
    if (auto r = call("get_match_results", with_ids({})))
      check("cells", Json(cells_of(*r, ids_of(m_))), Json(m_.cells));
  }

  void read_groups() {
    if (auto r = call("get_groups", with_ids({})))
      check("groups", groups_of(*r, m_.match_type), m_.groups);
  }

  // config.json is one file for everybody: client 0 writes its age
  // divisions, every client reads the whole configuration.
  void save_divisions() {
    Json d = Json::array({{{"key", "k" + std::to_string(step_)},
                           {"label", "รุ่น " + std::to_string(step_)},
                           {"minAge", step_ % 100},
                           {"maxAge", nullptr}}});
    if (call("save_age_divisions", {{"divisions", d}})) m_.divisions = d;
  }

  void read_config() {
    auto r = call("get_app_config", Json::object());
    if (r && !m_.divisions.is_null()) check("age divisions", (*r)["ageDivisions"], m_.divisions);
  }

  void read_tournaments() {
    auto r = call("list_tournaments", Json::object());
    if (!r) return;
    std::set<std::string> listed;
    for (const Json& t : *r) listed.insert(t["id"].get<std::string>());
    bool deleted_listed = std::any_of(m_.deleted.begin(), m_.deleted.end(),
                                      [&](const std::string& id) { return listed.count(id) > 0; });
    if (listed.count(m_.tournament) == 0 || (m_.own && listed.count(*m_.own) == 0) ||
        deleted_listed)
      tally_.mismatch("client " + std::to_string(number_) + " list_tournaments: " + r->dump());
  }

  // Tournaments come and go while others list and save: a deleted one must
  // stay deleted, file and all.
  void make_or_delete_tournament() {
    if (m_.own) {
      if (call("delete_tournament", {{"id", *m_.own}})) {
        m_.deleted.insert(*m_.own);
        m_.own.reset();
      }
      return;
    }
    auto r = call("create_tournament",
                  {{"name", "ชั่วคราว " + std::to_string(number_) + "/" + std::to_string(step_)},
                   {"eventDate", kDay},
                   {"venue", nullptr},
                   {"format", "open"}});
    if (r) m_.own = (*r)["id"].get<std::string>();
  }

  const Server& server_;
  std::unique_ptr<httplib::Client> http_;
  Model& m_;
  Tally& tally_;
  std::mt19937_64 rng_;
  int number_;
  int step_ = 0;
};

// Everything stored equals the union of every client's model: nothing
// missing, nothing extra, nothing of one client in another's records.
void check_all(const Server& s, const std::vector<Model>& models, Tally& tally,
               const std::string& when) {
  if (!models.empty() && !models[0].divisions.is_null() &&
      s.must("get_app_config")["ageDivisions"] != models[0].divisions)
    tally.mismatch(when + " config.json: age divisions differ");
  std::set<std::string> tournaments, expected;
  for (const Model& m : models) {
    tournaments.insert(m.tournament);
    expected.insert(m.tournament);
    if (m.own) expected.insert(*m.own);
  }
  std::set<std::string> listed;
  for (const Json& t : s.must("list_tournaments")) listed.insert(t["id"].get<std::string>());
  if (listed != expected)
    tally.mismatch(when + ": " + std::to_string(listed.size()) + " tournaments listed, " +
                   std::to_string(expected.size()) + " made and not deleted");
  for (const std::string& t : tournaments) {
    Json athletes = s.must("get_athletes", {{"tournamentId", t}});
    Json cards = s.must("get_match_results", {{"tournamentId", t}});
    Json groups = s.must("get_groups", {{"tournamentId", t}});
    size_t athlete_count = 0;
    size_t group_count = 0;
    for (size_t c = 0; c < models.size(); ++c) {
      const Model& m = models[c];
      if (m.tournament != t) continue;
      const std::string who = when + " client " + std::to_string(c) + " ";
      auto ids = ids_of(m);
      if (Json(athletes_of(athletes, ids)) != Json(m.athletes))
        tally.mismatch(who + "athletes differ");
      if (Json(cells_of(cards, ids)) != Json(m.cells)) tally.mismatch(who + "cells differ");
      if (groups_of(groups, m.match_type) != m.groups) tally.mismatch(who + "groups differ");
      athlete_count += m.athletes.size();
      group_count += m.groups.size();
    }
    // Nobody else's records either: the counts match the clients' together.
    std::string where = when;
    where.append(" ").append(t).append(": ");
    if (athletes.size() != athlete_count)
      tally.mismatch(where + std::to_string(athletes.size()) + " athletes stored, " +
                     std::to_string(athlete_count) + " written");
    if (groups.size() != group_count)
      tally.mismatch(where + std::to_string(groups.size()) + " groups stored, " +
                     std::to_string(group_count) + " written");
  }
}

int usage() {
  std::fprintf(stderr,
               "usage: kestrune_concurrency_test [--clients N] [--commands N] [--seed N] "
               "[--server PATH] [--work DIR] [--keep]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.seed = static_cast<uint64_t>(Clock::now().time_since_epoch().count());
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) std::exit(usage());
      return argv[++i];
    };
    if (a == "--clients") {
      o.clients = std::stoi(value());
    } else if (a == "--commands") {
      o.commands = std::stoi(value());
    } else if (a == "--seed") {
      o.seed = std::stoull(value());
    } else if (a == "--server") {
      o.server = value();
    } else if (a == "--work") {
      o.work = value();
    } else if (a == "--keep") {
      o.keep = true;
    } else {
      return usage();
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
  const bool own_work = o.work.empty();
  if (own_work)
    o.work = fs::temp_directory_path() / ("kestrune-concurrency-" + std::to_string(::getpid()));
  fs::remove_all(o.work);
  const fs::path data = o.work / "data";
  fs::create_directories(data);
  // As an older version left it: the first reads complete it and write it back.
  std::ofstream(data / "config.json") << "{\"gates\": 12}\n";
  std::printf("concurrency test: %d clients x %d commands, seed %llu, server %s\n", o.clients,
              o.commands, static_cast<unsigned long long>(o.seed), o.server.c_str());

  Server server(o.server, data, o.work / "server.log");
  server.start();
  std::vector<std::string> tournaments;
  for (int t = 0; t < kTournaments; ++t) {
    Json made = server.must("create_tournament", {{"name", "พร้อมกัน " + std::to_string(t + 1)},
                                                  {"eventDate", kDay},
                                                  {"venue", nullptr},
                                                  {"format", "hat"}});
    tournaments.push_back(made["id"]);
    server.must("create_match_date", {{"tournamentId", made["id"]}, {"matchDate", kDay}});
  }

  std::vector<Model> models(static_cast<size_t>(o.clients));
  for (size_t c = 0; c < models.size(); ++c) {
    models[c].tournament = tournaments[c % kTournaments];
    models[c].match_type = "ประเภท " + std::to_string(c);
  }
  Tally tally;
  auto t0 = Clock::now();
  {
    std::vector<std::thread> threads;
    threads.reserve(models.size());
    for (size_t c = 0; c < models.size(); ++c)
      threads.emplace_back([&, c] {
        Client(server, models[c], tally, o.seed + c, static_cast<int>(c)).run(o.commands);
      });
    for (auto& t : threads) t.join();
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();

  check_all(server, models, tally, "after the run");
  server.stop();
  std::vector<std::string> damaged, leftover;
  check_data_files(data, damaged, leftover);
  {
    // One file per tournament that is there, and none for a deleted one.
    size_t expected = kTournaments, files = 0;
    for (const Model& m : models) expected += m.own ? 1 : 0;
    for (const auto& e : fs::directory_iterator(data / "tournaments"))
      if (e.path().extension() == ".db") ++files;
    if (files != expected)
      tally.mismatch(std::to_string(files) + " tournament files, " + std::to_string(expected) +
                     " tournaments");
  }
  server.start();
  check_all(server, models, tally, "after a restart");
  server.stop();

  long total = 0, writes = 0;
  std::string by_name;
  for (const auto& [name, n] : tally.commands) {
    total += n;
    if (!name.starts_with("get_") && !name.starts_with("list_")) writes += n;
    by_name += " " + name + " " + std::to_string(n) + ",";
  }
  std::printf(
      "concurrency   %d clients x %d commands on %d tournaments | %ld commands (%ld writes) in "
      "%.1f s, %.0f per second |%s | errors %zu | interleaved %zu | damaged files %zu | scratch "
      "left %zu\n",
      o.clients, o.commands, kTournaments, total, writes, elapsed,
      static_cast<double>(total) / elapsed, by_name.c_str(), tally.errors.size(),
      tally.interleaved.size(), damaged.size(), leftover.size());
  auto list = [](const char* what, const std::vector<std::string>& v) {
    for (size_t i = 0; i < v.size() && i < 10; ++i) std::printf("    %s: %s\n", what, v[i].c_str());
  };
  list("error", tally.errors);
  list("interleaved", tally.interleaved);
  list("damaged", damaged);
  list("scratch", leftover);
  const bool failed =
      !tally.errors.empty() || !tally.interleaved.empty() || !damaged.empty() || !leftover.empty();
  if (own_work && !o.keep && !failed) fs::remove_all(o.work);
  if (failed) std::printf("kept for a look: %s\n", o.work.c_str());
  return failed ? 1 : 0;
}
