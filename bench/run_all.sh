#!/usr/bin/env bash
# Runs every benchmark built into the folder given, one after the other, and
# the rename benchmark once more with a real window and assistive technology.
set -euo pipefail
folder=${1:-build/bench}
here=$(dirname "$0")
for bench in "$folder"/bench_*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench"
done
if [ -x "$folder/bench_rename" ]; then
  echo "== bench_rename (X server, accessibility bus listening)"
  bash "$here/rename_accessible.sh" "$folder"
fi
echo "== against other renamers (hyperfine, wall clock)"
bash "$here/compare_renamers.sh" "$(dirname "$folder")"
echo "== network (round trips to a share, on tools/latency_fs)"
bash "$here/network.sh" "$(dirname "$folder")"
