#!/usr/bin/env bash
# Sets up what is missing, builds Rastik and starts it.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
# The demo files of the README's walkthrough, drawn by the project itself.
missing=0
for f in demo.txd demo.bml demo.act demo.tm2 demo-tim2.txd demo-ps2.txd; do
  [ -f "samples/$f" ] || missing=1
done
if [ "$missing" = 1 ]; then
  build/tools/rastik_make_demo samples
fi
if [ -x build/src/rastik ]; then
  exec build/src/rastik "$@"
fi
