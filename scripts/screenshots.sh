#!/usr/bin/env bash
# Pictures of the front end for the user guide docs/frontend.md: builds the
# front end and its picture program, makes a few calculations with the real
# SHRBATCH (and shoalrun for the wave cycle) under a virtual X server, and
# writes the windows into docs/images/.
#   scripts/screenshots.sh [BUILD_FOLDER]     (default build-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-screenshots}

for tool in xvfb-run cmake; do
  command -v "$tool" > /dev/null || { echo "screenshots: $tool is needed" >&2; exit 1; }
done
cmake -S . -B "$build" -DSHOALRUN_BENCH=OFF > /dev/null
targets=(frontend_screenshots SHRBATCH)
cmake --build "$build" --target help | grep -q '^\.\.\. shoalrun$' && targets+=(shoalrun)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

mkdir -p docs/images
# A screen of the size of a common laptop, 24-bit colour, at 96 dots per inch.
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1440x900x24 -dpi 96" \
  "$build/bin/frontend_screenshots" docs/images
ls -l docs/images/*.png
