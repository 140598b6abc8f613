#!/usr/bin/env bash
# The Windows build of SHRBATCH and shoalrun: cross-compiles them with
# mingw-w64 as build-mingw/bin/SHRBATCH.exe and shoalrun.exe and runs every
# whole-program case of tests/cases under wine, headless:
#  - SHRBATCH.exe, comparing OUTDATA, SEDOUT, the console text and the exit
#    status byte for byte with the expected ones, as tests/run_case.sh does
#    for the Linux build;
#  - shoalrun.exe run INDATA --format report -o OUT --jobs 4, the same
#    comparisons of its report, and shoalrun.exe run INDATA --format csv
#    --jobs 4, whose rows come from the library's batch call on worker
#    threads: each SHOALRUN_WINDOWS_REPEAT times (default 3), as a thread
#    that crashes as it ends does so only now and then. The rows must be the
#    same bytes in every repetition, and agree with the Linux build's
#    (build/bin/shoalrun, or SHOALRUN_LINUX_CLI; without it that comparison
#    is skipped with a note) cell by cell by scripts/compare-csv.py: text
#    exactly, numbers to a relative 1e-12 (or both zero on the scale of
#    their column), as the last bit of a logarithm or a power may differ
#    between the two C libraries.
#   windows-check.sh [--linux PATH/TO/SHRBATCH [CORPUS ...]]
# With --linux it then runs the cases and the examples through both builds
# with bench/compare.sh and requires the same bytes from both (the way to
# check the Windows build while the expected files are being remade), and
# with it any corpora given as bench/compare.sh takes them (mixed:20000,
# hostile:5000:7, ...). (The C libraries' logarithms, powers and circular
# functions may differ in the last bit, so on large corpora a printed digit
# can differ now and then.)
# Needs Debian's g++-mingw-w64-x86-64-posix and wine64; without them it says
# so and ends with status 0. The whole check is bounded by
# SHOALRUN_WINDOWS_CHECK_TIMEOUT seconds (default 1200), each batch by
# SHOALRUN_WINDOWS_CASE_TIMEOUT (default 120). The build folder is
# SHOALRUN_WINDOWS_BUILD (default build-mingw).
set -u
cd "$(dirname "$0")/.."
root=$(pwd)

