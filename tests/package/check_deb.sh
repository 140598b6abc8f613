#!/usr/bin/env bash
# The Debian package: builds it with cpack from the build folder, checks its
# name, dependencies and contents, unpacks it into a scratch root, runs the
# installed SHRBATCH and shoalrun from there on examples/INDATA (their files
# byte for byte those of the build tree's SHRBATCH), and runs lintian on it,
# which must find no error.
#
# Usage: check_deb.sh BUILD_DIR SOURCE_DIR
# Exit status 77 (a skipped test for CTest) where dpkg-deb, dpkg-shlibdeps
# or lintian is missing.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$version" ] || { echo "FAULT: no package version in $build/CPackConfig.cmake"; exit 1; }
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/pkg" > "$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAULT: cpack failed"
  exit 1
fi
deb="$scratch/pkg/shoalrun_${version}_amd64.deb"
if [ ! -f "$deb" ]; then
  ls "$scratch/pkg"
  echo "FAULT: no package shoalrun_${version}_amd64.deb"
  exit 1
fi
echo "built $(basename "$deb") ($(stat -c %s "$deb") bytes)"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = shoalrun ] || fault "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fault "Version is '$(field Version)'"
[ "$(field Architecture)" = amd64 ] || fault "Architecture is '$(field Architecture)'"
depends=$(field Depends)
echo "Depends: $depends"
echo "Recommends: $(field Recommends)"
for lib in libc6 libstdc++6; do
  [[ ",$depends" == *", $lib "* || ",$depends" == *",$lib "* ]] || fault "Depends lacks $lib"
done
if [ -x "$build/bin/shoalrun-input" ]; then
  [[ "$depends" == *libqt6widgets6* ]] || fault "Depends lacks the Qt 6 widgets library"
fi
for py in python3 python3-numpy; do
  [[ ", $(field Recommends)," == *", $py,"* ]] || fault "Recommends lacks $py"
