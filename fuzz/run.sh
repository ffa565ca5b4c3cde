#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer,
# libFuzzer) in build-fuzz/ and runs each for the given number of seconds,
# one after another, at the lowest priority and one job each.
#   bash fuzz/run.sh 600              every target for 10 minutes
#   bash fuzz/run.sh 60 xls formula   only those targets
# Findings land in build-fuzz/findings/<target>/; the corpus grows in
# build-fuzz/corpus/<target>/ (seeded from fuzz/corpus/<target>/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(xlsx ods xls formula)
build="$root/build-fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRUNE_FUZZ=ON -DKESTRUNE_BUILD_DESKTOP=OFF -DKESTRUNE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"

for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  rm -f "$build/findings/$t/fuzz-0.log"
  echo "== fuzz_$t for ${seconds}s"
  # With -jobs the run's output goes to fuzz-0.log in the working folder.
  (cd "$build/findings/$t" && nice -n 19 "$build/fuzz/fuzz_$t" -jobs=1 -workers=1 \
    -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=262144 -timeout=60 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$t/" \
    "$build/corpus/$t" "$root/fuzz/corpus/$t" >/dev/null 2>&1 || true)
  log="$build/findings/$t/fuzz-0.log"
  grep -E "^#[0-9]+ +(INITED|DONE)|^stat::|ERROR|SUMMARY" "$log" || tail -5 "$log"
  ls "$build/findings/$t" | grep -v '^fuzz-0.log$' || echo "no findings"
done
