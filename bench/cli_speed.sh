#!/usr/bin/env bash
# shoalrun run --format csv against SHRBATCH on the same runs and cores, and
# the peak memory of shoalrun as the batch grows.
#   cli_speed.sh BUILD_BIN [RUNS]
# BUILD_BIN holds SHRBATCH and shoalrun; RUNS (default 100000) the mixed
# corpus of the time comparison (bench/gen_indata.py). Both programs are
# timed with hyperfine, alternately, on all processors, on four (taskset -c
# 0-3) and on one (taskset -c 0); SHRBATCH writes OUTDATA and SEDOUT,
# shoalrun its CSV file, both on the same disk. Then the peak resident
# memory (/usr/bin/time -v) of shoalrun on 10^4 and 10^6 runs, CSV to a file.
# The corpora are kept in $SHOALRUN_BENCH_DATA (default /tmp/shoalrun-bench).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(realpath "$1")
runs=${2:-100000}
data=${SHOALRUN_BENCH_DATA:-/tmp/shoalrun-bench}
mkdir -p "$data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

corpus() {
  local f="$data/INDATA.mixed.$1"
  [ -s "$f" ] || python3 "$here/gen_indata.py" mixed "$1" > "$f"
  echo "$f"
}

indata=$(corpus "$runs")
mkdir -p "$work/batch"
ln -sf "$indata" "$work/batch/INDATA"
for cores in all 0-3 0; do
  wrap=""
  [ "$cores" != all ] && wrap="taskset -c $cores "
  echo "== $runs mixed runs, processors: $cores"
  hyperfine -N -w 2 -r "${REPEATS:-10}" \
    -n SHRBATCH "${wrap}env -C $work/batch $bin/SHRBATCH" \
    -n "shoalrun csv" "${wrap}$bin/shoalrun run $indata --format csv -o $work/out.csv"
done

echo "== peak memory of shoalrun run --format csv"
for n in 10000 1000000; do
  f=$(corpus "$n")
  /usr/bin/time -v "$bin/shoalrun" run "$f" --format csv -o "$work/mem.csv" 2> "$work/time.txt"
  printf '%8d runs: peak %s kB, wall %s\n' "$n" \
    "$(awk -F': ' '/Maximum resident/ {print $2}' "$work/time.txt")" \
    "$(awk -F': ' '/Elapsed/ {print $2}' "$work/time.txt")"
done
