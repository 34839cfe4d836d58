#!/usr/bin/env bash
# Runs bench_rename with the window on an X server (Xvfb) and an accessibility
# bus listening, as on a desktop with a screen reader. Usage:
# rename_accessible.sh BENCH_FOLDER [FILES]. Home, settings and runtime
# folders are temporary ones.
set -euo pipefail

folder=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/.config" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
bash "$(dirname "$0")/../tests/support/accessible_session.sh" "$folder/bench_rename" "$@"
