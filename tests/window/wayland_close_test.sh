#!/usr/bin/env bash
# The real program on Wayland, in a headless compositor: a run meets a file
# that is gone and its report stands over the window; the close button that
# Qt draws in the window's own title bar (where the compositor draws none)
# must still end the program at once. Usage: wayland_close_test.sh
# PROGRAM_FOLDER SCREENSHOT_FOLDER.
#
# The compositor is sway, which says where each window is and takes a
# pointer from the X server it runs in (an Xvfb of its own, which nothing
# else sees). Sway will not run as root, so as root the compositor and the
# program run as the user nobody. Exit code 77 (skipped) when sway, Xvfb,
# xdotool or Qt's Wayland plug-in is missing.
set -euo pipefail

program_folder=$1
shots=$2
mkdir -p "$shots"

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in sway swaymsg Xvfb xdotool python3 import; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
[ -e "$qt_plugins/platforms/libqwayland-generic.so" ] || skip "Qt's Wayland plug-in is not installed"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 || skip "no setpriv or no user nobody"
  as_user=(setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups)
fi

work=$(mktemp -d -p /tmp tessaline-wayland.XXXXXX)
cleanup() {
  for pid in ${app_pid:-} ${sway_pid:-} ${xvfb_pid:-}; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
mkdir -p "$work/home/.config" "$work/runtime" "$work/files"
cp -r "$program_folder" "$work/program"
[ ${#as_user[@]} -eq 0 ] || chown -R nobody "$work/home" "$work/runtime" "$work/files"
chmod 700 "$work/runtime"

# wait_for SECONDS COMMAND...: polls COMMAND until it succeeds; fails when
# SECONDS pass first.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# An X server for the compositor alone, on a free display, which it names.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ac 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_named() { [ -s "$work/display" ]; }
wait_for 20 display_named || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

cat >"$work/sway.conf" <<CONF
output X11-1 resolution 1024x768 position 0 0
# The title bar with its close button is the program's own, as where the
# compositor draws none (GNOME, Weston).
for_window [app_id="tessaline-works"] border csd
CONF
common=(env HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$DISPLAY")
"${as_user[@]}" "${common[@]}" WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_X11_OUTPUTS=1 \
  sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway_pid=$!
socket_up() { ls "$work/runtime"/sway-ipc.*.sock >/dev/null 2>&1 && [ -S "$work/runtime/wayland-1" ]; }
wait_for 20 socket_up || fail "the compositor did not start: $(tail -n 5 "$work/sway.log")"
swaysock=$(ls "$work/runtime"/sway-ipc.*.sock)
sway() { "${as_user[@]}" env SWAYSOCK="$swaysock" swaymsg "$@"; }

# Where a window of the program is, as "x y width height"; nothing when it
# is not up.
place() {
  sway -t get_tree | python3 -c '
import json, sys
def walk(node):
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        if child.get("app_id") == "tessaline-works" and child.get("name") == sys.argv[1]:
            r = child["rect"]
            print(r["x"], r["y"], r["width"], r["height"])
        walk(child)
walk(json.load(sys.stdin))' "$1"
}
is_up() { [ -n "$(place "$1")" ]; }

for i in $(seq -w 1 400); do : >"$work/files/f$i.txt"; done
printf '[Tessaline%%20Works]\nNew%%20Extension=csv\n' >"$work/home/.config/Quenlark.ini"
[ ${#as_user[@]} -eq 0 ] || chown -R nobody "$work/home" "$work/files"
"${as_user[@]}" "${common[@]}" WAYLAND_DISPLAY=wayland-1 QT_QPA_PLATFORM=wayland \
  XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/.state" \
  XDG_DATA_HOME="$work/home/.data" "$work/program/tessaline-works" "$work/files" &
app_pid=$!
wait_for 20 is_up "Tessaline Works" || fail "the main window did not appear on Wayland"
read -r x y width height < <(place "Tessaline Works")
echo "main window at $x,$y size ${width}x$height"
# The client area lies below the title bar and inside the frame the
# program draws: 3 pixels at the sides and the bottom.
title=$((height - 380 - 3))
[ "$width" = $((536 + 6)) ] && [ "$title" -gt 10 ] || fail "no title bar of the program's own"

# Start Renaming, once some files are gone: the first of them is reported.
rm "$work/files"/f2[0-9][0-9].txt
xdotool mousemove $((x + 3 + 60)) $((y + title + 320)) click 1
wait_for 20 is_up "Application Error" || fail "the file that is gone was not reported"
import -window root "$shots/wayland-report-over-run.png"

# The close button at the right end of the title bar.
not_running() { ! kill -0 "$app_pid" 2>/dev/null; }
xdotool mousemove $((x + width - 18)) $((y + title / 2)) click 1
wait_for 5 not_running || fail "the program still runs after its window was closed over a report"
wait "$app_pid" || fail "program exited with status $?"
app_pid=
[ -e "$work/files/f100.csv" ] && [ -e "$work/files/f400.txt" ] ||
  fail "the run did not stop at the report: $(ls "$work/files" | head -n 3) ..."
echo "wayland close: all checks passed; screenshot in $shots"
