#!/usr/bin/env bash
# Pictures of the front end for the user guide docs/frontend.md: builds the
# front end and its picture program, makes a few calculations with the real
# SHRBATCH under a virtual X server with a window manager, and writes the
# window at 1280x720 and 1920x1080, the chart, the table, the comparison of
# the methods and the checks before a run into docs/images/.
#   scripts/screenshots.sh [BUILD_FOLDER]     (default build-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-screenshots}

for tool in Xvfb openbox cmake; do
  command -v "$tool" > /dev/null || { echo "screenshots: $tool is needed (Debian: xvfb, openbox, cmake)" >&2; exit 1; }
done
cmake -S . -B "$build" -DSHOALRUN_BENCH=OFF > /dev/null
cmake --build "$build" -j"$(nproc)" --target frontend_screenshots SHRBATCH

# A screen larger than the largest picture, 24-bit colour, at 96 dots per
# inch, on a display number of its own; the window manager gives the window
# its frame and carries out its sizes as a desktop would.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1200x24 -dpi 96 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
wm=
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2> /dev/null || true
  kill "$xvfb" 2> /dev/null || true
  wait 2> /dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
DISPLAY=$display openbox > /dev/null 2>&1 &
wm=$!
sleep 1

mkdir -p docs/images
DISPLAY=$display QT_QPA_PLATFORM=xcb timeout 300 "$build/bin/frontend_screenshots" docs/images
ls -l docs/images/*.png
