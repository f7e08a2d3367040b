#!/usr/bin/env bash
# Cross-builds the game in Release for arm64 or armv7 with Debian's cross
# compilers and multiarch packages, runs the whole suite under qemu-user, and
# checks that the ARM build draws what an x86-64 build draws: the asset pack's
# pictures (generator built for ARM) and the frames of a recorded run, byte for byte.
#   scripts/run-arm-tests.sh [arm64|armv7]     (default arm64; JOBS=N to limit)
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:-arm64}"
case "$target" in
  arm64) deb=arm64 ;;
  armv7) deb=armhf ;;
  *)
    echo "usage: scripts/run-arm-tests.sh [arm64|armv7]" >&2
    exit 2
    ;;
esac
jobs="${JOBS:-$(nproc)}"
build="build-$target"
toolchain="$PWD/scripts/cross/$target.cmake"

sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
if ! dpkg --print-foreign-architectures | grep -qx "$deb"; then
  $sudo_cmd dpkg --add-architecture "$deb"
fi
# The host's own build needs too (javac, lame, fonts, cmake). SDL_mixer's -dev
# package pulls in libjack-dev, which apt cannot choose for a foreign
# architecture by itself: it is named.
bash scripts/install-deps.sh crossbuild-essential-"$deb" qemu-user \
  libsdl2-dev:"$deb" libsdl2-image-dev:"$deb" libsdl2-ttf-dev:"$deb" libsdl2-mixer-dev:"$deb" \
  libfreetype-dev:"$deb" libharfbuzz-dev:"$deb" libx11-dev:"$deb" libxext-dev:"$deb" \
  libjack-dev:"$deb" libsqlite3-dev:"$deb" libcurl4-openssl-dev:"$deb" libtinyxml2-dev:"$deb" \
  libgtest-dev:"$deb" libgmock-dev:"$deb" openjdk-17-jdk-headless:"$deb"

step() { echo "== $target: $1 ($(date -u +%T))"; }
start=$SECONDS
step "build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DZARNET_BENCH=OFF -DZARNET_LEAK_CHECK=OFF
cmake --build "$build" -j"$jobs"
built=$SECONDS
step "suite under $(grep -o 'qemu-[a-z0-9]*' "$toolchain")"
ctest --test-dir "$build" -j"$jobs" --output-on-failure --timeout 900
tested=$SECONDS

step "same pictures and frames as x86-64"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZARNET_TESTS=OFF -DZARNET_BENCH=OFF >/dev/null
cmake --build build -j"$jobs" >/dev/null
emulator=$(sed -n 's/.*CMAKE_CROSSCOMPILING_EMULATOR \(.*\))/\1/p' "$toolchain")
work="$build/same-pixels"
rm -rf "$work" && mkdir -p "$work"
# The generator built for the target draws the pack's pictures again.
cmake -S tools/host -B "$work/tools" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/tools" -j"$jobs" >/dev/null
font=$(sed -n 's/^ZARNET_CAPTION_FONT:FILEPATH=//p' "$build/CMakeCache.txt")
"$emulator" "$work/tools/asset_gen" pictures assets/pictures.manifest "$work/pictures" "$font" \
  >/dev/null
diff -r build/assets/image/hd "$work/pictures" -x particle.plist
# The pack folder is also CMake's folder for assets/.
diff -r -x CMakeFiles -x Makefile -x cmake_install.cmake build/assets "$build/assets"
# 96 frames from a fresh save: the title's lines, the opening story, home and
# the heroine's walk there, then taps on home and their sparkles (scaled,
# blended copies).
{
  echo "wait 1.5"
  echo "shot f00.png"
  for i in $(seq -w 1 11); do printf 'tap 160 300\nwait 1.8\nshot f%s.png\n' "$i"; done
  echo "wait 2.5"
  for i in $(seq 12 37); do printf 'tap 160 40\nwait 0.1\nshot f%s.png\n' "$i"; done
  echo "wait 3.5"
  for i in $(seq 38 79); do printf 'wait 0.2\nshot f%s.png\n' "$i"; done
  for i in $(seq 80 95); do printf 'tap 134 255\nwait 0.05\nshot f%s.png\n' "$i"; done
} >"$work/run.txt"
record() {
  mkdir -p "$work/$1"
  (cd "$work/$1" && "${@:2}" --headless --script ../run.txt --save save.db --no-jvm \
    --now 1700000000 --seed 28 >texts.txt 2>/dev/null)
  rm "$work/$1/save.db"
}
record x86-64 "$PWD/build/zarnet"
record "$target" "$emulator" "$PWD/$build/zarnet"
[ "$(ls "$work/$target"/f*.png | wc -l)" -eq 96 ]
diff -r "$work/x86-64" "$work/$target"
echo "== $target: passed; build $((built - start)) s, suite $((tested - built)) s," \
  "pixel check $((SECONDS - tested)) s"
