#!/usr/bin/env bash
# Runs the classroom benchmark on a display of its own (an Xvfb started here, so that its CPU
# time can be read beside the benchmark's).
#   run_classroom.sh BENCH [ROUNDS] [SECONDS]
set -eu
bench="$1"; shift
rt="$(mktemp -d /tmp/hv-classroom.XXXXXX)"
xpid=
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$rt"
}
trap cleanup EXIT
exec 3>"$rt/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$rt/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 100); do
  [ -s "$rt/display" ] && break
  sleep 0.05
done
if [ ! -s "$rt/display" ]; then
  echo "Xvfb did not start" >&2
  cat "$rt/xvfb.log" >&2
  exit 1
fi
unset QT_QPA_PLATFORM
export DISPLAY=":$(head -n1 "$rt/display")" HV_XSERVER_PID="$xpid" XDG_RUNTIME_DIR="$rt" LANGUAGE=en_US LC_ALL=C.UTF-8
"$bench" "$@"
