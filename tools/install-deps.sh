#!/usr/bin/env bash
# Installs what the build, the client and the tests need on a fresh Debian 12 machine; with
# HARBORVALE_FUZZ=1 also clang and libFuzzer for the fuzz targets (tools/fuzz.sh).
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config libglib2.0-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libfontconfig-dev
  qt6-multimedia-dev qt6-webengine-dev qt6-pdf-dev qt6-svg-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qtkeychain-qt6-dev gnome-keyring dbus libsecret-1-0 libsecret-tools
  pulseaudio pulseaudio-utils
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-pulseaudio
  gstreamer1.0-libav gstreamer1.0-plugins-bad
  ffmpeg
  debsig-verify debsigs gnupg dpkg-dev
  fonts-noto-cjk
  xvfb xauth
)
if [ "${HARBORVALE_FUZZ:-0}" = 1 ]; then
  pkgs+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
