#!/usr/bin/env bash
# Installs every Debian 12 package the suite needs to build, run and test.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-multimedia-dev
  libqt6sql6-sqlite libqt6sql6-psql libqt6opengl6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
  libhunspell-dev hunspell-en-us
  lrzsz socat xvfb imagemagick libsodium-dev mold clang-format
  postgresql postgresql-client libpq-dev sqlite3 libsqlite3-dev
  clang libclang-rt-14-dev locales
  pcf2bdf xfonts-base fonts-dejavu-core fonts-liberation2 tango-icon-theme
  libxlsxwriter-dev libzip-dev libfreexl-dev python3-xlwt libgsf-bin stress-ng faketime
  openbox xdotool x11-utils dbus-x11 at-spi2-core python3-pyatspi
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# A comma-decimal locale for the tests that read numbers under one.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
