#!/usr/bin/env bash
# Runs every benchmark built into the folder given, one after the other.
set -euo pipefail
folder=${1:-build/bench}
for bench in "$folder"/bench_*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench"
done
