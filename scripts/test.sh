#!/usr/bin/env bash
# Runs the model's tests under the sanitizers (address and undefined behaviour;
# threads for the batch program), the fuzz targets, then builds everything
# (model, front end, tests), checks the Windows build of SHRBATCH and
# shoalrun under wine (scripts/windows-check.sh), builds the web page and
# tests it in headless Chromium (scripts/build-web.sh, tests/web/) and last
# runs all the tests.
# Installs the Debian packages the build and the tests need when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make libgtest-dev libbenchmark-dev qt6-base-dev qt6-charts-dev qt6-svg-dev gfortran
          python3-scipy python3-mpmath clang libclang-rt-14-dev
          g++-mingw-w64-x86-64-posix wine64
          python3-numpy python3-pandas python3-xarray python3-dask python3-distributed
          python3-pybind11 pybind11-dev python3-pytest python3-matplotlib python3-dev
          python3-netcdf4 python3-tqdm python3-cftime udunits-bin
          dpkg-dev lintian groff-base xvfb openbox
          emscripten nodejs chromium chromium-driver python3-selenium)
bash scripts/install-packages.sh "${packages[@]}"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# The model's tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer (no front end, no benchmarks).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHOALRUN_SANITIZE=ON \
      -DSHOALRUN_FRONTEND=OFF -DSHOALRUN_BENCH=OFF > /dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 1200

# SHRBATCH and shoalrun compute the runs of a batch on the library's threads:
# the library's thread pool and stream, the batch tests, the robustness
# scripts and the command line's carried roughness heights (rows that wait
# for other blocks) once more against a ThreadSanitizer build.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHOALRUN_FRONTEND=OFF \
      -DSHOALRUN_BENCH=OFF -DSHOALRUN_TESTS=ON -DCMAKE_CXX_FLAGS=-fsanitize=thread \
      -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread > /dev/null
cmake --build build-tsan -j"$jobs" --target SHRBATCH shoalrun parallel_batch_test output_files_test worker_pool_test
export TSAN_OPTIONS="halt_on_error=1 exitcode=66"
build-tsan/bin/worker_pool_test
build-tsan/bin/parallel_batch_test
build-tsan/bin/output_files_test
python3 tests/cli/carried_roughness_test.py "$PWD/build-tsan/bin/shoalrun"
for script in hostile property kill; do
  timeout 1200 python3 tests/robust/$script.py build-tsan/bin/SHRBATCH
done

# The fuzz targets (the INDATA reader, a whole run, the command line's CSV reader
# with its row writers, the front end's cycle-file reader), 60 s each.
bash scripts/fuzz.sh 60

# The ordinary build.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$jobs"

# SHRBATCH and shoalrun built for Windows with mingw-w64 and run on the
# whole-program cases under wine, shoalrun's rows against those of the build
# just made (skipped, with a message, without the two).
bash scripts/windows-check.sh

# The model built to WebAssembly and the static web page (build-web/), the
# reference rows from the build just made; SHRBATCH for Node.js on every
# whole-program case and the page in headless Chromium.
SHOALRUN_NATIVE_BUILD=build bash scripts/build-web.sh
bash tests/web/run.sh build

# Last, the whole suite (model, cases, robustness scripts, front end) on the
# ordinary build, so that the run ends with its summary.
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600
