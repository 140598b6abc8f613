#!/usr/bin/env bash
# Builds SHRBATCH and runs it on the shipped example examples/INDATA.
# The results are left in out/example/ (OUTDATA: the report, SEDOUT: the table).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-packages.sh cmake g++ make

cmake -S . -B build-example -DCMAKE_BUILD_TYPE=Release \
  -DSHOALRUN_TESTS=OFF -DSHOALRUN_FRONTEND=OFF -DSHOALRUN_BENCH=OFF > /dev/null
cmake --build build-example --target SHRBATCH -j"$(nproc)"

mkdir -p out/example
cp examples/INDATA out/example/INDATA
status=0
(cd out/example && "$root/build-example/bin/SHRBATCH") || status=$?

echo
echo "SHRBATCH ended with exit status $status."
echo "Report: $root/out/example/OUTDATA"
echo "Table:  $root/out/example/SEDOUT"
echo
cat out/example/SEDOUT
exit $status
