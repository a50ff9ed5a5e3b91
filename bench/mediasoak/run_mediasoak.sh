#!/usr/bin/env bash
# Runs the media soak benchmark with what the media screens need around it: a private session
# bus with a Secret Service, a sound server with null devices, and a display of its own (Xvfb).
#   run_mediasoak.sh BENCH SERVICES_DIR [ROUNDS] [HEAPS]
set -eu
bench="$1" services="$2"; shift 2
rt="$(mktemp -d /tmp/hv-mediasoak.XXXXXX)"
trap '"$services/stop.sh" "$rt" >/dev/null 2>&1; rm -rf "$rt"' EXIT
"$services/start.sh" "$rt" >/dev/null
export DBUS_SESSION_BUS_ADDRESS="unix:path=$rt/bus" XDG_RUNTIME_DIR="$rt" PULSE_SERVER="unix:$rt/pulse/native"
export XDG_CURRENT_DESKTOP= LANGUAGE=en_US LC_ALL=C.UTF-8 QTWEBENGINE_DISABLE_SANDBOX=1
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" "$@"
