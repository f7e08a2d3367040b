#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the game in a window.
# Extra arguments go to zarnet (for example --headless --script FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZARNET_TESTS=OFF
cmake --build build -j"$(nproc)"
exec ./build/zarnet "$@"
