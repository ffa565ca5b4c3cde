// Scoring stations through the station port, in one process over loopback:
// a tournament of 20 play groups of 4 athletes, a station for each group.
//
//   BM_StationEntry  one signed set of a gate, sent on a new connection and
//                    answered once it is stored (its signature checked)
//   BM_StationFloor  the same signed request bytes answered by the same
//                    listener (event_listener, the station limits), which
//                    only checks the signature and commits one bare update
//                    of one gate row on a copy of the same file opened as
//                    the core opens it (WAL, synchronous = FULL)
//   BM_StationCallCore  station_call alone, in this thread, with the
//                    installation's secret held as the port holds it
//   BM_StationRowsBare  what an entry writes, bare, in this thread: the
//                    station's sequence and contact, the gate, its card's
//                    revision, a line of the change log and the file's
//                    revision, prepared statements in one commit on the
//                    floor's copy; the part of station_call no checking or
//                    building can take away (not a floor of the figure)
//
// With --load it runs the match-day figure instead: 20 stations at once,
// each entering one gate every 2 s for KESTRUNE_STATION_BENCH_SECONDS
// (default 60), while the organiser's board asks get_changes_since every
// 5 s. It prints the entries, the errors (a refusal, a conflict, a transport
// failure or an answer whose signature does not hold), the entries lost
// (answered stored but not in the file afterwards), the latency of an entry
// under that load beside the floor's (its median over 200 requests in the
// same run), and the longest time from an entry's answer to the board's
// tick that saw it.
//
// Run: build/bench/kestrune_station_bench --benchmark_repetitions=9
//        --benchmark_enable_random_interleaving=true
//      build/bench/kestrune_station_bench --load
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "bridge.hpp"
#include "event_listener.hpp"
#include "station_port.hpp"
#include "stations/station_keys.hpp"
#include "stations/stations.hpp"
#include "storage/database.hpp"
#include "storage/paths.hpp"
#include "util/allocator.hpp"

namespace fs = std::filesystem;
using namespace kestrune;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kStations = 20;
constexpr int kGroupSize = 4;
constexpr int kGatesPerCourse = 12;
const std::string kDay = "2024-06-01";

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "station bench: %s\n", what);
    std::abort();
  }
}

Json call(AppState& state, std::string_view command, const RequestJson& args) {
  auto r = dispatch(state, command, args);
  if (!r)
    std::fprintf(stderr, "station bench: %.*s: %s\n", static_cast<int>(command.size()),
                 command.data(), r.message().c_str());
  must(r.ok(), "a setup command failed");
  return *r;
}

StationKey key_of(const std::string& hex) {
  StationKey key{};
  for (std::size_t i = 0; i < key.size(); ++i)
    key[i] = static_cast<unsigned char>(std::stoi(hex.substr(i * 2, 2), nullptr, 16));
  return key;
}

struct Station {
  std::string id;
  StationKey key{};
  std::vector<std::string> athletes;
};

// One whole request on a new connection; the answer up to the port's close.
std::string round_trip(int port, const std::string& request) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return {};
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string got;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    char buf[8192];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10000) != 1) break;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return got;
}

std::string post_api(const std::string& body) {
  return "POST /api HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
         "Content-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string envelope(const Station& s, int64_t sequence, const Json& body) {
  const std::string text = body.dump();
  return Json{{"station", s.id},
              {"sequence", sequence},
              {"body", text},
              {"signature", sign_station_request(s.key, s.id, sequence, text)}}
      .dump();
}

Json set_body(const std::string& athlete, const std::string& course, int gate, int strokes,
              const Json& expected) {
  return {{"op", "set"},        {"athleteId", athlete}, {"course", course},
          {"gateNumber", gate}, {"strokes", strokes},   {"expected", expected}};
}

