// Scoring on a large tournament: 400 athletes (KESTRUNE_BENCH_ATHLETES sets
// another number), 40 pairs, 20 teams of 5 and 4 match days with every card
// full (2160 cards and 51840 gates at 400). Each command is measured beside
// its bare lower bound in the same run:
//
//   get_match_results        vs the same rows read by two bare sqlite3 scans
//                               and written as JSON text
//   set_gate_score (server)  vs a bare update or insert + commit on a copy of
//   set_gate_score (core)       the same file, opened with the same settings
//
// and the bare update behind a bare loopback server, the floor under any
// server's figure.
//
// Run: build/bench/kestrune_scoring_bench --benchmark_repetitions=3
//        --benchmark_report_aggregates_only=true
// With --generate=<folder> [--athletes=N] it only writes the tournament into
// that data folder; with --bare-server=<file> [--gate=<id>] it is that bare server.
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "bridge.hpp"
#include "storage/database.hpp"
#include "storage/paths.hpp"
#include "util/allocator.hpp"
#include "util/uuid.hpp"

namespace fs = std::filesystem;
using namespace kestrune;

namespace {

// 400 unless KESTRUNE_BENCH_ATHLETES (or --athletes=N with --generate) says
// otherwise; at least 340, the pairs' and teams' members being fixed.
int athlete_count = 400;
constexpr int kTeams = 20;
constexpr int kTeamSize = 5;
constexpr int kPairs = 40;
constexpr int kGates = 12;
const std::vector<std::string> kDays = {"2024-06-01", "2024-06-02", "2024-06-03", "2024-06-04"};

// Every athlete's individual card, the team members' team cards and the
// pairs' cards, on each day; every card full.
size_t card_count() {
  return kDays.size() * static_cast<size_t>(athlete_count + kTeams * kTeamSize + kPairs);
}
size_t gate_count() { return card_count() * 2 * kGates; }

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "scoring bench: %s\n", what);
    std::abort();
  }
}

