#!/usr/bin/env bash
# Sets up what is missing, builds Rastik and starts it.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
# The demo files of the README's walkthrough, drawn by the project itself.
if [ ! -f samples/demo.txd ] || [ ! -f samples/demo.bml ] || [ ! -f samples/demo.act ] || [ ! -f samples/demo.tm2 ]; then
  build/tools/rastik_make_demo samples
fi
if [ -x build/src/rastik ]; then
  exec build/src/rastik "$@"
fi
