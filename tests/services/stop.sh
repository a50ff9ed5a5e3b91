#!/usr/bin/env bash
# Stops what start.sh started.
rt="$1"
for p in pulse keyring dbus; do
  [ -f "$rt/$p.pid" ] && kill "$(cat "$rt/$p.pid")" 2>/dev/null
  rm -f "$rt/$p.pid"
done
exit 0
