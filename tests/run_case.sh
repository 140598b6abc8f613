#!/usr/bin/env bash
# Runs SHRBATCH on one case folder in a fresh temporary folder and compares
# its files byte for byte with the expected ones, printing a unified diff.
#   run_case.sh PATH/TO/SHRBATCH PATH/TO/CASE
# The case folder holds INDATA (and optionally COHESIVE), OUTDATA.expected,
# SEDOUT.expected, and optionally CONSOLE.expected and STATUS.expected (the
# expected exit status, 0 when absent).
set -u
exe=$1
case_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$case_dir/INDATA" "$work/"
[ -f "$case_dir/COHESIVE" ] && cp "$case_dir/COHESIVE" "$work/"
( cd "$work" && timeout 60 "$exe" > CONSOLE )
status=$?
want_status=0
[ -f "$case_dir/STATUS.expected" ] && want_status=$(tr -d '[:space:]' < "$case_dir/STATUS.expected")
fail=0
if [ "$status" != "$want_status" ]; then
  echo "exit status $status, expected $want_status"
  fail=1
fi
for f in OUTDATA SEDOUT CONSOLE; do
  if [ -f "$case_dir/$f.expected" ]; then
    if ! diff -u "$case_dir/$f.expected" "$work/$f"; then
      fail=1
    fi
  fi
done
exit $fail
