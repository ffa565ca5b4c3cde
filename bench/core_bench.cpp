// Speed of the paths an organiser waits on: listing tournaments (1,000 files,
// or KESTRUNE_BENCH_FILES), opening a file that is already current, and the
// cost of the command bridge itself.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "bridge.hpp"
#include "storage/database.hpp"
#include "storage/paths.hpp"
#include "util/allocator.hpp"

namespace fs = std::filesystem;
using namespace kestrune;

namespace {

struct BenchData {
  BenchData() {
    dir = fs::temp_directory_path() / ("kestrune-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    set_data_dir_override(dir);
    AppState state;
    int files = 1000;
    if (const char* n = std::getenv("KESTRUNE_BENCH_FILES"); n && std::atoi(n) > 0)
      files = std::atoi(n);
    for (int i = 0; i < files; ++i) {
      auto r = dispatch(
          state, "create_tournament",
          {{"name", "ทัวร์ " + std::to_string(i)},
           {"eventDate", i % 3 ? Json("2026-0" + std::to_string(1 + i % 9) + "-15") : Json()},
           {"venue", nullptr},
           {"format", "hat"}});
      if (!r) std::abort();
      if (i == 0) first_id = (*r)["id"].get<std::string>();
    }
  }
  ~BenchData() {
    set_data_dir_override({});
    fs::remove_all(dir);
  }
  fs::path dir;
  std::string first_id;
};

BenchData& data() {
  static BenchData d;
  return d;
}

// A fresh process state: every file is opened and checked again.
void BM_ListTournamentsCold(benchmark::State& st) {
  data();
  for (auto _ : st) {
    AppState state;
    auto r = dispatch(state, "list_tournaments", Json::object());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ListTournamentsCold)->Unit(benchmark::kMillisecond);

// The floor for a cold listing: every file opened with bare SQLite, its one
// tournament row read, the file closed. No schema checks, no cache.
void BM_ListBareSqlite(benchmark::State& st) {
  data();
  const fs::path dir = *tournaments_dir();
  for (auto _ : st) {
    int rows = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() != ".db") continue;
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(entry.path().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT id, name, event_date, venue, start_course_male, "
                               "start_course_female, format FROM tournaments LIMIT 1",
                               -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
          ++rows;
        sqlite3_finalize(q);
      }
      sqlite3_close(db);
    }
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_ListBareSqlite)->Unit(benchmark::kMillisecond);

// Every list after the first in one process: unchanged files are answered
// from the rows the first one read, none is opened again.
void BM_ListTournamentsWarm(benchmark::State& st) {
  data();
  AppState state;
  (void)dispatch(state, "list_tournaments", Json::object());
  for (auto _ : st) {
    auto r = dispatch(state, "list_tournaments", Json::object());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ListTournamentsWarm)->Unit(benchmark::kMillisecond);

void BM_ReopenCurrentFile(benchmark::State& st) {
  auto path = *tournament_db_path(data().first_id);
  for (auto _ : st) {
    auto db = open_db_file(path);
    benchmark::DoNotOptimize(db);
  }
}
BENCHMARK(BM_ReopenCurrentFile)->Unit(benchmark::kMicrosecond);

void BM_DispatchTrivialCommand(benchmark::State& st) {
  data();
  AppState state;
  for (auto _ : st) {
    auto r = dispatch(state, "initialize_database", Json::object());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DispatchTrivialCommand)->Unit(benchmark::kMicrosecond);

}  // namespace

// Set up as in the shells, whose processes the figures stand for.
int main(int argc, char** argv) {
  kestrune::tune_allocator();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
