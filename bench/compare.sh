#!/usr/bin/env bash
# Byte comparison of two SHRBATCH builds: the same OUTDATA, SEDOUT, console
# text and exit status on every whole-program test case and on generated
# corpora.
#   compare.sh OLD_SHRBATCH NEW_SHRBATCH [CORPUS ...]
# A CORPUS is an INDATA file, or KIND:RUNS[:SEED[:STOP]] for bench/gen_indata.py
# (for example mixed:100000, smith:100000, hostile:20000:7:15000). Without
# corpora only the test cases are compared. NEW may be run through a wrapper
# with NEW_PREFIX (for example NEW_PREFIX="taskset -c 0").
# Exit status 0 when everything is identical.
set -u
here=$(cd "$(dirname "$0")" && pwd)
old=$(realpath "$1")
new=$(realpath "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
count=0

# run BINARY PREFIX FOLDER: SHRBATCH in FOLDER, console and status kept there.
run() {
  ( cd "$3" && $2 "$1" > CONSOLE; echo $? > STATUS )
}

# compare NAME INDATA [COHESIVE]
compare() {
  local name=$1 indata=$2 cohesive=${3:-}
  rm -rf "$work/a" "$work/b"
  mkdir "$work/a" "$work/b"
  for d in a b; do
    cp "$indata" "$work/$d/INDATA"
    [ -n "$cohesive" ] && cp "$cohesive" "$work/$d/COHESIVE"
  done
  run "$old" "" "$work/a"
  run "$new" "${NEW_PREFIX:-}" "$work/b"
  local bad=""
  for f in OUTDATA SEDOUT CONSOLE STATUS; do
    if [ -e "$work/a/$f" ] || [ -e "$work/b/$f" ]; then
      cmp -s "$work/a/$f" "$work/b/$f" || bad="$bad $f"
    fi
  done
  count=$((count + 1))
  if [ -n "$bad" ]; then
    echo "DIFFERENT $name:$bad"
    fail=1
  else
    echo "same      $name ($(wc -l < "$work/a/OUTDATA") report lines, status $(cat "$work/a/STATUS"))"
  fi
}

for dir in "$here"/../tests/cases/*/; do
  [ -f "$dir/INDATA" ] || continue
  cohesive=""
  [ -f "$dir/COHESIVE" ] && cohesive="$dir/COHESIVE"
  compare "case $(basename "$dir")" "$dir/INDATA" "$cohesive"
done
for c in "$here"/../examples/INDATA*; do
  compare "example $(basename "$c")" "$c"
done

for corpus in "$@"; do
  if [ -f "$corpus" ]; then
    compare "$corpus" "$corpus"
  else
    IFS=: read -r kind runs seed stop <<< "$corpus"
    python3 "$here/gen_indata.py" "$kind" "$runs" --seed "${seed:-1992}" \
      ${stop:+--stop "$stop"} > "$work/INDATA.gen"
    compare "$corpus" "$work/INDATA.gen"
  fi
done

echo "$count comparisons, $([ $fail = 0 ] && echo 'all identical' || echo 'SOME DIFFERENT')"
exit $fail
