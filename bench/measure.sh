#!/usr/bin/env bash
# Whole-program figures: wall time, CPU time (user + system) and peak resident
# memory of SHRBATCH on generated corpora, for one or two builds, the builds
# alternated run by run; prints the median of each.
#   measure.sh REPEATS CORPUS[,CORPUS...] NAME=SHRBATCH [NAME=SHRBATCH ...]
# CORPUS is KIND:RUNS as for bench/gen_indata.py (mixed:100000, smith:100000).
# A NAME may carry a wrapper after a plus sign, for example
#   one-core+taskset -c 0=/path/to/SHRBATCH
# The corpora are generated once into $SHOALRUN_BENCH_DATA (default
# /tmp/shoalrun-bench) and kept for the next measurement.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repeats=$1
IFS=, read -r -a corpora <<< "$2"
shift 2
data=${SHOALRUN_BENCH_DATA:-/tmp/shoalrun-bench}
mkdir -p "$data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

printf '%-12s %-24s %10s %10s %12s\n' corpus build "wall (s)" "CPU (s)" "peak (MB)"
for corpus in "${corpora[@]}"; do
  IFS=: read -r kind runs <<< "$corpus"
  indata="$data/INDATA.$kind.$runs"
  [ -s "$indata" ] || python3 "$here/gen_indata.py" "$kind" "$runs" > "$indata"
  for build in "$@"; do : > "$work/${build%%=*}.times"; done
  for ((i = 0; i < repeats; i++)); do
    for build in "$@"; do
      name=${build%%=*}
      exe=$(realpath "${build#*=}")
      wrap=""
      [[ $name == *+* ]] && wrap=${name#*+}
      rm -rf "$work/run" && mkdir "$work/run" && ln -s "$indata" "$work/run/INDATA"
      ( cd "$work/run" && /usr/bin/time -f '%e %U %S %M' -o "$work/t" $wrap "$exe" > CONSOLE ) || true
      awk '{printf "%s %.3f %s\n", $1, $2 + $3, $4}' "$work/t" >> "$work/$name.times"
    done
  done
  for build in "$@"; do
    name=${build%%=*}
    f="$work/$name.times"
    printf '%-12s %-24s %10s %10s %12.1f\n' "$corpus" "$name" \
      "$(cut -d' ' -f1 "$f" | median)" "$(cut -d' ' -f2 "$f" | median)" \
      "$(cut -d' ' -f3 "$f" | median | awk '{print $1 / 1024}')"
  done
done
