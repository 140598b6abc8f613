#!/usr/bin/env bash
# Builds the libFuzzer targets (the INDATA reader, a whole run, the command
# line's CSV reader with its row writers, the front end's cycle-file reader)
# with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time from the
# seed corpus in tests/fuzz/corpus (new inputs go to a scratch folder, the
# committed corpus stays as it is). A crash, a sanitizer report, a hang or a
# failed check stops with an error; the reproducer is left in build-fuzz/.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=$(nproc)

cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ > /dev/null
cmake --build build-fuzz -j"$jobs"

for target in fuzz_readbch fuzz_run fuzz_csv_rows fuzz_cycle_file; do
  corpus=tests/fuzz/corpus/${target#fuzz_}
  scratch=$(mktemp -d)
  echo "== $target: $seconds s from $corpus"
  # -timeout: one input running longer than 10 s is a hang; the outer
  # timeout bounds the whole run in case libFuzzer itself stalls.
  if ! timeout $((seconds + 120)) build-fuzz/$target -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=build-fuzz/$target- \
        "$scratch" "$corpus" > build-fuzz/$target.log 2>&1; then
    tail -n 60 build-fuzz/$target.log
    rm -rf "$scratch"
    echo "$target FAILED (log: build-fuzz/$target.log)"
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|Done)' build-fuzz/$target.log || true
  rm -rf "$scratch"
done
