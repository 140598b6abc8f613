#!/usr/bin/env bash
# Builds Shoalrun for the browser: the model compiled to WebAssembly with
# Debian's Emscripten (a single-threaded module and SHRBATCH for Node.js),
# then the static site in build-web/site/ (index.html, its scripts and
# styles, the module, and the reference runs with the native build's results
# that the page checks itself against when it opens).
#   bash scripts/build-web.sh
# SHOALRUN_NATIVE_BUILD names a native build folder whose bin/shoalrun makes
# the reference results (default: build-web/native, built here). Installs
# the Debian packages it and the browser tests need when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

packages=(cmake g++ make emscripten nodejs chromium chromium-driver python3-selenium)
bash scripts/install-packages.sh "${packages[@]}"

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
# Debian's emcc finds its JavaScript dependencies (acorn) in Debian's
# Node.js module folder.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

if [ -n "${SHOALRUN_NATIVE_BUILD:-}" ]; then
  native=$SHOALRUN_NATIVE_BUILD
  [ -f "$native/CMakeCache.txt" ] || cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
else
  native=build-web/native
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHOALRUN_FRONTEND=OFF \
        -DSHOALRUN_BENCH=OFF -DSHOALRUN_TESTS=OFF -DSHOALRUN_PYTHON=OFF > /dev/null
fi
cmake --build "$native" -j"$jobs" --target shoalrun SHRBATCH > /dev/null

emcmake cmake -S web -B build-web/wasm -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build-web/wasm -j"$jobs"

site=build-web/site
rm -rf "$site"
mkdir -p "$site"
cp web/site/index.html web/site/style.css web/site/app.js web/site/text.js web/site/worker.js web/site/format.js "$site/"
cp build-web/wasm/shoalrun.js build-web/wasm/shoalrun.wasm "$site/"
cp web/reference_runs.csv "$site/"
# The native build's rows for the reference runs (some runs are refused on
# purpose: the exit status says so).
status=0
"$native/bin/shoalrun" run web/reference_runs.csv --format csv -o "$site/reference_results.csv" || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
  echo "build-web: the native shoalrun failed on the reference runs (exit status $status)" >&2
  exit 1
fi

bytes=$(cat "$site"/*.js "$site"/*.wasm | gzip -9 | wc -c)
echo "build-web: site in $root/$site; module and scripts $bytes bytes gzip-compressed"
