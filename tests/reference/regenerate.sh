#!/usr/bin/env bash
# Rewrites the expected files of every reference case from the Python
# reference. A case without CONSOLE.expected keeps its console uncompared.
# Review the resulting diff like code before committing it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
for case_dir in "$here"/../cases/ref_*/; do
  if [ -f "$case_dir/CONSOLE.expected" ]; then
    "$py" "$here/shoalrun_ref.py" "$case_dir"
  else
    "$py" "$here/shoalrun_ref.py" "$case_dir" --no-console
  fi
done
"$py" "$here/crosscheck.py" > /dev/null && echo "crosscheck: no failures"