// Writes the whole tournament in one transaction on its own file.
void fill_tournament(Db& db, const std::string& tid) {
  SQLite::Transaction tx(db);
  std::vector<std::string> athletes;
  athletes.reserve(athlete_count);
  SQLite::Statement athlete(db,
                            "INSERT INTO athletes (id, tournament_id, name, age, sex, gender, "
                            "team, province, match_type, medical_condition) "
                            "VALUES (?1, ?2, ?3, 40, ?4, ?4, '', '', ?5, '')");
  for (int i = 0; i < athlete_count; ++i) {
    std::string id = new_uuid();
    std::string types = "บุคคล";
    if (i < kTeams * kTeamSize) types += ", ทีม";
    if ((i >= 100 && i < 100 + kPairs) || (i >= 300 && i < 300 + kPairs)) types += ", คู่ผสม";
    athlete.bind(1, id);
    athlete.bind(2, tid);
    athlete.bind(3, "นักกีฬา " + std::to_string(i + 1));
    athlete.bind(4, i < athlete_count / 2 ? "male" : "female");
    athlete.bind(5, types);
    athlete.exec();
    athlete.reset();
    athletes.push_back(id);
  }
  SQLite::Statement team(
      db, "INSERT INTO teams (id, tournament_id, name, match_type) VALUES (?1, ?2, ?3, ?4)");
  SQLite::Statement member(
      db, "INSERT INTO team_members (id, team_id, athlete_id) VALUES (?1, ?2, ?3)");
  auto add_team = [&](const std::string& name, const char* type, const std::vector<int>& members) {
    std::string id = new_uuid();
    team.bind(1, id);
    team.bind(2, tid);
    team.bind(3, name);
    team.bind(4, type);
    team.exec();
    team.reset();
    for (int m : members) {
      member.bind(1, new_uuid());
      member.bind(2, id);
      member.bind(3, athletes[static_cast<size_t>(m)]);
      member.exec();
      member.reset();
    }
    return id;
  };
  std::vector<std::string> pairs;
  pairs.reserve(kPairs);
  for (int t = 0; t < kTeams; ++t) {
    std::vector<int> members;
    members.reserve(kTeamSize);
    for (int k = 0; k < kTeamSize; ++k) members.push_back(t * kTeamSize + k);
    add_team("ทีม " + std::to_string(t + 1), "ทีม", members);
  }
  for (int p = 0; p < kPairs; ++p)
    pairs.push_back(add_team("คู่ที่ " + std::to_string(p + 1), "คู่ผสม", {100 + p, 300 + p}));

  SQLite::Statement day(
      db, "INSERT INTO match_dates (id, tournament_id, match_date) VALUES (?1, ?2, ?3)");
  SQLite::Statement card(db,
                         "INSERT INTO match_results (id, athlete_id, match_date, tournament_id, "
                         "event, team_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  SQLite::Statement gate(db,
                         "INSERT INTO gate_scores (id, match_result_id, gate_number, course, "
                         "strokes, gate_in_one) VALUES (?1, ?2, ?3, ?4, ?5, ?5 = 1)");
  unsigned seed = 12345;
  auto add_card = [&](const std::string& athlete, const std::string& date, const char* event,
                      const std::string* team_id) {
    std::string id = new_uuid();
    card.bind(1, id);
    card.bind(2, athlete);
    card.bind(3, date);
    card.bind(4, tid);
    card.bind(5, event);
    if (team_id)
      card.bind(6, *team_id);
    else
      card.bind(6);
    card.exec();
    card.reset();
    for (const char* course : {"A", "B"}) {
      for (int g = 1; g <= kGates; ++g) {
        seed = seed * 1103515245u + 12345u;
        gate.bind(1, new_uuid());
        gate.bind(2, id);
        gate.bind(3, g);
        gate.bind(4, course);
        gate.bind(5, static_cast<int>(1 + (seed >> 16) % 7));
        gate.exec();
        gate.reset();
      }
    }
  };
  for (const auto& d : kDays) {
    day.bind(1, new_uuid());
    day.bind(2, tid);
    day.bind(3, d);
    day.exec();
    day.reset();
    for (const auto& a : athletes) add_card(a, d, "", nullptr);
    for (int m = 0; m < kTeams * kTeamSize; ++m)
      add_card(athletes[static_cast<size_t>(m)], d, "ทีม", nullptr);
    for (int p = 0; p < kPairs; ++p)
      add_card(athletes[static_cast<size_t>(p) + 100], d, "คู่ผสม", &pairs[static_cast<size_t>(p)]);
  }
  tx.commit();
}

// A server process, found at the address it prints: by default one
// kestrune-server on its own copy of the data folder.
class Server {
 public:
  explicit Server(const fs::path& data_dir)
      : Server({KESTRUNE_SERVER_PATH, "--port", "0", "--data-dir", data_dir.string()}) {}
  explicit Server(const std::vector<std::string>& command) {
    int out[2];
    must(::pipe(out) == 0, "pipe");
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
    std::string text;
    char ch;
    while (text.find('\n') == std::string::npos && ::read(out_, &ch, 1) == 1) text += ch;
    std::smatch m;
    must(std::regex_search(text, m, std::regex(R"(127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))")),
         "kestrune-server printed no address");
    port = std::stoi(m[1]);
    token = m[2];
  }
  ~Server() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    ::close(out_);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port = 0;
  std::string token;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// A keep-alive connection that writes each small request as a browser does:
// head and body in one write (the HTTP library's client writes them apart,
// which makes the server wait for a second segment). Answers are read whole,
// by their Content-Length.
class OneWriteClient {
 public:
  OneWriteClient(int port, std::string token) : port_(port), token_(std::move(token)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    must(fd_ >= 0, "socket");
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    must(::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "connect");
  }
  ~OneWriteClient() { ::close(fd_); }
  OneWriteClient(const OneWriteClient&) = delete;
  OneWriteClient& operator=(const OneWriteClient&) = delete;

