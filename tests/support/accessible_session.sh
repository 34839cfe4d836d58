#!/usr/bin/env bash
# Runs a test program on an X server (Xvfb) with its own session bus and an
# accessibility bus, so that Qt's accessibility bridge is active. Usage:
# accessible_session.sh PROGRAM [ARGUMENTS...]. The caller's environment
# gives the home and runtime folders.
set -euo pipefail

if [ -z "${TESSALINE_IN_ACCESSIBLE_SESSION:-}" ]; then
  export TESSALINE_IN_ACCESSIBLE_SESSION=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- bash "$0" "$@"
fi

/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill "$launcher" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 && break
  sleep 0.05
done

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$@"
