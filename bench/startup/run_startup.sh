#!/usr/bin/env bash
# Runs the start-up benchmark with what it needs around it: a private session bus with a
# Secret Service (the restored student's token lives there) and, without a display, Xvfb.
#   run_startup.sh BENCH CLIENT BARE_WINDOW FLOOR_WINDOW SERVICES_DIR [RUNS]
set -eu
bench="$1" client="$2" bare="$3" floor="$4" services="$5" runs="${6:-7}"
rt="$(mktemp -d /tmp/hv-startup.XXXXXX)"
trap '"$services/stop.sh" "$rt" >/dev/null 2>&1; rm -rf "$rt"' EXIT
"$services/start.sh" "$rt" >/dev/null
export DBUS_SESSION_BUS_ADDRESS="unix:path=$rt/bus" XDG_RUNTIME_DIR="$rt" PULSE_SERVER="unix:$rt/pulse/native"
export XDG_CURRENT_DESKTOP= LANGUAGE=en_US LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" "$client" "$bare" "$floor" "$runs"
else
  "$bench" "$client" "$bare" "$floor" "$runs"
fi
