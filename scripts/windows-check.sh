#!/usr/bin/env bash
# The Windows build of SHRBATCH: cross-compiles it with mingw-w64 as
# build-mingw/bin/SHRBATCH.exe and runs every whole-program case of
# tests/cases under wine, headless, comparing OUTDATA, SEDOUT, the console
# text and the exit status byte for byte with the expected ones, as
# tests/run_case.sh does for the Linux build.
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
# SHOALRUN_WINDOWS_CASE_TIMEOUT (default 120).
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

build=$root/build-mingw
echo "windows-check: building SHRBATCH.exe in $build"
mkdir -p "$build"
if ! cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
       -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$build/configure.log" 2>&1; then
  tail -40 "$build/configure.log"
  echo "windows-check: FAILED: the Windows build cannot be configured (log: $build/configure.log)"
  exit 1
fi
if ! cmake --build "$build" -j"$(nproc)" --target SHRBATCH > "$build/build.log" 2>&1; then
  grep -B2 -A6 'error' "$build/build.log" | head -80
  echo "windows-check: FAILED: SHRBATCH.exe cannot be built (log: $build/build.log)"
  exit 1
fi
exe=$build/bin/SHRBATCH.exe

# Wine with a prefix of its own in the build folder, no display (a console
# program needs none, and nothing may open a window), no log output, and
# without the .NET and browser engines whose installers would ask.
export WINEPREFIX=$build/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
case_limit=${SHOALRUN_WINDOWS_CASE_TIMEOUT:-120}

# The wine server the batches share (it stays while they follow one
# another) ends with the check.
cleanup() {
  [ -n "$wineserver" ] && "$wineserver" -k > /dev/null 2>&1
  [ -n "${work:-}" ] && rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
# A program that crashes gets its backtrace written, never a dialog.
if ! { timeout 300 "$wine" wineboot --init &&
       timeout 120 "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
         /t REG_DWORD /d 0 /f; } > "$build/wineboot.log" 2>&1; then
  tail -40 "$build/wineboot.log"
  echo "windows-check: FAILED: wine cannot set up its prefix $WINEPREFIX (log: $build/wineboot.log)"
  exit 1
fi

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
  if grep -qE 'Unhandled (exception|page fault)|starting debugger' "$run/STDERR"; then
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

if [ -n "$linux" ]; then
  echo "windows-check: the same bytes as $linux"
  NEW_PREFIX="timeout $case_limit $wine" bash bench/compare.sh "$linux" "$exe" "${corpora[@]}" ||
    fail=1
fi

[ $fail = 0 ] && echo "windows-check: passed" || echo "windows-check: FAILED"
exit $fail
