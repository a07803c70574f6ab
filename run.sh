#!/usr/bin/env bash
# Sets up what is missing, builds Rastik and starts it.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
if [ -x build/src/rastik ]; then
  exec build/src/rastik "$@"
fi
