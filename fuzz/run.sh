#!/usr/bin/env bash
# Runs the fuzz targets one after another, each for a bounded time, on its
# seed corpus plus what earlier runs found.
#   fuzz/run.sh [BUILD_DIR] [SECONDS] [TARGET...]
# BUILD_DIR is a build made with -DRASTIK_FUZZ=ON (default build-fuzz),
# SECONDS the time per target (default 20), and no TARGET means all of them.
# Extra libFuzzer flags go in FUZZ_FLAGS, e.g. FUZZ_FLAGS="-runs=10000000".
# A fault leaves its input in fuzz-out/ and ends the script with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-fuzz}
seconds=${2:-20}
shift $(( $# < 2 ? $# : 2 ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_tim2_reader fuzz_tim2_import fuzz_bmp_import fuzz_png_import fuzz_bookmark_list
           fuzz_act_palette fuzz_archive_palette fuzz_decode_view fuzz_encode_view
           fuzz_palette_finder fuzz_tim2_finder fuzz_txd_dictionaries fuzz_journal_reader fuzz_raw_textures fuzz_main_window)
fi

"$build/fuzz/rastik_fuzz_seeds" "$build/fuzz-seeds"
mkdir -p fuzz-out
export QT_QPA_PLATFORM=offscreen
status=0
for t in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/$t" ]; then
    echo "$t: not built here (the window's target needs -DRASTIK_GUI=ON)"
    continue
  fi
  corpus="$build/fuzz-corpus/$t"
  mkdir -p "$corpus"
  log="fuzz-out/$t.log"
  extra=()
  # Qt keeps caches across inputs, so every input of the window target would
  # be run twice for libFuzzer's leak check; the sanitizer build of the GUI
  # tests checks the window for leaks instead.
  [ "$t" = fuzz_main_window ] && extra=(-detect_leaks=0)
  # Run on one core, niced, so that the rest of the machine stays usable.
  if nice "$build/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="fuzz-out/$t-" "${extra[@]}" ${FUZZ_FLAGS:-} "$corpus" "$build/fuzz-seeds/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    steps=$(sed -n 's/^main window fuzz: \([0-9]*\) steps.*/, \1 steps/p' "$log")
    echo "$t: ${runs:-?} runs${steps}, no faults"
  else
    echo "$t: FAULT, see $log and fuzz-out/$t-*"
    tail -n 40 "$log"
    status=1
  fi
done
exit $status
