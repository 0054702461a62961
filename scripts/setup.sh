#!/usr/bin/env bash
# Installs the Debian packages the build needs, skipping what is present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libpng-dev libjpeg-dev libtiff-dev libfreetype-dev libpugixml-dev libsqlite3-dev libssl-dev libcurl4-openssl-dev
  libsdl2-dev libsdl2-mixer-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
  default-jdk-headless xvfb xauth xdotool
  fonts-noto-cjk fonts-noto-color-emoji
  clang
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq || true
  $SUDO apt-get install -y -qq "${missing[@]}"
fi
