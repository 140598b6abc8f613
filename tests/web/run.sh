#!/usr/bin/env bash
# The tests of the web build: SHRBATCH built for Node.js on every
# whole-program case (OUTDATA, SEDOUT, the console and the exit status
# byte for byte as expected), the page's number text and CSV functions
# under Node.js (text_test.js), then the page in headless Chromium
# (site_test.py). Run after scripts/build-web.sh:
#   bash tests/web/run.sh NATIVE_BUILD      (NATIVE_BUILD/bin/shoalrun and SHRBATCH make the expected outputs)
set -euo pipefail
cd "$(dirname "$0")/../.."
native=${1:-build-web/native}
wasm=build-web/wasm
site=build-web/site
if [ ! -e "$wasm/SHRBATCH.js" ] || [ ! -e "$site/index.html" ]; then
  echo "web: no web build in build-web/ (run scripts/build-web.sh first)" >&2
  exit 1
fi

# Node 18 and later need --no-experimental-fetch for modules of this Emscripten.
runner=$(mktemp)
trap 'rm -f "$runner"' EXIT
cat > "$runner" <<SCRIPT
#!/bin/sh
exec node --no-experimental-fetch "$(pwd)/$wasm/SHRBATCH.js" "\$@"
SCRIPT
chmod +x "$runner"
failed=0
count=0
for dir in tests/cases/*/; do
  [ -f "$dir/INDATA" ] || continue
  count=$((count + 1))
  if ! bash tests/run_case.sh "$runner" "$dir"; then
    echo "web: SHRBATCH for Node.js differs on $dir"
    failed=1
  fi
done
echo "web: SHRBATCH for Node.js on $count cases: $([ $failed = 0 ] && echo 'all as expected' || echo 'FAILED')"

# The page's number text against C++ std::to_chars, and its CSV functions.
values=$(mktemp -d)
trap 'rm -f "$runner"; rm -rf "$values"' EXIT
c++ -O2 -std=c++20 tests/web/shortest_values.cpp -o "$values/shortest_values"
"$values/shortest_values" | node tests/web/text_test.js || failed=1

# Debian's Python, which has Debian's Selenium (the first python3 in PATH need not).
python=/usr/bin/python3
[ -x "$python" ] || python=python3
timeout 900 "$python" tests/web/site_test.py "$site" "$native/bin/shoalrun" tests/cases || failed=1
exit $failed