done
[[ ", $(field Suggests)," == *", python3-distributed,"* ]] || fault "Suggests lacks python3-distributed"
# The compiled module's Python version: the package depends on exactly it.
module=$(dpkg-deb -c "$deb" | grep -o '_shoalrun\.cpython-[0-9]*' | head -n 1)
if [ -n "$module" ]; then
  abi=${module#_shoalrun.cpython-}
  major=${abi:0:1} minor=${abi:1}
  [[ "$depends" == *"python3 (>= $major.$minor~)"* ]] || fault "Depends lacks python3 (>= $major.$minor~) for $module"
  [[ "$depends" == *"python3 (<< $major.$((minor + 1)))"* ]] || fault "Depends lacks python3 (<< $major.$((minor + 1))) for $module"
fi

# Contents.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
expect=(usr/bin/SHRBATCH
        usr/include/shoalrun/shoalrun.h usr/include/shoalrun/cycle.h
        usr/lib/cmake/Shoalrun/ShoalrunConfig.cmake
        usr/lib/cmake/Shoalrun/ShoalrunConfigVersion.cmake
        usr/lib/cmake/Shoalrun/ShoalrunTargets.cmake
        usr/share/doc/shoalrun/copyright usr/share/doc/shoalrun/changelog.gz)
for doc in "$source"/docs/*; do
  name=$(basename "$doc")
  case "$name" in
    *.1) expect+=("usr/share/man/man1/$name.gz") ;;
    *) expect+=("usr/share/doc/shoalrun/$name") ;;
  esac
done
[ -x "$build/bin/shoalrun" ] && expect+=(usr/bin/shoalrun)
if [ -x "$build/bin/shoalrun-input" ]; then
  expect+=(usr/bin/shoalrun-input usr/share/man/man1/shoalrun-input.1.gz
           usr/share/applications/shoalrun-input.desktop
           usr/share/icons/hicolor/scalable/apps/shoalrun-input.svg)
fi
for f in "${expect[@]}"; do
  [ -e "$root/$f" ] || fault "the package lacks /$f"
done
if [ -d "$root/usr/bin" ]; then
  for f in "$root"/usr/bin/*; do
    [ -d "$f" ] && fault "a folder in /usr/bin: ${f#"$root"}"
  done
fi
for f in "$root"/usr/bin/*; do
  if [ -f "$f" ] && ldd "$f" 2> /dev/null | grep -q "not found"; then
    fault "${f#"$root"}: $(ldd "$f" | grep "not found" | tr '\n' ' ')"
  fi
done

# The installed programs on the example, in folders of their own.
run_shrbatch() {  # SHRBATCH FOLDER
  mkdir -p "$2"
  cp "$source/examples/INDATA" "$2/"
  (cd "$2" && "$1" > CONSOLE 2>&1; echo $? > STATUS)
}
run_shrbatch "$build/bin/SHRBATCH" "$scratch/built"
run_shrbatch "$root/usr/bin/SHRBATCH" "$scratch/installed"
[ "$(cat "$scratch/installed/STATUS")" = 0 ] ||
  fault "installed SHRBATCH: exit status $(cat "$scratch/installed/STATUS")"
for f in OUTDATA SEDOUT CONSOLE; do
  cmp -s "$scratch/built/$f" "$scratch/installed/$f" ||
    fault "installed SHRBATCH: $f differs from the build tree's"
done
[ -s "$scratch/installed/SEDOUT" ] || fault "installed SHRBATCH wrote no SEDOUT"
echo "installed SHRBATCH: $(($(wc -l < "$scratch/installed/SEDOUT") - 1)) runs in SEDOUT"

shoalrun="$root/usr/bin/shoalrun"
if [ -x "$shoalrun" ]; then
  "$shoalrun" --version > "$scratch/version" 2>&1 || fault "shoalrun --version failed"
  grep -q "$version" "$scratch/version" || fault "shoalrun --version: $(cat "$scratch/version")"
  mkdir -p "$scratch/report"
  if "$shoalrun" run "$source/examples/INDATA" -o "$scratch/report" --format report --quiet \
       > "$scratch/report.log" 2>&1; then
    for f in OUTDATA SEDOUT; do
      cmp -s "$scratch/built/$f" "$scratch/report/$f" ||
        fault "installed shoalrun run --format report: $f differs from SHRBATCH's"
    done
  else
    fault "installed shoalrun run: $(cat "$scratch/report.log")"
  fi
  if "$shoalrun" cycle "$source/examples/INDATA" --samples 10 > "$scratch/cycle.csv" 2> "$scratch/cycle.log"; then
    head -1 "$scratch/cycle.csv" | grep -q '^line,run_number,sample,time,' ||
      fault "installed shoalrun cycle: header $(head -1 "$scratch/cycle.csv")"
    rows=$(($(wc -l < "$scratch/cycle.csv") - 1))
    runs=$(($(wc -l < "$source/examples/INDATA") - 1))
    [ "$rows" = $((10 * runs)) ] || fault "installed shoalrun cycle: $rows rows for $runs runs"
    echo "installed shoalrun cycle: $rows rows"
  else
    fault "installed shoalrun cycle: $(cat "$scratch/cycle.log")"
  fi
fi

# The installed Python package, where Debian's python3 has the modules it
# recommends: the mass rates of the example as the installed SHRBATCH's table
# prints them (SEDM in SEDOUT, to its printed digits).
pydir="$root/usr/lib/python3/dist-packages"
if [ -d "$pydir/shoalrun" ] && /usr/bin/python3 -c "import numpy, pandas" 2> /dev/null; then
  if ! PYTHONPATH="$pydir" /usr/bin/python3 - "$source/examples/INDATA" "$scratch/installed/SEDOUT" \
       "$pydir" > "$scratch/python.log" 2>&1 <<'PY'
import sys
import shoalrun
assert shoalrun.__file__.startswith(sys.argv[3]), shoalrun.__file__
runs = shoalrun.read_indata(sys.argv[1])
out = shoalrun.compute(runs)
computed = out[out["status"] == "computed"]
sedout = [line.split() for line in open(sys.argv[2]).read().splitlines()[1:]]
assert len(computed) == len(sedout), (len(computed), len(sedout))
for (_, row), line in zip(computed.iterrows(), sedout):
    printed = line[8]
    assert "%.*f" % (len(printed.split(".")[1]), row["mass_rate"]) == printed, (row["mass_rate"], printed)
print("installed Python package: %d runs, SEDM as in SEDOUT" % len(computed))
PY
  then
    fault "installed Python package: $(cat "$scratch/python.log")"
  else
    cat "$scratch/python.log"
  fi
fi

# Debian's checks: no error.
lintian --tag-display-limit 0 "$deb" > "$scratch/lintian.log" 2>&1 || true
grep -v '^running with root privileges' "$scratch/lintian.log" || true
if grep -q '^E: ' "$scratch/lintian.log"; then
  fault "lintian reports errors"
fi

if [ "$faults" -gt 0 ]; then
  echo "$faults faults"
  exit 1
fi
echo "package checks passed"
