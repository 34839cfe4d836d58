#!/usr/bin/env bash
# Starts the built program in Xvfb under a window manager, checks the window
# a user sees, types into it, and closes it. Usage: real_window_test.sh
# PROGRAM_FOLDER SCREENSHOT_FOLDER. The program runs from a copy of its
# folder, with settings in a temporary home.
set -euo pipefail

program_folder=$1
shots=$2
mkdir -p "$shots"

if [ -z "${TESSALINE_IN_XVFB:-}" ]; then
  export TESSALINE_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

work=$(mktemp -d)
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cp -r "$program_folder" "$work/program"
settings="$XDG_CONFIG_HOME/Quenlark.ini"
unset QT_QPA_PLATFORM

fail() { echo "FAIL: $*" >&2; exit 1; }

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

openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
wait_for 10 wmctrl -m >/dev/null 2>&1 || fail "the window manager did not start"

# Client area and place of a window. (xwininfo, not xdotool: under a
# reparenting window manager xdotool counts the frame twice.)
geometry() {
  local info
  info=$(xwininfo -id "$1")
  X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

# The window manager has framed and placed the window: it is viewable and
# its place and size read the same twice in a row.
settled() {
  local before
  xwininfo -id "$1" | grep -q 'Map State: IsViewable' || return 1
  xprop -id "$1" _NET_FRAME_EXTENTS | grep -q '=' || return 1
  geometry "$1"
  before="$X $Y $WIDTH $HEIGHT"
  sleep 0.1
  geometry "$1"
  [ "$before" = "$X $Y $WIDTH $HEIGHT" ]
}
settle() { wait_for 10 settled "$1" || fail "window $1 was not placed"; }

stored_extension_is() { grep -q "^New%20Extension=$1\$" "$settings" 2>/dev/null; }

# A report at start-up stands over the window, which has its place before
# start-up runs: start once with a skin that is no style sheet. (The report
# stands a little above the centre, as dialogs do; a report placed before the
# window had its place would stand near the top left corner.)
mkdir -p "$work/program/x"
printf '{{' >"$work/program/x/o.cjs"
"$work/program/tessaline-works" &
app_pid=$!
report=$(timeout 20 xdotool search --sync --onlyvisible --name '^Application Error$' | head -n 1) ||
  fail "the bad skin was not reported"
settle "$report"
report_x=$((X + WIDTH / 2)) report_y=$((Y + HEIGHT / 2))
import -window root "$shots/start-up-report.png"
wmctrl -i -c "$report"
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaline Works$' | head -n 1) ||
  fail "the main window did not appear after the report"
settle "$window"
echo "start-up report centred at $report_x,$report_y over the window at $X,$Y"
[ $((report_x - X - WIDTH / 2)) -le 80 ] && [ $((X + WIDTH / 2 - report_x)) -le 80 ] &&
  [ $((report_y - Y - HEIGHT / 2)) -le 80 ] && [ $((Y + HEIGHT / 2 - report_y)) -le 80 ] ||
  fail "the start-up report (centre $report_x,$report_y) is not over the window at $X,$Y"
wmctrl -i -c "$window"
wait "$app_pid" || fail "program exited with status $?"
app_pid=
rm -rf "$work/program/x" "$settings"

"$work/program/tessaline-works" &
app_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaline Works$' | head -n 1) ||
  fail "the main window did not appear"
[ "$(xdotool getwindowname "$window")" = "Tessaline Works" ] || fail "caption is not exactly 'Tessaline Works'"

# Client area, and centred on the 1024x768 screen.
settle "$window"
echo "window $window at $X,$Y size ${WIDTH}x$HEIGHT"
[ "$WIDTH" = 536 ] && [ "$HEIGHT" = 380 ] || fail "client area is ${WIDTH}x${HEIGHT}, not 536x380"
centre_x=$((X + WIDTH / 2)) centre_y=$((Y + HEIGHT / 2))
[ $((centre_x - 512)) -le 8 ] && [ $((512 - centre_x)) -le 8 ] || fail "window is not centred across (centre x $centre_x)"
[ $((centre_y - 384)) -le 40 ] && [ $((384 - centre_y)) -le 40 ] || fail "window is not centred down (centre y $centre_y)"

# Fixed size: the window manager is told the smallest and largest size are one.
xprop -id "$window" WM_NORMAL_HINTS | grep -q "program specified minimum size: 536 by 380" ||
  fail "window is resizable"

import -window root "$shots/main-window.png"
pixel() { convert "$shots/main-window.png" -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" \
  -crop "1x1+$((X + $1))+$((Y + $2))" info:; }
white=255,255,255
# Window background in the margins between the controls is white.
[ "$(pixel 3 200)" = $white ] || fail "background at (3,200) is $(pixel 3 200)"
[ "$(pixel 268 200)" = $white ] || fail "background between the buttons is $(pixel 268 200)"
[ "$(pixel 531 300)" = $white ] || fail "background right of Start Renaming is $(pixel 531 300)"
# The controls sit where the layout puts them: each one's border is where
# the layout says, with white background just outside it.
[ "$(pixel 7 60)" = $white ] && [ "$(pixel 8 60)" != $white ] || fail "the list's left edge is not at x 8"
[ "$(pixel 100 7)" = $white ] && [ "$(pixel 100 8)" != $white ] || fail "the list's top edge is not at y 8"
[ "$(pixel 527 60)" != $white ] && [ "$(pixel 528 60)" = $white ] || fail "the list's right edge is not at x 527"
[ "$(pixel 14 188)" != $white ] || fail "Add File(s) is not at (8,183)"
[ "$(pixel 300 188)" != $white ] || fail "Add All Files In Folder is not at (272,183)"
[ "$(pixel 14 230)" != $white ] || fail "Clear List is not at (8,217)"
[ "$(pixel 300 230)" != $white ] || fail "Load Sample/Example Files is not at (272,217)"
[ "$(pixel 14 315)" != $white ] || fail "Start Renaming is not at (8,310)"
[ "$(pixel 7 358)" = $white ] && [ "$(pixel 8 358)" != $white ] || fail "the progress bar is not at x 8"
# Clear List on an empty list shows nothing. Then type a new extension into
# the box inside the frame; it is stored at once. The program handles the
# clicks in order, so once the typing is stored any window Clear List opened
# would be up (and, being modal, would have kept the typing out of the box).
xdotool mousemove --window "$window" 136 230 click 1
xdotool mousemove --window "$window" 260 279 click 1
xdotool type --delay 50 "csv"
wait_for 10 stored_extension_is csv ||
  fail "typed extension was not stored (or Clear List opened a window): $(cat "$settings" 2>/dev/null)"
[ "$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l)" = 1 ] || fail "Clear List opened a window"
import -window root "$shots/typed-extension.png"

# The list's menu opens Preview New Names over the list as it is; Escape
# closes it and leaves the main window as it was.
xdotool mousemove --window "$window" 100 60 click 3
menu_up() { [ "$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l)" -ge 2 ]; }
wait_for 10 menu_up || fail "the list's menu did not open"
xdotool key Down Down Return
preview=$(timeout 20 xdotool search --sync --onlyvisible --name '^Preview New Names$' | head -n 1) ||
  fail "Preview New Names did not open from the list's menu"
import -window root "$shots/preview-new-names.png"
xdotool windowactivate --sync "$preview" key Escape
preview_closed() { ! xdotool search --onlyvisible --name '^Preview New Names$' >/dev/null 2>&1; }
wait_for 10 preview_closed || fail "Escape did not close Preview New Names"

# Closing the window ends the process at once.
wmctrl -i -c "$window"
not_running() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for 5 not_running || fail "process still runs after the window closed"
wait "$app_pid" || fail "program exited with status $?"
app_pid=

# The box shows the stored text again at the next start: a letter typed at
# its end is stored after that text.
"$work/program/tessaline-works" &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaline Works$' | head -n 1) ||
  fail "the main window did not reappear"
settle "$window"
import -window root "$shots/restarted.png"
xdotool mousemove --window "$window" 260 279 click 1
xdotool key End
xdotool type --delay 50 "x"
wait_for 10 stored_extension_is csvx ||
  fail "the restarted box did not hold the stored extension: $(cat "$settings" 2>/dev/null)"
wmctrl -i -c "$window"
wait "$app_pid" || fail "program exited with status $?"
app_pid=
# A run that meets files that are gone: each one is reported while the run
# waits, over a bar that names it; closing the main window while a report
# stands ends the program at once.
files="$work/files"
mkdir -p "$files"
for i in $(seq -w 1 400); do : >"$files/f$i.txt"; done
"$work/program/tessaline-works" "$files" &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaline Works$' | head -n 1) ||
  fail "the main window did not appear with the files"
settle "$window"
rm "$files"/f2[0-9][0-9].txt
xdotool mousemove --window "$window" 60 320 click 1
report=$(timeout 20 xdotool search --sync --onlyvisible --name '^Application Error$' | head -n 1) ||
  fail "the file that is gone was not reported"
settle "$report"
import -window root "$shots/report-over-run.png"
wmctrl -i -c "$window"
wait_for 5 not_running || fail "process still runs after the window closed over a report"
wait "$app_pid" || fail "program exited with status $?"
app_pid=
[ -e "$files/f100.csvx" ] && [ -e "$files/f400.txt" ] ||
  fail "the run did not stop at the report: $(ls "$files" | head -n 3) ..."

echo "real window: all checks passed; screenshots in $shots"