linux=""
corpora=()
if [ $# -gt 0 ]; then
  if [ "$1" != --linux ] || [ $# -lt 2 ]; then
    echo "windows-check: usage: windows-check.sh [--linux PATH/TO/SHRBATCH [CORPUS ...]]" >&2
    exit 2
  fi
  linux=$(realpath "$2")
  shift 2
  corpora=("$@")
fi

# How many times shoalrun.exe runs each case.
repeat=${SHOALRUN_WINDOWS_REPEAT:-3}
case $repeat in
  '' | *[!0-9]* | 0) echo "windows-check: SHOALRUN_WINDOWS_REPEAT is '$repeat': it must be a whole number from 1"
                      exit 2 ;;
esac

# The whole check under one time bound.
if [ -z "${SHOALRUN_WINDOWS_CHECK_BOUNDED:-}" ]; then
  limit=${SHOALRUN_WINDOWS_CHECK_TIMEOUT:-1200}
  SHOALRUN_WINDOWS_CHECK_BOUNDED=1 timeout --kill-after=20 "$limit" \
    bash "$0" ${linux:+--linux "$linux" "${corpora[@]}"}
  status=$?
  if [ $status = 124 ] || [ $status = 137 ]; then
    echo "windows-check: FAILED: not done within $limit seconds"
  fi
  exit $status
fi

skip() {
  echo "windows-check: SKIPPED: $1; the Windows build is not checked" \
       "(install the Debian packages g++-mingw-w64-x86-64-posix and wine64)"
  exit 0
}
command -v x86_64-w64-mingw32-g++-posix > /dev/null || skip "x86_64-w64-mingw32-g++-posix not found"
wine=""
for candidate in wine64 wine /usr/lib/wine/wine64; do
  if command -v "$candidate" > /dev/null; then
    wine=$(command -v "$candidate")
    break
  fi
done
[ -n "$wine" ] || skip "wine64 not found"
wineserver=""
for candidate in wineserver64 wineserver /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver; do
  if command -v "$candidate" > /dev/null; then
    wineserver=$(command -v "$candidate")
    break
  fi
done

build=$(realpath -m "${SHOALRUN_WINDOWS_BUILD:-$root/build-mingw}")
echo "windows-check: building SHRBATCH.exe and shoalrun.exe in $build"
mkdir -p "$build"
if ! cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
       -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$build/configure.log" 2>&1; then
  tail -40 "$build/configure.log"
  echo "windows-check: FAILED: the Windows build cannot be configured (log: $build/configure.log)"
  exit 1
fi
if ! cmake --build "$build" -j"$(nproc)" --target SHRBATCH shoalrun > "$build/build.log" 2>&1; then
  grep -B2 -A6 'error' "$build/build.log" | head -80
  echo "windows-check: FAILED: SHRBATCH.exe or shoalrun.exe cannot be built (log: $build/build.log)"
  exit 1
fi
exe=$build/bin/SHRBATCH.exe
cli=$build/bin/shoalrun.exe

# Wine with a prefix of its own in the build folder, no display (a console
# program needs none, and nothing may open a window), no log output, and
# without the .NET and browser engines whose installers would ask.
export WINEPREFIX=$build/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
case_limit=${SHOALRUN_WINDOWS_CASE_TIMEOUT:-120}

# The wine server the programs share ends with the check.
cleanup() {
  [ -n "$wineserver" ] && "$wineserver" -k > /dev/null 2>&1
  [ -n "${work:-}" ] && rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
# One wine server for the whole check, there from the start: one that ends
# a moment after its last program (wine's default) may be ending just as the
# next program connects, which then does not start at all (exit status 1,
# "recvmsg: Connection reset by peer"). The server starts only in a prefix
# folder that exists: on a fresh clone it is made first, or the server would
# be the one wineboot starts, which ends as soon as its last program does.
# (A server already running for the prefix is left as it is.)
mkdir -p "$WINEPREFIX"
[ -n "$wineserver" ] && "$wineserver" -p < /dev/null > /dev/null 2>&1
# A program that crashes gets its backtrace written, never a dialog.
if ! { timeout 300 "$wine" wineboot --init &&
       timeout 120 "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
         /t REG_DWORD /d 0 /f; } > "$build/wineboot.log" 2>&1; then
  tail -40 "$build/wineboot.log"
  echo "windows-check: FAILED: wine cannot set up its prefix $WINEPREFIX (log: $build/wineboot.log)"
  exit 1
fi

# Whether wine reported a crash in the error output $1.
crashed() { grep -qE 'Unhandled (exception|page fault)|starting debugger' "$1"; }

work=$(mktemp -d)
fail=0
count=0
for dir in tests/cases/*/; do
  dir=${dir%/}
  [ -f "$dir/INDATA" ] || continue
  name=$(basename "$dir")
  count=$((count + 1))
  run=$work/$name
  mkdir -p "$run"
  cp "$dir/INDATA" "$run/"
  [ -f "$dir/COHESIVE" ] && cp "$dir/COHESIVE" "$run/"
  ( cd "$run" && timeout "$case_limit" "$wine" "$exe" > CONSOLE 2> STDERR )
  status=$?
  want_status=0
  [ -f "$dir/STATUS.expected" ] && want_status=$(tr -d '[:space:]' < "$dir/STATUS.expected")
  bad=""
  [ "$status" = "$want_status" ] || bad="$bad status"
  for f in OUTDATA SEDOUT CONSOLE; do
    if [ -f "$dir/$f.expected" ] && ! cmp -s "$dir/$f.expected" "$run/$f"; then
      bad="$bad $f"
    fi
  done
  # A thread that crashes after the files are written may leave the exit
  # status alone: wine's report of it counts too.
  if crashed "$run/STDERR"; then
    bad="$bad crash"
  fi
  if [ -z "$bad" ]; then
    echo "ok   $name"
  else
    fail=1
    echo "FAIL $name:$bad"
    [ "$status" = "$want_status" ] || echo "  exit status $status, expected $want_status"
    for f in OUTDATA SEDOUT CONSOLE; do
      [ -f "$dir/$f.expected" ] && diff -u "$dir/$f.expected" "$run/$f" | head -40
    done
    [ -s "$run/STDERR" ] && { echo "  error output:"; head -20 "$run/STDERR"; }
  fi
done
echo "windows-check: $count cases under wine, $([ $fail = 0 ] && echo 'all as expected' || echo 'SOME FAILED')"

# shoalrun.exe: the report and the rows of every case, several times over.
linux_cli=${SHOALRUN_LINUX_CLI:-$root/build/bin/shoalrun}
python=$(command -v python3 || true)
compare_rows=1
if [ ! -x "$linux_cli" ]; then
  compare_rows=0
  echo "windows-check: note: no Linux build of shoalrun at $linux_cli (build it, or name it in" \
       "SHOALRUN_LINUX_CLI): the rows are not compared with the Linux build's"
elif [ -z "$python" ]; then
  compare_rows=0
  echo "windows-check: note: python3 not found: the rows are not compared with the Linux build's"
fi
cli_fail=0
cli_count=0
for dir in tests/cases/*/; do
  dir=${dir%/}
  [ -f "$dir/INDATA" ] || continue
  name=$(basename "$dir")
  cli_count=$((cli_count + 1))
  run=$work/cli-$name
  mkdir -p "$run"
  cp "$dir/INDATA" "$run/"
  [ -f "$dir/COHESIVE" ] && cp "$dir/COHESIVE" "$run/"
  want_status=0
  [ -f "$dir/STATUS.expected" ] && want_status=$(tr -d '[:space:]' < "$dir/STATUS.expected")
  bad=""
  shown=""
  for k in $(seq "$repeat"); do
    before=$bad
    # The report, into a folder of its own each time.
    ( cd "$run" && timeout "$case_limit" "$wine" "$cli" run INDATA --format report -o "REPORT$k" \
        --jobs 4 > "CONSOLE$k" 2> "STDERR$k" )
    status=$?
    [ "$status" = "$want_status" ] || bad="$bad report$k:status=$status"
    for f in OUTDATA SEDOUT CONSOLE; do
      got=$run/REPORT$k/$f
      [ $f = CONSOLE ] && got=$run/CONSOLE$k
      if [ -f "$dir/$f.expected" ] && ! cmp -s "$dir/$f.expected" "$got"; then
        bad="$bad report$k:$f"
      fi
    done
    crashed "$run/STDERR$k" && bad="$bad report$k:crash"
    # (The differences of the first report that differs.)
    if [ -z "$shown" ] && [ "$bad" != "$before" ]; then
      shown=1
      echo "  $name, report $k: exit status $status, expected $want_status"
      for f in OUTDATA SEDOUT; do
        [ -f "$dir/$f.expected" ] && diff -u "$dir/$f.expected" "$run/REPORT$k/$f" 2>&1 | head -20
      done
      [ -f "$dir/CONSOLE.expected" ] && diff -u "$dir/CONSOLE.expected" "$run/CONSOLE$k" | head -20
      [ -s "$run/STDERR$k" ] && { echo "  error output:"; head -20 "$run/STDERR$k"; }
    fi

    # The rows, the same bytes each time.
    ( cd "$run" && timeout "$case_limit" "$wine" "$cli" run INDATA --format csv --jobs 4 \
        > "ROWS$k.csv" 2> "ROWSERR$k" )
    echo $? > "$run/ROWSSTATUS$k"
    crashed "$run/ROWSERR$k" && bad="$bad rows$k:crash"
    if [ "$k" -gt 1 ] && ! { cmp -s "$run/ROWS1.csv" "$run/ROWS$k.csv" &&
                             cmp -s "$run/ROWSSTATUS1" "$run/ROWSSTATUS$k"; }; then
      bad="$bad rows$k:not-as-rows1"
      echo "  $name, rows $k: exit status $(cat "$run/ROWSSTATUS$k"), the first time $(cat "$run/ROWSSTATUS1");" \
           "$(cmp "$run/ROWS1.csv" "$run/ROWS$k.csv" 2>&1 | head -1 || true)"
      [ -s "$run/ROWSERR$k" ] && head -5 "$run/ROWSERR$k"
    fi
  done
  rows_note=""
  if [ $compare_rows = 1 ]; then
    ( cd "$run" && timeout "$case_limit" "$linux_cli" run INDATA --format csv --jobs 4 \
        > LINUX.csv 2> LINUXERR )
    echo $? > "$run/LINUXSTATUS"
    if ! cmp -s "$run/LINUXSTATUS" "$run/ROWSSTATUS1"; then
      bad="$bad rows:status=$(cat "$run/ROWSSTATUS1"),linux=$(cat "$run/LINUXSTATUS")"
    fi
    if "$python" scripts/compare-csv.py "$run/LINUX.csv" "$run/ROWS1.csv" > "$run/COMPARE" 2>&1; then
      rows_note=" (rows against Linux's: $(tail -1 "$run/COMPARE" | sed 's/^compare-csv: [0-9]* rows agree: 0 differences; //'))"
    else
      bad="$bad rows:not-as-linux"
      cat "$run/COMPARE"
    fi
  fi
  if [ -z "$bad" ]; then
    echo "ok   shoalrun $name$rows_note"
  else
    cli_fail=1
    echo "FAIL shoalrun $name:$bad"
    for k in $(seq "$repeat"); do
      if crashed "$run/ROWSERR$k"; then
        echo "  error output of rows $k:"
        head -20 "$run/ROWSERR$k"
        break
      fi
    done
  fi
done
runs=$((cli_count * repeat * 2))
echo "windows-check: shoalrun.exe on $cli_count cases, $repeat times each ($runs runs under wine)," \
     "$([ $cli_fail = 0 ] && echo 'all as expected' || echo 'SOME FAILED')" \
     "$([ $compare_rows = 1 ] && echo "(rows compared with $linux_cli)" || echo '(rows not compared with Linux)')"
[ $cli_fail = 0 ] || fail=1

if [ -n "$linux" ]; then
  echo "windows-check: the same bytes as $linux"
  NEW_PREFIX="timeout $case_limit $wine" bash bench/compare.sh "$linux" "$exe" "${corpora[@]}" ||
    fail=1
fi

[ $fail = 0 ] && echo "windows-check: passed" || echo "windows-check: FAILED"
exit $fail
