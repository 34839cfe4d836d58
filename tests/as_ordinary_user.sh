#!/usr/bin/env bash
# Runs a test program as an ordinary user (nobody). Permissions deny nothing
# to root, so the tests that need a denied folder or file skip themselves
# when the suite runs as root; this runs them for real. The program is copied
# into a folder of its own that the user can reach (the build tree may not
# be), with a home, XDG folders and a temporary folder inside it.
# Usage: as_ordinary_user.sh <test program> [test arguments...]
# Exit code 77 (skipped) when not run as root: the suite's own run of the
# program already is an ordinary user's run then.
set -euo pipefail

program=$1
shift

if [ "$(id -u)" -ne 0 ]; then
  echo "Not root: the suite already runs this program as an ordinary user."
  exit 77
fi
if ! command -v setpriv >/dev/null || ! id nobody >/dev/null 2>&1; then
  echo "No setpriv or no user nobody here: cannot run as an ordinary user."
  exit 77
fi
group=$(id -gn nobody)

root=$(mktemp -d -p /tmp tessaline-as-user.XXXXXX)
trap 'rm -rf "$root"' EXIT
chmod 755 "$root"
cp "$program" "$root/"
mkdir -p "$root/home/.config" "$root/home/runtime" "$root/tmp"
chown -R "nobody:$group" "$root/home" "$root/tmp"
chmod 700 "$root/home/runtime"

# The sanitizer settings of a sanitizer build go along; a suppressions file
# is copied in, since its folder may be out of the user's reach too.
sanitizer_settings=()
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  value=${!name-}
  [ -n "$value" ] || continue
  if [[ $value =~ suppressions=([^:]*) ]] && [ -f "${BASH_REMATCH[1]}" ]; then
    copy="$root/$name.supp"
    cp "${BASH_REMATCH[1]}" "$copy"
    chmod 644 "$copy"
    value=${value/"${BASH_REMATCH[1]}"/"$copy"}
  fi
  sanitizer_settings+=("$name=$value")
done

cd "$root/tmp"
setpriv --reuid=nobody --regid="$group" --clear-groups \
  env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen \
  HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" \
  XDG_DATA_HOME="$root/home/.local/share" XDG_CACHE_HOME="$root/home/.cache" \
  XDG_RUNTIME_DIR="$root/home/runtime" TMPDIR="$root/tmp" "${sanitizer_settings[@]}" \
  "$root/$(basename "$program")" "$@"
