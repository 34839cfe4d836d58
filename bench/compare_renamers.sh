#!/usr/bin/env bash
# Tessaline Works against the command-line renamers people compare it with,
# on the wall clock: 100,000 files in one folder, then in 1,000 folders; each
# measured command takes every file from .txt to .csv and back again (a
# round trip), so that every run starts from the same tree. The floor is a
# plain loop of renameat2 over names known beforehand (bench_batch's own),
# and every command's time is also shown as a ratio to it.
#
#   bash bench/compare_renamers.sh [BUILD_DIR] [FILES] [RUNS]
#
# Needs hyperfine, mmv and Perl's rename (Debian: hyperfine mmv rename);
# a tool that is missing is left out and said so.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
files=${2:-100000}
runs=${3:-5}
program=$build/bin/tessaline-works
floor=$build/bench/bench_batch

command -v hyperfine > /dev/null || {
  echo "compare_renamers: skipped: no hyperfine (apt-get install hyperfine)"
  exit 0
}
[ -x "$program" ] || { echo "compare_renamers: no program at $program" >&2; exit 1; }
[ -x "$floor" ] || { echo "compare_renamers: no $floor (make bench builds it)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program keeps its journals here, as it would in the user's state folder.
export XDG_STATE_HOME=$work/state HOME=$work/home
mkdir -p "$XDG_STATE_HOME" "$HOME"

# Perl's rename is Debian's file-rename; the util-linux one takes other words.
perl_rename=
for candidate in file-rename prename rename; do
  if command -v "$candidate" > /dev/null && "$candidate" --version 2>&1 | grep -qiE "perl|File::Rename"; then
    perl_rename=$(command -v "$candidate")
    break
  fi
done

make_tree() {  # FOLDER COUNT PER-FOLDER
  local root=$1 count=$2 per=$3
  python3 - "$root" "$count" "$per" << 'EOF'
import os, sys
root, count, per = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
# The names bench_batch's plain loop knows them by (bench/bench_tree.h).
folders = max(count // per, 1)
per = count if folders == 1 else per
for f in range(folders):
    folder = root if folders == 1 else os.path.join(root, "folder-%d" % (1000 + f))
    os.makedirs(folder, exist_ok=True)
    for i in range(per):
        open(os.path.join(folder, "report-%d.txt" % (100000 + f * per + i)), "w").close()
EOF
}

scenario() {  # NAME PER-FOLDER
  local name=$1 per=$2
  local root=$work/$name
  mkdir -p "$root"
  make_tree "$root" "$files" "$per"
  local folders=$((per >= files ? 1 : files / per))
  local perFolder=$((folders == 1 ? files : per))
  local glob='*.txt' into='#1.csv' back='*.csv' backInto='#1.txt'
  if [ "$folders" -gt 1 ]; then
    glob='*/*.txt' into='#1/#2.csv' back='*/*.csv' backInto='#1/#2.txt'
  fi
  local commands=(
    -n "plain renameat2 loop"
    "$floor --one-run plain $root $work/unused $folders $perFolder txt csv > /dev/null && $floor --one-run plain $root $work/unused $folders $perFolder csv txt > /dev/null"
    -n "tessaline-works --to"
    "$program --to csv $root > /dev/null && $program --to txt $root > /dev/null"
  )
  if command -v mmv > /dev/null; then
    commands+=(-n "mmv" "cd $root && mmv '$glob' '$into' && mmv '$back' '$backInto'")
  else
    echo "compare_renamers: mmv left out (apt-get install mmv)"
  fi
  if [ -n "$perl_rename" ]; then
    commands+=(-n "Perl rename"
      "find $root -name '*.txt' -print0 | xargs -0 $perl_rename 's/\\.txt\$/.csv/' && find $root -name '*.csv' -print0 | xargs -0 $perl_rename 's/\\.csv\$/.txt/'")
  else
    echo "compare_renamers: Perl rename left out (apt-get install rename)"
  fi
  echo "== $name: $files files in $folders folder(s), a round trip per run"
  # Each run starts with the file system's pending changes written out, so
  # that no command pays for the one before it.
  hyperfine --style basic --runs "$runs" --warmup 1 --prepare "sync" \
    --export-json "$work/$name.json" "${commands[@]}"
  python3 - "$work/$name.json" << 'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
floor = results[0]["median"]
print("  median wall time, and ratio to the plain loop:")
for r in results:
    print("  %-22s %7.3f s  %5.2fx" % (r["command"], r["median"], r["median"] / floor))
EOF
  rm -rf "$root"
}

scenario one-folder "$files"
scenario spread 100