  // The answer's status code; the body is read and dropped.
  int post(std::string_view path, std::string_view body) {
    std::string request =
        "POST " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
        "\r\nX-Kestrune-Token: " + token_ +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + std::string(body);
    must(::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size()),
         "send");
    answer_.clear();
    size_t end = std::string::npos, length = 0;
    char buf[4096];
    while (end == std::string::npos || answer_.size() < end + 4 + length) {
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      must(n > 0, "the server closed the connection");
      answer_.append(buf, static_cast<size_t>(n));
      if (end == std::string::npos && (end = answer_.find("\r\n\r\n")) != std::string::npos) {
        size_t at = answer_.find("Content-Length: ");
        must(at != std::string::npos && at < end, "an answer without Content-Length");
        length = std::stoul(answer_.substr(at + 16));
      }
    }
    return std::stoi(answer_.substr(9, 3));
  }

 private:
  int port_;
  std::string token_;
  int fd_ = -1;
  std::string answer_;
};

struct Fixture {
  Fixture() {
    root = fs::temp_directory_path() / ("kestrune-scoring-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    core_dir = root / "core";
    fs::create_directories(core_dir);
    set_data_dir_override(core_dir);
    auto t = dispatch(
        state, "create_tournament",
        {{"name", "ทัวร์ใหญ่"}, {"eventDate", nullptr}, {"venue", nullptr}, {"format", "hat"}});
    must(t.ok(), "create_tournament");
    tid = (*t)["id"].get<std::string>();
    {
      auto guard = state.connection_cache.lock();
      must(guard.ok(), "lock");
      auto db = conn_for(**guard, tid);
      must(db.ok(), "conn_for");
      fill_tournament(**db, tid);
      {
        SQLite::Statement q(**db,
                            "SELECT m.athlete_id, g.id FROM match_results m JOIN gate_scores g ON "
                            "g.match_result_id = m.id WHERE m.event = '' AND g.course = 'B' AND "
                            "g.gate_number = 7 LIMIT 1");
        must(q.executeStep(), "a full card");
        athlete = q.getColumn(0).getString();
        gate_id = q.getColumn(1).getString();
      }
      // Copies for the server and for the bare baseline; same file, same schema.
      drop_connection(**guard, tid);
    }
    file = tid + ".db";
    for (const fs::path& copy : {root / "server" / "tournaments", root / "bare",
                                 root / "bare-insert", root / "bare-server"}) {
      fs::create_directories(copy);
      fs::copy_file(core_dir / "tournaments" / file, copy / file);
    }
  }
  ~Fixture() {
    set_data_dir_override({});
    fs::remove_all(root);
  }

  // The arguments of one score board cell of the chosen athlete's day-1 card.
  Json cell(int64_t gate, int64_t strokes) const {
    return Json{{"tournamentId", tid}, {"athleteId", athlete}, {"matchDate", kDays[0]},
                {"event", ""},         {"teamId", nullptr},    {"course", "B"},
                {"gateNumber", gate},  {"strokes", strokes}};
  }

  fs::path root, core_dir;
  std::string tid, file, athlete, gate_id;
  AppState state;
};

// Every saving figure and its baseline start a run with an empty log, as a
// file does after start-up. A log that has already wrapped is rewritten in
// place, and syncing a file whose size does not change costs a fraction of
// syncing one that grows; without this a figure would depend on how many
// commits other runs had made on its copy before it.
void empty_log(const fs::path& file) {
  SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
  db.setBusyTimeout(5000);
  SQLite::Statement q(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  must(q.executeStep() && q.getColumn(0).getInt() == 0, "checkpoint");
}

Fixture& fixture() {
  static Fixture f;
  return f;
}

// ---- Reading every card ----

// What the shells send: the command's JSON text, as the bridge writes it.
void BM_GetMatchResults(benchmark::State& st) {
  auto& f = fixture();
  const Command* command = find_command("get_match_results");
  const RequestJson args{{"tournamentId", f.tid}};
  for (auto _ : st) {
    auto text = run_command_text(f.state, *command, args);
    must(text.ok() && text->size() > card_count() * 100, "get_match_results");
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_GetMatchResults)->Unit(benchmark::kMillisecond);

// The same answer built as values and written out, as the commands answered
// before they wrote text: what writing text saves.
void BM_GetMatchResultsAsValues(benchmark::State& st) {
  auto& f = fixture();
  for (auto _ : st) {
    auto r = dispatch(f.state, "get_match_results", {{"tournamentId", f.tid}});
    must(r.ok() && r->size() == card_count(), "get_match_results");
    std::string text = r->dump(-1, ' ', false, Json::error_handler_t::replace);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_GetMatchResultsAsValues)->Unit(benchmark::kMillisecond);

// The floor: the same rows read with bare sqlite3 calls (the tournament's
// cards, then every gate, each one plain scan without join or sort) and
// written as JSON text, each card and each gate an object with the answer's
// keys, strings escaped only for quote and backslash. No grouping of gates
// under their cards, no sorting, no totals: any answer of these rows does at
// least this. It reads the very file get_match_results reads, log included:
// the saving figures before it in a run leave that file's tree and log in a
// different shape from a pristine copy's.
void BM_RawScanToJsonText(benchmark::State& st) {
  auto& f = fixture();
  sqlite3* db = nullptr;
  must(sqlite3_open_v2((f.core_dir / "tournaments" / f.file).c_str(), &db, SQLITE_OPEN_READONLY,
                       nullptr) == SQLITE_OK,
       "open for the raw scan");
  sqlite3_stmt* cards = nullptr;
  sqlite3_stmt* gates = nullptr;
  must(sqlite3_prepare_v2(db,
                          "SELECT id, athlete_id, match_date, event, team_id FROM match_results "
                          "WHERE tournament_id = ?1",
                          -1, &cards, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db,
                              "SELECT match_result_id, gate_number, course, strokes, gate_in_one "
                              "FROM gate_scores",
                              -1, &gates, nullptr) == SQLITE_OK,
       "prepare the raw scan");
  auto text = [](std::string& out, sqlite3_stmt* q, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(q, column));
    if (!p) {
      out += "null";
      return;
    }
    const std::string_view v(p, static_cast<size_t>(sqlite3_column_bytes(q, column)));
    out += '"';
    for (char c : v) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  };
  auto integer = [](std::string& out, int64_t v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  };
  size_t size_guess = 0;
  for (auto _ : st) {
    std::string out;
    out.reserve(size_guess);
    size_t rows = 0;
    out += "[[";
    sqlite3_bind_text(cards, 1, f.tid.c_str(), static_cast<int>(f.tid.size()), SQLITE_STATIC);
    while (sqlite3_step(cards) == SQLITE_ROW) {
      if (rows++) out += ',';
      out += "{\"id\":";
      text(out, cards, 0);
      out += ",\"athleteId\":";
      text(out, cards, 1);
      out += ",\"matchDate\":";
      text(out, cards, 2);
      out += ",\"event\":";
      text(out, cards, 3);
      out += ",\"teamId\":";
      text(out, cards, 4);
      out += '}';
    }
    sqlite3_reset(cards);
    out += "],[";
    size_t gate_rows = 0;
    while (sqlite3_step(gates) == SQLITE_ROW) {
      if (gate_rows++) out += ',';
      out += "{\"card\":";
      text(out, gates, 0);
      out += ",\"gateNumber\":";
      integer(out, sqlite3_column_int64(gates, 1));
      out += ",\"course\":";
      text(out, gates, 2);
      out += ",\"strokes\":";
      integer(out, sqlite3_column_int64(gates, 3));
      out += ",\"gateInOne\":";
      out += sqlite3_column_int64(gates, 4) != 0 ? "true" : "false";
      out += '}';
    }
    sqlite3_reset(gates);
    out += "]]";
    must(rows == card_count() && gate_rows == gate_count(), "raw scan rows");
    size_guess = out.size();
    benchmark::DoNotOptimize(out);
  }
  sqlite3_finalize(cards);
  sqlite3_finalize(gates);
  sqlite3_close(db);
}
BENCHMARK(BM_RawScanToJsonText)->Unit(benchmark::kMillisecond);

// ---- Saving one cell ----

// The HTTP library's client on a keep-alive connection without delay, as a
// browser's connection is; the same `post` as OneWriteClient's.
class LibraryClient {
 public:
  LibraryClient(int port, const std::string& token)
      : client_("127.0.0.1", port), auth_{{"X-Kestrune-Token", token}} {
    client_.set_keep_alive(true);
    client_.set_tcp_nodelay(true);
  }
  int post(const std::string& path, const std::string& body) {
    auto res = client_.Post(path, auth_, body, "application/json");
    return res ? res->status : -1;
  }

 private:
  httplib::Client client_;
  httplib::Headers auth_;
};

// One save of the stored gate before the timing, as the score board has
// read the tournament before its first save: the first command after a
// server starts (or a connection is dropped) opens the tournament's file and
// fills its caches, 10-20 ms on this file, which the bare baselines pay
// outside their loops too.
template <class Client>
void warm_up(Client& client) {
  must(client.post("/invoke/set_gate_score", fixture().cell(7, 3).dump()) == 200, "warm-up save");
}
void warm_up_core(Fixture& f) {
  must(dispatch(f.state, "set_gate_score", f.cell(7, 3)).ok(), "warm-up save");
}

// Re-entering a stored gate (update in place) through a server, its strokes
// changing on every save.
template <class Client>
void save_stored_gate(benchmark::State& st, Client& client) {
  warm_up(client);
  int64_t strokes = 3;
  for (auto _ : st) {
    strokes = strokes == 3 ? 4 : 3;
    must(client.post("/invoke/set_gate_score", fixture().cell(7, strokes).dump()) == 200,
         "set_gate_score through a server");
  }
}

template <class Client>
void stored_gate_through_server(benchmark::State& st) {
  auto& f = fixture();
  empty_log(f.root / "server" / "tournaments" / f.file);
  Server server(f.root / "server");
  Client client(server.port, server.token);
  save_stored_gate(st, client);
}

// Gates typed for the first time (update finds nothing, insert), through the
// server; `gate` counts on from the last run's, so every save is new.
template <class Client>
void new_gates_through_server(benchmark::State& st, int64_t& gate) {
  auto& f = fixture();
  empty_log(f.root / "server" / "tournaments" / f.file);
  Server server(f.root / "server");
  Client client(server.port, server.token);
  warm_up(client);
  for (auto _ : st) {
    must(client.post("/invoke/set_gate_score", f.cell(++gate, 4).dump()) == 200,
         "set_gate_score through the server");
  }
}

void BM_SetGateScoreServerUpdate(benchmark::State& st) {
  stored_gate_through_server<LibraryClient>(st);
}
BENCHMARK(BM_SetGateScoreServerUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SetGateScoreServerInsert(benchmark::State& st) {
  static int64_t gate = 1000;
  new_gates_through_server<LibraryClient>(st, gate);
}
BENCHMARK(BM_SetGateScoreServerInsert)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same two saves from a client that writes each request in one piece, as
// a browser writes a small request.
void BM_SetGateScoreServerUpdateOneWrite(benchmark::State& st) {
  stored_gate_through_server<OneWriteClient>(st);
}
BENCHMARK(BM_SetGateScoreServerUpdateOneWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SetGateScoreServerInsertOneWrite(benchmark::State& st) {
  static int64_t gate = 1000000;  // clear of the other figure's gates
  new_gates_through_server<OneWriteClient>(st, gate);
}
BENCHMARK(BM_SetGateScoreServerInsertOneWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under both server figures: a command that reads one small row
// (the tournament's match days) and commits nothing, over the same kind of
// connection. What a save through the server costs beyond the core's save is
// about this.
void BM_ServerReadRoundTrip(benchmark::State& st) {
  auto& f = fixture();
  Server server(f.root / "server");
  LibraryClient client(server.port, server.token);
  warm_up(client);
  const std::string body = Json{{"tournamentId", f.tid}}.dump();
  for (auto _ : st) {
    must(client.post("/invoke/list_match_dates", body) == 200,
         "list_match_dates through the server");
  }
}
BENCHMARK(BM_ServerReadRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same command inside the process, without HTTP.
void BM_SetGateScoreCore(benchmark::State& st) {
  auto& f = fixture();
  empty_log(f.core_dir / "tournaments" / f.file);
  warm_up_core(f);
  int64_t strokes = 3;
  for (auto _ : st) {
    strokes = strokes == 3 ? 4 : 3;
    auto r = dispatch(f.state, "set_gate_score", f.cell(7, strokes));
    must(r.ok(), "set_gate_score");
  }
}
BENCHMARK(BM_SetGateScoreCore)->Unit(benchmark::kMillisecond)->UseRealTime();

// A gate typed for the first time, inside the process.
void BM_SetGateScoreCoreInsert(benchmark::State& st) {
  auto& f = fixture();
  empty_log(f.core_dir / "tournaments" / f.file);
  warm_up_core(f);
  static int64_t gate = 100000;
  for (auto _ : st) {
    auto r = dispatch(f.state, "set_gate_score", f.cell(++gate, 4));
    must(r.ok(), "set_gate_score");
  }
  // The gates added here go again (after the timed loop), so
  // get_match_results keeps reading the same rows as its plain query.
  SQLite::Database db((f.core_dir / "tournaments" / f.file).string(), SQLite::OPEN_READWRITE);
  db.setBusyTimeout(5000);
  db.exec("DELETE FROM gate_scores WHERE gate_number > 100000");
}
BENCHMARK(BM_SetGateScoreCoreInsert)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bare lower bound: one update of the same gate by its primary key, committed,
// on a copy of the file opened exactly as the core opens it.
void BM_BareUpdateCommit(benchmark::State& st) {
  auto& f = fixture();
  empty_log(f.root / "bare" / f.file);
  auto db = open_db_file(f.root / "bare" / f.file);
  must(db.ok(), "open bare copy");
  SQLite::Statement upd(**db,
                        "UPDATE gate_scores SET strokes = ?1, gate_in_one = (?1 = 1) "
                        "WHERE id = ?2");
  int64_t strokes = 3;
  for (auto _ : st) {
    strokes = strokes == 3 ? 4 : 3;
    upd.bind(1, strokes);
    upd.bind(2, f.gate_id);
    upd.exec();
    upd.reset();
  }
}
BENCHMARK(BM_BareUpdateCommit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under any server: the bare update + commit above, done by a
// process that takes the same request from the same one-write client over
// loopback and answers it, reading nothing of it but its length and strokes
// (this program again, as --bare-server). What kestrune-server costs beyond
// this is its own; what this costs beyond the bare commit is having a server.
void BM_BareServerUpdateCommit(benchmark::State& st) {
  auto& f = fixture();
  const fs::path file = f.root / "bare-server" / f.file;
  empty_log(file);
  Server server({"/proc/self/exe", "--bare-server=" + file.string(), "--gate=" + f.gate_id});
  OneWriteClient client(server.port, server.token);
  save_stored_gate(st, client);
}
BENCHMARK(BM_BareServerUpdateCommit)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bare lower bound of a first entry: one insert, committed. On a copy of its
// own, so the rows it adds never reach the plain query's count.
void BM_BareInsertCommit(benchmark::State& st) {
  auto& f = fixture();
  empty_log(f.root / "bare-insert" / f.file);
  auto db = open_db_file(f.root / "bare-insert" / f.file);
  must(db.ok(), "open bare copy");
  SQLite::Statement q(**db, "SELECT match_result_id FROM gate_scores WHERE id = ?1");
  q.bind(1, f.gate_id);
  must(q.executeStep(), "card of the gate");
  std::string card = q.getColumn(0).getString();
  SQLite::Statement ins(**db,
                        "INSERT INTO gate_scores (id, match_result_id, gate_number, course, "
                        "strokes, gate_in_one) VALUES (?1, ?2, ?3, 'B', 4, 0)");
  int64_t gate = 1000;
  for (auto _ : st) {
    ins.bind(1, new_uuid());
    ins.bind(2, card);
    ins.bind(3, ++gate);
    ins.exec();
    ins.reset();
  }
}
BENCHMARK(BM_BareInsertCommit)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes the large tournament into a data folder and prints its id, for the
// interface benchmark (bench/score_board_bench.mjs) to open in a browser.
int generate(const fs::path& dir) {
  fs::create_directories(dir);
  set_data_dir_override(dir);
  std::string tid;
  {
    AppState state;
    auto t = dispatch(
        state, "create_tournament",
        {{"name", "ทัวร์ใหญ่"}, {"eventDate", nullptr}, {"venue", nullptr}, {"format", "hat"}});
    must(t.ok(), "create_tournament");
    tid = (*t)["id"].get<std::string>();
    auto guard = state.connection_cache.lock();
    must(guard.ok(), "lock");
    auto db = conn_for(**guard, tid);
    must(db.ok(), "conn_for");
    fill_tournament(**db, tid);
  }
  set_data_dir_override({});
  std::printf("%s\n", tid.c_str());
  return 0;
}

// The bare server: answers every request on one connection at a time with
// the bare update of `gate_id` to the request's strokes, committed.
// Without a gate it takes the one the fixture takes: course B gate 7 of the
// first individual card (for a page that cannot know gate ids).
int bare_server(const fs::path& file, std::string gate_id) {
  auto db = open_db_file(file);
  must(db.ok(), "open the bare server's copy");
  if (gate_id.empty()) {
    SQLite::Statement q(**db,
                        "SELECT g.id FROM match_results m JOIN gate_scores g ON "
                        "g.match_result_id = m.id WHERE m.event = '' AND g.course = 'B' AND "
                        "g.gate_number = 7 LIMIT 1");
    must(q.executeStep(), "a full card");
    gate_id = q.getColumn(0).getString();
  }
  SQLite::Statement upd(**db,
                        "UPDATE gate_scores SET strokes = ?1, gate_in_one = (?1 = 1) "
                        "WHERE id = ?2");
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  must(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
           ::listen(listener, 4) == 0 &&
           ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0,
       "bare server listen");
  std::printf("http://127.0.0.1:%d/?token=0\n", ntohs(addr.sin_port));
  std::fflush(stdout);
  static constexpr std::string_view kAnswer =
      "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Type: application/json\r\n\r\nnull";
  for (;;) {
    int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::string in;
    char buf[4096];
    for (;;) {
      size_t end = in.find("\r\n\r\n");
      size_t at = in.find("Content-Length: ");
      if (end != std::string::npos && at < end) {
        size_t whole = end + 4 + std::stoul(in.substr(at + 16));
        if (in.size() >= whole) {
          size_t s = in.find("\"strokes\":", end);
          upd.bind(
              1, static_cast<int64_t>(s == std::string::npos ? 0 : std::atoi(in.c_str() + s + 10)));
          upd.bind(2, gate_id);
          upd.exec();
          upd.reset();
          in.erase(0, whole);
          if (::send(fd, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL) < 0) break;
          continue;
        }
      }
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      in.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Set up as in the shells, whose processes the figures stand for.
  kestrune::tune_allocator();
  constexpr std::string_view kGenerate = "--generate=";
  constexpr std::string_view kBareServer = "--bare-server=";
  constexpr std::string_view kGate = "--gate=";
  constexpr std::string_view kAthletesArg = "--athletes=";
  if (const char* n = std::getenv("KESTRUNE_BENCH_ATHLETES"); n && *n) athlete_count = std::atoi(n);
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with(kAthletesArg)) athlete_count = std::atoi(argv[i] + kAthletesArg.size());
  }
  must(athlete_count >= 340, "at least 340 athletes");
  std::string bare_file, gate;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with(kGenerate)) return generate(fs::path(arg.substr(kGenerate.size())));
    if (arg.starts_with(kBareServer)) bare_file = arg.substr(kBareServer.size());
    if (arg.starts_with(kGate)) gate = arg.substr(kGate.size());
  }
  if (!bare_file.empty()) return bare_server(bare_file, gate);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
