#!/usr/bin/env bash
# Renaming on a network share: the program's batch rename and its dry run on
# a FUSE mount that answers each request after 1 ms (tools/latency_fs), as
# NFS or SMB would, beside Perl's rename and mmv where they are installed.
# Prints the requests each file costs by kind (a request is a round trip)
# and the wall time: 2,000 files in one folder, and 2,000 in 100 folders.
#
#   bash bench/network.sh [BUILD_DIR] [FILES]
# PEERS=no leaves out the other programs.
set -euo pipefail
build=${1:-build}
files=${2:-2000}
peers=${PEERS:-yes}
program=$build/bin/tessaline-works
tool=$build/tools/latency_fs

skip() {
  echo "network: skipped: $*"
  exit 0
}
[ -x "$program" ] || skip "no program at $program"
[ -x "$tool" ] || skip "no $tool (it is built where pkg-config finds fuse3: apt-get install libfuse3-dev fuse3)"
[ -c /dev/fuse ] || skip "no /dev/fuse"
command -v fusermount3 > /dev/null || skip "no fusermount3 (apt-get install fuse3)"

work=$(mktemp -d)
back=$work/back
mnt=$work/mnt
counts=$work/counts
mkdir -p "$back" "$mnt" "$work/home" "$work/state"
fs_pid=
finish() {
  if [ -n "$fs_pid" ]; then
    fusermount3 -u "$mnt" 2> /dev/null || true
    wait "$fs_pid" 2> /dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

"$tool" "$back" "$mnt" "$counts" 2> "$work/fs.log" &
fs_pid=$!
for _ in $(seq 100); do
  mountpoint -q "$mnt" && break
  kill -0 "$fs_pid" 2> /dev/null || break
  sleep 0.05
done
mountpoint -q "$mnt" || skip "the mount failed: $(cat "$work/fs.log")"

# The counts so far, as "kind number" lines.
snapshot() {
  rm -f "$counts"
  kill -USR1 "$fs_pid"
  while [ ! -f "$counts" ]; do sleep 0.01; done
  cp "$counts" "$1"
}

# The files, made in the backing folder itself: only the renames go through
# the mount. $1 is the number of folders they are spread over.
make_files() {
  rm -rf "$back/set"
  mkdir -p "$back/set"
  local folders=$1 per=$((files / $1))
  (
    cd "$back/set"
    for ((d = 0; d < folders; d++)); do
      local into=.
      if [ "$folders" -gt 1 ]; then
        into=$(printf 'd%03d' "$d")
        mkdir "$into"
      fi
      for ((f = 0; f < per; f++)); do : > "$into/file$f.txt"; done
    done
  )
}

# Runs "$@" from inside the mount on fresh files and prints one line: wall
# time, requests per file in all, and by kind.
measure() {
  local label=$1 folders=$2 expect=$3
  shift 3
  make_files "$folders"
  snapshot "$work/before"
  local start end
  start=$(date +%s.%N)
  (cd "$mnt" && "$@") > "$work/out" 2>&1 || true
  end=$(date +%s.%N)
  snapshot "$work/after"
  local renamed
  renamed=$(find "$back/set" -name '*.X' | wc -l)
  local note=
  [ "$renamed" -eq "$expect" ] || note="  (renamed $renamed of $expect: $(head -c 200 "$work/out" | tr '\n' ' '))"
  paste "$work/before" "$work/after" | awk -v label="$label" -v files="$files" \
    -v start="$start" -v end="$end" -v note="$note" '
    $1 != "forget" && $4 > $2 { n = $4 - $2; all += n; kinds = kinds sprintf(" %s %.2f", $1, n / files) }
    END { printf "  %-22s %7.2f s  %6.2f per file:%s%s\n", label, end - start, all / files, kinds, note }'
}

program_env=(env HOME="$work/home" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/home/.config"
  XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache")
program=$(realpath "$program")
have_rename=
have_mmv=
if [ "$peers" != no ]; then
  have_rename=$(command -v rename || true)
  have_mmv=$(command -v mmv || true)
fi

for folders in 1 100; do
  echo "== $files files in $folders folder(s); requests per file by kind, each 1 ms"
  measure "tessaline --dry-run" "$folders" 0 "${program_env[@]}" "$program" --to X --dry-run set
  measure "tessaline --to" "$folders" "$files" "${program_env[@]}" "$program" --to X set
  if [ "$peers" = no ]; then
    continue
  elif [ -n "$have_rename" ] && "$have_rename" --version 2>&1 | grep -qiE "perl|File::Rename"; then
    measure "rename (Perl)" "$folders" "$files" \
      sh -c "find set -type f -name '*.txt' -print0 | xargs -0 rename 's/\.txt\$/.X/'"
  else
    echo "  rename (Perl): not installed (apt-get install rename)"
  fi
  if [ -n "$have_mmv" ]; then
    if [ "$folders" -eq 1 ]; then
      measure "mmv" "$folders" "$files" mmv 'set/*.txt' 'set/#1.X'
    else
      measure "mmv" "$folders" "$files" mmv 'set/*/*.txt' 'set/#1/#2.X'
    fi
  else
    echo "  mmv: not installed (apt-get install mmv)"
  fi
done
