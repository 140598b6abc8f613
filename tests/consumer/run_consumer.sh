#!/usr/bin/env bash
# Installs the build folder into a scratch prefix with `cmake --install`,
# builds tests/consumer against it with find_package(Shoalrun) and runs it;
# its numbers must be those of the build tree's library (the same program
# built in the project, CONSUMER_REFERENCE) and its run the worked one.
#
# Usage: run_consumer.sh BUILD_DIR SOURCE_DIR CONSUMER_REFERENCE
set -euo pipefail
build=$1
source=$(cd "$2" && pwd)
reference=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/prefix" > "$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log"; echo "FAULT: cmake --install failed"; exit 1; }
for f in bin/SHRBATCH include/shoalrun/shoalrun.h lib/cmake/Shoalrun/ShoalrunConfig.cmake \
         share/doc/shoalrun/indata.md share/doc/shoalrun/cohesive.md share/doc/shoalrun/model.md; do
  [ -e "$scratch/prefix/$f" ] || { echo "FAULT: the install lacks $f"; exit 1; }
done
# Nothing of the install may point back into the build or source folders.
if grep -rlI -e "$source" -e "$(cd "$build" && pwd)" "$scratch/prefix/lib/cmake"; then
  echo "FAULT: the CMake package names the build or source folder"; exit 1
fi

# Only the install is visible to the consumer: no path into the project.
cmake -S "$source/tests/consumer" -B "$scratch/consumer" \
      -DCMAKE_PREFIX_PATH="$scratch/prefix" -DCMAKE_BUILD_TYPE=Release \
      > "$scratch/configure.log" 2>&1 || {
  cat "$scratch/configure.log"; echo "FAULT: the consumer does not configure"; exit 1; }
cmake --build "$scratch/consumer" > "$scratch/build.log" 2>&1 || {
  cat "$scratch/build.log"; echo "FAULT: the consumer does not build"; exit 1; }
"$scratch/consumer/consumer" > "$scratch/out.txt"
cat "$scratch/out.txt"
"$reference" > "$scratch/reference.txt"
if ! cmp -s "$scratch/out.txt" "$scratch/reference.txt"; then
  diff "$scratch/reference.txt" "$scratch/out.txt" || true
  echo "FAULT: the installed library gives other numbers than the build tree's"; exit 1
fi
# The worked run: suspension near crest and trough, bedload only between
# (sample every second of the 8 s wave), as the timing step reports it.
grep -qx "cycle 8 samples: suspension bedload bedload bedload suspension bedload bedload bedload" \
  "$scratch/out.txt" || { echo "FAULT: the cycle of the worked run"; exit 1; }
grep -qx "status computed" "$scratch/out.txt" || { echo "FAULT: status"; exit 1; }
echo "consumer against the installed library: passed"
