#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, and any
# further ones named as arguments. Skips apt entirely when everything is there.
set -euo pipefail
pkgs=(
  build-essential cmake pkg-config clang-format
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfreetype-dev libharfbuzz-dev
  libx11-dev libxext-dev
  libsqlite3-dev libcurl4-openssl-dev libtinyxml2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless
  fonts-noto-cjk fonts-dejavu-core
  lame python3 libharfbuzz-bin
  xvfb xauth
  "$@"
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
