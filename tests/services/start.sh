#!/usr/bin/env bash
# Starts the services the tests share: a private session bus with a Secret Service
# (gnome-keyring, fresh login keyring) and a PulseAudio with a null speaker and microphone.
set -u
rt="$1"
"$(dirname "$0")/stop.sh" "$rt" >/dev/null 2>&1
rm -rf "$rt"; mkdir -p "$rt/data" "$rt/pulse" "$rt/home"; chmod 700 "$rt" "$rt/pulse"
export XDG_RUNTIME_DIR="$rt" HOME="$rt/home" XDG_DATA_HOME="$rt/data"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$rt/bus"

dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile --nosyslog >"$rt/dbus.log" 2>&1 &
echo $! >"$rt/dbus.pid"
for _ in $(seq 100); do [ -S "$rt/bus" ] && break; sleep 0.05; done

gnome-keyring-daemon --foreground --unlock --components=secrets < <(echo -n "throwaway-test-keyring") >"$rt/keyring.log" 2>&1 &
echo $! >"$rt/keyring.pid"
ok=0
for _ in $(seq 200); do
  if dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
      /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null \
      | grep -q 'boolean true'; then ok=1; break; fi
  sleep 0.05
done
[ $ok = 1 ] || { echo "Secret Service did not start"; cat "$rt/keyring.log"; exit 1; }

if command -v pulseaudio >/dev/null; then
  cat >"$rt/pulse/default.pa" <<PA
load-module module-null-sink sink_name=speaker
load-module module-null-source source_name=microphone
load-module module-native-protocol-unix auth-anonymous=1 socket=$rt/pulse/native
set-default-sink speaker
set-default-source microphone
PA
  pulseaudio --daemonize=no -n -F "$rt/pulse/default.pa" --exit-idle-time=-1 --disallow-exit >"$rt/pulse.log" 2>&1 &
  echo $! >"$rt/pulse.pid"
  for _ in $(seq 100); do PULSE_SERVER="unix:$rt/pulse/native" pactl info >/dev/null 2>&1 && break; sleep 0.05; done
fi
echo "services up in $rt"
