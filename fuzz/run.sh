#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer,
# libFuzzer) in build-fuzz/ and runs each for the given number of seconds at
# the lowest priority, one job each.
#   bash fuzz/run.sh 600                   every target for 10 minutes, one after another
#   bash fuzz/run.sh 60 xls formula        only those targets
#   FUZZ_PARALLEL=2 bash fuzz/run.sh 600   two targets at a time (the machine has two cores)
#   bash fuzz/run.sh merge commands        adds to fuzz/corpus/commands the few grown inputs
#                                          (FUZZ_PICK, default 25) that reach the most new code
# Targets: xlsx ods xls formula (workbook readers), commands (every catalogue
# command's arguments), config (config.json), formulas (prize-formulas.json),
# http (the loopback server's requests), live (the live port's request heads).
# Findings land in build-fuzz/findings/<target>/; the corpus grows in
# build-fuzz/corpus/<target>/ (seeded from fuzz/corpus/<target>/). Each run ends
# with one summary line: target, seconds, executions, corpus size, findings.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
all=(xlsx ods xls formula commands config formulas http live)
build="$root/build-fuzz"
mode=run
if [ "${1:-}" = merge ]; then
  mode=merge
  shift
  seconds=0
else
  seconds="${1:-60}"
  shift || true
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
parallel="${FUZZ_PARALLEL:-1}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRUNE_FUZZ=ON -DKESTRUNE_BUILD_DESKTOP=OFF -DKESTRUNE_BUILD_BENCH=OFF >/dev/null
nice -n 19 cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"

# Workbooks are larger than anything typed or sent as JSON.
max_len() {
  case "$1" in
    xlsx | ods | xls | formula) echo 262144 ;;
    *) echo 65536 ;;
  esac
}

dict_args() {
  local dict="$root/fuzz/dict/$1.dict"
  [ -f "$dict" ] && echo "-dict=$dict"
  return 0
}

if [ "$mode" = merge ]; then
  for t in "${targets[@]}"; do
    # The merge records which edges each input reaches; a greedy cover over
    # them keeps the committed corpus to a few dozen files.
    control="$build/merge-$t.control"
    rm -rf "$build/merge-$t" "$control"
    mkdir -p "$build/merge-$t"
    nice -n 19 "$build/fuzz/fuzz_$t" -merge=1 -use_counters=0 -rss_limit_mb=2048 \
      -max_len="$(max_len "$t")" -merge_control_file="$control" \
      "$build/merge-$t" "$root/fuzz/corpus/$t" "$build/corpus/$t" >/dev/null 2>&1 || true
    python3 "$root/fuzz/pick_corpus.py" "$control" "${FUZZ_PICK:-25}" "$root/fuzz/corpus/$t" |
      while read -r f; do cp "$f" "$root/fuzz/corpus/$t/"; done
    echo "fuzz/corpus/$t: $(ls "$root/fuzz/corpus/$t" | wc -l) files"
  done
  exit 0
fi

run_one() {
  local t="$1"
  local dir="$build/findings/$t"
  mkdir -p "$build/corpus/$t" "$dir"
  rm -f "$dir/fuzz-0.log"
  touch "$dir/.started"
  local start=$SECONDS
  # With -jobs the run's output goes to fuzz-0.log in the working folder.
  (cd "$dir" && nice -n 19 "$build/fuzz/fuzz_$t" -jobs=1 -workers=1 \
    -max_total_time="$seconds" -rss_limit_mb=2048 -max_len="$(max_len "$t")" -timeout=60 \
    $(dict_args "$t") -print_final_stats=1 -artifact_prefix="$dir/" \
    "$build/corpus/$t" "$root/fuzz/corpus/$t" >/dev/null 2>&1 || true)
  local log="$dir/fuzz-0.log"
  local execs findings corpus
  execs=$(grep -E "^stat::number_of_executed_units" "$log" | awk '{print $2}' | tail -1)
  # Findings of this run only: earlier ones stay until they are dealt with.
  findings=$(find "$dir" -maxdepth 1 -type f -newer "$dir/.started" ! -name 'fuzz-0.log' | wc -l)
  corpus=$(ls "$build/corpus/$t" | wc -l)
  local report
  report=$(
    echo "== fuzz_$t"
    grep -E "^#[0-9]+[[:space:]]+(INITED|DONE)|ERROR|SUMMARY" "$log" || tail -5 "$log"
    find "$dir" -maxdepth 1 -type f -newer "$dir/.started" ! -name 'fuzz-0.log' -printf '  finding: %f\n'
    echo "summary: $t seconds=$((SECONDS - start)) execs=${execs:-?} corpus=$corpus findings=$findings"
  )
  echo "$report"
}

running=0
for t in "${targets[@]}"; do
  if [ "$parallel" -gt 1 ]; then
    run_one "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
      wait -n
      running=$((running - 1))
    fi
  else
    run_one "$t"
  fi
done
wait
