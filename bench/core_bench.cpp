// Speed of the paths an organiser waits on: listing tournaments, opening a
// file that is already current, and the cost of the command bridge itself.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "bridge.hpp"
#include "storage/database.hpp"
#include "storage/paths.hpp"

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
    for (int i = 0; i < 50; ++i) {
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

// Connections already cached, as on every list after the first.
void BM_ListTournamentsWarm(benchmark::State& st) {
  data();
  AppState state;
  (void)dispatch(state, "list_tournaments", Json::object());
  for (auto _ : st) {
    auto r = dispatch(state, "list_tournaments", Json::object());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ListTournamentsWarm)->Unit(benchmark::kMicrosecond);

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

BENCHMARK_MAIN();