// The station's answer body when the signature of it holds; null otherwise.
Json verified(const std::string& answer, const Station& s, int64_t sequence) {
  const auto end = answer.find("\r\n\r\n");
  if (answer.rfind("HTTP/1.1 200 ", 0) != 0 || end == std::string::npos) return nullptr;
  const Json outer = Json::parse(answer.substr(end + 4), nullptr, false);
  if (!outer.is_object() || !outer.contains("body") || !outer["body"].is_string()) return nullptr;
  const std::string body = outer["body"];
  if (outer.value("signature", "") != sign_station_answer(s.key, s.id, sequence, body))
    return nullptr;
  return Json::parse(body, nullptr, false);
}

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct Fixture {
  Fixture() {
    char tmpl[] = "/tmp/kestrune-station-bench-XXXXXX";
    must(::mkdtemp(tmpl) != nullptr, "temporary folder");
    root = tmpl;
    set_data_dir_override(root / "data");
    fs::create_directories(root / "data");
    call(state, "initialize_database", Json::object());
    tid = call(
        state, "create_tournament",
        {{"name", "ทัวร์สถานี"}, {"eventDate", nullptr}, {"venue", nullptr}, {"format", "hat"}})["id"];
    call(state, "create_match_date", {{"tournamentId", tid}, {"matchDate", kDay}});
    Json groups = Json::array();
    for (int g = 0; g < kStations; ++g) {
      Station s;
      Json ids = Json::array();
      for (int a = 0; a < kGroupSize; ++a) {
        std::string id = call(state, "add_athlete",
                              {{"tournamentId", tid},
                               {"name", "นักกีฬา " + std::to_string(g * kGroupSize + a + 1)},
                               {"age", 30},
                               {"sex", a % 2 ? "female" : "male"},
                               {"province", "เชียงใหม่"},
                               {"matchType", "บุคคล"},
                               {"medicalCondition", ""}})["id"];
        s.athletes.push_back(id);
        ids.push_back(id);
      }
      stations.push_back(std::move(s));
      groups.push_back({{"groupNumber", g + 1},
                        {"startCourse", g % 2 ? "B" : "A"},
                        {"startGate", 1 + g % kGatesPerCourse},
                        {"athleteIds", ids}});
    }
    call(state, "save_groups", {{"tournamentId", tid}, {"matchType", "บุคคล"}, {"groups", groups}});
    std::vector<std::string> group_ids;
    {
      auto guard = state.connection_cache.lock();
      must(guard.ok(), "lock");
      auto db = conn_for(**guard, tid);
      must(db.ok(), "open");
      SQLite::Statement q(**db, "SELECT id FROM play_groups ORDER BY group_number");
      while (q.executeStep()) group_ids.push_back(q.getColumn(0).getString());
    }
    must(group_ids.size() == kStations, "groups");
    for (int g = 0; g < kStations; ++g) {
      Json added = call(state, "add_station",
                        {{"tournamentId", tid},
                         {"name", "กลุ่ม " + std::to_string(g + 1)},
                         {"matchDate", kDay},
                         {"scopeKind", "groups"},
                         {"scopeIds", {group_ids[static_cast<std::size_t>(g)]}}});
      stations[static_cast<std::size_t>(g)].id = added["id"];
      stations[static_cast<std::size_t>(g)].key = key_of(added["key"]);
    }
    // The floor's gate row, on a copy of the file as it is now.
    call(state, "set_gate_score",
         {{"tournamentId", tid},
          {"athleteId", stations[0].athletes[0]},
          {"matchDate", kDay},
          {"course", "B"},
          {"gateNumber", kGatesPerCourse},
          {"strokes", 3}});
    {
      auto guard = state.connection_cache.lock();
      must(guard.ok(), "lock");
      drop_connection(**guard, tid);
    }
    auto file = tournament_db_path(tid);
    must(file.ok(), "file");
    settle_db_file(*file);
    fs::copy_file(*file, root / "floor.db");
    auto floor_db = open_db_file(root / "floor.db");
    must(floor_db.ok(), "open the floor's copy");
    bare = std::move(*floor_db);
    SQLite::Statement q(*bare, "SELECT id FROM gate_scores LIMIT 1");
    must(q.executeStep(), "the floor's gate");
    floor_gate = q.getColumn(0).getString();
    update = std::make_unique<SQLite::Statement>(
        *bare, "UPDATE gate_scores SET strokes = ?1, gate_in_one = (?1 = 1) WHERE id = ?2");
    {
      SQLite::Statement card(*bare, "SELECT match_result_id FROM gate_scores WHERE id = ?1");
      card.bind(1, floor_gate);
      must(card.executeStep(), "the floor's card");
      floor_card = card.getColumn(0).getString();
    }
    for (const char* sql :
         {"BEGIN", "COMMIT",
          "UPDATE stations SET last_sequence = ?2, last_contact_at = "
          "strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?1",
          "UPDATE gate_scores SET strokes = ?1, gate_in_one = (?1 = 1) WHERE id = ?2",
          "UPDATE match_results SET revision = (SELECT revision + 1 FROM file_revision) WHERE id "
          "= ?1",
          "INSERT INTO gate_changes (changed_at, source, tournament_id, match_date, event, "
          "athlete_id, team_id, course, gate_number, old_strokes, new_strokes) VALUES "
          "(strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?1, ?2, ?3, '', ?4, NULL, 'B', ?5, ?6, ?7)",
          "UPDATE file_revision SET revision = revision + 1 WHERE id = 1",
          "INSERT INTO revision_lists (list, revision) SELECT 'stations', revision FROM "
          "file_revision WHERE id = 1 ON CONFLICT (list) DO UPDATE SET revision = "
          "excluded.revision"})
      rows.push_back(std::make_unique<SQLite::Statement>(*bare, sql));

    live::StationPortOptions options;
    options.preferred_port = 0;
    options.bind_address = "127.0.0.1";
    port = std::make_unique<live::StationPort>(state, options);
    must(port->start(tid).ok(), "the station port");

    // The floor: the same listener and limits; the signature checked and one
    // row changed and committed on the loop's own thread, nothing else.
    const Station& s0 = stations[0];
    floor = live::EventListener::open(
        "127.0.0.1", 0, live::station_limits(), [this, s0](const live::RequestHead& head) {
          const Json env = Json::parse(head.body, nullptr, false);
          bool holds = env.is_object() &&
                       request_signature_holds(s0.key, s0.id, env.value("sequence", int64_t{0}),
                                               env.value("body", ""), env.value("signature", ""));
          // Another value every time, as the entry stores: an update that
          // leaves the row as it was writes no page, so its commit would
          // flush nothing and the floor would not be durable at all.
          floor_strokes = floor_strokes == 3 ? 4 : 3;
          update->bind(1, static_cast<int64_t>(holds ? floor_strokes : 5));
          update->bind(2, floor_gate);
          update->exec();
          update->reset();
          static const std::string kAnswer = [] {
            const std::string body = R"({"body":"{\"ok\":true,\"stored\":4}","signature":")" +
                                     std::string(64, '0') + "\"}";
            return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                   "Content-Length: " +
                   std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
          }();
          live::Reply r;
          r.push_back(live::Piece::of_static(kAnswer));
          return r;
        });
    must(floor != nullptr, "the floor's listener");
  }
  ~Fixture() {
    port.reset();
    floor.reset();
    update.reset();
    rows.clear();
    bare.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  fs::path root;
  AppState state;
  std::string tid;
  std::vector<Station> stations;
  std::unique_ptr<Db> bare;
  std::string floor_gate;
  std::unique_ptr<SQLite::Statement> update;
  std::string floor_card;
  int floor_strokes = 3;  // the floor's gate (the loop's thread only)
  std::vector<std::unique_ptr<SQLite::Statement>> rows;  // BM_StationRowsBare's
  // As the port holds it, for BM_StationCallCore.
  HeldSecret secret;
  std::unique_ptr<live::StationPort> port;
  std::unique_ptr<live::EventListener> floor;
  int64_t sequence = now_ms();
  Json entry_stored = nullptr;  // what BM_StationEntry last stored
  Json core_stored = nullptr;   // and BM_StationCallCore
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// One gate of station 0, set to 3 and 4 in turns, each time from the value
// stored before: every entry is a real change, stored and logged.
void BM_StationEntry(benchmark::State& st) {
  auto& f = fixture();
  const Station& s = f.stations[0];
  Json& stored = f.entry_stored;  // kept from one run of the benchmark to the next
  for (auto _ : st) {
    const int strokes = stored == 3 ? 4 : 3;
    const int64_t seq = ++f.sequence;
    const std::string answer =
        round_trip(f.port->port(),
                   post_api(envelope(s, seq, set_body(s.athletes[0], "A", 1, strokes, stored))));
    const Json body = verified(answer, s, seq);
    must(body.is_object() && body.value("stored", Json()) == strokes, "an entry was not stored");
    stored = strokes;
  }
}
BENCHMARK(BM_StationEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same entry without the port: station_call in this thread, with the
// secret held as the port holds it, for the split of the figure between the
// core's work and the port's.
void BM_StationCallCore(benchmark::State& st) {
  auto& f = fixture();
  if (!f.secret.get()) must(f.secret.take().ok(), "the installation's secret");
  const Station& s = f.stations[1];
  Json& stored = f.core_stored;
  for (auto _ : st) {
    const int strokes = stored == 3 ? 4 : 3;
    const int64_t seq = ++f.sequence;
    const std::string text = set_body(s.athletes[0], "A", 1, strokes, stored).dump();
    StationReply r = station_call(f.state, f.tid,
                                  {s.id, seq, text, sign_station_request(s.key, s.id, seq, text)},
                                  *f.secret.get());
    must(r.body.find("\"stored\":" + std::to_string(strokes)) != std::string::npos,
         "an entry was not stored");
    stored = strokes;
  }
}
BENCHMARK(BM_StationCallCore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StationRowsBare(benchmark::State& st) {
  auto& f = fixture();
  const Station& s = f.stations[0];
  auto run = [](SQLite::Statement& q) {
    q.exec();
    q.reset();
    q.clearBindings();
  };
  int strokes = 3;
  for (auto _ : st) {
    const int old = strokes;
    strokes = strokes == 3 ? 4 : 3;
    run(*f.rows[0]);
    f.rows[2]->bind(1, s.id);
    f.rows[2]->bind(2, ++f.sequence);
    run(*f.rows[2]);
    f.rows[3]->bind(1, strokes);
    f.rows[3]->bind(2, f.floor_gate);
    run(*f.rows[3]);
    f.rows[4]->bind(1, f.floor_card);
    run(*f.rows[4]);
    f.rows[5]->bind(1, s.id);
    f.rows[5]->bind(2, f.tid);
    f.rows[5]->bind(3, kDay);
    f.rows[5]->bind(4, s.athletes[0]);
    f.rows[5]->bind(5, kGatesPerCourse);
    f.rows[5]->bind(6, old);
    f.rows[5]->bind(7, strokes);
    run(*f.rows[5]);
    run(*f.rows[6]);
    run(*f.rows[7]);
    run(*f.rows[1]);
  }
}
BENCHMARK(BM_StationRowsBare)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StationFloor(benchmark::State& st) {
  auto& f = fixture();
  const Station& s = f.stations[0];
  for (auto _ : st) {
    const int64_t seq = ++f.sequence;
    const std::string answer = round_trip(
        f.floor->port(), post_api(envelope(s, seq, set_body(s.athletes[0], "A", 1, 3, nullptr))));
    must(answer.rfind("HTTP/1.1 200 ", 0) == 0, "the floor did not answer");
  }
}
BENCHMARK(BM_StationFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

double median_of(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}
double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

int run_load() {
  auto& f = fixture();
  int seconds = 60;
  if (const char* s = std::getenv("KESTRUNE_STATION_BENCH_SECONDS"); s && *s)
    seconds = std::max(4, std::atoi(s));
  constexpr auto kEvery = std::chrono::seconds(2);
  constexpr auto kTick = std::chrono::seconds(5);

  // The floor, in this run: the same request to the floor's listener, alone
  // and back to back, and paced like a station during the load (an entry
  // every 2 s finds the port's threads asleep; so it finds the floor's).
  std::vector<double> floor_ms;
  std::vector<double> paced_floor_ms;
  auto floor_once = [&](std::vector<double>& into) {
    const Station& s = f.stations[0];
    const auto t0 = Clock::now();
    const std::string answer = round_trip(
        f.floor->port(),
        post_api(envelope(s, ++f.sequence, set_body(s.athletes[0], "A", 1, 3, nullptr))));
    must(answer.rfind("HTTP/1.1 200 ", 0) == 0, "the floor did not answer");
    into.push_back(ms_between(t0, Clock::now()));
  };
  for (int i = 0; i < 200; ++i) floor_once(floor_ms);

  using GateKey = std::tuple<std::string, std::string, int>;  // athlete, course, gate
  std::mutex mutex;
  std::map<GateKey, std::pair<int, Clock::time_point>> answered;  // strokes, when
  std::map<GateKey, Clock::time_point> seen;
  std::vector<double> entry_ms;
  std::atomic<int> errors{0};
  std::atomic<int> entries{0};
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);

  // The board has read the tournament before the first station sends.
  Json at = call(f.state, "get_revision", {{"tournamentId", f.tid}});
  std::vector<std::thread> threads;
  threads.reserve(kStations);
  for (int i = 0; i < kStations; ++i) {
    threads.emplace_back([&, i] {
      const Station& s = f.stations[static_cast<std::size_t>(i)];
      int64_t sequence = now_ms();
      // Spread over the 2 s, as stations are in a real field.
      auto next = start + std::chrono::milliseconds(100 * i);
      for (int n = 0;; ++n) {
        std::this_thread::sleep_until(next);
        if (Clock::now() >= end) return;
        next += kEvery;
        // Each athlete's gates in turn, course A then B; never the same gate twice.
        const std::string& athlete = s.athletes[static_cast<std::size_t>(n % kGroupSize)];
        const int k = n / kGroupSize;
        if (k >= 2 * kGatesPerCourse) return;
        const std::string course = k < kGatesPerCourse ? "A" : "B";
        const int gate = 1 + k % kGatesPerCourse;
        const int strokes = 1 + (n * 7 + i) % 6;
        sequence = std::max(sequence + 1, now_ms());
        const auto t0 = Clock::now();
        const std::string answer = round_trip(
            f.port->port(),
            post_api(envelope(s, sequence, set_body(athlete, course, gate, strokes, nullptr))));
        const auto t1 = Clock::now();
        const Json body = verified(answer, s, sequence);
        ++entries;
        if (!body.is_object() || !body.value("ok", false) || body.contains("conflict") ||
            body.value("stored", Json()) != strokes) {
          ++errors;
          continue;
        }
        std::lock_guard lock(mutex);
        answered[{athlete, course, gate}] = {strokes, t1};
        entry_ms.push_back(ms_between(t0, t1));
      }
    });
  }

  // The organiser's board: what changed since its last tick, every 5 s.
  std::vector<double> tick_ms;
  auto look = [&] {
    const auto t0 = Clock::now();
    Json changes =
        call(f.state, "get_changes_since",
             {{"tournamentId", f.tid}, {"epoch", at["epoch"]}, {"revision", at["revision"]}});
    const auto t1 = Clock::now();
    tick_ms.push_back(ms_between(t0, t1));
    at = {{"epoch", changes["epoch"]}, {"revision", changes["revision"]}};
    std::lock_guard lock(mutex);
    for (const auto& card : changes.value("cards", Json::array()))
      for (const auto& g : card["gates"]) {
        GateKey k{card["athleteId"], g["course"], g["gateNumber"]};
        if (!seen.contains(k)) seen[k] = t1;
      }
  };
  std::thread paced_floor([&] {
    for (auto next = start + std::chrono::milliseconds(2050); next < end; next += kEvery) {
      std::this_thread::sleep_until(next);
      floor_once(paced_floor_ms);
    }
  });
  for (auto tick = start + kTick; tick < end + kTick; tick += kTick) {
    std::this_thread::sleep_until(tick);
    look();
  }
  for (auto& t : threads) t.join();
  paced_floor.join();
  look();

  // Lost: answered stored, but not so in the file.
  std::map<GateKey, int> in_file;
  for (const auto& card : call(f.state, "get_match_results", {{"tournamentId", f.tid}}))
    for (const auto& g : card["gates"])
      in_file[{card["athleteId"], g["course"], g["gateNumber"]}] = g["strokes"];
  int lost = 0;
  double latest_seen = 0;
  int unseen = 0;
  for (const auto& [k, v] : answered) {
    auto found = in_file.find(k);
    if (found == in_file.end() || found->second != v.first) ++lost;
    auto s = seen.find(k);
    if (s == seen.end()) {
      ++unseen;
      continue;
    }
    latest_seen = std::max(latest_seen, ms_between(v.second, s->second));
  }
  const double floor_median = median_of(floor_ms);
  const double entry_median = median_of(entry_ms);
  const double entry_p95 = quantile(entry_ms, 0.95);
  std::printf("20 stations, one gate every 2 s each, %d s: %d entries, %d errors, %d lost\n",
              seconds, entries.load(), errors.load(), lost);
  const double paced_median = median_of(paced_floor_ms);
  std::printf(
      "entry under load: median %.2f ms, 95th %.2f ms; floor (the same request to the bare "
      "listener + one commit) paced like a station: median %.2f ms → %.2f×; back to back: "
      "median %.2f ms → %.2f×\n",
      entry_median, entry_p95, paced_median, paced_median > 0 ? entry_median / paced_median : 0,
      floor_median, floor_median > 0 ? entry_median / floor_median : 0);
  std::printf(
      "board (get_changes_since every 5 s): every entry seen within %.0f ms of its "
      "answer (one tick is 5000 ms, a tick took at most %.1f ms), %d not seen\n",
      latest_seen, quantile(tick_ms, 1.0), unseen);
  const bool within_tick = latest_seen <= 5000.0 + quantile(tick_ms, 1.0) + 50.0;
  std::printf("%s\n", errors == 0 && lost == 0 && unseen == 0 && within_tick
                          ? "met: 0 errors, 0 lost, the board within one tick"
                          : "MISSED");
  return errors == 0 && lost == 0 && unseen == 0 && within_tick ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  kestrune::tune_allocator();
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--load") return run_load();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
