#!/usr/bin/env bash
# Runs every benchmark and prints each figure as a ratio to its bare baseline,
# both measured in the same run (medians of repeated runs taken in turns), with
# the machine and the load before each part. Builds what the benchmarks need
# first, the interface included.
#   usage: bash scripts/bench.sh
# REPS (default 9) sets the repetitions of the core and server benchmarks;
# DURATION_S (default 180) the seconds of the memory benchmark;
# KESTRUNE_STATION_BENCH_SECONDS (default 60) those of the stations' load.
# KESTRUNE_BUILD_DESKTOP=ON|OFF sets the build's desktop option (default: keep
# what the build folder has; a new build folder has it ON). Without the
# desktop application its part is reported as not measured.
# A part that fails is reported and the others still run; the exit status is
# then 1. Not part of the test run: the figures belong in bench/README.md.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${KESTRUNE_BUILD_DIR:-$root/build}"
export KESTRUNE_BUILD_DIR="$build"
reps="${REPS:-9}"

# What a fresh machine may lack: said plainly before anything is built.
needs=()
command -v node >/dev/null 2>&1 || needs+=("node (Debian package nodejs)")
command -v cmake >/dev/null 2>&1 || needs+=("cmake")
[ -d ui/node_modules ] || needs+=("the interface's packages (ui/node_modules)")
[ -d e2e/node_modules/@playwright/test ] || needs+=("the end-to-end tests' packages (e2e/node_modules)")
[ -x "${KESTRUNE_CHROMIUM:-/usr/bin/chromium}" ] || needs+=("Chromium (Debian package chromium)")
if [ ${#needs[@]} -gt 0 ]; then
  echo "bench.sh: missing ${needs[*]}." >&2
  echo "Run: bash scripts/install-deps.sh" >&2
  exit 1
fi

out="$(mktemp -d "${TMPDIR:-/tmp}/kestrune-bench-XXXXXX")"
trap 'rm -rf "$out"' EXIT

# The interface is embedded into the executables: it is built every time, so
# no figure is ever taken on an older interface than the sources.
if ! (cd ui && npm run build >"$out/ui.log" 2>&1); then
  cat "$out/ui.log" >&2
  echo "bench.sh: the interface does not build" >&2
  exit 1
fi

desktop_option=()
[ -n "${KESTRUNE_BUILD_DESKTOP:-}" ] && desktop_option=(-DKESTRUNE_BUILD_DESKTOP="$KESTRUNE_BUILD_DESKTOP")
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_BUILD_BENCH=ON \
  "${desktop_option[@]}" >/dev/null
cached() { sed -n "s/^$1:BOOL=//p" "$build/CMakeCache.txt"; }
if [ "$(cached KESTRUNE_SANITIZE)" = "ON" ] || [ "$(cached KESTRUNE_FUZZ)" = "ON" ]; then
  echo "bench.sh: $build is a sanitizer or fuzzing build, which has no benchmarks and" \
    "would give meaningless times. Use another folder: KESTRUNE_BUILD_DIR=... bash scripts/bench.sh" >&2
  exit 1
fi
desktop="$(cached KESTRUNE_BUILD_DESKTOP)"
if [ "$desktop" = "ON" ] && ! command -v Xvfb >/dev/null 2>&1; then
  echo "bench.sh: the desktop part needs Xvfb (Debian package xvfb). Run: bash scripts/install-deps.sh" >&2
  exit 1
fi
targets=(kestrune_core_bench kestrune_scoring_bench kestrune_station_bench kestrune-server)
[ "$desktop" = "ON" ] && targets+=(kestrune kestrune_bare_window)
# At most six jobs: the machines are shared with other builds.
cmake --build "$build" -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target "${targets[@]}" >/dev/null

echo "machine: $(nproc) × $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)," \
  "$(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo), node $(node --version)"
echo "command: bash scripts/bench.sh (REPS=$reps)"

failed=()
# Runs one part; a failure is reported and the next part still runs.
part() {
  local title="$1"
  shift
  echo
  echo "== $title =="
  echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
  if ! "$@"; then
    echo "FAILED: $title"
    failed+=("$title")
  fi
}

# Google Benchmark runs the repetitions of all figures in random turns, so a
# busy moment of the machine falls on figures and baselines alike.
gbench=(--benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true
  --benchmark_format=json)

# 1,000 tournament files (KESTRUNE_BENCH_FILES sets another number).
listing() {
  "$build/bench/kestrune_core_bench" "${gbench[@]}" \
    --benchmark_filter='ListTournamentsCold|ListTournamentsWarm|ListBareSqlite' --benchmark_out="$out/core.json" >/dev/null &&
    node bench/gbench_ratios.mjs "$out/core.json" \
      "list_tournaments over 1,000 files, cold vs bare SQLite opening them and reading one row=BM_ListTournamentsCold/BM_ListBareSqlite/1.5" \
      "list_tournaments over 1,000 files, warm (target ≤ 50 ms) vs those bare opens=BM_ListTournamentsWarm/BM_ListBareSqlite/-"
}

# The server's processor time is spent in another process, so only the wall
# time of those figures means anything ("wall" below).
scoring() {
  "$build/bench/kestrune_scoring_bench" "${gbench[@]}" --benchmark_out="$out/scoring.json" >/dev/null &&
    node bench/gbench_ratios.mjs "$out/scoring.json" \
      "get_match_results, 400 athletes, its JSON text vs a raw sqlite3 scan of the same rows written as JSON text=BM_GetMatchResults/BM_RawScanToJsonText/1.5" \
      "get_match_results, 400 athletes, built as values and written out vs that raw scan=BM_GetMatchResultsAsValues/BM_RawScanToJsonText/-" \
      "set_gate_score through the server, stored gate vs bare update + commit=BM_SetGateScoreServerUpdate/BM_BareUpdateCommit/1.5/wall" \
      "set_gate_score through the server, new gate vs bare insert + commit=BM_SetGateScoreServerInsert/BM_BareInsertCommit/1.5/wall" \
      "set_gate_score through the server, stored gate, one-write client vs bare update + commit=BM_SetGateScoreServerUpdateOneWrite/BM_BareUpdateCommit/1.5/wall" \
      "set_gate_score through the server, new gate, one-write client vs bare insert + commit=BM_SetGateScoreServerInsertOneWrite/BM_BareInsertCommit/1.5/wall" \
      "set_gate_score in the core, stored gate vs bare update + commit=BM_SetGateScoreCore/BM_BareUpdateCommit/1.5" \
      "set_gate_score in the core, new gate vs bare insert + commit=BM_SetGateScoreCoreInsert/BM_BareInsertCommit/1.5" \
      "a read through the server (the loopback floor) vs bare update + commit=BM_ServerReadRoundTrip/BM_BareUpdateCommit/-/wall" \
      "the bare update + commit behind a bare loopback server (the floor of any server) vs bare update + commit=BM_BareServerUpdateCommit/BM_BareUpdateCommit/-/wall" \
      "set_gate_score through the server, stored gate, one-write client vs that bare server=BM_SetGateScoreServerUpdateOneWrite/BM_BareServerUpdateCommit/1.3/wall" &&
    KESTRUNE_BENCH_ATHLETES=2000 "$build/bench/kestrune_scoring_bench" "${gbench[@]}" \
      --benchmark_filter='GetMatchResults$|RawScanToJsonText' --benchmark_out="$out/scoring-2000.json" >/dev/null &&
    node bench/gbench_ratios.mjs "$out/scoring-2000.json" \
      "get_match_results, 2,000 athletes, its JSON text vs the raw scan + JSON text=BM_GetMatchResults/BM_RawScanToJsonText/1.5"
}

# A station's signed entry through the station port, and 20 stations at
# once for KESTRUNE_STATION_BENCH_SECONDS (default 60).
stations() {
  "$build/bench/kestrune_station_bench" "${gbench[@]}" --benchmark_out="$out/stations.json" >/dev/null &&
    node bench/gbench_ratios.mjs "$out/stations.json" \
      "a station entry, send to stored, vs the same signed request to the same listener + one bare commit=BM_StationEntry/BM_StationFloor/1.5/wall" \
      "station_call alone (no port) vs that floor=BM_StationCallCore/BM_StationFloor/-/wall" \
      "the rows an entry writes, bare, one commit, vs that floor=BM_StationRowsBare/BM_StationFloor/-/wall" \
      "station_call alone vs the rows it writes, bare=BM_StationCallCore/BM_StationRowsBare/-/wall" &&
    "$build/bench/kestrune_station_bench" --load
}

# Three display windows polling a 2,000-athlete tournament; DURATION_S
# (default 180 s here, 3600 for the hour of the target) sets how long.
memory() {
  KESTRUNE_SERVER="$build/shell/server/kestrune-server" \
    KESTRUNE_SCORING_BENCH="$build/bench/kestrune_scoring_bench" node bench/memory_bench.mjs
}

score_board() {
  KESTRUNE_SERVER="$build/shell/server/kestrune-server" \
    KESTRUNE_SCORING_BENCH="$build/bench/kestrune_scoring_bench" node bench/score_board_bench.mjs
}

# Display window ticks, the ranking screen and the score board opened, a
# cell left, at 400 and 2,000 athletes (SIZES sets others).
live_views() {
  KESTRUNE_SERVER="$build/shell/server/kestrune-server" \
    KESTRUNE_SCORING_BENCH="$build/bench/kestrune_scoring_bench" node bench/live_views_bench.mjs
}

desktop_app() {
  if [ "$desktop" = "ON" ]; then
    node bench/desktop_bench.mjs
  else
    echo "not measured: the build has KESTRUNE_BUILD_DESKTOP=OFF" \
      "(KESTRUNE_BUILD_DESKTOP=ON bash scripts/bench.sh turns it on)"
  fi
}

part "Listing tournaments (core)" listing
part "Scoring (core and kestrune-server)" scoring
part "Scoring stations (station port)" stations
part "Server memory under three display windows (kestrune-server)" memory
part "Ranking (interface, node)" node bench/ranking/run.mjs
part "Score board (interface, headless Chromium)" score_board
part "Live views at 400 and 2,000 athletes (interface, headless Chromium)" live_views
part "Desktop application (virtual screen)" desktop_app

echo
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed parts: ${failed[*]}"
  exit 1
fi
