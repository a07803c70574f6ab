#!/usr/bin/env bash
# Sets up what is missing, builds Rastik and runs every test: the normal
# build, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer
# (leaks included), and each fuzz target for a short while.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRASTIK_SANITIZE=ON -DRASTIK_BENCH=OFF
cmake --build build-asan -j "$jobs"
# The GUI tests run here too: they take seconds, and they reach the window's
# own code. Leaks are reported; Qt shows none that need suppressing.
ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The window's own target needs the GUI; only the fuzz targets are built.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DRASTIK_FUZZ=ON -DRASTIK_GUI=ON -DRASTIK_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target fuzz_all
fuzz/run.sh build-fuzz 10
